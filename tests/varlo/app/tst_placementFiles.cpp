// Placement and IP placement files written by the main window and read back
// through the load road, the opening of circuits in both work modes, and
// the wires after a load. Offscreen; boxes and file dialogs answered through
// the dialog seam; the demo installation provides K1C100.
#include "app/OpenFilesWidget.h"
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "console/qtclconsole.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"
#include "tclfiles/FileHeader.h"
#include "view/GraphicView.h"
#include "varlopanels/WiresDock.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "DialogTestSupport.h"
#include "StoppedSaveSupport.h"
#include "TextFileSupport.h"

namespace {

const QDateTime fixedTime(QDate(2025, 1, 2), QTime(3, 4, 5));

DialogAnswer paths(const QStringList& chosen)
{
    DialogAnswer answer;
    answer.paths = chosen;
    return answer;
}

DialogAnswer button(int position)
{
    DialogAnswer answer;
    answer.result = position;
    return answer;
}

// Names a flattened hierarchy and hostile netlists give, all legal Tcl
// words in the netlist.
const char* netlistText = "zk_inst u1 LUT {A=n1 Y=n2}\n"
                          "zk_inst {\\top.u2[3] } LUT {A=n2 Y=n3}\n"
                          "zk_inst \"x\\} ; puts INJECTED ;#\" LUT {A=n3 Y=n4}\n"
                          "zk_inst {a $b [c] \"d\"} LUT {A=n4 Y=n5}\n"
                          "zk_inst adder ADD2 {A=n5 Y=n6}\n"
                          "zk_inst pin IBUF {PAD=p O=n1} {inp_io=1}\n";
const char* libraryText = "set ZkPinInfo(LE) {A:I Y:O}\n"
                          "set ZkPortInfo(IO) {PAD:B}\n"
                          "zk_lib_cell LUT LE {A=A Y=Y} {}\n"
                          "zk_lib_cell IBUF IO {PAD=PAD O=O} {}\n"
                          "zk_lib_ip ADD2 {A=a Y=y} {\n"
                          "\tzk_inst c0 LUT {A=a Y=m}\n"
                          "\tzk_inst c1 LUT {A=m Y=y}\n"
                          "} {}\n";

} // namespace

class PlacementFilesTest : public QObject
{
    Q_OBJECT

private:
    Placement_GUI* window = nullptr;
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& text)
    {
        TextFileSupport::write(dir.filePath(name), QString::fromUtf8(text));
        return dir.filePath(name);
    }
    QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<missing>");
    }
    // Every occupied cell as "instance@cell", in group and cell order.
    QStringList placement() const
    {
        QStringList out;
        for (const CellsGroup* group : window->chipModel()->groups())
            for (const CellObject* cell : group->cells)
                if (cell->instance)
                    out << cell->instance->name + "@" + cell->data->name;
        return out;
    }
    void mapByCommand(const QString& instance, const QString& cell)
    {
        const QByteArray script = "zk_map_inst " + QByteArray(instance.toUtf8()) + " " + cell.toUtf8();
        QCOMPARE(Tcl_Eval(window->interpreter(), script.constData()), TCL_OK);
    }
    // Opens the netlist through the File menu's slot, answering the paired
    // library's question with Yes.
    void openCircuit(const QString& netlist, ScriptedDialogs& dialogs)
    {
        dialogs.answers << paths({netlist});
        if (!window->circuitFile().isEmpty())
            dialogs.answers << button(0);   // reload question
        dialogs.answers << button(0);       // library found
        window->slotFile_OpenCircuit();
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->setFileClock([] { return fixedTime; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWorkMode(0);
        ScriptedDialogs dialogs;
        window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        QVERIFY(window->view()->chipLoaded());
    }

    void cleanupTestCase() { delete window; }

    // Without a circuit the exports do nothing and show nothing.
    void exportWithoutCircuitDoesNothing()
    {
        ScriptedDialogs dialogs;
        window->slotFile_ExportPlacement();
        window->slotFile_ExportIp();
        QVERIFY(dialogs.requests.isEmpty());
    }

    // Default mode: the netlist, then its paired library offered and bound;
    // the circuit name loses ".quilda.tcl".
    void openNetlistWithPairedLibrary()
    {
        const QString netlist = write("demo.quilda.tcl", netlistText);
        const QString library = write("demo.quilda.lib.tcl", libraryText);
        ScriptedDialogs dialogs;
        openCircuit(netlist, dialogs);
        QCOMPARE(dialogs.requests.first().kind, DialogRequest::OpenFileName);
        QCOMPARE(dialogs.requests.first().title, QString("Open Tcl netlist"));
        QCOMPARE(dialogs.requests.first().details, QString("Tesmor netlist (*.quilda.tcl);;Tcl (*.tcl);;All (*)"));
        QVERIFY(dialogs.messageTexts().contains("Library found. Load it?<br>" + library));
        QCOMPARE(window->circuit(), QString("demo"));
        QCOMPARE(window->circuitFile(), netlist);
        QVERIFY(window->placementFile().isEmpty());
        QVERIFY(window->circuitRegistry()->instanceByName("u1"));
        QVERIFY(window->circuitRegistry()->instanceByName("u1")->libData);
        QVERIFY(!window->circuitRegistry()->hasInstancesWithoutLibrary());
        QVERIFY(window->circuitRegistry()->instanceByName("adder.c0"));
    }

    // Place by command, export, unmap, load: the same placement; the file
    // is the format line by line and the default path follows the loaded
    // file.
    void exportResetLoadRestoresThePlacement()
    {
        mapByCommand("u1", "le_X0_Y0");
        mapByCommand("{\\top.u2[3] }", "le_X1_Y0");
        mapByCommand("\"x\\} ; puts INJECTED ;#\"", "le_X0_Y1");
        mapByCommand("{a $b [c] \"d\"}", "le_X2_Y0");
        mapByCommand("pin", "io_B0");
        mapByCommand("adder.c1", "le_X3_Y0");
        const QStringList placed = placement();
        QCOMPARE(placed.size(), 6);

        const QString path = dir.filePath("out.place.tcl");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths({path});
            window->slotFile_ExportPlacement();
            QCOMPARE(dialogs.requests.size(), 1);
            QCOMPARE(dialogs.requests.first().kind, DialogRequest::SaveFileName);
            QCOMPARE(dialogs.requests.first().title, QString("Export As"));
            QCOMPARE(dialogs.requests.first().directory, dir.filePath("demo.place.tcl"));
            QCOMPARE(dialogs.requests.first().details, QString("Tcl place (*.place.tcl);;Tcl (*.tcl);;All (*)"));
        }
        const QString header = fileHeader(HEADER_PLACEMENT, "demo", fixedTime);
        QVERIFY(header.contains("###   Date/Time     02.01.2025 / 03:04:05 "));
        const QString expected = header
                               + "#LE:\n"
                                 "zk_map_inst {u1} {le_X0_Y0}\n"
                                 "zk_map_inst {\\top.u2[3] } {le_X1_Y0}\n"
                                 "zk_map_inst {a $b [c] \"d\"} {le_X2_Y0}\n"
                                 "zk_map_inst {adder.c1} {le_X3_Y0}\n"
                                 "zk_map_inst x\\}\\ \\;\\ puts\\ INJECTED\\ \\;# {le_X0_Y1}\n"
                                 "#IO:\n"
                                 "zk_map_inst {pin} {io_B0}\n"
                                 "#RAM:\n"
                                 "###END\n";
        QCOMPARE(read(path), expected);

        window->scene()->unmapAllCells();
        QVERIFY(placement().isEmpty());
        window->slotClearConsole(true);
        window->loadTclFile(path, TCL_FILE_PLACEMENT);
        QCOMPARE(window->lastResult(), 0);
        QCOMPARE(placement(), placed);
        QVERIFY(!window->tclConsole()->toPlainText().contains("INJECTED\n"));
        QCOMPARE(window->placementFile(), path);
        // The load cannot be undone.
        QVERIFY(!(window->scene()->actionStack()->size() > 0));

        // Now the default is the file loaded; a second export the same.
        for (int i = 0; i < 2; ++i) {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer(); // no path: cancelled
            window->slotFile_ExportPlacement();
            QCOMPARE(dialogs.requests.first().directory, path);
        }
        QCOMPARE(read(path), expected);
    }

    // An unwritable target: the box names it and the old file stays.
    void failedExportKeepsTheOldFile()
    {
        const QString path = dir.filePath("out.place.tcl");
        const QString before = read(path);
        const QString folder = dir.filePath("folder.place.tcl");
        QVERIFY(QDir().mkpath(folder));
        ScriptedDialogs dialogs;
        dialogs.answerAll("Can't open file: ", 0); // OK
        QVERIFY(!window->writePlacementFile(folder));
        QVERIFY(!window->writePlacementFile(dir.filePath("none/x.place.tcl")));
        QCOMPARE(dialogs.messageTexts().size(), 2);
        QVERIFY(dialogs.messageTexts().first().startsWith("Can't open file: <br><b>" + folder + "</b><br>"));
        QCOMPARE(read(path), before);
    }

    // Lines naming a cell the chip lacks (a package pin's name is none) or
    // an instance the circuit lacks: one warning each with its line, all
    // counted in the summary; the other lines are carried out.
    void linesNamingWhatIsMissingAreReported()
    {
        const QStringList placed = placement();
        window->scene()->unmapAllCells();
        const QString path = write("missing.place.tcl", "zk_map_inst {\\top.u2[3] } no_such_cell\n"
                                                        "zk_map_inst pin PIN_3\n"
                                                        "zk_map_inst ghost le_X5_Y5\n"
                                                        "zk_map_inst u1 le_X0_Y0\n"
                                                        "###END\n");
        window->slotClearConsole(true);
        window->loadTclFile(path, TCL_FILE_PLACEMENT);
        QCOMPARE(window->lastResult(), 0);
        QCOMPARE(placement(), QStringList("u1@le_X0_Y0"));
        const QString text = window->tclConsole()->toPlainText();
        auto at = [&path](int line) { return QStringLiteral("\n    (file \"%1\" line %2)\n").arg(path).arg(line); };
        QVERIFY(text.contains("Warning: Cell no_such_cell not found! Instance \\top.u2[3]  is not placed." + at(1)));
        QVERIFY(text.contains("Warning: Cell PIN_3 not found! Instance pin is not placed." + at(2)));
        QVERIFY(text.contains("Warning: Instance ghost not found!" + at(3)));
        QVERIFY(text.contains("Info: " + path + " loaded with 0 errors and 3 warnings.\n"));
        QCOMPARE(window->placementFile(), path);

        window->loadTclFile(dir.filePath("out.place.tcl"), TCL_FILE_PLACEMENT);
        QCOMPARE(placement(), placed);

        // A file that stops at an error is not taken for the loaded one:
        // the export still offers the last file loaded whole.
        const QString broken = write("broken.place.tcl", "zk_map_inst u1 le_X0_Y0\nerror stop\n");
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer(); // OK
        window->loadTclFile(broken, TCL_FILE_PLACEMENT);
        QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + broken));
        QCOMPARE(window->placementFile(), dir.filePath("out.place.tcl"));
        QVERIFY(window->actions()->exportPlacement->isEnabled());
        dialogs.answers << DialogAnswer(); // no path: cancelled
        window->actions()->exportPlacement->trigger();
        QCOMPARE(dialogs.requests.last().directory, dir.filePath("out.place.tcl"));
    }

    // A placement file that a save stopped while it wrote in place left
    // cut: File > Load placement reads it put back, and a box says so and
    // names the copy of the cut file.
    void placementCutByAStoppedSaveIsPutBack()
    {
        const QString path = dir.filePath("out.place.tcl");
        const QString copy = path + ".after-stopped-save";
        const QString before = read(path);
        const QStringList placed = placement();
        window->scene()->unmapAllCells();
        QVERIFY(stoppedsave::leave(QFile::encodeName(path).toStdString(),
                                   "zk_map_inst u1 le_X5_Y5\nerror \"a cut file\"\n###END\n"));
        const QString cut = read(path);
        QVERIFY(cut != before);
        ScriptedDialogs dialogs;
        dialogs.answers << paths({path});
        dialogs.answerAll("A save of ", 0); // OK
        window->actions()->loadPlacement->trigger();
        QTRY_COMPARE(dialogs.messageTexts(),
                     QStringList("A save of <b>" + path + "</b> stopped before it was done and left the file cut; its "
                                 "content before that save has been put back, and what the file held is kept in <b>"
                                 + copy + "</b>: check that copy, then remove it or put it in the file's place."));
        QCOMPARE(read(path), before);
        QCOMPARE(read(copy), cut);
        QCOMPARE(placement(), placed);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter("out.place.tcl"),
                 QStringList({"out.place.tcl", "out.place.tcl.after-stopped-save"}));
        QVERIFY(QFile::remove(copy));
    }

    // Another program wrote the placement file after a save stopped while
    // it wrote it in place: File > Load placement keeps that content, in
    // the file or in the copy its box names.
    void placementWrittenSinceAStoppedSave_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("a prefix of the old content") << 0;
        QTest::newRow("a prefix of the new content") << 1;
        QTest::newRow("the cut file shortened") << 2;
        QTest::newRow("the save's head written again, whole") << 3;
    }
    void placementWrittenSinceAStoppedSave()
    {
        QFETCH(int, shape);
        const QString path = dir.filePath("out.place.tcl");
        const QStringList placed = placement();
        window->scene()->unmapAllCells();
        stoppedsave::Written written;
        QVERIFY(stoppedsave::writeSince(QFile::encodeName(path).toStdString(), stoppedsave::WrittenSince(shape),
                                        "zk_map_inst u1 le_X5_Y5\n", &written));
        const QString copy = QFile::decodeName(written.copy.c_str());
        ScriptedDialogs dialogs;
        dialogs.answers << paths({path});
        dialogs.answerAll("A save of ", 0);          // OK
        dialogs.answerAll("Executions failed", 0); // a line cut in two
        window->actions()->loadPlacement->trigger();
        QTRY_VERIFY(!dialogs.messageTexts().filter("A save of <b>" + path + "</b>").isEmpty());
        const QString told = dialogs.messageTexts().filter("A save of <b>" + path + "</b>").first();
        QVERIFY2(told.contains("<b>" + copy + "</b>: check"), qPrintable(told));
        QCOMPARE(read(path).toStdString(), written.putBack ? written.before : written.third);
        QCOMPARE(read(copy).toStdString(), written.putBack ? written.third : written.before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter("out.place.tcl"),
                 QStringList({"out.place.tcl", QFileInfo(copy).fileName()}));
        QVERIFY(QFile::remove(copy));
        write("out.place.tcl", QByteArray::fromStdString(written.before));
        window->scene()->unmapAllCells();
        window->loadTclFile(path, TCL_FILE_PLACEMENT);
        QCOMPARE(placement(), placed);
    }

    // Only soft-IP components go to the IP file; loading it as a placement
    // puts them back. Its default path never follows the placement file.
    void ipPlacementFile()
    {
        mapByCommand("adder.c0", "le_X4_Y0");
        const QString path = dir.filePath("demo.ip.place.tcl");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths({path});
            window->slotFile_ExportIp();
            QCOMPARE(dialogs.requests.first().directory, dir.filePath("demo.ip.place.tcl"));
            QCOMPARE(dialogs.requests.first().details,
                     QString("Tcl ip (*.ip.place.tcl);;Tcl (*.tcl);;All (*)"));
        }
        QCOMPARE(read(path), fileHeader(HEADER_IP, "demo", fixedTime)
                                 + "#LE:\nzk_map_inst {adder.c1} {le_X3_Y0}\nzk_map_inst {adder.c0} {le_X4_Y0}\n"
                                   "#IO:\n#RAM:\n###END\n");
        window->scene()->unmapAllCells();
        mapByCommand("u1", "le_X0_Y0");
        window->loadTclFile(path, TCL_FILE_PLACEMENT);
        QCOMPARE(placement(), QStringList({"u1@le_X0_Y0", "adder.c1@le_X3_Y0", "adder.c0@le_X4_Y0"}));
        QCOMPARE(window->placementFile(), path);
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer(); // no path: cancelled
        window->slotFile_ExportIp();
        QCOMPARE(dialogs.requests.first().directory, dir.filePath("demo.ip.place.tcl"));
    }

    // An export over a file this window wrote or read, changed on disk
    // since, asks first: Cancel writes nothing; Reload loads the file (the
    // File menu's load, with its question about the cells already mapped)
    // and writes nothing; Save over it writes the placement shown.
    void exportOverAFileChangedOnDiskAsks()
    {
        const QStringList placed = placement();
        const QString path = dir.filePath("mine.place.tcl");
        QAction* exportPlacement = window->actions()->exportPlacement;
        const auto exportTo = [&](ScriptedDialogs& dialogs, QList<int> buttons) {
            dialogs.answers << paths({path});
            for (int b : buttons)
                dialogs.answers << button(b);
            exportPlacement->trigger();
            QCOMPARE(dialogs.answers.size(), 0);
        };
        {
            ScriptedDialogs dialogs;
            exportTo(dialogs, {});
            QCOMPARE(dialogs.messageTexts(), QStringList());
        }
        const QString ours = read(path);
        QVERIFY(ours.contains("zk_map_inst {u1} {le_X0_Y0}\n"));
        const QString theirs = "zk_map_inst u1 le_X5_Y5\n###END\n";
        write("mine.place.tcl", theirs.toUtf8());
        const QString question = "The file has been changed on disk since it was last read or written here:<br><b>"
                               + path + "</b><br><br><b>Save over it</b> - replace the changes on disk with the "
                                        "placement shown here;";
        {
            ScriptedDialogs dialogs;
            exportTo(dialogs, {2}); // Cancel
            QCOMPARE(dialogs.requests.size(), 2);
            QVERIFY2(dialogs.requests.last().text.startsWith(question), qPrintable(dialogs.requests.last().text));
            QCOMPARE(dialogs.requests.last().buttons, QStringList({"Save over it", "Reload", "Cancel"}));
            QCOMPARE(dialogs.requests.last().defaultButton, 2);
            QCOMPARE(dialogs.requests.last().escapeButton, 2);
            QCOMPARE(read(path), theirs);
            QCOMPARE(placement(), placed);
        }
        // Through a link to the file or another spelling of its path: the
        // same file, asked the same; Escape writes nothing.
        const QString link = dir.filePath("link.place.tcl");
        QVERIFY(QFile::link(path, link));
        for (const QString& name : {link, dir.path() + "/./mine.place.tcl"}) {
            ScriptedDialogs dialogs;
            dialogs.answers << paths({name});
            dialogs.pressEscape();
            exportPlacement->trigger();
            QCOMPARE(dialogs.answers.size(), 0);
            QCOMPARE(dialogs.requests.size(), 2);
            QVERIFY2(dialogs.requests.last().text.startsWith("The file has been changed on disk since it was last read"),
                     qPrintable(dialogs.requests.last().text));
            QCOMPARE(read(path), theirs);
        }
        QVERIFY(QFile::remove(link));
        {
            ScriptedDialogs dialogs;
            exportTo(dialogs, {1, 1}); // Reload, then Clear and continue
            QCOMPARE(dialogs.requests.size(), 3);
            QVERIFY(dialogs.requests.at(2).text.startsWith("3 instances already placed. What you want to do?"));
            QCOMPARE(read(path), theirs);
            QCOMPARE(placement(), QStringList("u1@le_X5_Y5"));
            QCOMPARE(window->placementFile(), path);
        }
        // What the reload read is what the next export is checked against.
        mapByCommand("adder.c0", "le_X4_Y0");
        {
            ScriptedDialogs dialogs;
            exportTo(dialogs, {});
            QCOMPARE(dialogs.requests.size(), 1);
            QVERIFY(read(path).contains("zk_map_inst {adder.c0} {le_X4_Y0}\n"));
        }
        write("mine.place.tcl", theirs.toUtf8());
        {
            ScriptedDialogs dialogs;
            exportTo(dialogs, {0}); // Save over it
            QCOMPARE(dialogs.requests.size(), 2);
            const QString written = read(path);
            QVERIFY(written.contains("zk_map_inst {u1} {le_X5_Y5}\n") && written.contains("zk_map_inst {adder.c0} {le_X4_Y0}\n"));
        }
        // The placement of the tests before comes back.
        window->scene()->unmapAllCells();
        mapByCommand("u1", "le_X0_Y0");
        window->loadTclFile(dir.filePath("demo.ip.place.tcl"), TCL_FILE_PLACEMENT);
        QCOMPARE(placement(), placed);
    }

    // The wires dock's unchecked wires stay hidden after a load (also a
    // library load, which builds the dock's rows again); the rest are shown.
    void wiresKeepTheirChecksAfterALoad()
    {
        // Uncheck n2 in the dock as a user does.
        auto wireRow = [this](const QString& name) -> QTreeWidgetItem* {
            QTreeWidgetItem* rows = window->wiresDock()->topItem();
            for (int i = 0; rows && i < rows->childCount(); ++i)
                if (rows->child(i)->text(0) == name)
                    return rows->child(i);
            return nullptr;
        };
        QVERIFY(wireRow("n2"));
        wireRow("n2")->setCheckState(0, Qt::Unchecked);
        window->loadTclFile(dir.filePath("out.place.tcl"), TCL_FILE_PLACEMENT);
        WireSystem* wires = window->scene()->wireSystem();
        QVERIFY(wires->wireByName("n2"));
        QVERIFY(!wires->wireByName("n2")->shown);
        QVERIFY(wires->wireByName("n3")->shown);
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths({dir.filePath("demo.quilda.lib.tcl")});
            window->actions()->loadLibrary->trigger();
            QCOMPARE(dialogs.requests.size(), 1);
        }
        QVERIFY(wireRow("n2") && wireRow("n3"));
        QCOMPARE(wireRow("n2")->checkState(0), Qt::Unchecked);
        QCOMPARE(wireRow("n3")->checkState(0), Qt::Checked);
        QVERIFY(!wires->wireByName("n2")->shown);
        QVERIFY(wires->wireByName("n3")->shown);
        window->wiresDock()->topItem()->setCheckState(0, Qt::Checked);
    }

    // A work-mode change drops the circuit, its library data and the
    // loaded placement file and reloads the chip, asking nothing.
    void workModeChangeDropsTheCircuit()
    {
        QVERIFY(!window->placementFile().isEmpty());
        for (int mode : {1, 0}) {
            ScriptedDialogs dialogs;
            window->setWorkMode(mode);
            QVERIFY(dialogs.requests.isEmpty());
            QVERIFY(window->placementFile().isEmpty());
            QVERIFY(window->circuit().isEmpty());
            QVERIFY(window->circuitFile().isEmpty());
            QVERIFY(window->circuitRegistry()->instances().isEmpty());
            QVERIFY(!window->circuitRegistry()->libraryByName("LUT"));
            QVERIFY(window->view()->chipLoaded());
            QVERIFY(placement().isEmpty());
        }
    }

    // Opening another netlist: No keeps the circuit; Yes resets it. A name
    // without ".quilda.tcl" is kept whole and no library is found for it.
    void reopeningAsksAndResets()
    {
        {
            ScriptedDialogs dialogs;
            openCircuit(dir.filePath("demo.quilda.tcl"), dialogs);
            mapByCommand("u1", "le_X0_Y0");
        }
        const QString other = write("plain.tcl", "zk_inst v1 LUT {A=a Y=b}\n");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths({other}) << button(1);
            window->slotFile_OpenCircuit();
            QCOMPARE(dialogs.messageTexts(),
                     QStringList("Do you really want to load " + other + "? All unsaved changes will be lost."));
            QCOMPARE(window->circuit(), QString("demo"));
            QVERIFY(!placement().isEmpty());
        }
        ScriptedDialogs dialogs;
        dialogs.answerAll("Load data from standard chip libraries?", 1); // No
        dialogs.answers << paths({other}) << button(0);
        window->slotFile_OpenCircuit();
        QCOMPARE(window->circuit(), QString("plain.tcl"));
        QVERIFY(window->placementFile().isEmpty());
        QVERIFY(placement().isEmpty());
        QCOMPARE(window->circuitRegistry()->instances().size(), 1);
        // Library entries stay for the next library load to bind afresh.
        QVERIFY(window->circuitRegistry()->libraryByName("LUT"));
        QVERIFY(!(window->scene()->actionStack()->size() > 0));
    }

    // Under the C locale a name beyond ASCII is written and read back as
    // UTF-8. The case runs in a second process of this program whose locale
    // is C.
    void nonAsciiNamesUnderTheCLocale()
    {
        if (qEnvironmentVariableIsEmpty("VARLO_TEST_C_LOCALE")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("LC_CTYPE");
            env.insert("LC_ALL", "C");
            env.insert("LANG", "C");
            env.insert("VARLO_TEST_C_LOCALE", "1");
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"nonAsciiNamesUnderTheCLocale"});
            QVERIFY(child.waitForFinished(60000));
            const QString out = QString::fromLocal8Bit(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
            QVERIFY2(out.contains("PASS   : PlacementFilesTest::nonAsciiNamesUnderTheCLocale()"), qPrintable(out));
            return;
        }
        // The interpreter of this process reads files in Latin-1 by default.
        QVERIFY(QByteArray(Tcl_GetEncodingName(nullptr)) != "utf-8");
        const QString netlist = write("u.quilda.tcl", "zk_inst \xc3\xbc" "1 LUT {A=a Y=b}\n");
        write("u.quilda.lib.tcl", "zk_lib_cell LUT LE {A=A Y=Y} {}\n");
        ScriptedDialogs dialogs;
        openCircuit(netlist, dialogs);
        const QString name = QString::fromUtf8("\xc3\xbc" "1");
        QVERIFY(window->circuitRegistry()->instanceByName(name));
        mapByCommand(name, "le_X3_Y3");
        const QString path = dir.filePath("u.place.tcl");
        QVERIFY(window->writePlacementFile(path));
        QVERIFY(read(path).contains(QString::fromUtf8("zk_map_inst {\xc3\xbc" "1} {le_X3_Y3}\n")));
        window->scene()->unmapAllCells();
        window->slotClearConsole(true);
        window->loadTclFile(path, TCL_FILE_PLACEMENT);
        QCOMPARE(placement(), QStringList(name + "@le_X3_Y3"));
        QVERIFY(!window->tclConsole()->toPlainText().contains("not found"));
    }

    // Pin planner: modules defined twice are refused; the top file chooses
    // the modules offered; OK resets the circuit and reads the HDL circuit.
    void pinPlannerOpenFiles()
    {
        const QString a = write("a.v", "module top(input x, output y);\n  mid m(.i(x), .o(y));\nendmodule\n"
                                       "module mid(input i, output o);\n  assign o = i;\nendmodule\n");
        const QString b = write("b.v", "module mid(input i, output o);\nendmodule\n");
        const QString c = write("c.v", "module leaf(input i);\nendmodule\nmodule leaf2(input i);\nendmodule\n");
        window->setWorkMode(1);
        OpenFilesWidget* dialog = window->openFilesDialog();
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths({a, b}) << button(0); // the files; OK to the refusal
            window->slotFile_OpenCircuit();
            QCOMPARE(dialogs.requests.first().kind, DialogRequest::OpenFileNames);
            QCOMPARE(dialogs.requests.first().title, QString("Open Verilog netlist"));
            QCOMPARE(dialogs.messageTexts(), QStringList("Multiple definitions of modules mid were found"));
            QVERIFY(!dialog->isVisible());
            QVERIFY(window->circuit().isEmpty());   // dropped by the mode change
        }
        ScriptedDialogs dialogs;
        dialogs.answers << paths({a, c});
        window->slotFile_OpenCircuit();
        QVERIFY(dialogs.messageTexts().isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fileTree()->topLevelItemCount(), 2);
        QCOMPARE(dialog->topFileBox()->currentText(), a);
        auto items = [](QComboBox* box) {
            QStringList out;
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
            return out;
        };
        QCOMPARE(items(dialog->topModuleBox()), QStringList({"top", "mid"}));
        dialog->topFileBox()->setCurrentIndex(1);
        emit dialog->topFileBox()->activated(c);
        QCOMPARE(items(dialog->topModuleBox()), QStringList({"leaf", "leaf2"}));
        dialog->topModuleBox()->setCurrentIndex(1);

        QSignalSpy requested(window, &Placement_GUI::hdlCircuitRequested);
        dialog->okButton()->click();   // no circuit yet: no reload question
        QVERIFY(!dialog->isVisible());
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().at(0).toStringList(), QStringList({a, c}));
        QCOMPARE(requested.first().at(1).toString(), QString("leaf2"));
        QCOMPARE(window->circuitFile(), c);
        QCOMPARE(window->circuit(), QString("c"));
        QCOMPARE(window->hdlFileList(), QStringList({a, c}));
        // The HDL reading built the chosen top's ports.
        QCOMPARE(window->circuitRegistry()->instances().size(), 1);
        QVERIFY(window->circuitRegistry()->instanceByName("i"));
        QVERIFY(dialogs.messageTexts().isEmpty());

        // A folder or a pipe among the files: listed, no modules, no wait.
        const QString folder = dir.filePath("folder.v");
        const QString fifo = dir.filePath("pipe.v");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(dialog->setFiles({folder, fifo, c}));
        QCOMPARE(dialog->topFileBox()->count(), 3);
        QCOMPARE(dialog->topModuleBox()->count(), 0);
        window->setWorkMode(0);
    }
};

QTEST_MAIN(PlacementFilesTest)
#include "tst_placementFiles.moc"
