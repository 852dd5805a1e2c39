// The code analysis window: which checkers are offered, which files each
// offers and how marks survive, and a run through a stand-in Slang (and the
// real iverilog) whose messages reach the console panel's message list.
#include "SimFixture.h"

#include "config/ChipPvt.h"
#include "consolepanel/ConsoleWidget.h"
#include "consolepanel/ErrorsWidget.h"
#include "editor/SCodeEditor.h"
#include "flow/Linter.h"
#include "simulation/AnalyzeSyntaxWindow.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Gives the rows in display order, so the comparisons below pin the order as well as the content.
QStringList rowNames(AnalyzeSyntaxWindow& w, int group)
{
    QStringList out;
    for (int i = 0; i < w.groupItem(group)->childCount(); ++i)
        out << w.groupItem(group)->child(i)->text(0);
    return out;
}

QTreeWidgetItem* row(AnalyzeSyntaxWindow& w, int group, const QString& name)
{
    for (int i = 0; i < w.groupItem(group)->childCount(); ++i)
        if (w.groupItem(group)->child(i)->text(0) == name)
            return w.groupItem(group)->child(i);
    return nullptr;
}

} // namespace

// Each test builds its own fixture and declares it ahead of the windows, so the windows are
// destroyed while the project data they point to still exists.
class TestAnalyzeSyntaxWindow : public QObject
{
    Q_OBJECT

private slots:
    void offeredCheckers_data()
    {
        QTest::addColumn<bool>("slang");
        QTest::addColumn<QString>("ivlDir");
        QTest::addColumn<QString>("ghdl");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("slang and ghdl, no ivl dir") << true << "" << "ghdl" << QStringList({"Slang", "GHDL"});
        QTest::newRow("all three") << true << "/usr/lib" << "ghdl" << QStringList({"Slang", "iVerilog", "GHDL"});
        // Slang points to a path that is never created and the GHDL name matches no program, so
        // just the checker with a directory set is left.
        QTest::newRow("missing programs") << false << "/usr/lib" << "no-such-ghdl" << QStringList({"iVerilog"});
        QTest::newRow("none") << false << "" << "" << QStringList();
    }
    void offeredCheckers()
    {
        QFETCH(bool, slang);
        QFETCH(QString, ivlDir);
        QFETCH(QString, ghdl);
        QFETCH(QStringList, names);
        SimFixture f;
        QVERIFY(f.setUp());
        ProgramToolsData* tools = f.data->getToolsData();
        // The tool paths are set before the window is built, because the checker list is read
        // right after construction, without a showing in between.
        tools->SlangExecPath = slang ? f.script("slang", "exit 0\n") : f.path("bin/absent-slang");
        tools->IcarusIVLDirPath = ivlDir;
        tools->GHDLExecPath = ghdl;
        AnalyzeSyntaxWindow w(f.data.get(), &f.mainWindow);
        QStringList offered;
        for (int i = 0; i < w.checkerBox()->count(); ++i)
            offered << w.checkerBox()->itemText(i);
        QCOMPARE(offered, names);
        // Without a checker nothing is offered and Run does nothing.
        w.show();
        w.runButton()->click();
        // Demands an empty call list just for the row without checkers. In the other rows the
        // names are not empty, so the condition holds whether or not the click started something.
        QVERIFY(f.launcher.calls.isEmpty() || !names.isEmpty());
    }

    // Files per checker, library files with a corner, marks over refreshes
    // and checker switches, and the run's arguments and signals.
    void filesAndRun()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        const QString slangArgs = f.path("slang.args");
        ProgramToolsData* tools = f.data->getToolsData();
        tools->SlangExecPath =
            f.script("slang", "printf '%s\\n' \"$@\" > '" + slangArgs + "'\n"
                              "echo 'src/top.v:3:5: error: unknown module x' >&2\n"
                              "echo '  more text' >&2\n"
                              "echo 'src/counter.v:1:1: warning: unused' >&2\nexit 1\n");
        tools->IcarusIVLDirPath = "/usr/lib/x86_64-linux-gnu/ivl";
        // Added to the project as an ordinary "hdl" file, yet expected in the library group and
        // missing from the project group further down.
        f.write(f.projectDir + "/src/cells.ulib.v", "module m; endmodule\n");
        QCOMPARE(f.project()->addFile("hdl", f.projectDir + "/src/cells.ulib.v"), 0);
        // The corner folder and its parent both hold a cells.techmap.v, while prims.v is in the
        // parent alone. The library group is expected to list the shared name once and still pick
        // up prims.v.
        const QString corner = f.path("lib/typ");
        f.write(corner + "/cells.techmap.v", "module t; endmodule\n");
        f.write(f.path("lib/cells.techmap.v"), "module t; endmodule\n");
        f.write(f.path("lib/prims.v"), "module p; endmodule\n");
        ChipPvt pvt;
        pvt.dir = corner;
        // The project keeps a plain pointer to this local object, so it is reset at the end of the
        // test, before the object goes out of scope.
        f.project()->pvt = &pvt;

        AnalyzeSyntaxWindow w(f.data.get(), &f.mainWindow);
        ConsoleWidget console(f.data.get(), nullptr);
        QStringList order;
        // These handlers only note the order in which the signals come; the sequence is checked
        // after the run.
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalAnalysisStarted, [&] { order << "started"; });
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalMessageSent, [&] { order << "message"; });
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalErrorsSent, [&] { order << "errors"; });
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalAnalysisFinished, [&] { order << "finished"; });
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalErrorsSent, &console, &ConsoleWidget::signalAddLinterErrors);
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalMessageSent, &console, &ConsoleWidget::printText);
        w.show();
        QCOMPARE(w.checkerBox()->currentText(), QString("Slang"));
        QCOMPARE(rowNames(w, AnalyzeSyntaxWindow::ProjectGroup), QStringList({"top.v", "counter.v"}));
        QCOMPARE(rowNames(w, AnalyzeSyntaxWindow::TestbenchGroup), QStringList({"tb_counter.v"}));
        QCOMPARE(rowNames(w, AnalyzeSyntaxWindow::LibraryGroup),
                 QStringList({"cells.techmap.v", "prims.v", "cells.ulib.v"}));

        // GHDL offers VHDL only; marks come back after switching again.
        row(w, AnalyzeSyntaxWindow::ProjectGroup, "counter.v")->setCheckState(0, Qt::Unchecked);
        w.checkerBox()->setCurrentText("GHDL");
        QCOMPARE(rowNames(w, AnalyzeSyntaxWindow::ProjectGroup), QStringList({"parity.vhd"}));
        QCOMPARE(rowNames(w, AnalyzeSyntaxWindow::TestbenchGroup), QStringList({"tb_parity.vhd"}));
        w.checkerBox()->setCurrentText("Slang");
        QCOMPARE(row(w, AnalyzeSyntaxWindow::ProjectGroup, "counter.v")->checkState(0), Qt::Unchecked);
        // Closing and showing again refreshes the list, the second way in which a mark could get
        // lost.
        w.close();
        w.show();
        QCOMPARE(row(w, AnalyzeSyntaxWindow::ProjectGroup, "counter.v")->checkState(0), Qt::Unchecked);
        // With this one unchecked, two library files are left for the "-v" arguments of the run.
        row(w, AnalyzeSyntaxWindow::LibraryGroup, "cells.techmap.v")->setCheckState(0, Qt::Unchecked);

        // Added files: a listed one is skipped; only added rows are removable.
        f.dialogs.answers << DialogAnswer{0, {f.projectDir + "/src/top.v", f.path("extra one.v")}, true, {}};
        // The button is found by its position among the window's push buttons, so a new button
        // created ahead of it would change which one is clicked.
        w.findChildren<QPushButton*>().at(0)->click(); // Add
        QCOMPARE(rowNames(w, AnalyzeSyntaxWindow::AdditionalGroup), QStringList({"extra one.v"}));
        QVERIFY(f.dialogs.requests.last().details.startsWith("Verilog (*.v *.vh *.vlg);;System Verilog"));
        // A selected project row must leave Remove disabled.
        row(w, AnalyzeSyntaxWindow::ProjectGroup, "top.v")->setSelected(true);
        QVERIFY(!w.removeButton()->isEnabled());

        w.optionsBox()->setPlainText("-DX");
        w.runButton()->click();
        // The window hides itself as soon as the run starts, while the checker is still working.
        QVERIFY(!w.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(order.contains("finished"), 20000);
        QCOMPARE(order.first(), QString("started"));
        QCOMPARE(order.at(1), QString("message"));
        // Checks the two ends of the sequence and leaves the middle open, since the number of
        // message signals depends on how the output arrives. The last message has to come before
        // "finished".
        QCOMPARE(order.mid(order.size() - 2), QStringList({"message", "finished"}));
        // The order is fixed options, checked sources, added files, the user's options, then a
        // "-v" ahead of each library file. counter.v and cells.techmap.v are missing because they
        // were unchecked, and "extra one.v" is still one argument.
        QCOMPARE(f.read(slangArgs).split('\n', Qt::SkipEmptyParts),
                 QStringList({"--diag-source=false", "--error-limit=0", "--timescale", "1ns/10ps",
                              f.projectDir + "/src/top.v", f.projectDir + "/sim/tb_counter.v", f.path("extra one.v"),
                              "-DX", "-v", f.path("lib/prims.v"), "-v", f.projectDir + "/src/cells.ulib.v"}));
        // The console holds more than one ErrorsWidget; the linter messages arrive in the second.
        ErrorsWidget* list = console.findChildren<ErrorsWidget*>().at(1);
        // Three lines were printed but two are counted: the indented "more text" line is no
        // message of its own.
        QCOMPARE(list->errorsCount(), 1);
        QCOMPARE(list->warningsCount(), 1);
        f.project()->pvt = nullptr;
    }

    void realIverilogChecker()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        // Without a Slang path iVerilog comes first in the list, so it is the current checker
        // without being chosen.
        f.data->getToolsData()->SlangExecPath.clear();
        f.data->getToolsData()->IcarusIVLDirPath = "/usr/lib/x86_64-linux-gnu/ivl";
        // The assignment without a target is on the second line, the line number expected in the
        // first record.
        f.write(f.projectDir + "/src/counter.v", "module counter(input clk);\n  assign = 1;\nendmodule\n");
        AnalyzeSyntaxWindow w(f.data.get(), &f.mainWindow);
        QList<LinterMessage> records;
        bool finished = false;
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalErrorsSent,
                         [&](const QList<LinterMessage>& m) { records << m; });
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalAnalysisFinished, [&] { finished = true; });
        w.show();
        QCOMPARE(w.checkerBox()->currentText(), QString("iVerilog"));
        w.runButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
        QVERIFY(!records.isEmpty());
        // The record carries the full path of the source, not just the file name.
        QCOMPARE(records.first().path, f.projectDir + "/src/counter.v");
        QCOMPARE(records.first().line, 2);
    }

    // Closing the window (it goes) while a check runs: the checker is asked
    // to end and cleans up, and the temporaries of one that does not
    // (iverilog, its "ivrl" files) go with the run's own temporary folder.
    void closedWindowLeavesNoTemporaries()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        f.data->getToolsData()->SlangExecPath.clear();
        f.data->getToolsData()->IcarusIVLDirPath = "/usr/lib/x86_64-linux-gnu/ivl";
        // This program's entries in the temporary folder, which other tests
        // may share.
        const QStringList ours{QCoreApplication::applicationName() + "-*"};
        // Taken before any run, so that entries already there do not count against this test; the
        // final check compares with this list.
        const QStringList before = QDir(QDir::tempPath()).entryList(ours, QDir::AllEntries);
        const QString folderFile = f.path("tmpdir");
        const QString mine = f.path("checker.tmp");

        // A stand-in that removes its temporary when asked to end.
        f.launcher.standInForAll = f.script("tidy", "trap 'rm -f \"" + mine + "\"; exit 0' TERM\n"
                                                    "touch '" + mine + "'\nsleep 30 &\nwait\n");
        {
            AnalyzeSyntaxWindow w(f.data.get(), &f.mainWindow);
            w.show();
            w.runButton()->click();
            QTRY_VERIFY(QFileInfo::exists(mine));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(mine), 5000);

        // The real iverilog, held by a source it waits to read.
        const QString held = f.path("held.v");
        // Opening a named pipe for reading blocks until someone opens it for writing. Nobody does
        // so here, so iverilog stays alive with its temporaries on disk.
        QCOMPARE(::mkfifo(QFile::encodeName(held).constData(), 0600), 0);
        // Notes the temporary folder the run was given, or /tmp when none is set. "exec" then
        // replaces the shell, so a request to end reaches iverilog itself and not a parent shell.
        f.launcher.standInForAll = f.script("iverilog", "printf '%s' \"${TMPDIR:-/tmp}\" > '" + folderFile + "'\n"
                                                        "exec iverilog \"$@\" '" + held + "'\n");
        QString folder;
        {
            AnalyzeSyntaxWindow w(f.data.get(), &f.mainWindow);
            w.show();
            QCOMPARE(w.checkerBox()->currentText(), QString("iVerilog"));
            w.runButton()->click();
            QTRY_VERIFY(!f.read(folderFile).isEmpty());
            folder = f.read(folderFile);
            // Makes sure the temporaries exist before the window goes; otherwise the check for an
            // empty folder below could pass without testing anything.
            QTRY_VERIFY(QDir(folder).entryList({"ivrl*"}, QDir::Files).size() >= 3);
        }
        // A folder that no longer exists also gives an empty list, so this holds whether the files
        // or the whole folder were removed.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).entryList({"ivrl*"}, QDir::Files).isEmpty(), 5000);
        // Nothing may have landed directly in the shared temporary folder either.
        QCOMPARE(QDir(QDir::tempPath()).entryList({"ivrl*"}, QDir::Files), QStringList());
        QTRY_COMPARE(QDir(QDir::tempPath()).entryList(ours, QDir::AllEntries), before);
    }

    // GHDL on the demo's parity block with an error put in, with the extra
    // option the user types: the error reaches the message list at its line
    // as an error, and no "No errors found" box comes. The clean block with
    // the same option is a clean check.
    void realGhdlChecker()
    {
        SimFixture f;
        QVERIFY(f.setUp());
        if (QStandardPaths::findExecutable("ghdl").isEmpty())
            QSKIP("ghdl not installed");
        const QString parity = f.projectDir + "/src/parity.vhd";
        const QString clean = f.read(parity);
        // Guards the edit below: without this text in the demo file, replace() would change
        // nothing and the computed line number would be meaningless.
        QVERIFY(clean.contains("d(3);"));
        AnalyzeSyntaxWindow w(f.data.get(), &f.mainWindow);
        ConsoleWidget console(f.data.get(), nullptr);
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalErrorsSent, &console, &ConsoleWidget::signalAddLinterErrors);
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalMessageSent, &console, &ConsoleWidget::printText);
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalAnalysisStarted, &console,
                         &ConsoleWidget::signalAnalysisStarted);
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalAnalysisFinished, &console,
                         &ConsoleWidget::signalAnalysisFinished);
        bool finished = false;
        QObject::connect(&w, &AnalyzeSyntaxWindow::signalAnalysisFinished, [&] { finished = true; });
        ErrorsWidget* list = console.findChildren<ErrorsWidget*>().at(1);
        const int lineOfError = clean.left(clean.indexOf("d(3);")).count('\n') + 1;
        f.dialogs.answerAll("The analysis finished. No errors found.", 0); // OK

        // The broken pass comes first on purpose: the clean pass then also shows that the rows of
        // the earlier run are gone from the list.
        for (const bool broken : {true, false}) {
            // Leaves an "xor" without a right operand, a syntax error on the same line.
            f.write(parity, broken ? QString(clean).replace("d(3);", "xor ;") : clean);
            // Cleared for each pass, so the dialog checks see only the boxes of the current run;
            // the flag is reset for the same reason.
            f.dialogs.requests.clear();
            finished = false;
            w.show();
            w.checkerBox()->setCurrentText("GHDL");
            w.optionsBox()->setPlainText("--std=08");
            w.runButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
            const QString log = console.output()->text();
            QVERIFY2(!log.contains("cannot open"), qPrintable(log));
            QStringList rows;
            // Joins the file and line columns into one text, such as "parity.vhd:12", to compare
            // both at once.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << QStringList{list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)}.join(':');
            if (broken) {
                QVERIFY2(rows.contains("parity.vhd:" + QString::number(lineOfError)), qPrintable(rows.join('\n')));
                QVERIFY(list->errorsCount() >= 1);
                QVERIFY(log.contains("GHDL -- [ERROR]"));
                QVERIFY2(f.dialogs.texts().filter("No errors found").isEmpty(), qPrintable(f.dialogs.texts().join('\n')));
            } else {
                QVERIFY2(rows.isEmpty(), qPrintable(rows.join('\n')));
                QVERIFY(log.contains("GHDL -- [OK]"));
                QCOMPARE(f.dialogs.texts(), QStringList{"The analysis finished. No errors found."});
            }
        }
    }
};

QTEST_MAIN(TestAnalyzeSyntaxWindow)
#include "tst_analyzeSyntaxWindow.moc"
