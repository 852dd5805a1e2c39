// The dialog guard of the window tests, seen from outside: the probe program
// (dialog_guard_probe.cpp) fails where a dialog is left to it, names the
// dialog's title and text, closes it and goes on to its next test at once.
#include "DialogGuard.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

namespace {

struct ProbeRun {
    int code = -1;
    QString output;   // standard output and error
    qint64 ms = 0;
};

ProbeRun runProbe(const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(QString::fromUtf8(DIALOG_GUARD_PROBE), args);
    ProbeRun run;
    if (!process.waitForFinished(50000)) {
        process.kill();
        process.waitForFinished();
        run.output = QString::fromUtf8(process.readAll());
        return run;
    }
    run.ms = clock.elapsed();
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Test functions run before and after the one whose dialog is left.
QStringList around(const QString& function)
{
    return {QStringLiteral("answeredBoxes"), function, QStringLiteral("answeredBoxes")};
}

} // namespace

// A box no script answers, also one that a scripted test did not foresee
// (there is no default answer), fails the test at once with its title and
// text and reads as a box closed without a button, not as "Yes"; the test
// goes on.
TEST(DialogGuard, BoxNoScriptAnswersFailsAtOnce)
{
    struct Case {
        const char* function;
        const char* message;
        const char* before;   // what the test printed before the box
    };
    const Case cases[] = {
        {"unscriptedBox", "\"Unscripted title\": Unscripted text", ""},
        {"boxTheScriptDoesNotForesee", "\"Unforeseen title\": Delete all?", "foreseen: 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const ProbeRun run = runProbe(around(c.function));
        EXPECT_EQ(run.code, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.before)) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(
            QStringLiteral("FAIL!  : DialogGuardProbe::%1() a message box that no script answers: %2")
                .arg(c.function, c.message)))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("after the box: -1")) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("Totals: 4 passed, 1 failed")) << run.output.toStdString();
        EXPECT_LT(run.ms, unansweredDialogMs);
    }
}

TEST(DialogGuard, RealDialogNoStepAnswersFailsAndIsClosed)
{
    struct Case {
        const char* function;
        const char* message;
        const char* after;
    };
    const Case cases[] = {
        {"realBoxNobodyAnswers", "\"Real title\": Real text", "after the box: -1"},
        {"plainDialogNobodyAnswers", "\"Plain title\": Plain text", "after the dialog: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const ProbeRun run = runProbe(around(c.function));
        EXPECT_EQ(run.code, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("FAIL!  : DialogGuardProbe::%1() a modal dialog that no step "
                                                       "of the test answered in %2 ms: %3")
                                            .arg(c.function)
                                            .arg(unansweredDialogMs)
                                            .arg(c.message)))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.after)) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("Totals: 4 passed, 1 failed")) << run.output.toStdString();
        EXPECT_GE(run.ms, unansweredDialogMs);
        EXPECT_LT(run.ms, unansweredDialogMs + 20000);
    }
}

TEST(DialogGuard, AnsweredAndDrivenDialogsPass)
{
    const ProbeRun run = runProbe({"answeredBoxes", "drivenDialogOutlastsTheWait"});
    EXPECT_EQ(run.code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Totals: 4 passed, 0 failed")) << run.output.toStdString();
}

// No test function runs: the program ends at once with the box named.
TEST(DialogGuard, BoxOutsideATestEndsTheProgram)
{
    const ProbeRun run = runProbe({"outside"});
    EXPECT_EQ(run.code, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("FAIL! a message box that no script answers: \"Outside title\": Outside text"))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("after the box")) << run.output.toStdString();
}
