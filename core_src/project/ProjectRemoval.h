#pragma once
// Remove project: what of a project's folder is the project's, and the
// removal of that alone. The project's are its file, the files it lists
// inside its folder (sources, constraints, user cells, scripts, libraries;
// not the open tabs), the backup copies of its files in its backup folder
// inside the folder, its log, and what the program recorded as made for it
// (MadeFiles: tool outputs, backup copies, the folders it made). What
// another project file of those folders lists stays, and so does
// everything else: the folder goes only when nothing else is left in it,
// and never the root, the home folder or the user's standard folders.
// Nothing outside the folder is touched, whatever the project lists.

#include <QString>
#include <QStringList>

struct Locale;

class ProjectRemoval
{
public:
    enum Outcome {
        FolderRemoved,  // the project's went, and the folder with them
        FolderKept,     // the project's went; the folder stays with the rest
        FolderNotFound, // no folder: only the history entry goes
        FileNotFound,   // the folder holds no project file: nothing is removed
        Failed          // `reason`; what was not removed stays, the entry too
    };
    struct Result {
        Outcome outcome = Failed;
        QString projectFile; // as given
        QString folder;      // the project's folder
        QStringList removed; // relative to the folder; folders end in "/"
        QStringList kept;    // what stays in it, as removeOwned folds it
        QString reason;
        // Whether the history entry goes.
        bool entryGoes() const { return outcome != Failed; }
    };

    // `foldersThatStay` are never removed themselves (the user's projects
    // folder); `texts` gives the reasons' words (may be null).
    explicit ProjectRemoval(const QStringList& foldersThatStay = QStringList(), const Locale* texts = nullptr);

    // What removing the project of `projectFile` would do; nothing changes.
    Result plan(const QString& projectFile) const;
    Result remove(const QString& projectFile) const;

private:
    Result run(const QString& projectFile, bool dryRun) const;
    bool mayGo(const QString& folder) const;

    QStringList staying;
    const Locale* texts;
};
