#pragma once
// The folder of the recovery copies (RecoveryCopy.h) and what is done with
// them, for every program alike. The folder is the user's own state folder,
// $XDG_STATE_HOME/terrant/recovery (else ~/.local/state/terrant/recovery),
// mode 0700: never beside the user's file nor in a project folder. A copy
// is written through filesafety's routine (a temporary file in the folder,
// written, synced, renamed over the copy, the folder synced), so a copy is
// whole or absent, never cut. Each copy is named after its writer:
//     <program>-<owner tag>-<serial>.copy
// but judged by the owner record it holds: a copy whose writer still runs
// (another Terrant) or cannot be judged (another machine or PID namespace)
// is never listed as left behind, taken or removed.

#include "filesafety/ProcessOwner.h"
#include "recovery/RecoveryCopy.h"

#include <QList>
#include <QString>

namespace recovery {

// The folder copies live in; empty where neither XDG_STATE_HOME nor HOME
// names an absolute folder.
QString defaultFolder();

class RecoveryStore
{
public:
    explicit RecoveryStore(const QString& folder = defaultFolder()) : root(folder) {}

    QString folder() const { return root; }
    QString pathOf(const QString& name) const { return root + QLatin1Char('/') + name; }

    // Makes the folder where it is missing (mode 0700, its missing parents
    // too) and checks that it is this user's own: a folder (or a link to
    // one), this user's, entered by nobody else (a looser mode is
    // narrowed). False with `*reason`.
    bool prepare(QString* reason) const;

    // "<program>-<owner tag>-<serial>.copy".
    static QString copyName(const QString& program, const filesafety::ProcessOwner& owner, quint64 serial);

    // Writes `copy` as the entry `name` (mode 0600, synced). False with
    // `*reason`: the old copy, if any, stays.
    bool write(const QString& name, const RecoveryCopy& copy, QString* reason) const;
    // Removes the entry `name`; one that is gone already counts as removed.
    bool remove(const QString& name, QString* reason = nullptr) const;

    struct Entry {
        QString name;
        RecoveryCopy copy;            // the header: everything but the content
        qint64 contentBytes = 0;
        filesafety::OwnerFate fate = filesafety::OwnerFate::Unknown;
    };
    struct Refused {
        QString name;
        QString reason;
    };
    // The copies of `program` (every program's when empty), in name order;
    // entries of the folder that are no copy a reader can take (not this
    // user's regular file, a header that is none, a size that is not its
    // header's) go to `*refused`. At most maxEntries are read.
    static constexpr int maxEntries = 4096;
    QList<Entry> list(const QString& program, QList<Refused>* refused = nullptr) const;
    // Those whose writer is provably gone.
    QList<Entry> leftBehind(const QString& program, QList<Refused>* refused = nullptr) const;

    // The whole copy of the entry `name`. False with `*reason`.
    bool load(const QString& name, RecoveryCopy* copy, QString* reason) const;
    // Takes the entry `from` over as `to` (a rename that replaces nothing:
    // of two programs that take one copy at once, one gets it) and writes
    // it again as `owner`'s, so that no other program takes it as left
    // behind; `*copy` receives it. False with `*reason`, also when `from`
    // is gone.
    bool claim(const QString& from, const QString& to, const filesafety::ProcessOwner& owner, RecoveryCopy* copy,
               QString* reason) const;

private:
    // The header of the entry `name`, judged as list() judges it.
    bool readEntry(const QString& name, Entry* entry, QString* reason) const;

    QString root;
};

} // namespace recovery
