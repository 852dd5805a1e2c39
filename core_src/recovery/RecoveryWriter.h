#pragma once
// The writer of a program's recovery copies (RecoveryStore.h) and the
// document windows' handle on it. A window makes one RecoveryDocument per
// document that holds typed work and tells it of every change; the copy is
// written once the changes have paused for quietMs (and at the latest
// longestMs after the first change not yet kept, however fast they come),
// so typing never waits for it: a change costs a clock read, the window
// gives its content once per copy, and the copy is written and synced on
// the writer's own thread. The copy goes when the document is saved,
// reloaded or given up (clean()), when the document goes, and when the
// program ends normally (the application's aboutToQuit, and its end: a
// kill, a crash or a fatal exit reaches neither). A copy that
// cannot be written is told once (copyFailed) until one is written again;
// the editing goes on.

#include "recovery/RecoveryStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace recovery {

class RecoveryWriter : public QObject
{
    Q_OBJECT

public:
    // The writer of `program` into `folder`, made a child of `owner` (the
    // program data), where documents find it (of()).
    static RecoveryWriter* install(QObject* owner, const QString& program, const QString& folder = defaultFolder());
    // The writer installed on `owner`; null when none (no copies are kept).
    static RecoveryWriter* of(const QObject* owner);

    ~RecoveryWriter() override;

    const RecoveryStore& store() const { return copies; }
    QString program() const { return name; }

    static constexpr int defaultQuietMs = 2000;
    static constexpr int defaultLongestMs = 10000;
    int quietMs() const { return quiet; }
    int longestMs() const { return longest; }
    void setDelays(int quietMs, int longestMs);

    // A name for a new copy of this process.
    QString newCopyName();
    // Writes `copy` as `entry` (the latest of what is posted for one entry
    // is written; its earlier states are skipped).
    void post(const QString& entry, std::shared_ptr<const RecoveryCopy> copy);
    void postRemoval(const QString& entry);
    // `entry` is this writer's (taken over from an earlier run): it goes
    // at the program's normal end too.
    void noteKept(const QString& entry);
    // Blocks until what was posted is written or removed.
    void waitForWrites();
    // Removes every copy this writer keeps: the program ends normally.
    void removeAll();

    // The copies left behind that the user chose to keep for the next start
    // ("Later"): not offered again in this run.
    QSet<QString>& deferred() { return later; }

signals:
    // A copy could not be written into `folder`, for `reason`; told once
    // until a copy is written again.
    void copyFailed(const QString& folder, const QString& reason);

private:
    RecoveryWriter(const QString& program, const QString& folder, QObject* parent);
    struct Job {
        bool removal = false;
        std::shared_ptr<const RecoveryCopy> copy;
    };
    void enqueue(const QString& entry, Job job);
    void work();
    bool execute(const QString& entry, const Job& job, QString* reason);

    const QString name;
    const RecoveryStore copies;
    int quiet = defaultQuietMs;
    int longest = defaultLongestMs;
    quint64 serial = 0;
    QSet<QString> kept; // the entries written and not removed since
    QSet<QString> later;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::map<QString, Job> pending;
    std::deque<QString> order;
    bool busy = false;
    bool stopping = false;
    bool prepared = false; // the folder, made and checked (writer thread)
    bool failing = false;  // the last write failed (writer thread)
    std::thread thread;
};

class RecoveryDocument : public QObject
{
    Q_OBJECT

public:
    // Fills the copy's document identity (path, title, project, base,
    // fields) and content, on the window's thread; false when the document
    // holds nothing to keep (saved, or never changed).
    using Snapshot = std::function<bool(RecoveryCopy*)>;

    // A document of `kind` of the program whose writer is installed on
    // `programData` (none: the document keeps nothing).
    RecoveryDocument(const QObject* programData, const QString& kind, Snapshot snapshot, QObject* parent);
    // The copy goes with the document.
    ~RecoveryDocument() override;

    bool keepsCopies() const { return !writer.isNull(); }
    // A change: the copy follows once the changes pause.
    void changed()
    {
        if (writer)
            noteChange();
    }
    // Saved, reloaded or given up: no copy.
    void clean();
    // The copy at once (the restored work of an earlier run).
    void writeNow();
    // Takes the copy `entry` left behind as this document's own, written
    // anew as this process's; `*copy` receives it, for the window to
    // restore its work. False with `*reason` when it is gone (another
    // program took it), cannot be read or cannot be written anew: then it
    // is not this document's, and stays for the next start.
    bool adopt(const QString& entry, RecoveryCopy* copy, QString* reason);
    // This document's copy; empty while it has none.
    QString copyName() const { return hasCopy ? entryName : QString(); }

private:
    void noteChange();
    void timeout();
    void write();

    QPointer<RecoveryWriter> writer;
    const QString kind;
    const Snapshot snapshot;
    QString entryName;
    bool hasCopy = false;
    bool pending = false;
    qint64 firstPending = 0; // the steady clock (ms) at the first change not kept
    qint64 lastChange = 0;   // the steady clock (ms) at the last change
    qint64 changedAt = 0;    // the last change, ms since the epoch
    QElapsedTimer clock;
    QTimer timer;
};

} // namespace recovery
