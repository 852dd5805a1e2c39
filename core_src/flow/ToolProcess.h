#pragma once

#include "foundation/ChildProcess.h"

// A tool run of the flow and the windows: a ChildProcess (its own guard and
// temporary folder) that remembers a Stop, whose end then reads STOPPED.
class ToolProcess : public ChildProcess
{
    Q_OBJECT

public:
    explicit ToolProcess(QObject* parent = nullptr);

    // Ends the run (ChildProcess::end) and remembers that it was stopped; a
    // finished process is left alone.
    void stop();
    // Whether stop() ended the process (its end then reads STOPPED,
    // whatever exit code the end left).
    bool stopRequested() const { return stopped; }
    void resetStopRequest() { stopped = false; }
    // `process` stopped: a ToolProcess remembering it, any other by the
    // same rule.
    static void stopProcess(QProcess* process);

    // Whether the run ended cleanly: exit code 0, no crash, not stopped.
    bool succeeded(int exitCode, ExitStatus status) const;
    // The console lines that report the end of a run named `name`:
    // "\n<name> -- [OK]\n", "[STOPPED]" after stop(), else "[ERROR]"
    // with `failure` (by default "Code: <exit code>") after an empty line.
    // A stop that could not end every process of the run says so after
    // its report (notEndedReport).
    QString endReport(const QString& name, int exitCode, ExitStatus status, const QString& failure = QString()) const;
    // The line that names the processes of the run its stop could not end;
    // empty when it ended them all.
    QString notEndedReport(const QString& name) const;

private:
    bool stopped = false;
};
