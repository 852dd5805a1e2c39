#include "foundation/ChildProcess.h"

#include "foundation/Adoptions.h"
#include "foundation/RunGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

// What a guard reported on its channel (RunGuard.h), its complete lines.
struct RunReport {
    bool guardedMark = false;
    bool unguardedMark = false;
    bool ended = false;   // the guard ended in order
    QVector<run_guard::Member> members;   // the tool first, then what came to the guard
    qint64 tool = 0;
    ChildProcess::Stop stop;
    QStringList notEnded;   // "<pid> (<name>)" entries, then the counts
};

// The entries of the processes a stop could not end: `count` in all,
// `named` of them by "<pid> (<name>)", at least `unseen` it could not see.
QStringList notEndedEntries(QStringList named, int count, int unseen)
{
    if (count > named.size())
        named << QStringLiteral("%1 more").arg(count - named.size());
    if (unseen > 0)
        named << (unseen == 1 ? QStringLiteral("at least 1 process it could not see")
                              : QStringLiteral("at least %1 processes it could not see").arg(unseen));
    return named;
}

QStringList notEndedEntries(const run_guard::NotEnded& left)
{
    QStringList named;
    for (int i = 0; i < left.count && i < run_guard::namedMax; ++i)
        named << QStringLiteral("%1 (%2)").arg(left.pids[i]).arg(QString::fromLocal8Bit(left.names[i]));
    return notEndedEntries(named, left.count, left.unseen);
}

bool isLine(const QByteArray& line, const char* word)
{
    return line == word;
}

RunReport readReport(const QByteArray& text)
{
    RunReport read;
    QList<QByteArray> lines = text.left(text.lastIndexOf('\n') + 1).split('\n');
    lines.removeLast();
    int count = 0;
    int unseen = 0;
    QStringList named;
    bool stopLines = false;   // the lines after "stop": counts, then named processes
    bool counts = false;
    for (const QByteArray& line : qAsConst(lines)) {
        const QList<QByteArray> fields = line.split(' ');
        const QByteArray& word = fields.first();
        if (stopLines && !word.isEmpty() && word.at(0) >= '0' && word.at(0) <= '9') {
            if (!counts) {
                count = fields.value(0).toInt();
                unseen = fields.value(1).toInt();
                counts = true;
            } else {
                const int blank = line.indexOf(' ');
                if (blank > 0)
                    named << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(line.left(blank)),
                                                           QString::fromLocal8Bit(line.mid(blank + 1)));
            }
            continue;
        }
        stopLines = false;
        if ((isLine(word, run_guard::toolMark) || isLine(word, run_guard::childMark)) && fields.size() == 3) {
            run_guard::Member member;
            member.pid = fields.at(1).toLong();
            member.start = fields.at(2).toULongLong();
            if (member.pid <= 0)
                continue;
            if (isLine(word, run_guard::toolMark))
                read.tool = member.pid;
            read.members << member;
        } else if (isLine(line, run_guard::guardedMark)) {
            read.guardedMark = true;
        } else if (isLine(line, run_guard::unguardedMark)) {
            read.unguardedMark = true;
        } else if (isLine(line, run_guard::endMark)) {
            read.ended = true;
        } else if (word == "stop") {
            read.stop.stopped = true;
            read.stop.killed = read.stop.killed || fields.value(1) == "1";
            read.stop.endedAfterMs = fields.value(2, "-1").toInt();
            stopLines = true;
        }
    }
    if (counts)
        read.notEnded = notEndedEntries(named, count, unseen);
    return read;
}

bool hasLine(const QByteArray& text, const char* word)
{
    const QByteArray line = QByteArray(word) + '\n';
    return text.startsWith(line) || text.contains('\n' + line);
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
            // What the guard leaves comes here from now on.
            adoptions::runStarted();
            adopting = true;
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
    // The guard names what comes to it as the run goes on: read as it comes,
    // so that the channel keeps room for it.
    if (reportRead >= 0 && state() != NotRunning) {
        reportNotifier = new QSocketNotifier(reportRead, QSocketNotifier::Read, this);
        connect(reportNotifier, &QSocketNotifier::activated, this, [this] {
            if (!readReportChannel())
                reportNotifier->setEnabled(false);
        });
    }
}

bool ChildProcess::readReportChannel()
{
#ifdef Q_OS_UNIX
    char buffer[4096];
    while (reportRead >= 0) {
        const ssize_t size = ::read(reportRead, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size == 0)
            return false;
        if (size < 0)
            break;
        report.append(buffer, int(size));
    }
#endif
    return true;
}

bool ChildProcess::isGuarded(QProcess* process)
{
    auto* child = qobject_cast<ChildProcess*>(process);
    if (!child || !child->guarded)
        return false;
    // A run without a guard after all says so at its start; before it, the
    // guard (still starting) is what runs.
    child->readReportChannel();
    return !hasLine(child->report, run_guard::unguardedMark);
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
    adoptions::stopWatching();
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
        // The guard has ended: what it wrote is all there.
        readReportChannel();
        const RunReport read = readReport(report);
        stopRecord = read.stop;
        unended = read.notEnded;
        // A guard that went without ending its run in order (killed, or it
        // never ran) left what is left of the run here. What a guard that
        // ended in order left runs on, and is reaped once it ends.
        if (guarded && !read.unguardedMark && !read.ended && !read.members.isEmpty())
            endWhatTheGuardLeft(read.members, read.tool);
        else if (guarded && read.ended)
            adoptions::adopt(read.members);
        if (!unended.isEmpty())
            qWarning("%s: a stopped run left processes it could not end: %s", qPrintable(program()),
                     qPrintable(unended.join(QStringLiteral(", "))));
        // A guard that never marked the run ended by itself: the program
        // run again as the guard cannot be one (started through the
        // loader, an emulator, its libraries replaced). Its tool never
        // started; later runs keep their guard in the forked child.
        if (guarded && !read.guardedMark && !read.unguardedMark && exitStatus() == NormalExit
            && run_guard::guardProgram()) {
            qWarning("%s: the run's guard did not start (%s ended with %d); later runs are guarded without it",
                     qPrintable(program()), run_guard::guardProgram(), exitCode());
            run_guard::setGuardProgram(nullptr);
        }
    }
    letGoOfRun();
}

void ChildProcess::endWhatTheGuardLeft(const QVector<run_guard::Member>& members, qint64 tool)
{
    run_guard::NotEnded left;
    run_guard::StopRecord record;
    const bool all = run_guard::endOrphans(members.constData(), members.size(), pid_t(tool), stopGraceMs,
                                           run_guard::killBoundMs, &left, &record);
    stopRecord.stopped = true;
    stopRecord.killed = stopRecord.killed || record.killed;
    stopRecord.endedAfterMs = record.endedAfterMs;
    if (!all)
        unended << notEndedEntries(left);
}

void ChildProcess::letGoOfRun()
{
    temporaries.reset();
    delete reportNotifier;
    reportNotifier = nullptr;
#ifdef Q_OS_UNIX
    if (reportRead >= 0)
        ::close(reportRead);
    if (guardHandle >= 0)
        ::close(guardHandle);
#endif
    reportRead = -1;
    guardHandle = -1;
    if (adopting) {
        adopting = false;
        adoptions::runEnded();
    }
}
