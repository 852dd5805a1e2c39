#pragma once

#include "foundation/RunGuard.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QSocketNotifier;
class QTemporaryDir;

// A program the windows start (through ProcessLauncher), with a folder of
// its own for its temporaries (TMPDIR points there), removed when the
// program ends. On Linux it runs below a guard of its own (RunGuard.h):
// the child subreaper of the run, so that a stop reaches every process the
// program started, whatever group or session it moved to. A stop asks them
// all to end (SIGTERM) and, after a short grace, kills whatever of the run
// still runs (SIGKILL), whether the program itself has ended or not; the
// run's end (finished()) comes once none of its processes is left, or the
// guard gave up on some (notEnded()). So a stopped or abandoned tool can
// clean up while the window goes on at once, and writes nothing after its
// end was heard. While runs are under way this program is the child
// subreaper of their guards (Adoptions.h): a guard that goes without
// ending its run (killed) leaves the run's processes here, and the run's
// end comes once they are ended as the guard would have (the processes it
// had named on the report channel, those of the tool's group, and what is
// below them). A run whose guard could not be made leads its own group,
// which a stop ends. A guard that does not start ends the run before the
// program started (an error exit); later runs then keep their guard in
// the child this program forks.
class ChildProcess : public QProcess
{
    Q_OBJECT

public:
    static constexpr int stopGraceMs = 1000;

    explicit ChildProcess(QObject* parent = nullptr);
    // A program still running is stopped and waited for.
    ~ChildProcess() override;

    // Whether the program may outlive this one (off by default). Such a
    // program gets no temporary folder and no guard of its own and leads
    // its own group; an end reaches that group only while the program
    // itself runs.
    void setOutlivesThisProgram(bool outlives) { outliving = outlives; }
    // The folder of the run under way; empty when there is none.
    QString temporaryFolder() const;
    // The processes of the last run that its stop could not end, as
    // "<pid> (<name>)", and "at least <n> process(es) it could not see";
    // empty when it ended them all. Read at the run's end.
    QStringList notEnded() const { return unended; }
    // How the guard's stop of the last run went, by the guard's own clock;
    // stopped is false for a run that was not stopped or had no guard.
    struct Stop {
        bool stopped = false;
        bool killed = false;     // the grace ran out: what was left was killed
        int endedAfterMs = -1;   // from the request to the run's end; -1: not all ended
    };
    Stop lastStop() const { return stopRecord; }

    // Starts the program; ProcessLauncher::start calls it.
    void launch(const QString& program, const QStringList& arguments);

    // Ends `process`: asks it (a ChildProcess: its whole run) to end and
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
    // The run's end: its guard's report is read, its temporary folder goes.
    void runEnded();
    // The run's temporary folder and report channel go.
    void letGoOfRun();
    // At the application's end, the processes still ending are waited for
    // and their folders removed; the released ones are deleted.
    static void registerEndAtExit();
    static void endAtExit();
    // Whether `process` runs below a guard: a ChildProcess started so, whose
    // guard did not mark the run unguarded.
    static bool isGuarded(QProcess* process);
    static int guardHandleOf(QProcess* process);
    // What the guard wrote so far comes into `report`; false once the
    // channel has ended.
    bool readReportChannel();
    // The guard went without ending its run: what is left of it is ended
    // here (the run's processes came to this program).
    void endWhatTheGuardLeft(const QVector<run_guard::Member>& members, qint64 tool);

    std::unique_ptr<QTemporaryDir> temporaries;
    QStringList unended;
    Stop stopRecord;
    // The guard's report: read here as it comes, written by the guard (-1
    // when none).
    int reportRead = -1;
    int reportWrite = -1;
    QSocketNotifier* reportNotifier = nullptr;
    QByteArray report;
    int guardHandle = -1;   // the pidfd of the guard (this program's child), or -1
    qint64 launcher = 0;   // this program, whose end stops the run
    bool guarded = false;
    bool adopting = false;   // the run counts among those this program adopts for
    bool outliving = false;
};
