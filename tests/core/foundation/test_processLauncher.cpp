/*
 * Runs real programs through the launcher and checks the exit code, the output, the -1 of a run
 * that failed or took too long, and the calls a recording launcher keeps.
 */
#include "foundation/ProcessLauncher.h"

#include "ProcessTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

TEST(ProcessLauncher, RunPassesArgumentsWithoutShellAndReturnsExitCode)
{
    ProcessLauncher launcher;
    QProcess p;
    // A shell would expand $HOME and split at ';': the argument must arrive as written.
    int code = launcher.run(p, "/bin/sh", {"-c", "printf '%s' \"$1\"; exit 3", "x", "$HOME;echo hi"});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "$HOME;echo hi");
}

TEST(ProcessLauncher, RunReportsFailuresAsMinusOne)
{
    ProcessLauncher launcher;
    QProcess missing;
    EXPECT_EQ(launcher.run(missing, "/nonexistent/tool", {}), -1);
    QProcess slow;
    // The sleep of 10 s outlasts the limit of 200 ms. The next line demands that the child is not
    // left running.
    EXPECT_EQ(launcher.run(slow, "/bin/sleep", {"10"}, 200), -1);
    EXPECT_EQ(slow.state(), QProcess::NotRunning);
}

TEST(ProcessLauncher, RecordingLauncherStartsStandIn)
{
    RecordingProcessLauncher launcher;
    // The call is recorded under the name asked for, while echo runs and prints the arguments it
    // got.
    launcher.standIns["tesmor"] = "/bin/echo";
    QTemporaryDir dir;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    EXPECT_EQ(launcher.run(p, "tesmor", {"-i", "a b"}), 0);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].program, "tesmor");
    EXPECT_EQ(launcher.calls[0].arguments, QStringList({"-i", "a b"}));
    EXPECT_EQ(launcher.calls[0].workingDirectory, dir.path());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "-i a b\n");
}
