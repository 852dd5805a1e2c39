// The Icarus Verilog window on the demo project: a real iverilog and vvp
// run (arguments, console protocol, waveform read back with lxt2vcd, a
// compile error in the message list), stand-in steps for failure and Stop,
// and the file groups with their remembered marks.
#include "SimFixture.h"

#include "config/ChipPvt.h"
#include "consolepanel/ConsoleWidget.h"
#include "consolepanel/ErrorsWidget.h"
#include "flow/DesignFlowRunner.h"
#include "foundation/MadeFiles.h"
#include "simulation/IcarusSettingsWindow.h"
#include "simulation/TestBenchUses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

class TestIcarusWindow : public QObject
{
    Q_OBJECT

private slots:
    void realCompileAndRun()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.show();
        QCOMPARE(SimFixture::names(w, SimulatorWindow::TestbenchGroup), QStringList({"tb_counter.v"}));
        QCOMPARE(SimFixture::names(w, SimulatorWindow::ProjectGroup), QStringList({"top.v", "counter.v"}));
        QCOMPARE(w.currentTestBenchModuleName(), QString("tb_counter"));
        // The synthesis top and the counter the test bench instantiates.
        QCOMPARE(w.checkedFiles(), QStringList({f.projectDir + "/sim/tb_counter.v", f.projectDir + "/src/top.v",
                                                f.projectDir + "/src/counter.v"}));
        w.optionsBox()->setPlainText("-DSIM \"-Dx=a b\"");
        w.runButton()->click();
        QVERIFY(!w.isVisible());
        QVERIFY2(f.waitFor("VVP -- [OK]"), qPrintable(f.text()));

        const QString wd = f.project()->workingDirectory;
        const QString ivg = wd + "/demo.ivg";
        QCOMPARE(f.launcher.calls.size(), 2);
        QCOMPARE(f.launcher.calls.at(0).program, QString("iverilog"));
        QCOMPARE(f.launcher.calls.at(0).arguments,
                 QStringList({"-DSIM", "-Dx=a b", "-T", "typ", "-gspecify", "-g2012", "-s", "tb_counter", "-o",
                              ivg, f.projectDir + "/sim/tb_counter.v", f.projectDir + "/src/top.v",
                              f.projectDir + "/src/counter.v"}));
        QCOMPARE(f.launcher.calls.at(0).workingDirectory, wd);
        // The demo configuration names Debian's module folder.
        QCOMPARE(f.launcher.calls.at(1).arguments,
                 QStringList({"-M", "/usr/lib/x86_64-linux-gnu/ivl", ivg, "-lxt2"}));
        QCOMPARE(f.launcher.calls.at(1).workingDirectory, wd);
        QVERIFY(f.text().contains("IVerilog -- [STARTING]\nProgram: iverilog\nArguments: \n-DSIM\n"));
        QVERIFY(f.text().contains("\nIVerilog -- [OK]\n\n\n"));
        QVERIFY(f.text().contains("VVP: PASS: q = 4"));
        QCOMPARE(f.processChanges, 4);
        QVERIFY(f.processes.at(1).isNull() && f.processes.at(3).isNull());

        // The waveform holds the test bench's signals.
        const QString lxt = wd + "/tb_counter.lxt";
        QVERIFY(QFileInfo(lxt).size() > 0);
        const QString lxt2vcd = QStandardPaths::findExecutable("lxt2vcd");
        if (!lxt2vcd.isEmpty()) {
            QProcess convert;
            convert.start(lxt2vcd, {lxt});
            QVERIFY(convert.waitForFinished(30000));
            const QString vcd = QString::fromUtf8(convert.readAllStandardOutput());
            for (const char* signal : {" clk ", " rst ", " en ", " q "})
                QVERIFY2(vcd.contains(QRegularExpression(QString("\\$var \\w+ \\d+ \\S+%1").arg(signal))),
                         signal);
        }
    }

    // A compile error goes through the console into the message list at
    // its file and line; vvp does not follow.
    void compileErrorInMessageList()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        f.write(f.projectDir + "/src/counter.v", "module counter(input clk);\n  wire a;\n  assign a = ;\nendmodule\n");
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        ConsoleWidget console(f.data.get(), nullptr);
        QObject::connect(&w, &SimulatorWindow::signalMessageSent, &console, &ConsoleWidget::printText);
        w.show();
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "counter.v")->setCheckState(0, Qt::Checked);
        w.runButton()->click();
        QVERIFY2(f.waitFor("IVerilog -- [ERROR]"), qPrintable(f.text()));
        QCOMPARE(f.launcher.calls.size(), 1);
        ErrorsWidget* list = console.outputErrors();
        bool found = false;
        QStringList seen;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            QStringList cells;
            for (int c = 0; c < row->columnCount(); ++c)
                cells << row->text(c);
            seen << cells.join('|');
            found = found || (cells.contains("counter.v") && cells.contains("3"));
        }
        QVERIFY2(found, qPrintable(seen.join('\n')));
    }

    // Step 1 failing ends the run; a sleeping simulation is stopped with
    // its children and reads STOPPED, also when it cleans up on the request
    // to end and exits with 0; a window that goes while its simulation
    // runs lets it clean up too.
    void failureAndStop()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        f.launcher.standIns["iverilog"] = f.script("iverilog", "echo compiling\nexit 2\n");
        w.show();
        w.runButton()->click();
        QVERIFY(f.waitFor("IVerilog -- [ERROR]"));
        QVERIFY(f.text().contains("IVerilog: compiling"));
        QVERIFY(f.text().contains("\nIVerilog -- [ERROR]\n\nCode: 2\n\n"));
        QCOMPARE(f.launcher.calls.size(), 1);

        const QString pidFile = f.path("vvp.pid");
        const QString mine = f.path("vvp.tmp");
        f.launcher.standIns["iverilog"] = f.script("iverilog2", "exit 0\n");
        f.launcher.standIns[QStandardPaths::findExecutable("vvp")] =
            f.script("vvp", "trap 'rm -f \"" + mine + "\"; exit 0' TERM\ntouch '" + mine + "'\n"
                            "sleep 30 &\necho $! > '" + pidFile + "'\nwait\n");
        DesignFlowRunner runner(f.data.get());
        QObject::connect(&w, &SimulatorWindow::signalProcessChanged, &runner,
                         &DesignFlowRunner::slotSetProcessToStop);
        f.console.clear();
        w.show();
        w.runButton()->click();
        QVERIFY(f.waitFor("VVP -- [STARTING]"));
        QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
        runner.slotStop();
        QVERIFY(f.waitFor("VVP -- [STOPPED]", 10000));
        const pid_t child = f.read(pidFile).trimmed().toInt();
        QVERIFY(child > 0);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(child, 0) != 0, 5000);
        QVERIFY(!QFileInfo::exists(mine));

        QFile::remove(pidFile);
        {
            IcarusSettingsWindow gone(f.data.get(), &f.mainWindow);
            f.attach(&gone);
            gone.show();
            gone.runButton()->click();
            QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
            QVERIFY(QFileInfo::exists(mine));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(mine), 5000);
        QVERIFY(processGone(f.read(pidFile).trimmed().toLongLong()));
    }

    // Of a run's files in the project folder only those its steps write by
    // name are noted as made: the compiled file and the test bench's
    // waveform, not a file a step left of its own nor the user's file an
    // editor saved through a rename during the run.
    void aRunNotesOnlyWhatItsStepsWrite()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        const QString wd = f.project()->workingDirectory;
        f.write(wd + "/notes.txt", "mine\n");
        f.launcher.standIns["iverilog"] =
            f.script("iverilog", "echo compiled > '" + wd + "/demo.ivg'\necho scratch > scratch.txt\n"
                                 "{ cat notes.txt; echo saved; } > .notes.swp && mv .notes.swp notes.txt\n");
        f.launcher.standIns[QStandardPaths::findExecutable("vvp")] =
            f.script("vvp", "echo wave > tb_counter.lxt\necho other > other.vcd\n");
        w.show();
        w.runButton()->click();
        QVERIFY2(f.waitFor("VVP -- [OK]"), qPrintable(f.text()));
        MadeFiles made = MadeFiles::ofProject(f.project()->fullPath);
        QVERIFY(made.load());
        QStringList noted;
        for (const auto& entry : made.entriesBelow())
            if (!QString::fromStdString(entry.first).startsWith("Backup")) // the project's backup copies
                noted << QString::fromStdString(entry.first);
        noted.sort();
        QCOMPARE(noted, (QStringList{"demo.ivg", "tb_counter.lxt"}));
        QCOMPARE(f.read(wd + "/notes.txt"), QString("mine\nsaved\n"));
    }

    // Unset and unknown programs: the console line and the box.
    void missingPrograms()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        f.data->getToolsData()->IcarusVerilogExecPath = "";
        f.dialogs.answerAll("Path to <b>IVerilog</b> is empty.", 0);         // OK
        f.dialogs.answerAll("File doesn't exist: <br><b>no-such-vvp", 0);     // OK
        w.show();
        w.runButton()->click();
        QVERIFY(f.text().contains("IVerilog -- [ERROR]: File not found: "));
        QVERIFY(f.dialogs.texts().last().contains("IVerilog"));
        QVERIFY(f.launcher.calls.isEmpty());

        f.data->getToolsData()->IcarusVerilogExecPath = "iverilog";
        f.data->getToolsData()->IcarusVVPExecPath = "no-such-vvp";
        f.launcher.standIns["iverilog"] = f.script("iverilog", "exit 0\n");
        w.show();
        w.runButton()->click();
        QVERIFY(f.waitFor("VVP -- [ERROR] : File not found (no-such-vvp)."));
        QCOMPARE(f.launcher.calls.size(), 1);
    }

    void argumentVariants()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        f.data->getToolsData()->IcarusIVLDirPath = "ivl";
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.show();
        w.findChild<QCheckBox*>()->setChecked(false);
        const QStringList args = w.argumentsToStringList();
        QCOMPARE(args.mid(0, 3), QStringList({"-g2012", "-s", "tb_counter"}));
        QCOMPARE(w.vvpArguments(),
                 QStringList({"-M", f.data->getProgramConfigDirPath() + "/ivl",
                              f.project()->workingDirectory + "/demo.ivg", "-lxt2"}));
    }

    // Groups on a fixture: VHDL and text files nowhere, the project's
    // library file unchecked in the library group, the corner's files with
    // its parent's less techmap files; remembered marks and their reset.
    void fileGroups()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        const QString corner = f.path("corner/typ");
        for (const char* file : {"a.v", "b.sv", "c.txt"})
            f.write(corner + "/" + file, "module m; endmodule\n");
        for (const char* file : {"x.techmap.v", "y.v"})
            f.write(f.path("corner/") + file, "module m; endmodule\n");
        ChipPvt pvt;
        pvt.name = "typ";
        pvt.dir = corner;
        f.project()->pvt = &pvt;
        const QString cells = f.projectDir + "/src/cells.ulib.v";
        f.write(cells, "module cell(input a); endmodule\n");
        QCOMPARE(f.project()->addFile("hdl", cells), 0);
        // An extra file that is also a project file leaves the extras on
        // the first refresh (no remembered marks yet), and the project is
        // not marked changed for it.
        f.project()->additionalIcarusFiles = QStringList{f.projectDir + "/src/counter.v", f.path("extra.v")};
        f.project()->projectChanged = false;

        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.updateOptions(true);
        QVERIFY(!f.project()->projectChanged);
        QCOMPARE(SimFixture::names(w, SimulatorWindow::ProjectGroup), QStringList({"top.v", "counter.v"}));
        QCOMPARE(SimFixture::names(w, SimulatorWindow::LibraryGroup),
                 QStringList({"a.v", "b.sv", "y.v", "cells.ulib.v"}));
        QCOMPARE(SimFixture::item(w, SimulatorWindow::LibraryGroup, "a.v")->checkState(0), Qt::Checked);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::LibraryGroup, "cells.ulib.v")->checkState(0), Qt::Unchecked);
        QCOMPARE(f.project()->additionalIcarusFiles, QStringList({f.path("extra.v")}));
        QCOMPARE(SimFixture::names(w, SimulatorWindow::AdditionalGroup), QStringList({"extra.v"}));
        QCOMPARE(SimFixture::item(w, SimulatorWindow::ProjectGroup, "top.v")->checkState(0), Qt::Checked);

        // Marks survive a showing, not a project load.
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "top.v")->setCheckState(0, Qt::Unchecked);
        SimFixture::item(w, SimulatorWindow::LibraryGroup, "a.v")->setCheckState(0, Qt::Unchecked);
        SimFixture::item(w, SimulatorWindow::LibraryGroup, "cells.ulib.v")->setCheckState(0, Qt::Checked);
        w.updateOptions(false);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::ProjectGroup, "top.v")->checkState(0), Qt::Unchecked);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::LibraryGroup, "a.v")->checkState(0), Qt::Unchecked);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::LibraryGroup, "cells.ulib.v")->checkState(0), Qt::Unchecked);
        w.updateOptions(true);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::ProjectGroup, "top.v")->checkState(0), Qt::Checked);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::LibraryGroup, "a.v")->checkState(0), Qt::Checked);
        // A project library cell the test bench instantiates comes ticked.
        f.write(f.projectDir + "/sim/tb_counter.v", "module tb_counter;\n  cell c0(.a(1'b0));\nendmodule\n");
        w.updateOptions(false);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::LibraryGroup, "cells.ulib.v")->checkState(0), Qt::Checked);
        QCOMPARE(SimFixture::item(w, SimulatorWindow::ProjectGroup, "counter.v")->checkState(0), Qt::Unchecked);

        // The current test bench stays checked.
        QTreeWidgetItem* tb = SimFixture::item(w, SimulatorWindow::TestbenchGroup, "tb_counter.v");
        tb->setCheckState(0, Qt::Unchecked);
        QCOMPARE(tb->checkState(0), Qt::Checked);

        // Remove only for extra files.
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "top.v")->setSelected(true);
        QVERIFY(!w.removeButton()->isEnabled());
        w.sourceTree()->clearSelection();
        SimFixture::item(w, SimulatorWindow::AdditionalGroup, "extra.v")->setSelected(true);
        QVERIFY(w.removeButton()->isEnabled());
        w.removeButton()->click();
        QVERIFY(f.project()->additionalIcarusFiles.isEmpty());
        QVERIFY(w.groupItem(SimulatorWindow::AdditionalGroup)->isHidden());
        f.project()->pvt = nullptr;
    }

    // Unmarked project files follow the chosen test bench, marks the user
    // set stay; showing the window changes nothing in the project, a test
    // bench the user picks becomes the project's.
    void defaultsFollowTheTestBench()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        const QString tbTop = f.projectDir + "/sim/tb_top.v";
        f.write(tbTop, "`timescale 1ns / 1ps\n// counter c (unused words)\nmodule tb_top;\n"
                       "  reg clk = 0, rst = 1, en = 0;\n  wire [3:0] count;\n  wire odd;\n"
                       "  top dut (.clk(clk), .rst(rst), .en(en), .count(count), .odd(odd));\nendmodule\n");
        const QString tbNone = f.projectDir + "/sim/tb_none.v";
        f.write(tbNone, "module tb_none;\n  initial $display(\"counter u (x)\");\nendmodule\n");
        for (const QString& path : {tbTop, tbNone})
            QCOMPARE(f.project()->addFile("sim", path), 0);
        // What a save writes, less the time of the save.
        auto saved = [&f] {
            if (f.project()->save())
                return QStringList{"save failed"};
            QStringList lines = f.read(f.projectFile).split('\n');
            for (int i = lines.size() - 1; i >= 0; --i)
                if (lines.at(i).startsWith("last_change_"))
                    lines.removeAt(i);
            return lines;
        };
        const QStringList before = saved();
        QVERIFY(!f.project()->projectChanged);

        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        QSignalSpy files(&w, &SimulatorWindow::signalTopTestBenchFileChanged);
        QSignalSpy modules(&w, &SimulatorWindow::signalTopTestBenchModuleChanged);
        auto ticked = [&w] {
            QStringList out;
            for (const QString& name : SimFixture::names(w, SimulatorWindow::ProjectGroup))
                if (SimFixture::item(w, SimulatorWindow::ProjectGroup, name)->checkState(0) == Qt::Checked)
                    out << name;
            return out;
        };
        w.show();
        QCOMPARE(ticked(), QStringList({"top.v", "counter.v"}));
        w.close();
        QCOMPARE(files.count() + modules.count(), 0);
        QVERIFY(!f.project()->projectChanged);
        QCOMPARE(saved(), before);

        // The user unticks the counter, then picks the test bench of top
        // (which instantiates the counter): the user's mark holds.
        w.show();
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "counter.v")->setCheckState(0, Qt::Unchecked);
        w.testBenchBox()->setCurrentText(tbTop);
        QCOMPARE(files.count(), 1);
        QCOMPARE(w.currentTestBenchModuleName(), QString("tb_top"));
        QCOMPARE(f.project()->getSubDirectoryByName("sim")->topFilePath(), tbTop);
        QCOMPARE(ticked(), QStringList({"top.v"}));
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "counter.v")->setCheckState(0, Qt::Checked);
        // A test bench that names modules only in a text uses none: the
        // synthesis top alone, and the user's own mark.
        w.testBenchBox()->setCurrentText(tbNone);
        QCOMPARE(ticked(), QStringList({"top.v", "counter.v"}));
        w.close();
        w.show();
        QCOMPARE(w.testBenchBox()->currentText(), tbNone);
        QCOMPARE(ticked(), QStringList({"top.v", "counter.v"}));
        w.close();
    }

    // Sources that are cut, binary or a FIFO: the default selection reads
    // what it can, never waits on a FIFO, and the window still opens.
    void hostileSourcesForTheDefaults()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        QFile bench(f.projectDir + "/sim/tb_counter.v");
        QVERIFY(bench.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bench.write(QByteArray("module tb_counter; counter u (); /* never closed \"\n") + QByteArray("\0top t ();", 10)
                    + QByteArray(4096, '\xff'));
        bench.close();
        const QString counter = f.projectDir + "/src/counter.v";
        QVERIFY(QFile::remove(counter));
        QCOMPARE(::mkfifo(QFile::encodeName(counter).constData(), 0600), 0);
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        QElapsedTimer clock;
        clock.start();
        w.show();
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(w.neededFiles(), QStringList{counter});
        QCOMPARE(SimFixture::item(w, SimulatorWindow::ProjectGroup, "counter.v")->checkState(0), Qt::Checked);
        w.close();
        QFile::remove(counter);
    }

    // The names a source uses, as the default selection reads them.
    void usedNames_data()
    {
        QTest::addColumn<bool>("vhdl");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("verilog instances") << false
            << "module tb; counter #(.W(4)) u0 (.q(q)); counter u1(); bus_if bus (); endmodule"
            << QStringList{"counter", "bus_if"};
        QTest::newRow("verilog package and array") << false << "import pkg::*; cell c [3:0] (.a(a)); endmodule : tb"
                                                   << QStringList{"pkg", "cell"};
        QTest::newRow("verilog declarations, comments, strings") << false
            << "module counter (input clk); /* top u (); */ // top u ();\n"
               "initial $display(\"top u ()\"); assign q = top; endmodule"
            << QStringList{};
        QTest::newRow("verilog numbers and directives") << false << "`define top 4'd4\nwire [3:0] x = 4'hF;"
                                                        << QStringList{};
        QTest::newRow("vhdl uses") << true
            << "library IEEE; use Work.Pkg.all;\nentity TB is end;\narchitecture A of TB is\n"
               "component Leaf is end component;\nbegin\n d : entity work.Parity port map (x);\n"
               " l : Leaf port map (y);\n g : Mid generic map (1) port map (z);\nend;"
            << QStringList{"pkg", "tb", "leaf", "parity", "mid"};
        QTest::newRow("vhdl declarations, comments, fields") << true
            << "entity parity is end parity;\narchitecture rtl of parity is\nbegin\n"
               " -- u : other port map (x);\n r.mid <= '1'; s <= \"entity work.x\";\nend rtl;"
            << QStringList{"parity"};
    }
    void usedNames()
    {
        QFETCH(bool, vhdl);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        // Units of those names and of most other names in the texts.
        const QSet<QString> units{"counter", "bus_if", "bus", "pkg", "cell", "c", "top", "tb", "q", "u0", "u1",
                                  "x", "clk", "a", "other", "mid", "leaf", "parity", "work", "ieee", "y", "z",
                                  "d", "l", "g", "r", "s", "rtl", "display"};
        QCOMPARE(TestBenchUses::usedNames(text, vhdl, units), names);
    }

    void optionsLimitAndTestBenchWithoutModules()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        IcarusSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.show();
        w.optionsBox()->setPlainText(QString(250, 'x'));
        QCOMPARE(w.optionsBox()->toPlainText(), QString(200, 'x'));
        QCOMPARE(w.optionsBox()->textCursor().position(), 200);

        const QString empty = f.projectDir + "/sim/empty.v";
        f.write(empty, "// nothing here\n");
        QCOMPARE(f.project()->addFile("sim", empty), 0);
        w.updateOptions(false);
        f.dialogs.answerAll("The file can't be set as a top. It has no modules.", 0); // OK
        w.testBenchBox()->setCurrentText(empty);
        QVERIFY(f.dialogs.texts().last().contains(empty));
        QCOMPARE(w.testBenchBox()->currentText(), f.projectDir + "/sim/tb_counter.v");
        QCOMPARE(w.currentTestBenchPath(), f.projectDir + "/sim/tb_counter.v");
        w.close();
        // Closing without a change leaves the project unchanged.
        f.project()->projectChanged = false;
        w.show();
        w.close();
        QVERIFY(!f.project()->projectChanged);
    }
};

QTEST_MAIN(TestIcarusWindow)
#include "tst_icarusWindow.moc"
