/*
 * Starts child processes and can wait for their end, with -1 standing for every failure. run goes
 * through the virtual start, so a launcher that overrides it also serves run.
 */
#include "foundation/ProcessLauncher.h"

#include "foundation/ChildProcess.h"

#include <QProcess>

ProcessLauncher::~ProcessLauncher() = default;

void ProcessLauncher::start(QProcess& process, const QString& program, const QStringList& arguments)
{
    if (auto* child = qobject_cast<ChildProcess*>(&process))
        child->launch(program, arguments);
    else
        process.start(program, arguments);
}

int ProcessLauncher::run(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs)
{
    start(process, program, arguments);
    // Any negative limit becomes -1, which QProcess takes as no timeout.
    if (!process.waitForStarted(timeoutMs < 0 ? -1 : timeoutMs))
        return -1;
    if (!process.waitForFinished(timeoutMs)) {
        ChildProcess::endAndWait(&process);
        return -1;
    }
    // After a crash exitCode is not meaningful, so the exit status is asked first.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}
