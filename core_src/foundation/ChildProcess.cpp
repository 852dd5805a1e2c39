#include "foundation/ChildProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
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

// The runs asked to end while an application runs. An owner that lives
// until the application's end (the main window does) may still hold them
// then, when no event loop is left to kill them after the grace or to hear
// of their end.
struct Ending {
    QPointer<QProcess> process;
    qint64 pid = 0;

    // Whether the run is still under way (not a later run of the object).
    bool running() const { return process && process->state() != QProcess::NotRunning && process->processId() == pid; }
};

QList<Ending>& ending()
{
    static QList<Ending> runs;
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
    connect(this, QOverload<int, ExitStatus>::of(&QProcess::finished), this, &ChildProcess::removeTemporaryFolder);
    connect(this, &QProcess::errorOccurred, this, [this](ProcessError error) {
        if (error == FailedToStart)
            removeTemporaryFolder();
    });
}

ChildProcess::~ChildProcess()
{
    // Nothing hears of an end the destruction waits for.
    blockSignals(true);
    endAndWait(this);
    removeTemporaryFolder();
}

QString ChildProcess::temporaryFolder() const
{
    return temporaries ? temporaries->path() : QString();
}

void ChildProcess::launch(const QString& program, const QStringList& arguments)
{
    removeTemporaryFolder();
    const QProcessEnvironment callers = processEnvironment();
    if (ownTemporaries) {
        auto folder = std::make_unique<QTemporaryDir>();
        if (folder->isValid()) {
            QProcessEnvironment environment =
                callers.isEmpty() ? QProcessEnvironment::systemEnvironment() : callers;
            environment.insert(QStringLiteral("TMPDIR"), folder->path());
            setProcessEnvironment(environment);
            temporaries = std::move(folder);
        }
    }
    start(program, arguments);
    // The child has its environment; the caller's stays as it was.
    setProcessEnvironment(callers);
}

void ChildProcess::end(QProcess* process)
{
    if (!process || process->state() == NotRunning)
        return;
    send(process, SIGTERM);
    const qint64 pid = process->processId();
    const Ending run{process, pid};
    auto killRest = [run] {
        // Only the run that was ended: a new run of the same object is not.
        if (run.running())
            send(run.process, SIGKILL);
    };
    if (QCoreApplication::instance()) {
        QTimer::singleShot(stopGraceMs, process, killRest);
        QList<Ending>& runs = ending();
        runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Ending& r) { return !r.running(); }), runs.end());
        runs.append(run);
        registerEndAtExit();
    } else {
        process->waitForFinished(stopGraceMs);
        killRest();
    }
}

void ChildProcess::endAndWait(QProcess* process)
{
    if (!process || process->state() == NotRunning)
        return;
    send(process, SIGTERM);
    if (process->waitForFinished(stopGraceMs))
        return;
    send(process, SIGKILL);
    process->waitForFinished(3000);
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
    const QList<Ending> runs = ending();
    ending().clear();
    for (const Ending& run : runs) {
        if (!run.running())
            continue;
        QProcess* process = run.process;
        // Nothing hears of an end at the application's end.
        const bool blocked = process->blockSignals(true);
        endAndWait(process);
        if (auto* child = qobject_cast<ChildProcess*>(process))
            child->removeTemporaryFolder();
        process->blockSignals(blocked);
    }
    delete reaperSlot();
    reaperSlot() = nullptr;
}

void ChildProcess::setupChildProcess()
{
#ifdef Q_OS_UNIX
    ::setpgid(0, 0);
#endif
}

void ChildProcess::removeTemporaryFolder()
{
    temporaries.reset();
}
