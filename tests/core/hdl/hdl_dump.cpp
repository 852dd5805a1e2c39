// Parses HDL source files like a source folder does (one shared index, the
// parser chosen by suffix) and prints the records, units, ports,
// parameters and index keys.
//
//   hdl_dump [--reparse] FILE...
//
// --reparse parses every file a second time into its own record.
// Exit status: 0, or 1 when a file was refused by the parser factory.

#include <cstdio>
#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include "hdl/HdlConstruction.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlParserFactory.h"
#include "hdl/ValuebleConstruction.h"
#include "hdl/VerilogFileData.h"
#include "hdl/VhdlFileData.h"

namespace {

// Turns parsed HDL files into a stable text dump, so that parser results can be compared as plain
// text. The small name functions map enum values to fixed words, and printRecord walks the unit
// lists of one record and hands each unit to printUnit. main drives it all: it parses the files in
// argument order into one index and a list of records, and prints only after the last pass, so
// links that a later file added to an earlier unit show up. At the end the units are released
// through the index before their records are deleted.
QString fileTypeName(FileType type)
{
    switch (type) {
    case Verilog: return QStringLiteral("Verilog");
    case SystemVerilog: return QStringLiteral("SystemVerilog");
    case VHDL: return QStringLiteral("VHDL");
    case TCL: return QStringLiteral("TCL");
    default: return QStringLiteral("UnknownFileType");
    }
}

QString unitTypeName(HdlConstruction::ModuleType type)
{
    switch (type) {
    case HdlConstruction::MODULE: return QStringLiteral("module");
    case HdlConstruction::FUNCTION: return QStringLiteral("function");
    case HdlConstruction::PACKAGE: return QStringLiteral("package");
    case HdlConstruction::DEFINE: return QStringLiteral("define");
    case HdlConstruction::LOCAL_PARAM: return QStringLiteral("localparam");
    case HdlConstruction::INTERFACE: return QStringLiteral("interface");
    default: return QStringLiteral("none");
    }
}

QString directionName(PortType type)
{
    switch (type) {
    case INPUT_PORT: return QStringLiteral("input");
    case OUTPUT_PORT: return QStringLiteral("output");
    case INOUT_PORT: return QStringLiteral("inout");
    default: return QStringLiteral("none");
    }
}

QString roleName(PortRole role)
{
    switch (role) {
    case DATA_ROLE: return QStringLiteral("data");
    case CLOCK_ROLE: return QStringLiteral("clock");
    case SET_ROLE: return QStringLiteral("set");
    case RESET_ROLE: return QStringLiteral("reset");
    default: return QStringLiteral("none");
    }
}

// A null link prints as "-", so callers can pass any of a unit's file links without checking them
// first.
QString linkName(const HDLFileData* record)
{
    return record ? record->filename : QStringLiteral("-");
}

void printUnit(QTextStream& out, const QString& list, const HdlConstruction* unit)
{
    out << "  " << list << ' ' << unitTypeName(unit->type) << ' ' << unit->name << " level=" << unit->level
        << " def=" << linkName(unit->definitionFileData) << " desc=" << linkName(unit->descriptionFileData)
        << " conf=" << linkName(unit->configurationFileData) << " comp=" << linkName(unit->componentFileData);
    // Only units that carry a value get the extra field; the cast yields null for a plain
    // HdlConstruction and the line ends without it.
    if (auto* valued = dynamic_cast<const ValuebleConstruction*>(unit))
        out << " value=\"" << valued->value << '"';
    out << '\n';
    for (const HdlParam& param : unit->params)
        out << "    param " << param.name << " range=\"" << param.busRange << "\" value=\"" << param.value << "\"\n";
    for (const ModulePort& port : unit->ports) {
        // The end index is printed before the start index, so a port with end "7" and start "0"
        // shows vec=[7:0]. Bounds are strings and are printed as stored, so an unset pair shows as
        // [:].
        out << "    port " << port.name << ' ' << directionName(port.type) << ' ' << roleName(port.role)
            << " bus=" << (port.isBus ? 1 : 0) << " vec=[" << port.endIndexVector << ':' << port.startIndexVector
            << "] arr1=[" << port.endIndexArr1 << ':' << port.startIndexArr1 << "] arr2=[" << port.endIndexArr2
            << ':' << port.startIndexArr2 << "]\n";
    }
}

void printRecord(QTextStream& out, const HDLFileData* record)
{
    out << "file " << record->absoluteFilePath << " type=" << fileTypeName(record->type) << " name=" << record->filename
        << " active=" << (record->active ? 1 : 0) << '\n';
    for (const HdlConstruction* unit : record->modules)
        printUnit(out, QStringLiteral("modules"), unit);
    // The casts pick the lists that exist only in the derived records; a plain HDLFileData prints
    // its modules and nothing more. A VHDL record's usedPackages list is not printed.
    if (auto* verilog = dynamic_cast<const VerilogFileData*>(record)) {
        for (const HdlConstruction* unit : verilog->defines)
            printUnit(out, QStringLiteral("defines"), unit);
        for (const HdlConstruction* unit : verilog->functions)
            printUnit(out, QStringLiteral("functions"), unit);
    }
    if (auto* vhdl = dynamic_cast<const VhdlFileData*>(record)) {
        for (const HdlConstruction* unit : vhdl->vhdlPackages)
            printUnit(out, QStringLiteral("packages"), unit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    // removeAll drops the flag wherever it stands and returns how often it was there, so the
    // remaining entries are just file names.
    const bool reparse = files.removeAll(QStringLiteral("--reparse")) > 0;
    QTextStream out(stdout);
    if (files.isEmpty()) {
        QTextStream(stderr) << "usage: hdl_dump [--reparse] FILE...\n";
        // Without file names the program ends with status 2, before anything is parsed.
        return 2;
    }

    HdlParser::ModulesHash index;
    QList<HDLFileData*> records;
    int status = 0;
    // The second pass runs over the whole list again, so each file is reparsed when the index
    // already holds the units of all the others.
    for (int pass = 0; pass < (reparse ? 2 : 1); ++pass) {
        for (int i = 0; i < files.size(); ++i) {
            try {
                std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(files.at(i));
                // value() gives a null pointer when i is past the end, which is the case for every
                // file in the first pass. In the second pass it gives the record of the first one.
                HDLFileData* known = records.value(i);
                HDLFileData* record = parser->parseFile(index, known);
                // parseFile may hand back the record it was given or a different one. Only a
                // different one has to be stored; the same pointer must not be released or deleted
                // here.
                if (record != known) {
                    if (i < records.size()) {
                        // The old record's units have to leave the index while the record still
                        // exists, because releaseUnits reads its lists. The new record then takes
                        // the same slot, which keeps records in step with files.
                        HdlParser::releaseUnits(index, records.at(i));
                        delete records.at(i);
                        records[i] = record;
                    } else {
                        records.append(record);
                    }
                }
            } catch (const std::exception& e) {
                // The message goes into the same stream as the dump, and the loop carries on with
                // the next file.
                out << "error: " << e.what() << '\n';
                // A null placeholder keeps records.at(i) matched to files.at(i). Without it the
                // next file's record would land in the wrong slot. In the second pass the slot
                // already exists, so nothing is appended.
                if (i >= records.size())
                    records.append(nullptr);
                status = 1;
            }
        }
    }

    for (const HDLFileData* record : qAsConst(records))
        if (record)
            printRecord(out, record);

    out << "index\n";
    QStringList keys = index.uniqueKeys();
    // Hash order is arbitrary, so the keys are sorted to keep the output the same from run to run.
    keys.sort();
    for (const QString& key : qAsConst(keys)) {
        // One key can hold several units, for example two units of the same name from different
        // files, and each gets its own line.
        for (const HdlConstruction* unit : index.values(key)) {
            // The definition file is preferred and the description file is the fallback; a unit
            // with neither prints "-".
            out << "  " << key << " -> " << unitTypeName(unit->type) << ' ' << unit->name << " ("
                << linkName(unit->definitionFileData ? unit->definitionFileData : unit->descriptionFileData) << ")\n";
        }
    }

    for (HDLFileData* record : qAsConst(records)) {
        if (record) {
            // A unit that another record still keeps survives this call and goes when the last
            // such record is released, so units shared between files are not deleted twice.
            HdlParser::releaseUnits(index, record);
            delete record;
        }
    }
    return status;
}
