#include "flow/ToolProcess.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

ToolProcess::ToolProcess(QObject* parent) : QProcess(parent)
{
}

ToolProcess::~ToolProcess()
{
    if (state() != NotRunning) {
        killGroup();
        waitForFinished(3000);
    }
}

void ToolProcess::setupChildProcess()
{
#ifdef Q_OS_UNIX
    ::setpgid(0, 0);
#endif
}

void ToolProcess::killGroup()
{
    if (state() == NotRunning)
        return;
    stopped = true;
#ifdef Q_OS_UNIX
    const qint64 pid = processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    kill();
}

void ToolProcess::killProcess(QProcess* process)
{
    if (auto* tool = qobject_cast<ToolProcess*>(process))
        tool->killGroup();
    else if (process)
        process->kill();
}

bool ToolProcess::succeeded(int exitCode, ExitStatus status) const
{
    return !stopped && status == NormalExit && exitCode == 0;
}

QString ToolProcess::endReport(const QString& name, int exitCode, ExitStatus status, const QString& failure) const
{
    if (stopped)
        return QStringLiteral("\n%1 -- [STOPPED]\n").arg(name);
    if (succeeded(exitCode, status))
        return QStringLiteral("\n%1 -- [OK]\n").arg(name);
    const QString detail = failure.isEmpty() ? QStringLiteral("Code: %1").arg(exitCode) : failure;
    return QStringLiteral("\n%1 -- [ERROR]\n\n%2").arg(name, detail);
}
