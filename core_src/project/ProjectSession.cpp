/*
 * Replaces the open project in stages: a project file is loaded into a separate object while the
 * present project stays in ProgramData, and only a load that returned 0 is swapped in. Opening and
 * reloading ask the close guard first and then share one load; a project made elsewhere goes
 * straight to the swap. The swap announces the departure, hands the new object over, then
 * announces the arrival. When a load fails, the option snapshot is put back and the held problems
 * become one message. The remaining code edits the folders' file lists, announcing changes with
 * filesChanged, and creates or deletes files on disk.
 */
#include "project/ProjectSession.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/ProblemReporter.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/OptionStateSnapshot.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Holds the notices a loading project reports until the load's outcome is
// known; questions go through at once (they need an answer).
class HeldProblems : public ProblemReporter
{
public:
    explicit HeldProblems(ProblemReporter* target)
        : target(target)
    {
    }

    int report(const Problem& problem) override
    {
        // More than one button is a choice as well, so it is passed on like a question. A held
        // notice answers 0 at once, before anyone has seen it.
        if (problem.severity == Problem::Question || problem.buttons.size() > 1)
            return target->report(problem);
        held << problem;
        return 0;
    }

    bool asksPerson() const override { return target->asksPerson(); }

    void replay()
    {
        // Taken and emptied before the first report, so the loop runs over a list that cannot grow
        // and a second replay repeats nothing.
        const QList<Problem> pending = held;
        held.clear();
        for (const Problem& problem : pending)
            target->report(problem);
    }

    // Open to load(), which on failure builds its single message from these instead of replaying
    // them.
    QList<Problem> held;

private:
    ProblemReporter* target;
};

// Routes the program data's problems to `reporter` for its lifetime.
class ReporterScope
{
public:
    ReporterScope(ProgramData* data, ProblemReporter* reporter)
        : data(data)
        , previous(data->reporter())
    {
        data->setReporter(reporter);
    }
    ~ReporterScope() { data->setReporter(previous); }
    // A copy would put the previous reporter back a second time, at the end of its own life.
    ReporterScope(const ReporterScope&) = delete;
    ReporterScope& operator=(const ReporterScope&) = delete;

private:
    ProgramData* data;
    ProblemReporter* previous;
};

const Locale& textsOf(const ProgramData* data)
{
    // Static, because the returned reference must outlive the call.
    static const Locale english;
    return data->getLocale() ? *data->getLocale() : english;
}

} // namespace

ProjectSession::ProjectSession(ProgramData* programData)
    : QObject(programData)
    , data(programData)
{
}

ProjectSession* ProjectSession::of(const ProgramData* data)
{
    // The constructor makes the session a child of its program data, so looking among the direct
    // children is enough and no separate pointer is kept.
    return data ? data->findChild<ProjectSession*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ProjectData* ProjectSession::project() const
{
    // Looked up at each call: a pointer kept here would go stale at the next swap.
    return ProjectData::of(data);
}

void ProjectSession::setCloseGuard(QObject* owner, CloseGuard guard)
{
    // A weak pointer: once the owner is destroyed it reads null and the guard, which may refer to
    // the owner, is no longer called. A null owner therefore means no guard.
    guardOwner = owner;
    closeGuard = std::move(guard);
}

bool ProjectSession::hasProjectFile() const
{
    const ProjectData* open = project();
    return open && !open->fullPath.isEmpty();
}

ProjectSession::OpenResult ProjectSession::open(const QString& path)
{
    const Locale& texts = textsOf(data);
    if (!QFileInfo::exists(path)) {
        data->reporter()->report({Problem::Critical, texts.messages.Error, texts.messages.FileNotExist1.arg(path),
                                  QString(), {texts.buttons.Ok}, QString()});
        emit openFailed(path, texts.messages.FileNotExist1.arg(path));
        return Failed;
    }
    if (hasProjectFile() && sameLocation(project()->fullPath, path))
        return AlreadyOpen;
    // Asked last, so that nobody is questioned over a missing file or a project that is already
    // open.
    if (guardOwner && closeGuard && !closeGuard())
        return Refused;
    return load(path);
}

ProjectSession::OpenResult ProjectSession::reload()
{
    if (!hasProjectFile())
        return Failed;
    // A copy, since the project holding the original string is replaced during the load.
    const QString path = project()->fullPath;
    // Raised only around the guard's question; the load itself runs with the flag down again.
    reloading = true;
    const bool refused = guardOwner && closeGuard && !closeGuard();
    reloading = false;
    return refused ? Refused : load(path);
}

ProjectSession::OpenResult ProjectSession::load(const QString& path)
{
    const Locale& texts = textsOf(data);
    // Loading sets the configuration's options (chip defaults, the new
    // project's values): the open project's state is put back on failure.
    const OptionStateSnapshot options(*data);
    std::unique_ptr<ProjectBase> fresh(data->newProject());
    // Weak, because the swap gives up ownership and its signals run other code: should the project
    // be gone by then, the last step of load() is skipped.
    QPointer<ProjectData> model = dynamic_cast<ProjectData*>(fresh.get());
    if (model) {
        model->setChipChooser(chipChooser);
        model->setWorkRunner(workRunner);
        // Told once the windows have taken the project: their steps of the
        // opening (the exclusion of missing files) may write the file.
        model->holdLoadNote();
    }
    HeldProblems held(data->reporter());
    int result = 1;
    {
        // The inner block ends the scope before the outcome is handled. Otherwise the failure
        // message would itself land among the held problems and never be shown.
        const ReporterScope scope(data, &held);
        result = fresh->load(path);
    }
    if (model)
        model->setWorkRunner(nullptr);
    if (result != 0) {
        // The failed project is destroyed before the options are put back, and both happen before
        // the message, so the box appears over the earlier state.
        fresh.reset();
        options.restore();
        QStringList reasons;
        QStringList details;
        for (const Problem& problem : held.held) {
            reasons << problem.text;
            if (!problem.details.isEmpty())
                details << problem.details;
        }
        if (reasons.isEmpty())
            reasons << texts.messages.ErrorWhileLoadingProject;
        reportFailure(path, reasons.join(QStringLiteral("<br>")), details.join(QLatin1Char('\n')));
        return Failed;
    }
    // Shown while the previous project is still in place; the swap starts after the last notice.
    held.replay();
    swapIn(std::move(fresh), false);
    if (model)
        model->releaseLoadNote();
    return Opened;
}

ProjectSession::OpenResult ProjectSession::adopt(std::unique_ptr<ProjectBase> created)
{
    // The close guard is not asked here, so the caller must have settled the open project's fate.
    if (!created)
        return Failed;
    if (auto* model = dynamic_cast<ProjectData*>(created.get()))
        model->setChipChooser(chipChooser);
    swapIn(std::move(created), true);
    return Opened;
}

void ProjectSession::swapIn(std::unique_ptr<ProjectBase> project, bool created)
{
    // The user's Reload to a save over a changed file: the file is read
    // again once the save's caller is done (the project goes then).
    if (auto* model = dynamic_cast<ProjectData*>(project.get()))
        connect(
            model, &ProjectData::reloadRequested, this,
            [this, asking = QPointer<ProjectData>(model)] {
                // The call is queued, so by now the project may have been destroyed, replaced, or
                // had its request taken; each of these drops the reload.
                if (!asking || ProjectSession::project() != asking || !asking->reloadPending())
                    return;
                reload();
                // A reload refused or failed keeps the project: its saves
                // ask again.
                if (asking)
                    asking->takeReloadRequest();
            },
            Qt::QueuedConnection);
    // Listeners run here while ProgramData still holds the old project, their last chance to drop
    // pointers into it. The other two signals come after the new one has been handed over.
    emit aboutToClose();
    data->setProjectData(project.release());
    emit closed();
    emit opened(created);
}

void ProjectSession::reportFailure(const QString& path, const QString& reason, const QString& details)
{
    const Locale& texts = textsOf(data);
    // The loader's reason may name the file itself.
    const QString text = reason.contains(path)
                             ? reason
                             : texts.messages.CannotOpenFile1.arg(path) + QStringLiteral("<br><br>") + reason;
    data->reporter()->report({Problem::Critical, texts.messages.Error, text, details, {texts.buttons.Ok},
                              details.isEmpty() ? QString() : texts.buttons.ShowDetails});
    // Listeners get the bare reason, without the sentence naming the file that the box may have in
    // front.
    emit openFailed(path, reason);
}

std::unique_lock<std::recursive_mutex> ProjectSession::lock() const
{
    ProjectData* open = project();
    // The caller must keep the returned lock in a variable; a discarded one releases the mutex at
    // once.
    return open ? open->lockForChange() : std::unique_lock<std::recursive_mutex>();
}

// ---- Files of the project's folders -----------------------------------------

int ProjectSession::addFile(const QString& folderName, const QString& path, bool chosen)
{
    ProjectData* open = project();
    const SubDirectory* folder = open ? open->getSubDirectoryByName(folderName) : nullptr;
    if (!folder)
        return 1;
    // Noted before the call, as afterwards a new file could not be told from one already listed,
    // for which no change is announced.
    const bool listed = folder->_files.contains(path);
    const int result = open->addFile(folderName, path, chosen);
    if (result == 0 && !listed)
        emit filesChanged();
    return result;
}

ProjectSession::Removal ProjectSession::removeFile(const QString& path)
{
    return takeOut({path}, true);
}

ProjectSession::Removal ProjectSession::removeFiles(const QStringList& paths)
{
    return takeOut(paths, false);
}

ProjectSession::Removal ProjectSession::takeOut(const QStringList& paths, bool firstFolderOnly)
{
    Removal removal;
    ProjectData* open = project();
    if (!open)
        return removal;
    {
        // Held for the inner block only, so filesChanged is emitted after this lock is released.
        const auto held = lock();
        QStringList left = paths;
        for (SubDirectory* dir : open->subDirectories) {
            for (const QString& path : paths) {
                if (!left.contains(path) || !dir->_files.contains(path))
                    continue;
                // Checked before the removal, while the folder's top file can still be compared
                // with the path.
                if (dir->_topFile && dir->_topFile->absoluteFilePath == path)
                    removal.topRemoved = true;
                dir->removeFile(path);
                if (!removal.folders.contains(dir))
                    removal.folders << dir;
                // For a path listed in folders A and B, dropping it here leaves B alone. Without
                // the flag the list stays whole and B loses the path too.
                if (firstFolderOnly)
                    left.removeOne(path);
            }
        }
    }
    if (!removal.folders.isEmpty())
        emit filesChanged();
    return removal;
}

bool ProjectSession::moveFiles(const QString& folderName, const QString& anchor, const QStringList& paths,
                               int offset)
{
    ProjectData* open = project();
    SubDirectory* folder = open ? open->getSubDirectoryByName(folderName) : nullptr;
    if (!folder)
        return false;
    {
        const auto held = lock();
        HDLFileData* anchorRecord = folder->getFileDataByPath(anchor);
        if (!anchorRecord)
            return false;
        // Both lists run in parallel, one index for a record and its path, so each step is made in
        // both. They are worked on as copies and put back together.
        QList<HDLFileData*> records = folder->_filesDatas;
        QStringList files = folder->_files;
        for (const QString& path : paths) {
            HDLFileData* record = folder->getFileDataByPath(path);
            if (!record)
                continue;
            QString listed = path;
            const int from = records.indexOf(record);
            if (from >= 0) {
                records.removeAt(from);
                listed = files.takeAt(from);
            }
            // Looked up again for each path, since taking an entry out may shift the anchor. With
            // A B C D, anchor B and offset 0, moving D takes it from 3 and inserts it at 1: A D B
            // C.
            const int at = records.indexOf(anchorRecord);
            const int to = at < 0 ? 0 : at + offset;
            records.insert(to, record);
            files.insert(to, listed);
        }
        folder->_files = files;
        folder->_filesDatas = records;
    }
    emit filesChanged();
    return true;
}

QString ProjectSession::rootProblem(QString* where) const
{
    const ProjectData* open = project();
    return open ? open->rootProblem(where) : QString();
}

bool ProjectSession::reportRootProblem() const
{
    ProjectData* open = project();
    return open && open->reportRootProblem();
}

QStringList ProjectSession::missingFiles(const QString& folderName) const
{
    QStringList missing;
    const ProjectData* open = project();
    if (!open || !rootProblem().isEmpty())
        return missing;
    const auto held = lock();
    for (const SubDirectory* dir : open->subDirectories) {
        // With a name given, a folder without data cannot match and is passed over.
        if (!folderName.isEmpty() && (!dir->data() || dir->data()->name != folderName))
            continue;
        for (const QString& path : dir->files())
            if (!QFileInfo::exists(path))
                missing << path;
    }
    return missing;
}

// ---- Files on disk ------------------------------------------------------------

bool ProjectSession::createFile(const QString& path, const QByteArray& text, QString* error)
{
    return AtomicFileWriter::save(path, text, error);
}

QStringList ProjectSession::deleteFiles(const QStringList& paths)
{
    QStringList failed;
    const ProjectData* open = project();
    for (const QString& path : paths) {
        // A file the user kept in the project stays on disk.
        if (open && open->isFileAlreadyInProject(path))
            continue;
        // A file already gone counts as deleted, and a path skipped above is not reported as
        // failed. Callers take the paths out of the project's lists first, or nothing is deleted.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            failed << path;
    }
    return failed;
}
