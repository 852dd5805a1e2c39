#pragma once
// What the program made in a folder for the work kept there (a project's
// tool outputs, backup copies, the folders it made), so that emptying a
// working folder or removing the project takes that and nothing else. The
// record is a file in the folder; each entry keeps its identity as made
// (filesafety's EntryIdentity), so an entry changed since (written again by
// someone else, replaced, linked elsewhere) or put at that name later is no
// longer the program's. A record made on another machine matches nothing,
// and one of another user, or that others may write, is not read. A save
// makes its changes over the record as it finds it, so the notes of other
// records of the folder (a run's, a backup's) made since its load stay; two
// programs saving at the same moment may still lose one's notes: what is
// not noted only stays.

#include "filesafety/OwnedRemoval.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class MadeFiles
{
public:
    using Entries = std::map<std::string, filesafety::EntryIdentity>;

    MadeFiles(const QString& folder, const QString& recordName);
    // A project's record: ".<project file name>.made" beside the file.
    static MadeFiles ofProject(const QString& projectFile);
    static QString recordNameOf(const QString& projectFileName);

    QString folder() const { return root; }
    QString recordName() const { return name; }
    QString recordPath() const;

    // Reads the record; none is an empty one. False with `*reason` (the
    // record is then empty) also for a record of another user: it is not
    // the user's to trust or replace. One of the user's that group or
    // others may write holds nothing (anyone may have written it); the
    // next save replaces it.
    bool load(QString* reason = nullptr);
    // Writes the record when it changed (an empty one is removed), writable
    // by the user alone; false with `*reason`.
    bool save(QString* reason = nullptr);

    // The entry at `path`, inside the folder, as the program just made it.
    void note(const QString& path);
    // `path` and whatever the record holds below it.
    void forget(const QString& path);
    // Whatever the record holds below `folder`, not the folder itself.
    void forgetBelow(const QString& folder);

    // Whether the record holds `folder` as a folder the program made, and
    // it is still that folder.
    bool madeFolder(const QString& folder) const;

    // What a folder held before a tool ran in it: the entries at `names`
    // (relative paths inside it) and, with `whole`, every entry of it.
    struct Look {
        QString folder;
        QStringList names;
        bool whole = false;
        std::size_t limit = 0;
        // The whole folder was listed: it held no more than `limit` entries.
        bool complete = true;
        filesafety::EntryIdentity identity; // of the folder
        Entries entries;                    // relative to the folder
        bool valid = false;
    };
    // A whole look lists `limit` entries at most.
    static constexpr std::size_t lookLimit = 200000;
    static Look look(const QString& folder, const QStringList& names, bool whole = false,
                     std::size_t limit = lookLimit);
    // Notes what the run made since `before`: an entry at one of its names,
    // or any entry of a whole look, that was not there before (with
    // everything it holds), and an entry of the program's, unchanged at the
    // start, that the run wrote again or replaced. Never an entry that was
    // there and is not the program's, whatever wrote it since; nothing new
    // of a whole look that was not complete; nothing when the folder is
    // another one now.
    void noteMadeSince(const Look& before);

    // Whether what `before` saw is all there still, unchanged, and nothing
    // came.
    static bool unchangedSince(const Look& before);
    // Removes the file at `path` when it is the program's, unchanged since
    // it was made (and forgets it); whether it went.
    bool removeIfMade(const QString& path);

    // The entries below `subfolder` (the folder itself for an empty one),
    // relative to it.
    Entries entriesBelow(const QString& subfolder = QString()) const;
    bool isEmpty() const { return entries.empty(); }

    // The path of `path` relative to the folder, "/"-separated bytes; false
    // when it is not strictly inside (lexically).
    bool relative(const QString& path, std::string* relativePath) const { return relativeTo(root, path, relativePath); }
    static bool relativeTo(const QString& folder, const QString& path, std::string* relativePath);

private:
    // A change made since the load, made again over the record as a save
    // finds it.
    struct Change {
        enum Kind { Set, Erase, EraseBelow } kind;
        std::string path; // EraseBelow: a prefix ("" for all)
        filesafety::EntryIdentity identity;
    };
    bool readRecord(Entries* read, QString* reason) const;
    static void apply(const Change& change, Entries* to);
    void change(Change::Kind kind, const std::string& path,
                const filesafety::EntryIdentity& identity = filesafety::EntryIdentity());

    QString root;
    QString name;
    Entries entries;
    std::vector<Change> changes;
    bool changed = false;
};

// The outputs of one run of tools, noted in a record of made files: begin()
// reads the record, watch() looks at the folders the tools write in,
// finish() notes what the run made there and saves the record. A record
// that cannot be read or written notes nothing: what is not noted stays.
class ToolOutputs
{
public:
    void begin(const MadeFiles& record);
    // The record of the run begun; null between runs.
    MadeFiles* record() { return made.get(); }
    // `names`: what the run writes in `folder` (relative paths), the only
    // entries it may note there, unless the record holds the folder as made
    // by the program: then any new entry of it is the run's. (A file the
    // user makes in such a folder during the run cannot be told apart.)
    void watch(const QString& folder, const QStringList& names = QStringList());
    void finish();

private:
    std::unique_ptr<MadeFiles> made;
    QList<MadeFiles::Look> looks;
};
