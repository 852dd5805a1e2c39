#include "foundation/ChildProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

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

// Released processes until they end; those still running when the
// application goes are ended before it does.
QObject*& reaperSlot()
{
    static QObject* reaper = nullptr;
    return reaper;
}

void reapAll()
{
    QObject* reaper = reaperSlot();
    reaperSlot() = nullptr;
    if (!reaper)
        return;
    for (QProcess* process : reaper->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly))
        ChildProcess::endAndWait(process);
    delete reaper;
}

QObject* reaper()
{
    if (!reaperSlot()) {
        reaperSlot() = new QObject;
        qAddPostRoutine(reapAll);
    }
    return reaperSlot();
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
    QPointer<QProcess> guard(process);
    auto killRest = [guard, pid] {
        // Only the run that was ended: a new run of the same object is not.
        if (guard && guard->state() != NotRunning && guard->processId() == pid)
            send(guard, SIGKILL);
    };
    if (QCoreApplication::instance()) {
        QTimer::singleShot(stopGraceMs, process, killRest);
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
    process->setParent(reaper());
    connect(process, QOverload<int, ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    end(process);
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
