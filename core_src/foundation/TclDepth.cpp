/*
 * Bridges Qt types to tcltext's nesting checks: texts cross as UTF-8 bytes, and the interpreter's
 * guard gets a file reader built on readRegularFile.
 */
#include "foundation/TclDepth.h"

#include "foundation/RegularFile.h"

#include "tcltext/TclGuard.h"
#include "tcltext/TclNesting.h"
#include "tcltext/TclSource.h"

#include <QFile>

#include <tcl.h>

QString tooDeepTclReason()
{
    return QString::fromStdString(tcltext::tclNestingReason());
}

int tclTextTooDeepLine(const QByteArray& text)
{
    return tcltext::tclTooDeepLine(text.constData(), std::size_t(text.size()));
}

int refuseTooDeepTcl(Tcl_Interp* interp, int line, const QString& file, const char* what)
{
    // Holds the bytes until the call returns, since only a pointer into them is passed on.
    const QByteArray name = file.toUtf8();
    return tcltext::refuseTooDeep(interp, line, file.isEmpty() ? nullptr : name.constData(), what);
}

void guardTclInterp(Tcl_Interp* interp)
{
    tcltext::guardInterp(interp, [](const std::string& path, std::string* bytes, std::string* reason) {
        QByteArray read;
        QString why;
        // `bytes` is filled only after a successful read; a failure, such as a file above
        // maxTclFileBytes, sets `reason` alone.
        if (!readRegularFile(QFile::decodeName(QByteArray::fromStdString(path)), maxTclFileBytes, &read, &why)) {
            *reason = why.toStdString();
            return false;
        }
        bytes->assign(read.constData(), std::size_t(read.size()));
        return true;
    });
}
