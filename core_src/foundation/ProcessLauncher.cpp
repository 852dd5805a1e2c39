#include "foundation/ProcessLauncher.h"

#include <QProcess>

ProcessLauncher::~ProcessLauncher() = default;

void ProcessLauncher::start(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
}

int ProcessLauncher::run(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs)
{
    start(process, program, arguments);
    if (!process.waitForStarted(timeoutMs < 0 ? -1 : timeoutMs))
        return -1;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}
