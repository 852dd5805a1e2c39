#pragma once

#include "foundation/ProblemReporter.h"
#include "programdata/HistoryUnit.h"

#include <QList>
#include <QString>

#include <functional>

class Locale;
class ProgramData;

// The user's recently opened projects, oldest opening first, kept in the
// per-user history file: "history.json", or the older line-based
// "history.hst", which is read and replaced by "history.json" on the first
// save. Every change is written at once (atomically).
//
// A "history.json" that cannot be read as a history (not JSON, no
// "projects" array) is not overwritten: it is renamed with the suffix
// ".unreadable" (".unreadable.N" when taken) and reported, and the history
// starts empty. One that cannot be opened (also a FIFO, a device or a folder
// in its place) is reported and never written.
//
// Several programs share the file (Terrant and Varlo): every change is made
// under a lock file, to the list as it is on disk at that moment.
class HistoryData
{
public:
    // The largest history file read.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

    // Creates the file empty when it does not exist (fatal when it cannot be
    // created), then loads it.
    HistoryData(ProgramData* data, const QString& path);

    const QList<HistoryUnit>& getHistory() const { return historyUnits; }
    // The current history file (".json" after the first save).
    QString getFilePath() const { return filepath; }

    // Records an opening of the project now, at the end of the list; an
    // empty path or chip is refused with a message.
    void addUnit(const QString& projectPath, const QString& projectChip);
    // Removes the first entry of that path: 1, or 0 when there is none.
    // Saves in both cases.
    int removeUnit(const QString& projectPath);
    // New chip (and its core) of the first entry of that path; nothing when
    // there is none.
    void setChip(const QString& projectPath, const QString& projectChip);

    // Writes the list, merged with the file as it is on disk.
    void save();
    void load();
    void loadFromJson();
    void loadFromFile();

private:
    using Change = std::function<void(QList<HistoryUnit>&)>;
    enum class ReadResult { Missing, Read, CannotOpen, Invalid };

    // Applies `change` to the list in memory, then, under the lock, to the
    // list on disk, which is written and becomes the list in memory.
    void commit(const Change& change);
    // commit's read, merge and write, under the lock.
    void commitUnderLock(const Change& change);
    // Writes the list in memory; a failure is reported.
    void writeFile();
    // The history file as a list of entries.
    ReadResult readJson(QList<HistoryUnit>* units) const;
    const Locale& texts() const;
    // Name of the core that owns a chip of that name, or empty.
    QString coreOfChip(const QString& chip) const;
    void completeCore(HistoryUnit& unit) const;
    // Reports a file that cannot be read; it is never written this run.
    void reportUnreadable();
    // Moves an unreadable history file aside and reports it.
    void keepUnreadableFile();
    ProblemReporter* reporter() const;
    void report(Problem::Severity severity, const QString& title, const QString& text) const;
    void criticalBox(const QString& text) const;

    QString filepath;
    QList<HistoryUnit> historyUnits;
    ProgramData* programData = nullptr;
    // The unreadable file could not be moved aside: never overwrite it.
    bool writeProtected = false;
    // Why the file could not be read.
    mutable QString readProblem;
};
