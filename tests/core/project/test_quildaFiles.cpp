// The Tcl netlist and library that quilda writes for the demo design, read
// by the core (netlist port reader, cell-library commands), against what
// tclsh finds in the same files.
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryCommands.h"
#include "celllib/CellPin.h"
#include "celllib/LibCell.h"
#include "foundation/commandsHandler.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HdlParserFactory.h"
#include "programdata/ProgramData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns what the program wrote to standard output, or a text that starts with "FAILED: " and
// carries its standard error when it did not start, ran longer than 120 seconds or ended with a
// status other than 0. Callers tell the two apart by that prefix alone, so it has to stay in step
// with their checks.
QString run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words have to match those in the oracle's port lines. Any type other than input and output
// comes out as "inout".
QString direction(PortType type)
{
    return type == INPUT_PORT ? QStringLiteral("in") : type == OUTPUT_PORT ? QStringLiteral("out") : QStringLiteral("inout");
}

} // namespace

TEST(QuildaFiles, CoreReadsWhatQuildaWrites)
{
    const QString tclsh = QStandardPaths::findExecutable(QStringLiteral("tclsh"));
    ASSERT_FALSE(tclsh.isEmpty()) << "tclsh is needed";
    QTemporaryDir dir;
    // The inputs are copied into the temporary folder, which is also the working directory of both
    // programs, and the two generated files are looked for there.
    for (const char* name : {"map_sketch.tcl", "sketch_lib.tcl", "cnt.gate.v"})
        ASSERT_TRUE(QFile::copy(sourcePath("/demo/quilda/") + QLatin1String(name),
                                dir.filePath(QLatin1String(name))));
    const QString log = run(QString::fromUtf8(QUILDA_PROGRAM), {dir.filePath(QStringLiteral("map_sketch.tcl"))}, dir.path());
    ASSERT_FALSE(log.startsWith(QLatin1String("FAILED"))) << log.toStdString();
    const QString netlist = dir.filePath(QStringLiteral("cnt.quilda.tcl"));
    const QString library = dir.filePath(QStringLiteral("cnt.quilda.lib.tcl"));
    const QString oracle = run(tclsh, {testDataPath("/quilda_oracle.tcl"), netlist, library}, dir.path());
    ASSERT_FALSE(oracle.startsWith(QLatin1String("FAILED"))) << oracle.toStdString();

    QStringList expectedPorts, expectedCells;
    // Lines that start with "port " go to the ports and the rest to the cells, so an unexpected
    // line from the oracle makes the cell comparison fail instead of being dropped.
    for (const QString& line : oracle.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        (line.startsWith(QLatin1String("port ")) ? expectedPorts : expectedCells) << line;
    // Without these two checks, an oracle that found nothing would agree with a core that read
    // nothing.
    ASSERT_FALSE(expectedPorts.isEmpty());
    ASSERT_FALSE(expectedCells.isEmpty());

    // The netlist's ports, bit by bit.
    HdlParser::ModulesHash index;
    std::unique_ptr<HDLFileData> record(HdlParserFactory::getFactory(netlist)->parseFile(index, nullptr));
    ASSERT_EQ(record->modules.size(), 1);
    ProgramData data(QStringLiteral("/nowhere/bin"));
    QStringList ports;
    for (const ModulePort& port : record->modules.first()->ports) {
        // Each port is expanded in a construction of its own: getModulePorts gives back bare bit
        // names, and this way each of them can be paired with the direction of the port it came
        // from.
        HdlConstruction single(HdlConstruction::MODULE);
        single.ports << port;
        for (const QString& bit : data.getModulePorts(&single, NONE_PORT, NONE_ROLE))
            ports << QStringLiteral("port %1 %2").arg(direction(port.type), bit);
    }
    // Sorting takes the order of declaration out of the comparison, but duplicates still count: a
    // bit listed twice on one side fails.
    ports.sort();
    expectedPorts.sort();
    EXPECT_EQ(ports, expectedPorts);
    HdlParser::releaseUnits(index, record.get());

    // The library's cells and pins.
    registerCellLibraryCommands();
    // The interpreter and this list are shared by the whole process, so both are cleared of what
    // an earlier load may have left. Unsetting a variable that does not exist merely returns an
    // error code, which is ignored here.
    parsedCellGroups.clear();
    Tcl_Interp* interp = CommandsHandler::getInstance()->tclInterp();
    Tcl_UnsetVar(interp, "ZkPinInfo", TCL_GLOBAL_ONLY);
    QList<CellGroup*> groups;
    QList<LibCell*> ipCells;
    {
        CellLibraryLoadScope scope(&groups, &ipCells);
        ASSERT_EQ(Tcl_EvalFile(interp, library.toUtf8().constData()), TCL_OK) << Tcl_GetStringResult(interp);
    }
    QStringList cells;
    for (const CellGroup* group : groups)
        for (const LibCell* cell : group->libCells) {
            // Pins are sorted within their cell and the cells afterwards, so neither order
            // matters. A cell X of group LE with inputs B and A and output Y becomes "cell X LE
            // in:A in:B out:Y".
            QStringList pins;
            for (const CellPin* pin : cell->inputPins)
                pins << QStringLiteral("in:") + pin->name;
            for (const CellPin* pin : cell->outputPins)
                pins << QStringLiteral("out:") + pin->name;
            pins.sort();
            cells << QStringLiteral("cell %1 %2 %3").arg(cell->name, group->name, pins.join(QLatin1Char(' ')));
        }
    // IP cells are compared by name alone, without a group or pins.
    for (const LibCell* ip : ipCells)
        cells << QStringLiteral("ip ") + ip->name;
    cells.sort();
    expectedCells.sort();
    EXPECT_EQ(cells, expectedCells);
    // The test owns the loaded groups and cells. The compared texts are strings of their own, so
    // nothing refers to these objects any more.
    qDeleteAll(groups);
    qDeleteAll(ipCells);
}
