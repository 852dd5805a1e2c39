#pragma once
// Helpers of the HDL parser tests: source files in a temporary folder and a
// miniature source folder (records plus one shared index).

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "hdl/HdlConstruction.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlParser.h"
#include "hdl/HdlParserFactory.h"
#include "hdl/ValuebleConstruction.h"
#include "hdl/VerilogFileData.h"
#include "hdl/VhdlFileData.h"

class SourceFolder
{
public:
    QTemporaryDir dir;
    HdlParser::ModulesHash index;
    QList<HDLFileData*> records;

    ~SourceFolder()
    {
        for (HDLFileData* record : records) {
            HdlParser::releaseUnits(index, record);
            delete record;
        }
    }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    QString write(const QString& name, const QByteArray& text) const
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        return path(name);
    }

    // Parses the file into its record (a new one the first time).
    HDLFileData* parse(const QString& name)
    {
        const QString file = path(name);
        HDLFileData* known = record(name);
        std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(file);
        HDLFileData* result = parser->parseFile(index, known);
        if (result != known) {
            if (known) {
                HdlParser::releaseUnits(index, known);
                records.removeOne(known);
                delete known;
            }
            records.append(result);
        }
        return result;
    }

    HDLFileData* add(const QString& name, const QByteArray& text)
    {
        write(name, text);
        return parse(name);
    }

    HDLFileData* record(const QString& name) const
    {
        for (HDLFileData* r : records)
            if (r->absoluteFilePath == path(name))
                return r;
        return nullptr;
    }

    // The index's units under `key`, most recent first.
    QList<HdlConstruction*> indexed(const QString& key) const { return index.values(key); }
};

inline HdlConstruction* unitNamed(const QList<HdlConstruction*>& units, const QString& name)
{
    for (HdlConstruction* unit : units)
        if (unit->name == name)
            return unit;
    return nullptr;
}

inline QStringList unitNames(const QList<HdlConstruction*>& units)
{
    QStringList names;
    for (const HdlConstruction* unit : units)
        names << unit->name;
    return names;
}

inline QStringList portNames(const HdlConstruction* unit)
{
    QStringList names;
    for (const ModulePort& port : unit->ports)
        names << port.name;
    return names;
}

inline const ModulePort* portNamed(const HdlConstruction* unit, const QString& name)
{
    for (const ModulePort& port : unit->ports)
        if (port.name == name)
            return &port;
    return nullptr;
}

inline QString valueOf(const HdlConstruction* unit)
{
    auto* valued = dynamic_cast<const ValuebleConstruction*>(unit);
    return valued ? valued->value : QString();
}

// Parses each source twice (new record, then the same record again) and
// checks that a record of `type` comes back; under the sanitizers any
// memory fault fails the test.
inline void expectCleanParses(const QString& fileName, const QList<QByteArray>& sources, FileType type)
{
    for (const QByteArray& source : sources) {
        SourceFolder folder;
        HDLFileData* record = folder.add(fileName, source);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->type, type);
        EXPECT_EQ(folder.parse(fileName), record);
    }
}

// One line per unit, for table tests:
//   "module m params(W=8, P[3:0]=2) ports(clk in, d in bus v[8-1:0] a[0:3])"
// A port shows its direction, "bus" when isBus, and its packed range (v),
// first (a) and second (b) array ranges as [left:right].
inline QString describePort(const ModulePort& port)
{
    static const char* directions[] = {"none", "in", "out", "inout"};
    QString text = port.name + QLatin1Char(' ') + QLatin1String(directions[port.type]);
    if (port.role != DATA_ROLE)
        text += QStringLiteral(" role%1").arg(int(port.role));
    if (port.isBus)
        text += QStringLiteral(" bus");
    auto range = [&](const char* tag, const QString& start, const QString& end) {
        if (!start.isEmpty() || !end.isEmpty())
            text += QStringLiteral(" %1[%2:%3]").arg(QLatin1String(tag), end, start);
    };
    range("v", port.startIndexVector, port.endIndexVector);
    range("a", port.startIndexArr1, port.endIndexArr1);
    range("b", port.startIndexArr2, port.endIndexArr2);
    return text;
}

inline QString describeUnit(const HdlConstruction* unit)
{
    static const char* kinds[] = {"none", "module", "function", "package", "define", "localparam", "interface"};
    QString text = QLatin1String(kinds[unit->type]) + QLatin1Char(' ') + unit->name;
    if (auto* valued = dynamic_cast<const ValuebleConstruction*>(unit))
        text += QLatin1Char('=') + valued->value;
    QStringList params;
    for (const HdlParam& param : unit->params)
        params << param.name + (param.busRange.isEmpty() ? QString() : QLatin1Char('[') + param.busRange + QLatin1Char(']'))
                      + QLatin1Char('=') + param.value;
    if (!params.isEmpty())
        text += QStringLiteral(" params(%1)").arg(params.join(QStringLiteral(", ")));
    QStringList ports;
    for (const ModulePort& port : unit->ports)
        ports << describePort(port);
    if (!ports.isEmpty())
        text += QStringLiteral(" ports(%1)").arg(ports.join(QStringLiteral(", ")));
    return text;
}

inline QStringList describeRecord(const HDLFileData* record)
{
    QStringList lines;
    for (const HdlConstruction* unit : record->getModuleDatas())
        lines << describeUnit(unit);
    return lines;
}

// gtest printing of Qt texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
