// The flow runner wired to the console panel as the main window wires them:
// a failing stand-in synthesis fills the output, the message list and the
// project's log file; a flood of output stays quick.
#include "../flow/FlowFixture.h"
#include "DialogTestSupport.h"
#include "ProcessTestSupport.h"

#include "consolepanel/ConsoleWidget.h"
#include "consolepanel/ErrorsWidget.h"
#include "consolepanel/MessageItem.h"
#include "flow/DesignFlowRunner.h"

#include <QElapsedTimer>
#include <QToolButton>
#include <QSignalSpy>
#include <QtTest>

class FlowConsoleTest : public QObject
{
    Q_OBJECT

private slots:
    void failedSynthesisReachesPanelAndLog();
};

void FlowConsoleTest::failedSynthesisReachesPanelAndLog()
{
    FlowFixture f;
    QVERIFY(f.loadDemo());
    RecordingProcessLauncher launcher;
    f.data->setProcessLauncher(&launcher);
    ScriptedDialogs dialogs;
    ConsoleWidget panel(f.data.get(), nullptr);
    DesignFlowRunner runner(f.data.get());
    connect(&runner, &DesignFlowRunner::signalPrint, &panel, &ConsoleWidget::printText);
    connect(&runner, &DesignFlowRunner::signalScrollDown, &panel, &ConsoleWidget::scrollDown);
    connect(&runner, &DesignFlowRunner::signalSaveLog, &panel, &ConsoleWidget::saveLog);
    connect(&runner, &DesignFlowRunner::signalRunEnabled, &panel, &ConsoleWidget::setClearButtonEnabled);
    QSignalSpy finished(&runner, &DesignFlowRunner::signalToolFinished);

    const QString source = f.projectDir + "/src/top.v";
    f.tool()->exec_path = f.script("synth", "echo 'Warning: w'\necho '" + source + ":3: ERROR: e'\n"
                                            "i=0\nwhile [ $i -lt 20000 ]; do echo \"line $i\"; i=$((i+1)); done\n"
                                            "exit 3\n");
    panel.clearAll();
    QElapsedTimer timer;
    timer.start();
    runner.run(DesignFlowRunner::FullDesignFlow);
    QVERIFY(!panel.clearButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    qInfo("20000 output lines through the panel in %lld ms", timer.elapsed());
    QVERIFY(panel.clearButton()->isEnabled());

    const QString log = ProjectFixture::read(f.projectDir + "/demo.log");
    QVERIFY(log.contains("Yosys -- [STARTING]"));
    QVERIFY(log.contains("Warning: w\n"));
    QVERIFY(log.contains("line 19999\n"));
    QVERIFY(log.contains("\nSynthesis -- [ERROR]\n"));
    QCOMPARE(f.reports.problems.size(), 1);
    QCOMPARE(f.reports.problems.at(0).text,
             QString("Error while executing Synthesis:<br>Return code: 3<br>Errors: 1<br>Warnings: 1"));

    // The message list holds the two tool lines (the status lines of the
    // flow are not selected) and the error points into the source.
    ErrorsWidget* list = panel.outputErrors();
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(3);
    QVERIFY2(rows.contains("Warning: w"), qPrintable(rows.join('|')));
    const int error = rows.indexOf(source + ":3: ERROR: e");
    QVERIFY(error >= 0);
    auto* item = static_cast<MessageItem*>(list->topLevelItem(error));
    QCOMPARE(item->message().path, source);
    QCOMPARE(item->message().line, 3);
    QVERIFY(!rows.join('\n').contains("[ERROR]"));
}

QTEST_MAIN(FlowConsoleTest)
#include "tst_flowConsole.moc"
