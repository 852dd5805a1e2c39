#include "foundation/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The process group a run joins. Its leader is a child of ours that ends at
// once and is not reaped until the group is let go of: a process that has
// ended keeps its group until it is reaped, so the group's id cannot be
// taken by a new group while it may be signalled, even once every process
// of the tool has ended. (Signalling the tool's own group after the tool
// was reaped could reach a stranger's group that took the id again.)
class ProcessGroup
{
public:
    // A new group; none where one cannot be made.
    static std::shared_ptr<ProcessGroup> make();
    ~ProcessGroup();

    qint64 id() const { return leader; }
    void signal(int signal) const;
    // Whether a process of the group, other than its leader, has not ended.
    bool othersRun() const;

private:
    explicit ProcessGroup(qint64 leader) : leader(leader) {}

    qint64 leader;
};

#ifdef Q_OS_UNIX

std::shared_ptr<ProcessGroup> ProcessGroup::make()
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return nullptr;
    if (pid == 0) {
        ::setpgid(0, 0);
        ::_exit(0);
    }
    // Whichever of the two calls comes first makes the group.
    ::setpgid(pid, pid);
    siginfo_t info;
    int waited;
    do {
        waited = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    } while (waited != 0 && errno == EINTR);
    if (waited == 0 && ::getpgid(pid) == pid)
        return std::shared_ptr<ProcessGroup>(new ProcessGroup(pid));
    // Not waitable (children reaped by the system) or in no group of its own.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

ProcessGroup::~ProcessGroup()
{
    while (::waitpid(pid_t(leader), nullptr, 0) < 0 && errno == EINTR) {
    }
}

void ProcessGroup::signal(int signal) const
{
    ::kill(-pid_t(leader), signal);
}

bool ProcessGroup::othersRun() const
{
#ifdef Q_OS_LINUX
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return true;
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end || pid == leader)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char stat[512];
        const ssize_t size = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (size <= 0)
            continue;
        stat[size] = '\0';
        // "pid (name) state ppid pgrp ..."; the name may hold anything.
        const char* fields = std::strrchr(stat, ')');
        char state = 0;
        long parent = 0;
        long group = 0;
        if (fields && std::sscanf(fields + 1, " %c %ld %ld", &state, &parent, &group) == 3 && group == leader
            && state != 'Z' && state != 'X') {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
#else
    return true;   // no way to look: the whole grace is waited for
#endif
}

#else

std::shared_ptr<ProcessGroup> ProcessGroup::make()
{
    return nullptr;
}
ProcessGroup::~ProcessGroup() = default;
void ProcessGroup::signal(int) const {}
bool ProcessGroup::othersRun() const
{
    return false;
}

#endif

namespace {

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

// A run asked to end: the grace it has and what a signal reaches.
struct Ending {
    QPointer<QProcess> process;
    qint64 pid = 0;
    std::shared_ptr<ProcessGroup> group;
    QDeadlineTimer grace;
    bool done = false;

    // Whether the run's program still runs (not a later run of the object).
    bool running() const { return process && process->state() != QProcess::NotRunning && process->processId() == pid; }

    void signal(int signal) const
    {
        if (group)
            group->signal(signal);
        else if (running())
            send(process, signal);
    }

    // The grace is over: whatever is left is killed and the group let go of.
    void finish()
    {
        if (done)
            return;
        signal(SIGKILL);
        group.reset();
        done = true;
    }

    // Waits until the run has ended or the grace is over, then kills what is
    // left; the program's end is waited for.
    void wait()
    {
        if (running())
            process->waitForFinished(int(std::max<qint64>(grace.remainingTime(), 1)));
        while (group && !grace.hasExpired() && group->othersRun())
            QThread::msleep(10);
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

} // namespace

ChildProcess::ChildProcess(QObject* parent) : QProcess(parent)
{
    connect(this, QOverload<int, ExitStatus>::of(&QProcess::finished), this, &ChildProcess::letGoOfRun);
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
    letGoOfRun();
}

QString ChildProcess::temporaryFolder() const
{
    return temporaries ? temporaries->path() : QString();
}

void ChildProcess::launch(const QString& program, const QStringList& arguments)
{
    letGoOfRun();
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
        group = ProcessGroup::make();
    }
    groupToJoin = group ? group->id() : 0;
    start(program, arguments);
    // The child has its environment; the caller's stays as it was.
    setProcessEnvironment(callers);
#ifdef Q_OS_UNIX
    // Whichever of the child and this comes first puts the child in the
    // group; a child in none other is ended by its own group.
    const pid_t pid = pid_t(processId());
    if (group && pid > 0 && ::setpgid(pid, pid_t(groupToJoin)) != 0 && ::getpgid(pid) != pid_t(groupToJoin))
        group.reset();
#endif
}

std::shared_ptr<ProcessGroup> ChildProcess::groupOf(QProcess* process)
{
    auto* child = qobject_cast<ChildProcess*>(process);
    return child ? child->group : nullptr;
}

void ChildProcess::end(QProcess* process)
{
    if (!process || process->state() == NotRunning)
        return;
    if (!QCoreApplication::instance()) {
        endAndWait(process);
        return;
    }
    auto run = std::make_shared<Ending>(
        Ending{process, process->processId(), groupOf(process), QDeadlineTimer(stopGraceMs), false});
    run->signal(SIGTERM);
    // The kill after the grace does not depend on the process object, which
    // may be deleted once its program has ended.
    QTimer::singleShot(stopGraceMs, QCoreApplication::instance(), [run] {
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
    Ending run{process, process->processId(), groupOf(process), QDeadlineTimer(stopGraceMs), false};
    run.signal(SIGTERM);
    run.wait();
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
            child->letGoOfRun();
        if (process)
            process->blockSignals(blocked);
    }
    delete reaperSlot();
    reaperSlot() = nullptr;
}

void ChildProcess::setupChildProcess()
{
#ifdef Q_OS_UNIX
    if (groupToJoin <= 0 || ::setpgid(0, pid_t(groupToJoin)) != 0)
        ::setpgid(0, 0);
#endif
}

void ChildProcess::letGoOfRun()
{
    temporaries.reset();
    group.reset();
}
