#include "foundation/ChildProcess.h"

#include "foundation/RunGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

// How long a guard may take to end its run once asked, its own start
// included (a busy machine), before the guard itself is killed.
constexpr int guardSlackMs = 10000;

// Sends `signal` to the running `process`: to its group when it leads one.
void send(QProcess* process, int signal)
{
#ifdef Q_OS_UNIX
    const pid_t pid = pid_t(process->processId());
    if (pid <= 0)
        return;
    if (qobject_cast<ChildProcess*>(process) && ::kill(-pid, signal) == 0)
        return;
    ::kill(pid, signal);
#else
    Q_UNUSED(signal);
    process->kill();
#endif
}

// Released processes until they end.
QObject*& reaperSlot()
{
    static QObject* reaper = nullptr;
    return reaper;
}

// A run asked to end: how long it has and what a signal reaches. A guarded
// run is ended by its guard, which gets the request through a pidfd taken
// at its start (never another process that took its id); the guard is
// killed only when it has not ended its run well after its own grace and
// kills. An unguarded run's group gets the signals.
struct Ending {
    QPointer<QProcess> process;
    qint64 pid = 0;
    bool guarded = false;
    int handle = -1;   // the guard's pidfd (a copy), or -1
    QDeadlineTimer deadline;
    bool done = false;

    Ending(QProcess* process, bool guarded, int guardHandle)
        : process(process), pid(process->processId()), guarded(guarded), deadline(timeFor(guarded))
    {
#ifdef Q_OS_UNIX
        if (guarded && guardHandle >= 0)
            handle = ::fcntl(guardHandle, F_DUPFD_CLOEXEC, 0);
#else
        Q_UNUSED(guardHandle);
#endif
    }
    ~Ending()
    {
#ifdef Q_OS_UNIX
        if (handle >= 0)
            ::close(handle);
#endif
    }
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;

    static int timeFor(bool guarded)
    {
        return guarded ? ChildProcess::stopGraceMs + run_guard::killBoundMs + guardSlackMs
                       : ChildProcess::stopGraceMs;
    }

    // Whether the run's program still runs (not a later run of the object).
    bool running() const { return process && process->state() != QProcess::NotRunning && process->processId() == pid; }

    void signal(int signal) const
    {
        if (!running())
            return;
#ifdef Q_OS_UNIX
        if (guarded) {
            run_guard::sendTo(handle, pid_t(pid), signal);
            return;
        }
#endif
        send(process, signal);
    }

    // The time is over: whatever is left is killed.
    void finish()
    {
        if (done)
            return;
        signal(SIGKILL);
        done = true;
    }

    // Waits until the run has ended or the time is over, then kills what is
    // left; the program's end is waited for.
    void wait()
    {
        if (running())
            process->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)));
        const bool killed = running();
        finish();
        if (killed && process)
            process->waitForFinished(3000);
    }
};

// The runs asked to end while an application runs. An owner that lives
// until the application's end (the main window does) may still hold them
// then, when no event loop is left to kill them after the grace or to hear
// of their end.
QList<std::shared_ptr<Ending>>& ending()
{
    static QList<std::shared_ptr<Ending>> runs;
    return runs;
}

bool& endAtExitRegistered()
{
    static bool registered = false;
    return registered;
}

// The guard's report of a stop (run_guard::writeReport, after the run's
// mark): how it went into `stop`, what it could not end as "<pid>
// (<name>)" entries.
QStringList readReport(const QByteArray& text, ChildProcess::Stop* stop)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty())
        lines.removeFirst();   // the mark
    // A stop's line; a second one comes from the keeper that ended what a
    // killed guard left.
    *stop = ChildProcess::Stop();
    for (auto line = lines.begin(); line != lines.end();) {
        if (!line->startsWith("stop ")) {
            ++line;
            continue;
        }
        const QList<QByteArray> fields = line->split(' ');
        stop->stopped = true;
        stop->killed = stop->killed || fields.value(1) == "1";
        stop->endedAfterMs = fields.value(2, "-1").toInt();
        line = lines.erase(line);
    }
    if (lines.isEmpty() || lines.first().isEmpty())
        return {};
    const QList<QByteArray> counts = lines.takeFirst().split(' ');
    const int count = counts.value(0).toInt();
    const int unseen = counts.value(1).toInt();
    QStringList entries;
    for (const QByteArray& line : qAsConst(lines)) {
        const int blank = line.indexOf(' ');
        if (blank > 0)
            entries << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(line.left(blank)),
                                                    QString::fromLocal8Bit(line.mid(blank + 1)));
    }
    if (count > entries.size())
        entries << QStringLiteral("%1 more").arg(count - entries.size());
    if (unseen > 0)
        entries << (unseen == 1 ? QStringLiteral("at least 1 process it could not see")
                                : QStringLiteral("at least %1 processes it could not see").arg(unseen));
    return entries;
}

} // namespace

ChildProcess::ChildProcess(QObject* parent) : QProcess(parent)
{
    connect(this, QOverload<int, ExitStatus>::of(&QProcess::finished), this, &ChildProcess::runEnded);
    connect(this, &QProcess::errorOccurred, this, [this](ProcessError error) {
        if (error == FailedToStart)
            letGoOfRun();
    });
}

ChildProcess::~ChildProcess()
{
    // Nothing hears of an end the destruction waits for.
    blockSignals(true);
    endAndWait(this);
    runEnded();
}

QString ChildProcess::temporaryFolder() const
{
    return temporaries ? temporaries->path() : QString();
}

void ChildProcess::launch(const QString& program, const QStringList& arguments)
{
    letGoOfRun();
    unended.clear();
    stopRecord = Stop();
    guarded = false;
    report.clear();
    const QProcessEnvironment callers = processEnvironment();
    if (!outliving) {
        auto folder = std::make_unique<QTemporaryDir>();
        if (folder->isValid()) {
            QProcessEnvironment environment =
                callers.isEmpty() ? QProcessEnvironment::systemEnvironment() : callers;
            environment.insert(QStringLiteral("TMPDIR"), folder->path());
            setProcessEnvironment(environment);
            temporaries = std::move(folder);
        }
#ifdef Q_OS_LINUX
        // The guard finds the run's processes in /proc.
        int ends[2];
        if (::access("/proc/self/stat", R_OK) == 0 && ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            reportRead = ends[0];
            reportWrite = ends[1];
            launcher = ::getpid();
            guarded = true;
        }
#endif
    }
    start(program, arguments);
    // The child has its environment; the caller's stays as it was.
    setProcessEnvironment(callers);
#ifdef Q_OS_UNIX
    if (reportWrite >= 0)
        ::close(reportWrite);
    reportWrite = -1;
#endif
    // The guard is this program's child, not yet reaped: its pidfd names it
    // for as long as this object may signal it.
    if (guarded && state() != NotRunning)
        guardHandle = run_guard::openHandle(pid_t(processId()));
}

void ChildProcess::readReportChannel()
{
#ifdef Q_OS_UNIX
    char buffer[4096];
    while (reportRead >= 0) {
        const ssize_t size = ::read(reportRead, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            break;
        report.append(buffer, int(size));
    }
#endif
}

void ChildProcess::waitForReportEnd(int ms)
{
#ifdef Q_OS_UNIX
    const QDeadlineTimer deadline(ms);
    char buffer[4096];
    while (reportRead >= 0) {
        const ssize_t size = ::read(reportRead, buffer, sizeof buffer);
        if (size > 0) {
            report.append(buffer, int(size));
            continue;
        }
        if (size == 0 || (errno != EINTR && errno != EAGAIN) || deadline.hasExpired())
            return;
        if (errno == EAGAIN) {
            pollfd ready{reportRead, POLLIN, 0};
            ::poll(&ready, 1, int(std::max<qint64>(deadline.remainingTime(), 1)));
        }
    }
#else
    Q_UNUSED(ms);
#endif
}

bool ChildProcess::marked(const char* mark) const
{
    return report.startsWith(QByteArray(mark) + '\n');
}

bool ChildProcess::isGuarded(QProcess* process)
{
    auto* child = qobject_cast<ChildProcess*>(process);
    if (!child || !child->guarded)
        return false;
    // A run without a guard after all says so at its start; before it, the
    // guard (still starting) is what runs.
    child->readReportChannel();
    return !child->marked(run_guard::unguardedMark);
}

int ChildProcess::guardHandleOf(QProcess* process)
{
    auto* child = qobject_cast<ChildProcess*>(process);
    return child ? child->guardHandle : -1;
}

void ChildProcess::end(QProcess* process)
{
    if (!process || process->state() == NotRunning)
        return;
    if (!QCoreApplication::instance()) {
        endAndWait(process);
        return;
    }
    const std::shared_ptr<Ending> run = std::make_shared<Ending>(process, isGuarded(process), guardHandleOf(process));
    run->signal(SIGTERM);
    // The kill after the time does not depend on the process object, which
    // may be deleted once its program has ended.
    QTimer::singleShot(Ending::timeFor(run->guarded), QCoreApplication::instance(), [run] {
        run->finish();
        ending().removeAll(run);
    });
    QList<std::shared_ptr<Ending>>& runs = ending();
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const std::shared_ptr<Ending>& r) { return r->done; }),
               runs.end());
    runs.append(run);
    registerEndAtExit();
}

void ChildProcess::endAndWait(QProcess* process)
{
    if (!process || process->state() == NotRunning)
        return;
    const std::shared_ptr<Ending> run = std::make_shared<Ending>(process, isGuarded(process), guardHandleOf(process));
    run->signal(SIGTERM);
    run->wait();
}

void ChildProcess::release(QProcess* process)
{
    if (!process)
        return;
    if (process->state() == NotRunning || !QCoreApplication::instance()) {
        endAndWait(process);
        delete process;
        return;
    }

    if (QObject* owner = process->parent())
        process->disconnect(owner);
    if (!reaperSlot())
        reaperSlot() = new QObject;
    process->setParent(reaperSlot());
    connect(process, QOverload<int, ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    end(process);
}

void ChildProcess::registerEndAtExit()
{
    if (endAtExitRegistered())
        return;
    endAtExitRegistered() = true;
    qAddPostRoutine(&ChildProcess::endAtExit);
}

void ChildProcess::endAtExit()
{
    endAtExitRegistered() = false;
    const QList<std::shared_ptr<Ending>> runs = ending();
    ending().clear();
    for (const std::shared_ptr<Ending>& run : runs) {
        if (run->done)
            continue;
        QPointer<QProcess> process = run->process;
        // Nothing hears of an end at the application's end.
        const bool blocked = process && process->blockSignals(true);
        run->wait();
        if (auto* child = qobject_cast<ChildProcess*>(process))
            child->runEnded();
        if (process)
            process->blockSignals(blocked);
    }
    delete reaperSlot();
    reaperSlot() = nullptr;
}

void ChildProcess::setupChildProcess()
{
#ifdef Q_OS_LINUX
    // Returns in the tool's process, the guard's child.
    if (guarded) {
        run_guard::become(reportWrite, pid_t(launcher), stopGraceMs);
        return;
    }
#endif
#ifdef Q_OS_UNIX
    ::setpgid(0, 0);
#endif
}

void ChildProcess::runEnded()
{
    if (reportRead >= 0) {
        // A keeper killed leaves the guard ending the run: its end is the
        // run's (the last writer of the channel gone).
        if (guarded)
            waitForReportEnd(Ending::timeFor(true));
        readReportChannel();
        unended = readReport(report, &stopRecord);
        if (!unended.isEmpty())
            qWarning("%s: a stopped run left processes it could not end: %s", qPrintable(program()),
                     qPrintable(unended.join(QStringLiteral(", "))));
        // A guard that never marked the run ended by itself: the program
        // run again as the guard cannot be one (started through the
        // loader, an emulator, its libraries replaced). Its tool never
        // started; later runs keep their guard in the forked child.
        if (guarded && !marked(run_guard::guardedMark) && !marked(run_guard::unguardedMark)
            && exitStatus() == NormalExit && run_guard::guardProgram()) {
            qWarning("%s: the run's guard did not start (%s ended with %d); later runs are guarded without it",
                     qPrintable(program()), run_guard::guardProgram(), exitCode());
            run_guard::setGuardProgram(nullptr);
        }
    }
    letGoOfRun();
}

void ChildProcess::letGoOfRun()
{
    temporaries.reset();
#ifdef Q_OS_UNIX
    if (reportRead >= 0)
        ::close(reportRead);
    if (guardHandle >= 0)
        ::close(guardHandle);
#endif
    reportRead = -1;
    guardHandle = -1;
}
