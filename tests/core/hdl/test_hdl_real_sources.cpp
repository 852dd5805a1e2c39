// Real sources installed with the HDL tools, checked against what yosys and
// GHDL themselves read from them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include "HdlTestSupport.h"

namespace {

// Compares the parsers' results with what external tools report for the same installed sources.
// run() starts a tool and collects its output; yosysPorts() and parsedPorts() bring both sides
// into the same PortTable, and expectSamePorts() compares the two. For VHDL packages the reference
// is a GHDL library listing, compared as sets of lower-case names. The tests need yosys, GHDL and
// the iverilog examples to be installed, and they fail rather than skip when the sources are not
// found.
QByteArray run(const QString& program, const QStringList& arguments, const QString& workDir, bool* ok)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    // Error output is merged into the returned bytes, so a failed run can be shown as one log.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    *ok = process.waitForStarted(30000) && process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
       && process.exitCode() == 0;
    return process.readAll();
}

// name -> (direction, width) of every port of every module, as yosys reads
// the file; widths are bit counts.
using PortTable = QMap<QString, QMap<QString, QPair<QString, int>>>;

// Lets yosys read the file and write its netlist as JSON into dir, then collects the ports from
// there. dir also serves as the working directory.
PortTable yosysPorts(const QString& file, const QString& readOptions, QTemporaryDir& dir)
{
    const QString json = dir.path() + QStringLiteral("/out.json");
    bool ok = false;
    const QByteArray log = run(QStringLiteral("yosys"),
                               {QStringLiteral("-q"), QStringLiteral("-p"),
                                QStringLiteral("read_verilog %1 %2; proc; write_json %3").arg(readOptions, file, json)},
                               dir.path(), &ok);
    EXPECT_TRUE(ok) << log.constData();
    QFile in(json);
    in.open(QIODevice::ReadOnly);
    const QJsonObject modules = QJsonDocument::fromJson(in.readAll()).object().value(QStringLiteral("modules")).toObject();
    PortTable table;
    for (auto m = modules.begin(); m != modules.end(); ++m) {
        QString name = m.key();
        // Leading backslashes of escaped identifiers are dropped here and in parsedPorts, so that
        // "\foo" and "foo" compare equal on both sides.
        if (name.startsWith(QLatin1Char('\\')))
            name.remove(0, 1);
        // operator[] creates the entry at once, so a module without ports still appears in the
        // table and in the comparison of module names.
        auto& ports = table[name];
        const QJsonObject jsonPorts = m.value().toObject().value(QStringLiteral("ports")).toObject();
        for (auto p = jsonPorts.begin(); p != jsonPorts.end(); ++p) {
            const QJsonObject port = p.value().toObject();
            // The JSON lists one element per bit, so its length is the width: a port [7:0] has 8
            // entries.
            ports[p.key()] = {port.value(QStringLiteral("direction")).toString(),
                              port.value(QStringLiteral("bits")).toArray().size()};
        }
    }
    return table;
}

// The same table from a parse; the width is -1 when the bounds are not
// plain numbers.
PortTable parsedPorts(const HDLFileData* record)
{
    // port.type is used as the index, so the order must follow the numeric values of PortType.
    static const char* directions[] = {"none", "input", "output", "inout"};
    PortTable table;
    for (const HdlConstruction* unit : record->modules) {
        QString name = unit->name;
        if (name.startsWith(QLatin1Char('\\')))
            name.remove(0, 1);
        auto& ports = table[name];
        for (const ModulePort& port : unit->ports) {
            // A port that is not a bus counts as one bit, as in the yosys table.
            int width = 1;
            if (port.isBus) {
                bool okLeft = false, okRight = false;
                const int left = port.endIndexVector.toInt(&okLeft);
                const int right = port.startIndexVector.toInt(&okRight);
                // Both directions of a range give the same width: bounds "7" and "0" make |7 - 0|
                // + 1 = 8, and so do "0" and "7". A bound such as "WIDTH-1" fails toInt and makes
                // the width -1.
                width = okLeft && okRight ? qAbs(left - right) + 1 : -1;
            }
            ports[port.name] = {QLatin1String(directions[port.type]), width};
        }
    }
    return table;
}

// Module and port names and directions must always agree. With compareWidths every width must
// agree too; without it, ports whose parsed width is -1 are left out.
void expectSamePorts(const PortTable& expected, const PortTable& parsed, bool compareWidths)
{
    // QMap keys come sorted, so this compares the names only and says nothing about file order.
    EXPECT_EQ(parsed.keys(), expected.keys());
    for (auto m = expected.begin(); m != expected.end(); ++m) {
        // value() gives an empty map for a module the parser did not find, so the test reports
        // differences and goes on.
        const auto ours = parsed.value(m.key());
        EXPECT_EQ(ours.keys(), m.value().keys()) << "module " << m.key().toStdString();
        for (auto p = m.value().begin(); p != m.value().end(); ++p) {
            const auto mine = ours.value(p.key());
            EXPECT_EQ(mine.first, p.value().first) << m.key().toStdString() << '.' << p.key().toStdString();
            if (compareWidths || mine.second > 0)
                EXPECT_EQ(mine.second, p.value().second) << m.key().toStdString() << '.' << p.key().toStdString();
        }
    }
}

class RealSources : public ::testing::Test {
protected:
    // QCoreApplication keeps references to argc and argv, so they are static and outlive this
    // function. An application that already exists is used as it is, since only one may exist at a
    // time.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = new QCoreApplication(argc, argv);
    }
    static QCoreApplication* app;
};
QCoreApplication* RealSources::app = nullptr;

TEST_F(RealSources, DesModulesInFileOrderWithYosysPorts)
{
    const QString des = QStringLiteral("/usr/share/doc/iverilog/examples/des.v");
    ASSERT_TRUE(QFile::exists(des)) << "iverilog examples not installed";
    SourceFolder folder;
    std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(des);
    folder.records << parser->parseFile(folder.index, nullptr);
    const HDLFileData* record = folder.records.first();

    QFile file(des);
    file.open(QIODevice::ReadOnly);
    QStringList inFileOrder;
    // With MultilineOption "^" matches at each line start, so only headers that begin a line are
    // found. Port tables are sorted by name, so the order of modules needs this separate check.
    static const QRegularExpression header(QStringLiteral("^module\\s+(\\w+)"), QRegularExpression::MultilineOption);
    for (auto it = header.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        inFileOrder << it.next().captured(1);
    // Guards the reference itself: if the pattern missed headers or the installed file were
    // different, the comparison below would mean little.
    ASSERT_EQ(inFileOrder.size(), 22);
    EXPECT_EQ(unitNames(record->modules), inFileOrder);

    QTemporaryDir dir;
    // Widths are compared strictly here, so each bus bound in this file has to parse as a plain
    // number.
    expectSamePorts(yosysPorts(des, QString(), dir), parsedPorts(record), true);
}

TEST_F(RealSources, YosysCellLibrariesParseWithYosysPorts)
{
    // Conditionals are not evaluated: both branches stay, so yosys reads
    // the libraries with every optional block switched on.
    struct Library {
        const char* path;
        const char* options;
    } libraries[] = {{"/usr/share/yosys/simlib.v", "-lib -icells -DSIMLIB_NOCHECKS -DSIMLIB_FF"},
                     {"/usr/share/yosys/ice40/cells_sim.v", "-lib"},
                     {"/usr/share/yosys/xilinx/cells_sim.v", "-lib"}};
    for (const Library& library : libraries) {
        const QString path = QString::fromLatin1(library.path);
        ASSERT_TRUE(QFile::exists(path)) << library.path;
        SourceFolder folder;
        std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(path);
        folder.records << parser->parseFile(folder.index, nullptr);
        QTemporaryDir dir;
        // Widths are not strict for these libraries: a bound that is not a plain number gives -1
        // and is passed over, while widths that could be worked out must still match.
        expectSamePorts(yosysPorts(path, QString::fromLatin1(library.options), dir), parsedPorts(folder.records.first()),
                        false);
    }
}

// Returns the first of the known install directories that exists, or an empty string, which the
// caller asserts against.
QString ghdlIeeeSources()
{
    for (const char* dir : {"/usr/lib/ghdl/src/ieee2008", "/usr/lib/ghdl/mcode/vhdl/src/ieee2008",
                            "/usr/lib/x86_64-linux-gnu/ghdl/src/ieee2008", "/usr/local/lib/ghdl/src/ieee2008"})
        if (QDir(QString::fromLatin1(dir)).exists())
            return QString::fromLatin1(dir);
    return QString();
}

TEST_F(RealSources, GhdlIeeePackagesAsGhdlReportsThem)
{
    const QString sources = ghdlIeeeSources();
    ASSERT_FALSE(sources.isEmpty()) << "GHDL's IEEE sources not found";
    const QStringList files = QDir(sources).entryList({QStringLiteral("*.vhdl")}, QDir::Files, QDir::Name);
    // Keeps the loop from passing with few or no files to check.
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        const QString path = sources + QLatin1Char('/') + name;
        // A fresh work directory for each file means the GHDL library holds units of this file
        // alone, so the listing can be compared with a single record.
        QTemporaryDir work;
        bool ok = false;
        // The file is first imported into the library, and the second command then lists what the
        // library contains.
        run(QStringLiteral("ghdl"), {QStringLiteral("-i"), QStringLiteral("--std=08"), QStringLiteral("--work=ieee"), path},
            work.path(), &ok);
        ASSERT_TRUE(ok) << name.toStdString();
        const QString listing = QString::fromUtf8(
            run(QStringLiteral("ghdl"), {QStringLiteral("--dir"), QStringLiteral("--std=08"), QStringLiteral("--work=ieee")},
                work.path(), &ok));
        QSet<QString> declared, bodies;
        for (const QString& line : listing.split(QLatin1Char('\n'))) {
            // Bodies are tested first because "package body x" also starts with "package "; the
            // other order would record a declaration named "body x". The offsets 13 and 8 are the
            // lengths of the two prefixes.
            if (line.startsWith(QLatin1String("package body ")))
                bodies << line.mid(13).trimmed().toLower();
            else if (line.startsWith(QLatin1String("package ")))
                declared << line.mid(8).trimmed().toLower();
        }

        SourceFolder folder;
        std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(path);
        auto* record = dynamic_cast<VhdlFileData*>(parser->parseFile(folder.index, nullptr));
        ASSERT_TRUE(record) << name.toStdString();
        folder.records << record;
        QSet<QString> ourDeclared, ourBodies;
        for (const HdlConstruction* unit : record->vhdlPackages) {
            // A package whose definition file is this record was declared here. Any other listed
            // package is known only by its body.
            if (unit->definitionFileData == record)
                ourDeclared << unit->name.toLower();
            else
                ourBodies << unit->name.toLower();
        }
        // A body in the file of its declaration shares the declaration's unit.
        EXPECT_EQ(ourDeclared, declared) << name.toStdString();
        // Names declared in the same file are taken out of the expected bodies: with declared {a}
        // and bodies {a, b}, only b may appear as a body of its own.
        EXPECT_EQ(ourBodies, bodies - declared) << name.toStdString();
        EXPECT_TRUE(record->modules.isEmpty()) << name.toStdString();
    }
}

} // namespace
