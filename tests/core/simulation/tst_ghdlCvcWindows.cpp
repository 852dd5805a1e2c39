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

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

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
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "parity.vhd")->setCheckState(0, Qt::Checked);
        w.optionsBox()->setPlainText("--std=08");
        w.runButton()->click();
        QVERIFY2(f.waitFor("GHDL_Elab -- [OK]"), qPrintable(f.text()));
        QCOMPARE(f.launcher.calls.size(), 2);
        QCOMPARE(f.launcher.calls.at(0).arguments, QStringList({"-a", "--std=08", parity, tb}));
        QCOMPARE(f.launcher.calls.at(1).arguments,
                 QStringList({"--elab-run", "--std=08", "tb_parity", "--vcd=demo.vcd", "--stop-time=10us"}));
        QCOMPARE(f.launcher.calls.at(1).workingDirectory, f.project()->workingDirectory);
        QVERIFY(f.text().contains("parity checked"));
        const QString vcd = f.read(f.project()->workingDirectory + "/demo.vcd");
        QVERIFY(vcd.contains(QRegularExpression("\\$var \\S+ 4 \\S+ d\\[3:0\\] ")));
        QVERIFY(vcd.contains(QRegularExpression("\\$var \\S+ 1 \\S+ p ")));
        // The project's "sim" top follows the chosen test bench.
        QCOMPARE(f.project()->getSubDirectoryByName("sim")->topFilePath(), tb);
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
        SimFixture::item(w, SimulatorWindow::ProjectGroup, "parity.vhd")->setCheckState(0, Qt::Checked);
        w.runButton()->click();
        QVERIFY2(f.waitFor("GHDL -- [ERROR]"), qPrintable(f.text()));
        QCOMPARE(f.launcher.calls.size(), 1);
        ErrorsWidget* list = console.outputErrors();
        QStringList seen;
        bool found = false;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->topLevelItem(i)->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            seen << cells.join('|');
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
        f.project()->pvt = &two;
        w.show();
        QCOMPARE(SimFixture::names(w, SimulatorWindow::LibraryGroup), QStringList({"cells.vhd"}));
        w.close();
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
        QVERIFY(w.groupItem(SimulatorWindow::LibraryGroup)->isHidden());
        // Every "sim" file is offered as test bench, the VHDL one too.
        QCOMPARE(w.testBenchBox()->count(), 2);
        w.optionsBox()->setPlainText("+define+A=1");
        w.runButton()->click();
        QVERIFY2(f.waitFor("CVCSIM -- [OK]"), qPrintable(f.text()));
        QCOMPARE(f.read(args).split('\n', Qt::SkipEmptyParts),
                 QStringList({"+define+A=1", "+verbose", "+dumpvars", "+fst+parallel2=on",
                              f.projectDir + "/sim/tb_counter.v", f.projectDir + "/src/top.v"}));
        QCOMPARE(f.launcher.calls.at(1).program, wd + "/cvcsim");
        QVERIFY(f.launcher.calls.at(1).arguments.isEmpty());
        QCOMPARE(f.read(wd + "/cvcsim.ran").trimmed(), QDir(wd).canonicalPath());
        QVERIFY(f.text().contains("CVCSIM: simulated"));

        // A compiler that leaves nothing: the stale program is not run.
        f.console.clear();
        f.data->getToolsData()->CvcExecPath = f.script("cvc-empty", "exit 0\n");
        QFile::remove(wd + "/cvcsim.ran");
        w.show();
        w.runButton()->click();
        QVERIFY2(f.waitFor("CVCSIM -- [ERROR]: Failed to start"), qPrintable(f.text()));
        QVERIFY(!QFile::exists(wd + "/cvcsim.ran"));

        // More extra files than remembered marks: the new ones come up
        // unchecked, nothing is read past the marks.
        f.project()->additionalCvcFiles = QStringList{f.path("x1.v"), f.path("x2.v"), f.path("x3.v")};
        w.show();
        QCOMPARE(SimFixture::names(w, SimulatorWindow::AdditionalGroup), QStringList({"x1.v", "x2.v", "x3.v"}));
        QCOMPARE(SimFixture::item(w, SimulatorWindow::AdditionalGroup, "x3.v")->checkState(0), Qt::Unchecked);
        w.close();
    }

    void cvcUnsetCompiler()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        f.data->getToolsData()->CvcExecPath = "$no_such_value";
        OssCvcSettingsWindow w(f.data.get(), &f.mainWindow);
        f.attach(&w);
        w.show();
        w.runButton()->click();
        QVERIFY(f.text().contains("CVC -- [ERROR]: File not found: $no_such_value"));
        QVERIFY(f.launcher.calls.isEmpty());
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestGhdlCvcWindows)
#include "tst_ghdlCvcWindows.moc"
