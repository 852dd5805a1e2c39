#pragma once

#include <QProcess>

// A child process that leads its own process group, so that Stop ends the
// tool together with everything it started (a script's children included).
class ToolProcess : public QProcess
{
    Q_OBJECT

public:
    explicit ToolProcess(QObject* parent = nullptr);
    // Ends the process group (the process itself when no group was made).
    ~ToolProcess() override;

    // Kills the whole process group and remembers that it was stopped; a
    // finished process is left alone.
    void killGroup();
    // Whether killGroup() ended the process (its end then reads STOPPED,
    // whatever exit code the kill left).
    bool stopRequested() const { return stopped; }
    void resetStopRequest() { stopped = false; }
    // `process` killed with its group when it is a ToolProcess.
    static void killProcess(QProcess* process);

    // Whether the run ended cleanly: exit code 0, no crash, not stopped.
    bool succeeded(int exitCode, ExitStatus status) const;
    // The console lines that report the end of a run named `name`:
    // "\n<name> -- [OK]\n", "[STOPPED]" after killGroup(), else "[ERROR]"
    // with `failure` (by default "Code: <exit code>") after an empty line.
    QString endReport(const QString& name, int exitCode, ExitStatus status, const QString& failure = QString()) const;

protected:
    void setupChildProcess() override;

private:
    bool stopped = false;
};
