#pragma once

#include <QSet>

#include "foundation/RegularFile.h"
#include "programdata/ProjectBase.h"
#include "project/ProjectOpenLock.h"

#include <QHash>
#include <QMultiHash>
#include <QVector>
#include <QObject>

#include <atomic>
#include <mutex>

class HDLFileData;
class HdlConstruction;
class HdlLibrary;
class CellGroup;
class HierarchyWorker;
class ChipChooser;
class FolderBounds;
class WorkRunner;

// The open project: its file with backups, creation, the setters with their
// side effects, the user cells and the module hierarchy.
//
// Concurrency: the hierarchy rebuild runs on a worker thread and holds
// `mutex` for its whole run. Every operation here that changes the source
// folders, their records or units (files, tops, re-parse, clear, load) takes
// the same mutex through lockForChange(): a running rebuild is stopped at its
// next statement first, and runs again once the change is done, so the
// window's thread never waits for a scan. The destructor cancels and waits
// for the worker.
class ProjectData : public QObject, public ProjectBase
{
    Q_OBJECT

public:
    using ModulesHash = QMultiHash<QString, HdlConstruction*>;

    ProjectData(ProgramData* data, const QString& path);
    ~ProjectData() override;

    // Installs the project model into `data`: its factory, a new empty
    // project as the open one, and the project session (a child of `data`).
    static void install(ProgramData* data);
    // The open project of `data` when it is a project model, else null.
    static ProjectData* of(const ProgramData* data);

    // The chip-settings dialog of setChip's question; none: the question's
    // Yes chooses nothing.
    void setChipChooser(ChipChooser* chooser) { chipChooser = chooser; }

    // ---- Reset, chip, corner, flow and tool ------------------------------
    void clear() override;
    void setChip(const QString& chip) override;
    void setPvt(const QString& name);
    void setPvt(ChipPvt* corner);
    void setFlow(const QString& text);
    void setFlow(FlowType value);
    void setSynthesisTool(const QString& name);
    // The first tool, in configuration order, offering a flow of the core.
    void chooseDefaultSynthesisTool();

    // ---- Top file and module ---------------------------------------------
    HDLFileData* getTopFile() const;
    HdlConstruction* getTopModule() const;
    void setTopModule(const QString& file, const QString& module);
    void setDirTopModule(SubDirectory* dir, HDLFileData* file, HdlConstruction* module);

    // ---- Files -----------------------------------------------------------
    // 0 when the file is in the project (added now or before), 1 when the
    // folder is unknown, the suffix is not the folder's or the folder refused
    // the file. `chosen`: the user named the file (a folder's automatic
    // update does not), so a file outside the folder is backed up.
    int addFile(const QString& dirName, const QString& path, bool chosen = true);
    bool isFileAlreadyInProject(const QString& path) const;
    void replaceFile(const QString& oldPath, const QString& newPath);
    // Parses the file again in every folder that lists it; a refusal is
    // reported and the old record kept.
    void reparseFile(const QString& path);
    // The files the project lists: every folder's entries, the cell file,
    // the constraint file, the user's synthesis script, the Liberty files
    // and the simulators' additional files (not the open tabs).
    QStringList listedFiles() const;
    HDLFileData* getHDLFileDataByFilename(const QString& name) const;
    HDLFileData* getHDLFileDataByAbsoluteFilepath(const QString& path) const;
    // A tab opened by the user outside a load: a file outside the folder is
    // then the user's own and its tab reopens with the project.
    void addOpenedFile(const QString& path);
    // Whether the opening may open the tab file `path`: inside the folder,
    // or outside and let in by this user (the question of the opening). A
    // tab that may not open keeps its entry.
    bool tabMayOpen(const QString& path) const;

    // ---- Plain setters ---------------------------------------------------
    void setCellsFile(const QString& path);
    void setRunOptions(const QStringList& list) { runOptions = list; }
    void addAdditionalIcarusFile(const QString& path);
    void addAdditionalGhdlFile(const QString& path);
    void addAdditionalCvcFile(const QString& path);
    void removeAdditionalIcaruslFile(const QString& path);
    void removeAdditionalGhdlFile(const QString& path);
    void removeAdditionalCvcFile(const QString& path);
    void setAdditionalIcarusOptions(const QString& text);
    void setAdditionalGhdlOptions(const QString& text);
    void setAdditionalCvcOptions(const QString& text);
    void setUserSynthesisScript(const QString& path) { userSynthesisScript = path; }
    void setUserSynthesisScriptUsed(bool used) { userSynthesisScriptUsed = used; }
    void setAdditionalRunOptions(const QString& text) { additionalRunOptions = text; }

    // ---- Project file ----------------------------------------------------
    // The largest project file read.
    static constexpr qint64 maxFileBytes = 256 * 1024 * 1024;
    // The lines of a project file's text (byte-order mark taken off): split
    // at line feeds, each without every CR before its line feed (a value
    // never ends in a CR, which its save would write as a CR LF line end);
    // no empty last line.
    static QStringList fileLines(const QByteArray& text);

    // Why the project's own folder cannot be reached (the system's text);
    // empty when it is there.
    QString folderProblem() const;
    // Why the project's folder, or else its project file, cannot be reached,
    // with the path it concerns in `*where`; empty when both are there or no
    // project file is open. Then every listed file would look gone.
    QString rootProblem(QString* where = nullptr) const;
    // Tells the user that the project's folder or file cannot be reached and
    // that no file has been removed (rootProblem()); whether it was so. Every
    // action that would take out a file it finds missing asks this first.
    bool reportRootProblem();

    // A braced list of the project file ("{hdl, /p/top.v, work, active}"):
    // a field goes as it is unless the older reader would not read it back
    // so (a brace, a comma, blanks at its ends or in a run, empty, a leading
    // quote); such a field goes in double quotes, with a backslash before a
    // backslash or a quote and "\n", "\r" for line breaks. The list's own
    // braces are its first and last character; any other brace is a field's
    // (an older writer's path "/p/a}b/top.v" went unquoted). Unquoted
    // fields are split at every comma, each simplified, empty ones dropped.
    static QString listValue(const QStringList& fields);
    static QStringList listFields(const QString& value);
    // A path of a project file written in `storedFolder` and read from
    // `folder`: one inside the folder it was written in goes to the same
    // place in the folder it was read from; any other stays as written.
    static QString movedPath(const QString& path, const QString& storedFolder, const QString& folder);

    // What a save did. A project file changed on disk since this program
    // last read or wrote it is written over only when the user says so:
    // Save over it, Reload or Cancel (the default). One answer holds for
    // every save until the event loop runs again.
    enum class SaveResult {
        Written,
        Failed,    // reported
        Kept,      // changed on disk: the user kept it (Cancel)
        Reloading, // changed on disk: the user takes it (Reload)
    };
    // An ordinary save's Reload asks the session to read the file again
    // (reloadRequested); a save before the project or the window closes
    // (`closing`) only leaves the file as it is.
    SaveResult saveFile(bool closing);
    // false when written, true otherwise (reported or answered). A project
    // folder that cannot be reached (moved away, unmounted) is never made
    // anew: nothing is written and the user is told.
    bool save();
    // Whether a Reload answer is still to be carried out; until then every
    // save but a closing one writes nothing (Reloading).
    bool reloadPending() const { return reloadWanted; }
    // The same, taken once.
    bool takeReloadRequest();
    int load(const QString& path) override;
    // 0 on success, 1 on failure. A refused file is reported naming the
    // file and the reason, which loadError() also gives.
    int load(const QString& dir, const QString& name);
    // A load that leaves its file as it was (its text would hold fewer
    // files, tops or libraries) says so on the console. Held, the note waits
    // for releaseLoadNote(), the end of the opening, and is dropped when a
    // save wrote the file in between.
    void holdLoadNote() { loadNoteHeld = true; }
    void releaseLoadNote();
    // The text of the last refused load; empty after a load that succeeded.
    QString loadError() const { return lastLoadError; }
    // Tells that the program itself just wrote `path`: its backup copy may
    // then be replaced by a shorter or empty file.
    void noteFileSaved(const QString& path);
    int createProject(const QString& projectFullPath, const QString& chipName);

    // ---- User cells ------------------------------------------------------
    // Adds the cells of the user-cell file to the project's; a file that is
    // missing or cannot be read is reported and the project has none.
    void parseCellFiles();
    // The user-cell file changed on disk since the project last read or
    // wrote it (a change of time alone is none).
    bool cellsFileChangedOnDisk() const;
    // The user cells read again from their file, as the load reads them;
    // false when it cannot be read now: reported, and the project keeps its
    // cells and its user-cell file.
    bool reloadUserCells();
    // The project wrote `bytes` to its user-cell file `path`.
    void noteCellsFileWritten(const QString& path, const QByteArray& bytes);
    LibCell* getCellByName(const QString& name) const;
    bool containsUserCell(const QString& name) const;
    CellGroup* getCellGroupByName(const QString& name) const;

    // While a project file is read: the parses of its sources and the
    // backup copies run through `runner` (off the window's thread); null:
    // where they are called.
    void setWorkRunner(WorkRunner* runner) { workRunner = runner; }

    // ---- Module hierarchy ------------------------------------------------
    void findModuleDependencies();
    // The rebuild as the workers run it: findModuleDependencies(), again
    // while a change stopped it (lockForChange).
    void rebuildHierarchy();
    // Holds `mutex` for a change: a rebuild running on another thread is
    // stopped at its next statement and runs again after the change.
    std::unique_lock<std::recursive_mutex> lockForChange() const;
    static QList<HdlConstruction*> findTopModuleInFiles(QList<HDLFileData*> files);
    // Cuts every child link that leads back to a module on the current path;
    // `done` holds the modules whose sub-tree was already walked, so a shared
    // sub-design is walked once.
    void checkDependenciesForRecursiveCalls(HdlConstruction* parentModule, QList<HdlConstruction*> prevModules,
                                            QSet<HdlConstruction*>* done = nullptr);
    QList<HDLFileData*> getHierarchyHdlList();
    QList<HdlLibrary*> getHierarchyLibraryList();
    // The rebuild on the worker thread; hierarchyReady() follows.
    void startHierarchyRebuild();
    // Waits for a running rebuild.
    void waitForHierarchy();
    bool isHierarchyRunning() const;
    // Reads of each file by the last rebuild's VHDL scans, by path: the
    // instance scan's and the definition scan's apart.
    struct ScanReads {
        QHash<QString, int> instance;
        QHash<QString, int> definition;
    };
    const ScanReads& lastScanReads() const { return scanReads; }

    // Held by the rebuild for its whole run and by every folder change.
    mutable std::recursive_mutex mutex;

signals:
    void hierarchyReady();
    // The user chose to take the project file as it is on disk.
    void reloadRequested();

private:
    // The cells of the user-cell file `path`, appended to `*cells`; the
    // bytes read are noted as the file's copy. False with the system's
    // reason when it cannot be read.
    bool readCellFile(const QString& path, QList<LibCell*>* cells, QString* reason);
    int report(int severity, const QString& title, const QString& text, const QStringList& buttons);
    int critical(const QString& text);
    void reportUnreachable(const QString& where, const QString& problem);
    // Reports a refused project file and clears the project; 1.
    int refuse(const QString& file, const QString& reason);
    // Why the bytes are no project-file text (empty, UTF-16, NUL bytes,
    // not UTF-8), or empty.
    QString textProblem(const QByteArray& bytes) const;
    // A relative value inside the project folder; a folder outside it only
    // when the user chooses it.
    void resolveBackupFolder();
    bool savedByProgram(const QString& path) const;
    void restoreFromBackup(const QString& dir);
    // The files a save copies into the backup folder, in order: every
    // folder's entries, then the cell file; with the stamps their parse
    // read, when asked.
    QStringList backupSources(QVector<FileStamp>* readStamps = nullptr) const;

    // ---- Files outside the project folder (ProjectOutsideSources.cpp) ---
    // A received project is outside input: a file it names outside its
    // folder reaches the backup folder, and a tab file outside it an editor
    // tab, only when this user said so for this project; the opening asks
    // about those not yet answered. Answers are kept in the user's settings,
    // never in the project file.
    void askAboutOutsideSources();
    // Whether saves leave `source` out of the backup folder (it was refused
    // or not yet asked about).
    bool keptFromBackup(const QString& source) const;
    // Whether a save may copy `source`: inside the folder, or outside and
    // let in by the user.
    bool backupAllowed(const QString& source, FolderBounds& bounds) const;
    // `path` entered the project through the program's own actions: a file
    // outside the folder is then the user's own and is backed up.
    void chosenByUser(const QString& path);
    // The same for a tab the user opened; an answered file keeps its answer.
    void tabChosenByUser(const QString& path);
    // The answers kept for this project in the user's settings.
    QHash<QString, bool> rememberedOutsideAnswers() const;
    // Writes the answers for the files of `listed` into the user's settings.
    void rememberOutsideAnswers(const QStringList& listed);
    // The project file's path as the settings name it.
    QString settingsIdentity() const;
    // The settings key of this project's answers.
    QString settingsKey() const;
    // Copies sources that are newer or of another size into the backup
    // folder. Right after a load the sources' stamps are those their parse
    // read (`stampsFromLoad`), sparing a look at each file.
    void refreshBackups(bool stampsFromLoad = false);
    bool writeProjectFile(bool afterLoad);
    // The text field whose value may continue on "key+=" lines, by its key;
    // null for any other key.
    QString* continuedField(const QString& key);
    // The file's text; the values it cannot hold so that they read back
    // (a line break where no continuation line is read) go to `unwritable`.
    QString projectFileText(QStringList* unwritable = nullptr);
    // Tells that the first of `values` cannot be written; nothing is.
    void reportUnwritable(const QStringList& values);
    // Whether the project file now differs from what this program last read
    // or wrote (`diskCopy`). A file that is gone has not changed (a save
    // makes it again).
    bool changedOnDisk() const;
    // A path of the project file, moved with the project: one inside the
    // folder the file was written in (`storedFolder`) goes to the same place
    // in the folder it was read from; any other stays as written.
    QString movedPath(const QString& path) const;
    // A path the project file names, moved with the project, and a relative
    // one taken in the folder the file was read from, never the program's
    // current folder: every check, read, open and copy then meets the one
    // file. A relative entry is written back as read (`readAs`).
    QString listedPath(const QString& path);
    QString inProjectFolder(const QString& path);
    // What the project file holds for `path`: the text it was read as.
    QString asRead(const QString& path) const;
    QStringList asRead(const QStringList& paths) const;
    bool addPathLine(SubDirectory* folder, const QString& path, const QString& library, const QString& activeWord);

    // The copies of the backup folder (the work of refreshBackups).
    void copyToBackups(bool stampsFromLoad);

    ChipChooser* chipChooser = nullptr;
    HierarchyWorker* worker = nullptr;
    WorkRunner* workRunner = nullptr;
    ScanReads scanReads;
    // Set to end a running rebuild early: by the destructor, and by a
    // change that waits for the mutex, which also sets `rebuildStopped`
    // (the rebuild runs again) and counts itself in `changesWaiting` until
    // it holds the mutex (the rebuild's next run waits for that).
    mutable std::atomic<bool> cancelRebuild{false};
    mutable std::atomic<bool> rebuildStopped{false};
    mutable std::atomic<int> changesWaiting{0};
    QString storedFolder;
    // The folder the project file is being read from (absolute).
    QString readFolder;
    // Relative entries of the project file by the path they were taken as.
    QHash<QString, QString> readAs;
    // Lines of the file this version does not read, written back as read.
    QStringList keptLines;
    // The older "option <sig> ..." lines among them: written back while
    // runOptions still holds them (the run settings replace them).
    QSet<QString> olderOptionLines;
    // Files the load found readable; the restore from backup skips them.
    QSet<QString> readableAtLoad;
    // Outside files by whether their backup copies are allowed (an answer
    // of this user, or a file the user added here).
    QHash<QString, bool> outsideAnswers;
    // Outside files kept from the backup until an opening asks about them
    // (not there yet, or the question closed without an answer).
    QSet<QString> heldUntilAsked;
    bool outsideAnswersChanged = false;
    // Set while a project file is read: what enters the folders then is the
    // file's, not the user's.
    bool loading = false;
    // The project's own backup folder leads outside the project folder
    // through a link, and nobody chose that folder: no copies are made or
    // restored.
    bool backupFolderRefused = false;
    QString lastLoadError;
    bool loadNoteHeld = false;
    QString loadNote;
    struct SavedStamp {
        qint64 size;
        qint64 modified;
    };
    // Files the program wrote, as they were right after the write.
    QHash<QString, SavedStamp> programSaves;
    // The project file as this program last read or wrote it.
    DiskCopy diskCopy{maxFileBytes};
    // The user-cell file `cellsCopyPath` as the project last read or wrote it.
    DiskCopy cellsCopy{maxFileBytes};
    QString cellsCopyPath;
    // The answer to the changed-on-disk question, until the event loop runs.
    int heldChoice = -1;
    bool reloadWanted = false;
    // Held on the project file while it is open: another program's Remove
    // project refuses it.
    ProjectOpenLock openLock;
};
