#pragma once
// Remove project: what of a project's folder is the project's, and the
// removal of that alone. The project's are its file, the files it lists
// inside its folder (sources, constraints, user cells, scripts, libraries;
// not the open tabs), its log, and what the program recorded as made for
// it (MadeFiles: tool outputs, backup copies, the folders it made). What
// another project lists or records stays (the project files of the
// folders it reaches into, of the whole tree under the folder above its
// own, of the folders above that up to the home folder and of the user's
// history; of a history project that cannot be read now, what its record
// names, unless the user says otherwise), and so does everything else: the
// folder goes only when nothing else is left in it, and never the root,
// the home folder or the user's standard folders. Nothing outside the
// folder is touched, whatever the project lists; a relative entry is taken
// in the folder of its project file. A project another running Terrant has
// open, or is opening, is not touched at all, nor one whose state cannot be
// told. What an earlier removal stopped midway left aside goes back under
// its name first. A removal takes what its plan listed, each entry only
// while it is what the plan saw, in the folder the plan saw.

#include "filesafety/OwnedRemoval.h"

#include <QString>
#include <QStringList>

#include <QList>

#include <map>
#include <memory>
#include <string>

struct Locale;

class ProjectRemoval
{
public:
    enum Outcome {
        FolderRemoved,  // the project's went, and the folder with them
        FolderKept,     // the project's went; the folder stays with the rest
        FolderNotFound, // no folder, the one above it is there: only the history entry goes
        // Neither the folder nor the one above it is there (a drive that
        // is not mounted?): nothing changes, the entry stays; `reason`.
        FolderUnreachable,
        FileNotFound,   // the folder holds no project file: nothing is removed
        Failed,         // `reason`; what was not removed stays, the entry too
        // Another running Terrant has the project open (or is opening it):
        // nothing is removed, the entry stays; `reason`.
        OpenElsewhere,
        // Whether another Terrant has it open cannot be told (the file
        // system refuses locks): taken as open; `reason`.
        MayBeOpenElsewhere
    };
    struct Result {
        Outcome outcome = Failed;
        QString projectFile; // as given
        QString folder;      // the project's folder
        QStringList removed; // relative to the folder; folders end in "/"
        QStringList kept;    // what stays in it, as removeOwned folds it
        QString reason;
        // Project files of the folders above or of the history that could
        // not be read ("path: why"): what they list is not known.
        QStringList notes;
        // Entries an earlier removal, stopped midway, left under hidden
        // names and that cannot go back under their own (taken again):
        // relative to the folder; they stay.
        QStringList leftAside;
        // The sources the user wrote among `removed` (the HDL, constraint
        // and test bench files the project lists), in removal order.
        QStringList sources;
        // Projects of the history that cannot be read now: not there (a
        // drive that is not connected), or unreadable while their record
        // names a file here. `kept`: what the plan would take that their
        // last known listing named (it stays); `known`: whether they have
        // a record (without one, what they list is not known).
        struct Unread {
            QString projectFile;
            QStringList kept;
            bool known = false;
        };
        QList<Unread> unread;
        // The plan that takes what `unread` keeps too; null where they keep
        // nothing.
        std::shared_ptr<const Result> takingUnread;
        // Of a plan: what it would remove (paths as `removed`, folders
        // without their "/") with the identities it saw, the project file
        // among them, and the folder as it saw it.
        std::map<std::string, filesafety::EntryIdentity> planned;
        std::string plannedLast;
        filesafety::EntryIdentity folderIdentity;
        // Whether the history entry goes.
        bool entryGoes() const
        {
            return outcome != Failed && outcome != FolderUnreachable && outcome != OpenElsewhere
                   && outcome != MayBeOpenElsewhere;
        }
    };

    // `foldersThatStay` are never removed themselves (the user's projects
    // folder); `texts` gives the reasons' words (may be null);
    // `otherProjects` are the project files of the user's history: what
    // they list stays too; `recordsFolder` holds what they listed when last
    // opened or saved (ProjectRemovalRecord), read for those that cannot
    // be read now.
    explicit ProjectRemoval(const QStringList& foldersThatStay = QStringList(), const Locale* texts = nullptr,
                            const QStringList& otherProjects = QStringList(),
                            const QString& recordsFolder = QString());

    // What removing the project of `projectFile` would do; nothing changes.
    Result plan(const QString& projectFile) const;
    // Removes what `plan` listed and nothing else: an entry changed since
    // the plan, or one that came, stays; a folder that is no longer the
    // one planned is not entered (Failed).
    Result remove(const Result& plan) const;

private:
    bool mayGo(const QString& folder) const;
    // Whether another program has the project of `file` open (then told in
    // `result`).
    bool openElsewhere(const QString& file, Result* result) const;

    QStringList staying;
    const Locale* texts;
    QStringList others;
    QString records;
};
