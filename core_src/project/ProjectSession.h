#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class ChipChooser;
class ProgramData;
class ProjectBase;
class ProjectData;
class SubDirectory;
class WorkRunner;

// The one owner of the open project as windows and panels see it. It opens
// a project file into a fresh project and puts it in place only when the
// load succeeded (a failed load leaves the open project, its option state
// and its windows as they were, and one box names the file and the
// reason); it asks the close guard before the open project goes; it
// announces the project's departure and arrival and the changes of its file
// lists; and it does the file operations on the project's folders and on
// disk. The project object itself lives in ProgramData, where the query
// commands and the expression language read it; every window takes it from
// here and lets go of it on aboutToClose.
class ProjectSession : public QObject
{
    Q_OBJECT

public:
    enum OpenResult { Opened, AlreadyOpen, Refused, Failed };

    // What a removal took out: the folders that lost files, and whether a
    // folder's top file was among them.
    struct Removal {
        QList<SubDirectory*> folders;
        bool topRemoved = false;
    };

    // A child of `data` (ProjectData::install makes it).
    explicit ProjectSession(ProgramData* data);
    // The session of `data`; null before the project model is installed.
    static ProjectSession* of(const ProgramData* data);

    ProgramData* programData() const { return data; }
    // The open project; null when the model is not installed.
    ProjectData* project() const;
    // A project file is open (not the empty project of the start-up).
    bool hasProjectFile() const;

    // Offered to every project this session loads, for an unknown chip.
    void setChipChooser(ChipChooser* chooser) { chipChooser = chooser; }
    // Runs the heavy steps of every load (the sources' parses, the backup
    // copies) off the window's thread; none: they run where they are called.
    void setWorkRunner(WorkRunner* runner) { workRunner = runner; }
    // Asked before open() replaces the open project; false keeps it. The
    // main window asks about a running tool and unsaved tabs and saves the
    // project there. The guard ends with `owner`.
    using CloseGuard = std::function<bool()>;
    void setCloseGuard(QObject* owner, CloseGuard guard);

    // Opens the project file at `path`: a missing file or a failed load is
    // reported (one box naming the file and the reason) and leaves the open
    // project; the open project's own file (by any path) does nothing.
    OpenResult open(const QString& path);
    // Reads the open project's file again into a fresh project, as open()
    // does, dropping the project as it is here: the close guard is asked
    // (with isReloading() true, so it writes nothing) and a failed load
    // keeps the open project. Carried out on a save's Reload answer.
    OpenResult reload();
    // True while reload() asks the close guard.
    bool isReloading() const { return reloading; }
    // Puts `created` (a project just made and saved by the new-project
    // wizard) in place of the open one. The caller has asked the open
    // project's owner first (the wizard asks the main window through its host).
    OpenResult adopt(std::unique_ptr<ProjectBase> created);

    // Holds the open project's mutex for a change (a running hierarchy
    // rebuild stops and runs again afterwards: ProjectData::lockForChange);
    // holds nothing without a project.
    std::unique_lock<std::recursive_mutex> lock() const;

    // ---- Files of the project's folders --------------------------------
    // Adds `path` to folder `folderName` (ProjectData::addFile's result).
    int addFile(const QString& folderName, const QString& path, bool chosen = true);
    // Takes `path` out of the first folder listing it.
    Removal removeFile(const QString& path);
    // Takes each path out of every folder listing it.
    Removal removeFiles(const QStringList& paths);
    // Moves the files `paths` of folder `folderName` before (offset 0) or
    // after (offset 1) the file `anchor`; false when nothing moved.
    bool moveFiles(const QString& folderName, const QString& anchor, const QStringList& paths, int offset);
    // Why the project's own folder or file cannot be reached (the system's
    // text), with the path it concerns in `*where`; empty when both are
    // there or no project file is open.
    QString rootProblem(QString* where = nullptr) const;
    // Tells the user when rootProblem() is not empty ("can't be reached ...
    // No file has been removed"); whether it was so. Every action that would
    // take out a listed file it finds missing asks this first.
    bool reportRootProblem() const;
    // Listed files that no longer exist, in folder order; of one folder
    // when a name is given. None while rootProblem() is not empty: a folder
    // moved away for a moment looks as if every file were gone.
    QStringList missingFiles(const QString& folderName = QString()) const;

    // ---- Files on disk -----------------------------------------------------
    // Writes a new file with `text`; false with the reason in `error`.
    bool createFile(const QString& path, const QByteArray& text, QString* error);
    // Deletes from disk each of `paths` that no project folder lists any
    // more; the paths that could not be deleted.
    QStringList deleteFiles(const QStringList& paths);

signals:
    // The open project is about to be replaced: let go of it.
    void aboutToClose();
    // The previous project is gone; opened() follows.
    void closed();
    // A project is open (created: made by the new-project wizard).
    void opened(bool created);
    // Files entered or left the project's folders or their order changed.
    void filesChanged();
    // A project file could not be opened; the box has been shown.
    void openFailed(const QString& path, const QString& reason);

private:
    OpenResult load(const QString& path);
    void swapIn(std::unique_ptr<ProjectBase> project, bool created);
    Removal takeOut(const QStringList& paths, bool firstFolderOnly);
    void reportFailure(const QString& path, const QString& reason, const QString& details);

    ProgramData* data;
    ChipChooser* chipChooser = nullptr;
    WorkRunner* workRunner = nullptr;
    QPointer<QObject> guardOwner;
    CloseGuard closeGuard;
    bool reloading = false;
};
