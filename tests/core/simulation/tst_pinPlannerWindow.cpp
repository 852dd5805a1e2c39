// The pin-planner launch: the fields it fills from the project, the
// argument lists of Run and Clean Run as a recording stand-in receives
// them, the program lookup among configured tools and the console lines.
#include "SimFixture.h"

#include "config/ExternalToolData.h"
#include "simulation/PinPlannerSettingsWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives a PinPlannerSettingsWindow against the fixture's demo project, with small shell scripts
// standing in for the varlo program. Each launch case shows the window, which fills its fields at
// that moment, clicks Run or Clean Run, and then compares what the launcher recorded with what the
// window sent to the console. Launches are asynchronous, so the cases wait for console text or
// recorded calls before they compare. The lookup case shows no window and starts nothing: it reads
// its own configurations and asks only which program would be used.
class TestPinPlannerWindow : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAndArguments()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        const QString wd = f.project()->workingDirectory;
        const QString record = f.path("varlo.args");
        // The demo configuration's "varlo" tool is found on the PATH.
        const QString standIn = f.script("varlo", "printf '%s\\n' \"$@\" > '" + record + "'\npwd >> '" + record
                                                      + "'\nprintf 'one\\ntwo\\n'\n");
        qputenv("PATH", QFileInfo(standIn).absolutePath().toLocal8Bit() + ":" + qgetenv("PATH"));
        f.write(wd + "/pins.inout.tcl", "set x 1\n");
        f.write(wd + "/blocks.macro.tcl", "set y 1\n");
        const QString cells = wd + "/demo.ulib.tcl";
        f.write(cells, "# cells\n");
        f.project()->cellsTclFile = cells;
        PinPlannerSettingsWindow w(f.data.get(), &f.mainWindow);
        // The lambda holds the fixture by reference; the window is declared after it and so is
        // destroyed first, while the console still exists.
        QObject::connect(&w, &PinPlannerSettingsWindow::signalMessageSent,
                         [&f](const QString& t) { f.console << t; });
        w.show();
        QCOMPARE(w.categoryBox()->currentIndex(), 0);
        QCOMPARE(w.topFileBox()->currentText(), f.projectDir + "/src/top.v");
        QCOMPARE(w.topModuleBox()->currentText(), QString("top"));
        QCOMPARE(w.chipField()->text(), QString("K1C100"));
        QCOMPARE(w.inoutBox()->currentText(), QString());
        // The blank entry plus pins.inout.tcl, so index 1 below picks the file and index 0 means
        // none.
        QCOMPARE(w.inoutBox()->count(), 2);
        w.inoutBox()->setCurrentIndex(1);
        w.macroBox()->setCurrentIndex(1);
        // The order matters, as the lists are compared element by element: sources, top module,
        // cells file, the two chosen Tcl files, chip, and the mode last.
        const QStringList expected{"-i", f.projectDir + "/src/top.v", "-i", f.projectDir + "/src/counter.v",
                                   "-i", f.projectDir + "/src/parity.vhd", "-top", "top", "-l", cells,
                                   "-p", wd + "/pins.inout.tcl", "-p", wd + "/blocks.macro.tcl",
                                   "-c", "K1C100", "-pp"};
        w.runButton()->click();
        QVERIFY(!w.isVisible());
        QVERIFY2(f.waitFor("Pin Planner -- [OK]"), qPrintable(f.text()));
        QCOMPARE(f.launcher.calls.first().program, standIn);
        QCOMPARE(f.launcher.calls.first().workingDirectory, wd);
        QCOMPARE(f.read(record).split('\n', Qt::SkipEmptyParts), expected + QStringList{QDir(wd).canonicalPath()});
        QVERIFY(f.text().contains("Pin Planner -- [STARTING]\nProgram: "));
        // This matches one whole console message, not a part of one: both output lines arrive
        // together, each with its own prefix.
        QVERIFY(f.console.contains("Pin Planner: one\nPin Planner: two"));

        // Choices of one showing are gone at the next.
        w.show();
        QCOMPARE(w.inoutBox()->currentText(), QString());
        w.cleanRunButton()->click();
        QTRY_COMPARE(f.launcher.calls.size(), 2);
        // Clean Run leaves out sources, top module and Tcl files, though the project still has
        // them; only the mode and the chip remain.
        QCOMPARE(f.launcher.calls.at(1).arguments, QStringList({"-pp", "-c", "K1C100"}));
        QVERIFY(f.waitFor("-pp\n-c\nK1C100"));
        // The second run ends before the fixture's folder goes: its stand-in
        // writes its record there.
        QTRY_COMPARE_WITH_TIMEOUT(f.text().count("Pin Planner -- [OK]"), 2, 60000);
    }

    // The end report: the state in brackets on one line, the code on its own.
    void endReports_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("report");
        QTest::newRow("ok") << "exit 0" << "\nPin Planner -- [OK]\n\n";
        QTest::newRow("error") << "exit 1" << "\nPin Planner -- [ERROR]\n\nCode: 1\n";
    }
    void endReports()
    {
        QFETCH(QString, body);
        QFETCH(QString, report);
        SimFixture f;
        QVERIFY(f.setUp());
        const QString standIn = f.script("varlo", body + "\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFileInfo(standIn).absolutePath().toLocal8Bit() + ":" + path);
        PinPlannerSettingsWindow w(f.data.get(), &f.mainWindow);
        QObject::connect(&w, &PinPlannerSettingsWindow::signalMessageSent,
                         [&f](const QString& t) { f.console << t; });
        w.show();
        w.cleanRunButton()->click();
        // The emptiness test must come first, since last() may not be called on an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!f.console.isEmpty() && f.console.last().startsWith("\nPin Planner -- ["), 20000);
        // Restored before the comparison, because a failing QCOMPARE returns at once and the next
        // row would inherit this row's folder.
        qputenv("PATH", path);
        QCOMPARE(f.console.last(), report);
    }

    // With no HDL sources left, the window must open on the second category and take its top from
    // the netlist.
    void synthesizedCategoryAndNoChip()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        const QString netlist = f.projectDir + "/synth/top.v";
        // The module is named differently from the file, so "top_syn" can only come from reading
        // the netlist's text.
        f.write(netlist, "module top_syn(input a); endmodule\n");
        QCOMPARE(f.project()->addFile("synth", netlist), 0);
        SubDirectory* hdl = f.project()->getSubDirectoryByName("hdl");
        for (const QString& path : hdl->files())
            hdl->removeFile(path);
        f.project()->getSubDirectoryByName("synth")->resetTop();
        PinPlannerSettingsWindow w(f.data.get(), &f.mainWindow);
        QObject::connect(&w, &PinPlannerSettingsWindow::signalMessageSent,
                         [&f](const QString& t) { f.console << t; });
        w.show();
        QCOMPARE(w.categoryBox()->currentIndex(), 1);
        QCOMPARE(w.topFileBox()->currentText(), netlist);
        QCOMPARE(w.topModuleBox()->currentText(), QString("top_syn"));
        QCOMPARE(w.argumentsToStringList().mid(0, 4), QStringList({"-i", netlist, "-top", "top_syn"}));

        // Without a chip nothing starts.
        KelProjectChip* chip = f.project()->kelProjectChip;
        // Only the project's pointer is cleared; the chip object stays reachable through the local
        // one and is put back at the end.
        f.project()->kelProjectChip = nullptr;
        // The chip field is filled on showing, so the window has to be closed and shown again to
        // notice the change.
        w.close();
        w.show();
        QCOMPARE(w.chipField()->text(), QString());
        w.runButton()->click();
        QVERIFY(f.launcher.calls.isEmpty());
        QVERIFY(f.text().contains("no chip"));
        f.project()->kelProjectChip = chip;
    }

    // The first tool named "varlo" or "var-lo" (any case) is used; one whose
    // program is missing starts nothing.
    void programLookup()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        const QString good = f.script("planner", "exit 0\n");
        const QString config = f.path("cfg/config.ini");
        // The usable tool comes first and the broken one second: getting "planner" back shows that
        // file order decides, and that case and hyphen do not matter.
        f.write(config, "project C {\n}\ntool VAR-LO {\n    showing_name = A\n    exec = " + good
                            + "\n}\ntool varlo {\n    showing_name = B\n    exec = missing-varlo\n}\n");
        ProgramData other(f.path("bin"));
        other.setReporter(&f.reports);
        other.initLocale(nullptr);
        other.readConfiguration(config);
        // Both tools were read, so the second is really there to be passed over.
        QCOMPARE(other.__getToolsData().size(), 2);
        PinPlannerSettingsWindow first(&other, nullptr);
        QCOMPARE(first.varloProgram(), good);

        const QString config2 = f.path("cfg2/config.ini");
        f.write(config2, "project C {\n}\ntool varlo {\n    showing_name = B\n    exec = missing-varlo\n}\n");
        ProgramData missing(f.path("bin"));
        missing.setReporter(&f.reports);
        missing.initLocale(nullptr);
        missing.readConfiguration(config2);
        PinPlannerSettingsWindow w(&missing, nullptr);
        QString failure;
        // A configured tool whose program is missing gives an empty path, with no fallback to the
        // application's folder; the out parameter names the program for the message.
        QCOMPARE(w.varloProgram(&failure), QString());
        QCOMPARE(failure, QString("missing-varlo"));

        // No such tool: the program beside this one.
        const QString config3 = f.path("cfg3/config.ini");
        f.write(config3, "project C {\n}\n");
        ProgramData bare(f.path("bin"));
        bare.setReporter(&f.reports);
        bare.initLocale(nullptr);
        bare.readConfiguration(config3);
        PinPlannerSettingsWindow beside(&bare, nullptr);
        QCOMPARE(beside.varloProgram(), bare.getAppDir() + "/varlo");
    }
};

QTEST_MAIN(TestPinPlannerWindow)
#include "tst_pinPlannerWindow.moc"
