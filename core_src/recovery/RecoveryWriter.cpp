#include "recovery/RecoveryWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>

#include <mutex>

namespace recovery {

namespace {

// The writers alive, for the end of the application: a program whose
// windows outlive its event loop (a test's) ends normally too.
std::mutex& writersMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
QList<RecoveryWriter*>& liveWriters()
{
    static auto* writers = new QList<RecoveryWriter*>;
    return *writers;
}
void removeAtTheEnd()
{
    QList<RecoveryWriter*> writers;
    {
        std::lock_guard<std::mutex> guard(writersMutex());
        writers = liveWriters();
    }
    for (RecoveryWriter* writer : writers)
        writer->removeAll();
}

} // namespace

RecoveryWriter* RecoveryWriter::install(QObject* owner, const QString& program, const QString& folder)
{
    if (RecoveryWriter* existing = of(owner))
        return existing;
    auto* writer = new RecoveryWriter(program, folder, owner);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, writer, &RecoveryWriter::removeAll);
        std::lock_guard<std::mutex> guard(writersMutex());
        static bool atTheEnd = false;
        if (!atTheEnd)
            qAddPostRoutine(removeAtTheEnd);
        atTheEnd = true;
        liveWriters() << writer;
    }
    return writer;
}

RecoveryWriter* RecoveryWriter::of(const QObject* owner)
{
    return owner ? owner->findChild<RecoveryWriter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

RecoveryWriter::RecoveryWriter(const QString& program, const QString& folder, QObject* parent)
    : QObject(parent)
    , name(program)
    , copies(folder)
{
    thread = std::thread([this] { work(); });
}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard<std::mutex> guard(writersMutex());
        liveWriters().removeAll(this);
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    // What was posted is written first: a copy is not dropped on the way.
    thread.join();
}

void RecoveryWriter::setDelays(int quietMs, int longestMs)
{
    quiet = qMax(0, quietMs);
    longest = qMax(quiet, longestMs);
}

QString RecoveryWriter::newCopyName()
{
    return RecoveryStore::copyName(name, filesafety::thisProcess(), ++serial);
}

void RecoveryWriter::post(const QString& entry, std::shared_ptr<const RecoveryCopy> copy)
{
    kept.insert(entry);
    Job job;
    job.copy = std::move(copy);
    enqueue(entry, std::move(job));
}

void RecoveryWriter::noteKept(const QString& entry)
{
    kept.insert(entry);
}

void RecoveryWriter::postRemoval(const QString& entry)
{
    kept.remove(entry);
    Job job;
    job.removal = true;
    enqueue(entry, std::move(job));
}

void RecoveryWriter::enqueue(const QString& entry, Job job)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = pending.find(entry);
        if (found != pending.end()) {
            found->second = std::move(job);
        } else {
            pending.emplace(entry, std::move(job));
            order.push_back(entry);
        }
    }
    wake.notify_one();
}

void RecoveryWriter::waitForWrites()
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return order.empty() && !busy; });
}

void RecoveryWriter::removeAll()
{
    const QSet<QString> entries = kept;
    for (const QString& entry : entries)
        postRemoval(entry);
    waitForWrites();
}

void RecoveryWriter::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !order.empty(); });
        if (order.empty()) {
            if (stopping)
                return;
            continue;
        }
        const QString entry = order.front();
        order.pop_front();
        const Job job = std::move(pending[entry]);
        pending.erase(entry);
        busy = true;
        lock.unlock();
        QString reason;
        const bool done = execute(entry, job, &reason);
        lock.lock();
        busy = false;
        // A write that fails is told once: the first after a success; a
        // write that succeeds ends the streak. (A removal that fails keeps
        // no work from being kept.)
        const bool tell = !job.removal && !done && !failing;
        if (!job.removal)
            failing = !done;
        if (tell) {
            const QString folder = copies.folder();
            QMetaObject::invokeMethod(
                this, [this, folder, reason] { emit copyFailed(folder, reason); }, Qt::QueuedConnection);
        }
        if (order.empty())
            idle.notify_all();
    }
}

bool RecoveryWriter::execute(const QString& entry, const Job& job, QString* reason)
{
    if (job.removal)
        return copies.remove(entry, reason);
    // The folder is made and checked at the first write, and again after a
    // failed one (removed, or its mode changed meanwhile).
    if (!prepared && !copies.prepare(reason))
        return false;
    prepared = copies.write(entry, *job.copy, reason);
    return prepared;
}

// ---- RecoveryDocument -----------------------------------------------------------

RecoveryDocument::RecoveryDocument(const QObject* programData, const QString& kind, Snapshot snapshot,
                                   QObject* parent)
    : QObject(parent)
    , writer(RecoveryWriter::of(programData))
    , kind(kind)
    , snapshot(std::move(snapshot))
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &RecoveryDocument::timeout);
    clock.start();
}

RecoveryDocument::~RecoveryDocument()
{
    clean();
}

void RecoveryDocument::noteChange()
{
    lastChange = clock.elapsed();
    changedAt = QDateTime::currentMSecsSinceEpoch();
    if (pending)
        return;
    pending = true;
    firstPending = lastChange;
    // The timer is set once per copy, not per change: it looks again when
    // it fires.
    timer.start(writer->quietMs());
}

void RecoveryDocument::timeout()
{
    if (!pending || !writer)
        return;
    const qint64 now = clock.elapsed();
    const qint64 due = qMin(lastChange + writer->quietMs(), firstPending + writer->longestMs());
    if (now < due) {
        timer.start(int(due - now));
        return;
    }
    write();
}

void RecoveryDocument::write()
{
    pending = false;
    timer.stop();
    if (!writer)
        return;
    auto copy = std::make_shared<RecoveryCopy>();
    if (!snapshot || !snapshot(copy.get())) {
        clean();
        return;
    }
    copy->program = writer->program();
    copy->owner = filesafety::thisProcess();
    copy->kind = kind;
    copy->changed = changedAt ? changedAt : QDateTime::currentMSecsSinceEpoch();
    if (entryName.isEmpty())
        entryName = writer->newCopyName();
    writer->post(entryName, std::move(copy));
    hasCopy = true;
}

void RecoveryDocument::clean()
{
    pending = false;
    timer.stop();
    if (hasCopy && writer)
        writer->postRemoval(entryName);
    hasCopy = false;
}

void RecoveryDocument::writeNow()
{
    if (!writer)
        return;
    if (!changedAt)
        changedAt = QDateTime::currentMSecsSinceEpoch();
    write();
}

bool RecoveryDocument::adopt(const QString& entry, RecoveryCopy* copy, QString* reason)
{
    if (!writer) {
        if (reason)
            *reason = QStringLiteral("no copies are kept");
        return false;
    }
    // Whatever this document kept before goes; the copy taken is its own.
    clean();
    writer->waitForWrites();
    const QString name = writer->newCopyName();
    if (!writer->store().claim(entry, name, filesafety::thisProcess(), copy, reason))
        // Renamed but not read, or not written as this process's: it still
        // names its ended writer, so it stays for the next start, and this
        // document never writes over it.
        return false;
    entryName = name;
    hasCopy = true;
    writer->noteKept(entryName);
    return true;
}

} // namespace recovery
