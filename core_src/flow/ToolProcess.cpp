/*
 * Tells a run that was stopped on request from one that failed by itself. stop() sets a flag and
 * ends the process; succeeded() and endReport() consult the flag later, together with the exit
 * code. It stays set until resetStopRequest(), so an object used again needs that call first.
 */
#include "flow/ToolProcess.h"

ToolProcess::ToolProcess(QObject* parent) : ChildProcess(parent)
{
}

void ToolProcess::stop()
{
    if (state() == NotRunning)
        return;
    // Set before end(), so that code reacting to the process's end already sees the stop.
    stopped = true;
    end(this);
}

void ToolProcess::stopProcess(QProcess* process)
{
    if (auto* tool = qobject_cast<ToolProcess*>(process))
        tool->stop();
    else
        end(process);
}

bool ToolProcess::succeeded(int exitCode, ExitStatus status) const
{
    return !stopped && status == NormalExit && exitCode == 0;
}

QString ToolProcess::endReport(const QString& name, int exitCode, ExitStatus status, const QString& failure) const
{
    // Tested first, because a stopped run also fails succeeded() and would read as an error.
    if (stopped)
        return QStringLiteral("\n%1 -- [STOPPED]\n").arg(name) + notEndedReport(name);
    if (succeeded(exitCode, status))
        return QStringLiteral("\n%1 -- [OK]\n").arg(name);
    const QString detail = failure.isEmpty() ? QStringLiteral("Code: %1").arg(exitCode) : failure;
    return QStringLiteral("\n%1 -- [ERROR]\n\n%2").arg(name, detail);
}

QString ToolProcess::notEndedReport(const QString& name) const
{
    const QStringList left = notEnded();
    if (left.isEmpty())
        return QString();
    return QStringLiteral("%1 -- Stop could not end these processes of the run; they may go on writing: %2\n")
        .arg(name, left.join(QStringLiteral(", ")));
}
