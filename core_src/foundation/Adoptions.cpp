#include "foundation/Adoptions.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace adoptions {
namespace {

// How often the children are looked at while runs are under way.
constexpr int lookMs = 500;

#ifdef Q_OS_LINUX

// An adopted child that runs: its pidfd, readable once it has ended, wakes
// the reaper.
class Watch : public QObject
{
public:
    Watch(int handle, quint64 start, QObject* parent)
        : QObject(parent), handle(handle), start(start), notifier(handle, QSocketNotifier::Read, this)
    {
        connect(&notifier, &QSocketNotifier::activated, this, [this] {
            notifier.setEnabled(false);
            QTimer::singleShot(0, QCoreApplication::instance(), &reap);
        });
    }
    ~Watch() override { ::close(handle); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    const int handle;
    const quint64 start;
    QSocketNotifier notifier;
};

struct State {
    int runs = 0;
    int wasSubreaper = -1;   // -1: not read yet
    QHash<qint64, quint64> named;   // process id, start time
    QHash<qint64, Watch*> watched;
    bool unwatched = false;   // an adopted child runs that no watch wakes on
    QObject* owner = nullptr;   // of the timer and the watches
    QTimer* timer = nullptr;
};

State& state()
{
    static State adopted;
    return adopted;
}

// The owner of the timer and the watches, made in the application's thread
// (null elsewhere, or without an application).
QObject* owner()
{
    State& s = state();
    QCoreApplication* application = QCoreApplication::instance();
    if (!s.owner && application && QThread::currentThread() == application->thread()) {
        s.owner = new QObject;
        qAddPostRoutine(&stopWatching);
        s.timer = new QTimer(s.owner);
        s.timer->setInterval(lookMs);
        QObject::connect(s.timer, &QTimer::timeout, s.owner, &reap);
    }
    return s.owner;
}

void updateTimer()
{
    State& s = state();
    if (!owner())
        return;
    if (s.runs > 0 || s.unwatched) {
        if (!s.timer->isActive())
            s.timer->start();
    } else {
        s.timer->stop();
    }
}

// Watches the running adopted child `pid` (started at `start`); false
// when it cannot.
bool watch(pid_t pid, quint64 start)
{
    State& s = state();
    if (Watch* old = s.watched.value(pid)) {
        if (old->start == start)
            return true;
        delete s.watched.take(pid);
    }
    QObject* parent = owner();
    const int handle = parent ? run_guard::openHandle(pid) : -1;
    if (handle < 0)
        return false;
    // The handle names the process read, or one that took its id since.
    run_guard::ProcessStat now;
    if (!run_guard::readProcessStat(pid, &now) || now.start != start) {
        ::close(handle);
        return false;
    }
    s.watched.insert(pid, new Watch(handle, start, parent));
    return true;
}

#endif

} // namespace

void runStarted()
{
#ifdef Q_OS_LINUX
    State& s = state();
    if (s.wasSubreaper < 0) {
        int on = 0;
        s.wasSubreaper = ::prctl(PR_GET_CHILD_SUBREAPER, &on) == 0 && on ? 1 : 0;
    }
    if (s.runs++ == 0 && s.wasSubreaper == 0)
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    updateTimer();
#endif
}

void runEnded()
{
#ifdef Q_OS_LINUX
    State& s = state();
    if (s.runs > 0 && --s.runs == 0 && s.wasSubreaper == 0)
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    reap();
#endif
}

void adopt(const QVector<run_guard::Member>& members)
{
#ifdef Q_OS_LINUX
    State& s = state();
    for (const run_guard::Member& member : members)
        s.named.insert(member.pid, member.start);
    reap();
#else
    Q_UNUSED(members);
#endif
}

void reap()
{
#ifdef Q_OS_LINUX
    State& s = state();
    const pid_t self = ::getpid();
    const pid_t group = ::getpgrp();
    std::vector<pid_t> children;
    run_guard::listChildren(self, &children);
    QSet<qint64> running;
    s.unwatched = false;
    for (const pid_t pid : children) {
        run_guard::ProcessStat stat;
        if (!run_guard::readProcessStat(pid, &stat))
            continue;
        const auto found = s.named.constFind(pid);
        const bool named = found != s.named.constEnd() && found.value() == stat.start;
        if (!named && (stat.group == group || stat.group == pid))
            continue;
        if (stat.state == 'Z') {
            ::waitpid(pid, nullptr, WNOHANG);
            continue;
        }
        if (stat.state == 'X')
            continue;
        running.insert(pid);
        if (!watch(pid, stat.start))
            s.unwatched = true;
    }
    // What is no longer a running child here has been reaped.
    for (auto name = s.named.begin(); name != s.named.end();) {
        if (running.contains(name.key()))
            ++name;
        else
            name = s.named.erase(name);
    }
    for (auto watched = s.watched.begin(); watched != s.watched.end();) {
        if (running.contains(watched.key())) {
            ++watched;
            continue;
        }
        delete watched.value();
        watched = s.watched.erase(watched);
    }
    updateTimer();
#endif
}

void stopWatching()
{
#ifdef Q_OS_LINUX
    State& s = state();
    s.watched.clear();
    delete s.owner;
    s.owner = nullptr;
    s.timer = nullptr;
#endif
}

} // namespace adoptions
