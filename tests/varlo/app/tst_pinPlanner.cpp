// The pin-planner road of the main window on the offscreen platform: the
// demo chip, a pin library and a Verilog top from the command line; ports
// become IO instances, are placed automatically, exported to an inout file
// and read back; a reader error refuses the circuit.
#include "app/Placement_GUI.h"
#include "config/KelProjectChip.h"
#include "console/qtclconsole.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "pinplanner/InoutFiles.h"
#include "pinplanner/PinPlanner.h"
#include "placement/InstanceData.h"
#include "scene/GraphicScene.h"
#include "view/GraphicView.h"

#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TextFileSupport.h"

namespace {

// Pad pins IPAD and OPAD: an input and an output pin cell.
const char* pinLibrary = "set ZkPinInfo(IO) {IPAD:I OPAD:O I:I O:O}\n"
                         "set ZkPortInfo(IO) {IPAD:I OPAD:O}\n"
                         "zk_lib_cell PIN_IN IO {IPAD=IPAD O=O} {}\n"
                         "zk_lib_cell PIN_OUT IO {I=I OPAD=OPAD} {}\n";

QMap<QString, QString> placement(Placement_GUI* window)
{
    QMap<QString, QString> out;
    for (const InstanceData* instance : window->circuitRegistry()->instances())
        out.insert(instance->name,
                   (instance->currentCell ? instance->currentCell->data->name : QString()) + '/' + instance->type);
    return out;
}

} // namespace

class PinPlannerWindowTest : public QObject
{
    Q_OBJECT

    Placement_GUI* window = nullptr;
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& text)
    {
        TextFileSupport::write(dir.filePath(name), QString::fromUtf8(text));
        return dir.filePath(name);
    }
    void open(const QStringList& hdl, const QString& top)
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer.result = 1;
        window->openFromCommandLine(hdl, {}, "K1C100", write("pins.tcl", pinLibrary), top);
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->setWorkMode(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanupTestCase() { delete window; }

    void portsArePlacedExportedAndReadBack()
    {
        const QString top = write("top.v", "module top(input a, input b, output y);\nendmodule\n");
        open({top}, "top");
        QVERIFY(window->view()->chipLoaded());
        QMap<QString, QString> now = placement(window);
        QCOMPARE(now.keys(), (QStringList{"a", "b", "y"}));
        QCOMPARE(now.value("a"), QString("/PIN_IN"));
        QCOMPARE(now.value("y"), QString("/PIN_OUT"));
        QCOMPARE(window->windowTitle(), QString("Varlo: top"));

        // The demo chip has no external-name file: its IO cells get names.
        CellsGroup* io = window->chipModel()->group("IO");
        QVERIFY(io);
        for (CellObject* cell : io->cells) {
            const QString oldText = cell->data->displayText;
            const QStringList oldAliases = cell->data->aliases;
            cell->data->addAlias("P_" + cell->data->name);
            io->setCellAliases(oldText, oldAliases, cell->data->displayText);
        }
        PinPlanner* tools = window->pinPlannerTools();
        QVERIFY(tools->autoPlace().isEmpty());
        const QMap<QString, QString> placed = placement(window);
        for (const QString& where : placed)
            QVERIFY2(!where.startsWith('/'), qPrintable(where));

        const QString inout = dir.filePath("top.inout.tcl");
        QCOMPARE(inoutfiles::writeInoutFile(*tools, inout), QString());
        window->view()->resetCells(true);
        QCOMPARE(placement(window).value("a"), QString("/PIN_IN"));
        window->loadTclFile(inout, TCL_FILE_INOUT);
        QCOMPARE(placement(window), placed);
        QVERIFY(window->isEnabled());
        QVERIFY(!window->tclConsole()->toPlainText().contains("Executions failed"));
    }

    void readerErrorsRefuseTheCircuit()
    {
        const QString cycle = write("cycle.v", "module a(input x);\n b u(.x(x));\nendmodule\n"
                                               "module b(input x);\n a u(.x(x));\nendmodule\n");
        window->slotClearConsole(true);
        open({cycle}, "a");
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QVERIFY(window->tclConsole()->toPlainText().contains("Error: Cyclic module hierarchy"));
        QVERIFY(window->isEnabled());
    }
};

QTEST_MAIN(PinPlannerWindowTest)
#include "tst_pinPlanner.moc"
