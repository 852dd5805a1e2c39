#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;
class ProcessGroup;

// A program the windows start (through ProcessLauncher): it runs in a
// process group of its own, so that a stop reaches everything it started,
// and it keeps its temporaries in a folder of its own (TMPDIR points there),
// removed when the program ends. A stop asks the whole group to end
// (SIGTERM) and, after a short grace, kills whatever of the group still
// runs (SIGKILL), whether the program itself has ended or not; so a stopped
// or abandoned tool can clean up while the window goes on at once.
class ChildProcess : public QProcess
{
    Q_OBJECT

public:
    static constexpr int stopGraceMs = 1000;

    explicit ChildProcess(QObject* parent = nullptr);
    // A program still running is stopped and waited for: the grace, then
    // the kill.
    ~ChildProcess() override;

    // Whether the program may outlive this one (off by default). Such a
    // program gets no temporary folder of its own and leads its own group;
    // an end reaches that group only while the program itself runs.
    void setOutlivesThisProgram(bool outlives) { outliving = outlives; }
    // The folder of the run under way; empty when there is none.
    QString temporaryFolder() const;

    // Starts the program; ProcessLauncher::start calls it.
    void launch(const QString& program, const QStringList& arguments);

    // Ends `process`: asks it (a ChildProcess: its whole group) to end and
    // kills what is left after the grace; returns at once. A process that
    // does not run is left alone.
    static void end(QProcess* process);
    // The same, waiting for the end (for a restart or the program's end).
    static void endAndWait(QProcess* process);
    // The owner lets go of `process`: a running one is detached from its
    // owner (its parent), ended and deleted once it has ended; one that does
    // not run is deleted at once.
    static void release(QProcess* process);

protected:
    void setupChildProcess() override;

private:
    // The run's temporary folder and group go (the group's processes are
    // left as they are).
    void letGoOfRun();
    // At the application's end, the processes still ending are waited for
    // (the grace, then the kill) and their folders removed; the released
    // ones are deleted.
    static void registerEndAtExit();
    static void endAtExit();
    // The group a stop signals: the run's own, none for other processes.
    static std::shared_ptr<ProcessGroup> groupOf(QProcess* process);

    std::unique_ptr<QTemporaryDir> temporaries;
    std::shared_ptr<ProcessGroup> group;
    qint64 groupToJoin = 0;   // read in the started child
    bool outliving = false;
};
