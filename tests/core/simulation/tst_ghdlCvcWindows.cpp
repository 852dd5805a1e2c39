// The GHDL window with the real GHDL on the demo's VHDL test bench (both
// steps, the VCD, an analysis error in the message list) and its library
// group; the OSS CVC window with a stand-in compiler that leaves a
// stand-in "cvcsim".
#include "SimFixture.h"

#include "config/ChipPvt.h"
#include "consolepanel/ConsoleWidget.h"
#include "consolepanel/ErrorsWidget.h"
#include "simulation/GhdlSettingsWindow.h"
#include "simulation/OssCvcSettingsWindow.h"
#include "simulation/SimulationWindows.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WindowSet.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolBar>
#include <QtTest>

// The tests that run the real GHDL skip themselves when it is not on the search path. The library
// group and CVC tests get by with written files and shell scripts, so they run on a machine with
// neither tool.
class TestGhdlCvcWindows : public QObject
{
    Q_OBJECT

private slots:
    void ghdlRealRun()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        if (QStandardPaths::findExecutable("ghdl").isEmpty())
            QSKIP("ghdl not installed");
        GhdlSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.show();
        const QString tb = f.projectDir + "/sim/tb_parity.vhd";
        const QString parity = f.projectDir + "/src/parity.vhd";
        QCOMPARE(w.testBenchBox()->currentText(), tb);
        QCOMPARE(w.currentTestBenchModuleName(), QString("tb_parity"));
        QCOMPARE(SimFixture::names(w, SimulatorWindow::ProjectGroup), QStringList({"parity.vhd"}));
        // The test bench instantiates the parity entity: its file is ticked.
        QCOMPARE(SimFixture::item(w, SimulatorWindow::ProjectGroup, "parity.vhd")->checkState(0), Qt::Checked);
        w.optionsBox()->setPlainText("--std=08");
        w.runButton()->click();
        // Waits for the verdict of the second step, by which time both process starts have been
        // recorded.
        QVERIFY2(f.waitFor("GHDL_Elab -- [OK]"), qPrintable(f.text()));
        QCOMPARE(f.launcher.calls.size(), 2);
        // GHDL analyses files in the order given, so the test bench has to follow the design file
        // it instantiates.
        QCOMPARE(f.launcher.calls.at(0).arguments, QStringList({"-a", "--std=08", parity, tb}));
        // The second step names the test bench's entity, not its file. The user's "--std=08" is
        // passed again because GHDL needs the same standard for elaboration as for analysis. The
        // VCD name is relative, so the file lands in the working directory checked next.
        QCOMPARE(f.launcher.calls.at(1).arguments,
                 QStringList({"--elab-run", "--std=08", "tb_parity", "--vcd=demo.vcd", "--stop-time=10us"}));
        QCOMPARE(f.launcher.calls.at(1).workingDirectory, f.project()->workingDirectory);
        QVERIFY(f.text().contains("parity checked"));
        const QString vcd = f.read(f.project()->workingDirectory + "/demo.vcd");
        // A VCD "$var" entry gives type, width, identifier code and name. The code is the
        // simulator's choice, so the patterns accept anything there and pin just the width and
        // name: 4 bits for d, 1 bit for p.
        QVERIFY(vcd.contains(QRegularExpression("\\$var \\S+ 4 \\S+ d\\[3:0\\] ")));
        QVERIFY(vcd.contains(QRegularExpression("\\$var \\S+ 1 \\S+ p ")));
        // The window chose the VHDL test bench by itself: the project's "sim"
        // top stays the Verilog one; a test bench the user picks becomes it.
        SubDirectory* sim = f.project()->getSubDirectoryByName("sim");
        QCOMPARE(sim->topFilePath(), f.projectDir + "/sim/tb_counter.v");
        // Created after the first showing, so it counts only what the second showing and the key
        // press emit.
        QSignalSpy chosen(&w, &SimulatorWindow::signalTopTestBenchFileChanged);
        w.show();
        QCOMPARE(w.testBenchBox()->currentText(), tb);
        QCOMPARE(chosen.count(), 0);
        const QString other = f.projectDir + "/sim/tb_other.vhd";
        // A bench that instantiates nothing, so no project file is needed for it.
        f.write(other, "entity tb_other is\nend tb_other;\narchitecture a of tb_other is\nbegin\nend a;\n");
        QCOMPARE(f.project()->addFile("sim", other), 0);
        // Closed and shown again so that the box lists the file just added.
        w.close();
        w.show();
        // A key press counts as a choice by the user: QComboBox emits activated() for it, but not
        // when code sets the text.
        QTest::keyClick(w.testBenchBox(), Qt::Key_Down);
        QCOMPARE(w.testBenchBox()->currentText(), other);
        QCOMPARE(chosen.count(), 1);
        // The top changes through the handler that attach() connected, which looks up the file's
        // record and takes its first module.
        QCOMPARE(sim->topFilePath(), other);
        // It uses nothing of the project: only the synthesis top's rule
        // remains, and that is a Verilog file.
        QCOMPARE(SimFixture::item(w, SimulatorWindow::ProjectGroup, "parity.vhd")->checkState(0), Qt::Unchecked);
        w.close();
    }

    // A design of three levels whose files the project lists in the wrong
    // order for analysis, an entity and its architecture in two files, a
    // package, and a broken file the test bench does not use: the default
    // selection ticks what the test bench needs, GHDL analyses it in order,
    // and the run passes.
    void ghdlDefaultsOnAThreeLevelDesign()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        if (QStandardPaths::findExecutable("ghdl").isEmpty())
            QSKIP("ghdl not installed");
        const QString src = f.projectDir + "/src/";
        // QMap iterates in key order, so the letter prefixes decide the order in which the project
        // gets the files. The top comes before the entity it uses, and the leaf's architecture
        // before both its entity and the package it needs.
        const QMap<QString, QString> files = {
            {"a_top.vhd", "library ieee;\nuse ieee.std_logic_1164.all;\nentity top3 is\n"
                          "  port (a : in std_logic; y : out std_logic);\nend top3;\n"
                          "architecture rtl of top3 is\nbegin\n  m : entity work.mid port map (a => a, y => y);\n"
                          "end rtl;\n"},
            {"b_mid.vhd", "library ieee;\nuse ieee.std_logic_1164.all;\nentity mid is\n"
                          "  port (a : in std_logic; y : out std_logic);\nend mid;\narchitecture rtl of mid is\n"
                          "  component leaf is port (a : in std_logic; y : out std_logic); end component;\n"
                          "  -- entity work.broken is not used\n"
                          "begin\n  l : leaf port map (a => a, y => y);\nend rtl;\n"},
            {"c_leaf_arch.vhd", "use work.consts.all;\narchitecture rtl of leaf is\nbegin\n"
                                "  y <= a xor INVERT;\nend rtl;\n"},
            {"d_leaf.vhd", "library ieee;\nuse ieee.std_logic_1164.all;\nentity leaf is\n"
                           "  port (a : in std_logic; y : out std_logic);\nend leaf;\n"},
            {"e_consts.vhd", "library ieee;\nuse ieee.std_logic_1164.all;\npackage consts is\n"
                             "  constant INVERT : std_logic := '1';\nend consts;\n"},
            {"f_broken.vhd", "entity broken is\nend broken;\narchitecture a of broken is\nbegin\n  x <= ;\nend a;\n"},
        };
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            f.write(src + it.key(), it.value());
            QCOMPARE(f.project()->addFile("hdl", src + it.key()), 0);
        }
        const QString tb = f.projectDir + "/sim/tb_three.vhd";
        // With a at '0' and INVERT at '1', the leaf gives '0' xor '1' = '1', so the assertion
        // after 1 ns holds and the "checked" report follows. A wrong value would end the run with
        // a failure instead.
        f.write(tb, "library ieee;\nuse ieee.std_logic_1164.all;\nentity tb_three is\nend tb_three;\n"
                    "architecture sim of tb_three is\n  signal a, y : std_logic := '0';\nbegin\n"
                    "  dut : entity work.top3 port map (a => a, y => y);\n"
                    "  process begin\n    a <= '0'; wait for 1 ns;\n"
                    "    assert y = '1' report \"three levels wrong\" severity failure;\n"
                    "    report \"three levels checked\";\n    wait;\n  end process;\nend sim;\n");
        QCOMPARE(f.project()->addFile("sim", tb), 0);
        // Runs after the last file and the bench are in the project, so that the window finds the
        // links between all of them.
        f.rebuildHierarchy();

        GhdlSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.show();
        w.testBenchBox()->setCurrentText(tb);
        QCOMPARE(w.currentTestBenchModuleName(), QString("tb_three"));
        QStringList ticked;
        for (const QString& name : SimFixture::names(w, SimulatorWindow::ProjectGroup))
            if (SimFixture::item(w, SimulatorWindow::ProjectGroup, name)->checkState(0) == Qt::Checked)
                ticked << name;
        // The expected files are reached in different ways: a direct entity instantiation, a
        // component, an architecture in its own file and a use clause. f_broken.vhd must stay
        // unticked although b_mid.vhd mentions its entity in a comment, so comments must not count
        // as use.
        QCOMPARE(ticked, QStringList({"a_top.vhd", "b_mid.vhd", "c_leaf_arch.vhd", "d_leaf.vhd", "e_consts.vhd"}));
        const QStringList args = w.argumentsToStringList();
        // indexOf() gives -1 for a missing file. The first file is tested for that directly; a
        // missing second one fails the comparison, because no valid index is below -1.
        auto before = [&args, &src](const char* first, const char* second) {
            return args.indexOf(src + first) >= 0 && args.indexOf(src + first) < args.indexOf(src + second);
        };
        // Each pair is an order GHDL insists on: an entity before its direct instantiation, an
        // entity before its architecture, a package before its use. Nothing is pinned between the
        // leaf and mid, as mid declares the leaf as a component and can be analysed without it.
        QVERIFY(before("b_mid.vhd", "a_top.vhd"));
        QVERIFY(before("d_leaf.vhd", "c_leaf_arch.vhd"));
        QVERIFY(before("e_consts.vhd", "c_leaf_arch.vhd"));
        QCOMPARE(args.last(), tb);
        w.runButton()->click();
        QVERIFY2(f.waitFor("GHDL_Elab -- [OK]"), qPrintable(f.text()));
        QVERIFY(f.text().contains("three levels checked"));
        QVERIFY(!f.text().contains("three levels wrong"));
    }

    void ghdlAnalysisErrorInMessageList()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        if (QStandardPaths::findExecutable("ghdl").isEmpty())
            QSKIP("ghdl not installed");
        const QString parity = f.projectDir + "/src/parity.vhd";
        f.write(parity, "entity parity is\nend parity;\narchitecture rtl of parity is\nbegin\n  x <= 1;\nend rtl;\n");
        GhdlSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        ConsoleWidget console(f.data.get(), nullptr);
        QObject::connect(&w, &SimulatorWindow::signalMessageSent, &console, &ConsoleWidget::printText);
        w.show();
        // Ticked by hand, so that the broken file is part of the run whatever the default
        // selection makes of it.
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "parity.vhd")->setCheckState(0, Qt::Checked);
        w.runButton()->click();
        QVERIFY2(f.waitFor("GHDL -- [ERROR]"), qPrintable(f.text()));
        // A failed analysis ends the run: the elaboration step is never started.
        QCOMPARE(f.launcher.calls.size(), 1);
        ErrorsWidget* list = console.outputErrors();
        QStringList seen;
        bool found = false;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->topLevelItem(i)->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            seen << cells.join('|');
            // Looks for the file name and the line number in any column of the same row, so the
            // test does not depend on the column order. The collected rows serve as the failure
            // text.
            found = found || (cells.contains("parity.vhd") && cells.contains("5"));
        }
        QVERIFY2(found, qPrintable(seen.join('\n')));
    }

    // Library files come up checked at every showing; after a change of
    // corner only its ".vhd" files are listed.
    void ghdlLibraryGroup()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        // Both corners hold one ".vhd" and one ".vhdl" file under different names, so the listing
        // shows at once which corner was read and which endings were accepted.
        for (const char* file : {"one/gates.vhd", "one/gates_pkg.vhdl", "two/cells.vhd", "two/more.vhdl"})
            f.write(f.path(QString("lib/") + file), "-- x\n");
        ChipPvt one;
        one.dir = f.path("lib/one");
        ChipPvt two;
        two.dir = f.path("lib/two");
        f.project()->pvt = &one;
        GhdlSettingsWindow w(f.data.get(), &f.mainWindow);
        w.show();
        QCOMPARE(SimFixture::names(w, SimulatorWindow::LibraryGroup), QStringList({"gates.vhd", "gates_pkg.vhdl"}));
        SimFixture::item(w, SimulatorWindow::LibraryGroup, "gates.vhd")->setCheckState(0, Qt::Unchecked);
        w.close();
        w.show();
        QCOMPARE(SimFixture::item(w, SimulatorWindow::LibraryGroup, "gates.vhd")->checkState(0), Qt::Checked);
        w.close();
        // The corner is swapped while the window is closed; the next showing has to read the new
        // folder.
        f.project()->pvt = &two;
        w.show();
        QCOMPARE(SimFixture::names(w, SimulatorWindow::LibraryGroup), QStringList({"cells.vhd"}));
        w.close();
        // Both corners are locals, so the project must drop its pointer before they are destroyed.
        f.project()->pvt = nullptr;
    }

    // The stand-in compiler records its arguments and leaves a "cvcsim"
    // that records where it ran.
    void cvcTwoSteps()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        const QString wd = f.project()->workingDirectory;
        const QString args = f.path("cvc.args");
        // The script writes a second script into its current folder and makes it executable. That
        // one stores its own working directory in cvcsim.ran, the proof that it ran and where, and
        // prints a line for the console.
        const QString cvc = f.script("cvc", "printf '%s\\n' \"$@\" > '" + args + "'\n"
                                            "printf '#!/bin/sh\\npwd > cvcsim.ran\\necho simulated\\n' > cvcsim\n"
                                            "chmod +x cvcsim\n");
        f.data->getToolsData()->CvcExecPath = cvc;
        const QString cells = f.projectDir + "/src/cells.ulib.v";
        f.write(cells, "module cell; endmodule\n");
        QCOMPARE(f.project()->addFile("hdl", cells), 0);
        OssCvcSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.show();
        QCOMPARE(SimFixture::names(w, SimulatorWindow::ProjectGroup),
                 QStringList({"top.v", "counter.v", "cells.ulib.v"}));
        // There is no library group for this window: cells.ulib.v, which the code analysis window
        // lists as a library file, stands among the project files here.
        QVERIFY(w.groupItem(SimulatorWindow::LibraryGroup)->isHidden());
        // Every "sim" file is offered as test bench, the VHDL one too.
        QCOMPARE(w.testBenchBox()->count(), 2);
        w.optionsBox()->setPlainText("+define+A=1");
        w.runButton()->click();
        QVERIFY2(f.waitFor("CVCSIM -- [OK]"), qPrintable(f.text()));
        // The test bench's counter comes ticked beside the synthesis top.
        QCOMPARE(f.read(args).split('\n', Qt::SkipEmptyParts),
                 QStringList({"+define+A=1", "+verbose", "+dumpvars", "+fst+parallel2=on",
                              f.projectDir + "/sim/tb_counter.v", f.projectDir + "/src/top.v",
                              f.projectDir + "/src/counter.v"}));
        // The compiled program is started by its full path in the working directory, not looked up
        // by name.
        QCOMPARE(f.launcher.calls.at(1).program, wd + "/cvcsim");
        QVERIFY(f.launcher.calls.at(1).arguments.isEmpty());
        // The canonical path is compared because pwd may print the resolved folder when the
        // temporary path goes through a symbolic link.
        QCOMPARE(f.read(wd + "/cvcsim.ran").trimmed(), QDir(wd).canonicalPath());
        QVERIFY(f.text().contains("CVCSIM: simulated"));

        // A compiler that leaves nothing: the stale program is not run.
        f.console.clear();
        f.data->getToolsData()->CvcExecPath = f.script("cvc-empty", "exit 0\n");
        // Removed so that its presence afterwards could only come from a new run.
        QFile::remove(wd + "/cvcsim.ran");
        w.show();
        w.runButton()->click();
        // The compile itself succeeds here. The start fails because the program left by the first
        // run is no longer there, although this compiler wrote none.
        QVERIFY2(f.waitFor("CVCSIM -- [ERROR]: Failed to start"), qPrintable(f.text()));
        QVERIFY(!QFile::exists(wd + "/cvcsim.ran"));

        // One the program did not make (a received project's) stays, and is
        // not run either.
        f.console.clear();
        f.write(wd + "/cvcsim", "#!/bin/sh\npwd > cvcsim.ran\n");
        // Made executable so that a missing permission cannot be what keeps it from running; only
        // the window's own check can.
        QFile::setPermissions(wd + "/cvcsim", QFile::permissions(wd + "/cvcsim") | QFileDevice::ExeOwner);
        w.show();
        w.runButton()->click();
        QVERIFY2(f.waitFor("CVCSIM -- [ERROR]: The compile did not write " + wd + "/cvcsim"), qPrintable(f.text()));
        // A program started by mistake gets time to leave its mark before the absence of
        // cvcsim.ran is checked.
        QTest::qWait(200);
        QVERIFY(QFile::exists(wd + "/cvcsim"));
        QVERIFY(!QFile::exists(wd + "/cvcsim.ran"));
        // The last recorded start is the compiler, so the simulation step was not even tried.
        QCOMPARE(f.launcher.calls.last().program, f.data->getToolsData()->CvcExecPath);
        QFile::remove(wd + "/cvcsim");

        // More extra files than remembered marks: the new ones come up
        // unchecked, nothing is read past the marks.
        f.project()->additionalCvcFiles = QStringList{f.path("x1.v"), f.path("x2.v"), f.path("x3.v")};
        w.show();
        QCOMPARE(SimFixture::names(w, SimulatorWindow::AdditionalGroup), QStringList({"x1.v", "x2.v", "x3.v"}));
        QCOMPARE(SimFixture::item(w, SimulatorWindow::AdditionalGroup, "x3.v")->checkState(0), Qt::Unchecked);
        w.close();
    }

    // OSS CVC stands in the Tools menu and tool bar after GHDL when its
    // compiler is found, and nowhere when it is not; its command shows it.
    void cvcOfferedWhenFound()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        WindowRegistry registry;
        registerSimulationWindows(registry);
        // An entry registered for another menu gets " elsewhere" added to its id, so the
        // comparisons fail on a wrong menu as well as on a wrong order.
        auto toolIds = [&] {
            QStringList ids;
            for (const WindowEntry& e : registry.entries(f.data.get()))
                ids << e.id + (e.menu == WindowMenu::Tools ? "" : " elsewhere");
            return ids;
        };
        f.data->getToolsData()->CvcExecPath = f.path("bin/absent-cvc");
        QCOMPARE(toolIds(), QStringList({"aIcarus", "aGhdl", "aPinPlanner", "aAnalyzer"}));
        // An empty path must hide the entry just as a path to nothing does.
        f.data->getToolsData()->CvcExecPath = "";
        QCOMPARE(toolIds(), QStringList({"aIcarus", "aGhdl", "aPinPlanner", "aAnalyzer"}));
        // Any existing executable will do, as the offer depends on finding the file and not on
        // running it.
        f.data->getToolsData()->CvcExecPath = f.script("cvc64", "exit 0\n");
        QCOMPARE(toolIds(), QStringList({"aIcarus", "aGhdl", "aCvc", "aPinPlanner", "aAnalyzer"}));

        QWidget main;
        WindowContext context;
        context.programData = f.data.get();
        context.parent = &main;
        WindowSet set(registry, context);
        set.updateLocale(*f.data->getLocale());
        QMenu menu;
        set.addToMenu(&menu, WindowMenu::Tools);
        QToolBar bar;
        set.addToToolBar(&bar, WindowMenu::Tools);
        // Menu and tool bar must show the same texts in the same order. This also confirms that
        // the action at index 2, triggered below, is the CVC one.
        for (const QList<QAction*>& actions : {menu.actions(), bar.actions()}) {
            QStringList texts;
            for (const QAction* a : actions)
                texts << a->text();
            QCOMPARE(texts, QStringList({"Icarus Verilog", "GHDL", "OSS CVC", "Floor Planner", "Code analysis"}));
        }
        main.show();
        menu.actions().at(2)->trigger();
        auto* cvc = set.window<OssCvcSettingsWindow>(kCvcWindowId);
        QVERIFY(cvc && cvc->isVisible());
        // The main window is disabled for as long as the simulator window is open, and closing it
        // must give it back.
        QVERIFY(!main.isEnabled());
        cvc->close();
        QVERIFY(main.isEnabled());
        // Turning runs off disables the menu action even though the compiler is still found.
        set.setRunEnabled(false);
        QVERIFY(!set.action(kCvcWindowId)->isEnabled());
    }

    void cvcUnsetCompiler()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        f.data->getToolsData()->CvcExecPath = "$no_such_value";
        OssCvcSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        // Scripted ahead of the click because the box opens while the click is being handled.
        f.dialogs.answerAll("Path to <b>CVC</b> is empty.", 0); // OK
        w.show();
        w.runButton()->click();
        // The box calls the path empty, while the console quotes the setting as it was typed. No
        // wait is needed, since no process is started and the message is there when click()
        // returns.
        QVERIFY(f.text().contains("CVC -- [ERROR]: File not found: $no_such_value"));
        QVERIFY(f.launcher.calls.isEmpty());
        // The window closes on Run even when the compiler cannot be found.
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestGhdlCvcWindows)
#include "tst_ghdlCvcWindows.moc"
