#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// The one place child processes are started. Callers set up the QProcess
// (working folder, channel mode, signals) and hand it here with the program
// and its arguments as a list; nothing goes through a shell. A ChildProcess
// starts as the leader of its group with a temporary folder of its own, and
// is ended by ChildProcess's rule. Tests install a launcher of their own to
// record calls or to start a stand-in script.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher();

    virtual void start(QProcess& process, const QString& program, const QStringList& arguments);

    // Starts the process and waits for its end (at most `timeoutMs`, -1 for
    // no limit); returns its exit code, or -1 when it failed to start,
    // crashed or timed out (a process still running is ended and waited for).
    int run(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs = -1);
};
