/*
 * Chooses a parser class by comparing the end of the path text with fixed suffix groups, and
 * reports an ending that fits none of them by an exception, so a caller never gets a null pointer.
 */
#include "hdl/HdlParserFactory.h"

#include <stdexcept>

#include "hdl/SystemVerilogParser.h"
#include "hdl/TclParser.h"
#include "hdl/VerilogParser.h"
#include "hdl/VhdlParser.h"

namespace {
bool endsWithAny(const QString& path, std::initializer_list<const char*> suffixes)
{
    for (const char* suffix : suffixes)
        if (path.endsWith(QLatin1String(suffix), Qt::CaseSensitive))
            return true;
    return false;
}
}

std::unique_ptr<HdlParser> HdlParserFactory::getFactory(const QString& path)
{
    // The dot belongs to the suffix, so "top.sv" does not match ".v" and the order of these tests
    // does not matter.
    if (endsWithAny(path, {".v", ".vh", ".vlg"}))
        return std::make_unique<VerilogParser>(path);
    if (endsWithAny(path, {".sv", ".svh"}))
        return std::make_unique<SVerilogParser>(path);
    if (endsWithAny(path, {".vhd", ".vhdl"}))
        return std::make_unique<VhdlParser>(path);
    if (endsWithAny(path, {".tcl"}))
        return std::make_unique<TclParser>(path);
    throw std::runtime_error(QStringLiteral("ERROR: File format does not support %1.").arg(path).toStdString());
}
