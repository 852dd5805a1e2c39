/*
 * Keeps the open project's settings, source folders and top modules consistent while they are
 * edited. Choosing a chip sets off a chain: its first corner is taken, and a flow the new core
 * lacks leads to a new choice of flow and tool. Edits to the source folders first take the lock
 * shared with the hierarchy rebuild on the worker thread, then hand the work to the folders and
 * report what they refuse. Many setters also raise projectChanged, and paths the user picked are
 * passed on to chosenByUser() or tabChosenByUser().
 */
#include "project/ProjectData.h"

#include "celllib/LibCell.h"
#include "config/ChipPvt.h"
#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "foundation/RegularFile.h"
#include "foundation/WorkRunner.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/HierarchyWorker.h"
#include "project/ProjectSession.h"
#include "foundation/ProblemReporter.h"
#include "project/ChipChooser.h"
#include "sources/HdlSubDirectory.h"
#include "sources/SubDirectoryData.h"
#include "sources/TopModuleSearch.h"

#include <QDebug>
#include <QFileInfo>
#include <mutex>

#include <cerrno>

// An empty path gives an empty project. A constructor cannot pass on the result of load(), so a
// caller learns of a refused file from loadError().
ProjectData::ProjectData(ProgramData* data, const QString& path)
    : QObject(nullptr)
    , ProjectBase(data, QString())
    , worker(new HierarchyWorker(this))
{
    if (!path.isEmpty())
        load(path);
}

ProjectData::~ProjectData()
{
    // The flag goes up first so that a running rebuild ends early. The worker is then deleted
    // here, while the members its rebuild reads still exist.
    cancelRebuild = true;
    delete worker;
}

void ProjectData::install(ProgramData* data)
{
    data->setProjectFactory([](ProgramData* owner) { return new ProjectData(owner, QString()); });
    data->setProjectData(data->newProject());
    // A second install() on the same data replaces the project but keeps the session it already
    // has.
    if (!ProjectSession::of(data))
        new ProjectSession(data);
}

ProjectData* ProjectData::of(const ProgramData* data)
{
    // Gives null both for null data and for an open project of another type.
    return data ? dynamic_cast<ProjectData*>(data->getProjectData()) : nullptr;
}

// Returns the reporter's answer; setChip() reads it as an index into `buttons`, with 0 for the
// first.
int ProjectData::report(int severity, const QString& title, const QString& text, const QStringList& buttons)
{
    return p_data->reporter()->report(
        {static_cast<Problem::Severity>(severity), title, text, QString(), buttons, QString()});
}

int ProjectData::critical(const QString& text)
{
    const Locale* texts = p_data->getLocale();
    return report(Problem::Critical, texts ? texts->messages.Error : QStringLiteral("Error"), text,
                  {texts ? texts->buttons.Ok : QStringLiteral("OK")});
}

// ---- The project's own folder and file ------------------------------------

QString ProjectData::folderProblem() const
{
    const QFileInfo folder(workingDirectory);
    if (workingDirectory.isEmpty() || !folder.exists())
        return systemErrorText(ENOENT);
    if (!folder.isDir())
        return systemErrorText(ENOTDIR);
    // A folder needs the execute permission as well, since without it the files inside cannot be
    // reached even if their names can be listed.
    if (!folder.isReadable() || !folder.isExecutable())
        return systemErrorText(EACCES);
    return QString();
}

QString ProjectData::rootProblem(QString* where) const
{
    // Without a project file there is nothing to miss, and `*where` is left untouched.
    if (fullPath.isEmpty())
        return QString();
    QString at = workingDirectory;
    // The folder comes first: when it is gone the file is gone too, and the message should name
    // the folder.
    QString problem = folderProblem();
    if (problem.isEmpty()) {
        at = fullPath;
        problem = regularFileProblem(at);
        if (problem.isEmpty() && !QFileInfo(at).isReadable())
            problem = systemErrorText(EACCES);
    }
    if (where)
        *where = at;
    return problem;
}

bool ProjectData::reportRootProblem()
{
    QString where;
    const QString problem = rootProblem(&where);
    if (problem.isEmpty())
        return false;
    reportUnreachable(where, problem);
    return true;
}

void ProjectData::reportUnreachable(const QString& where, const QString& problem)
{
    const Locale* texts = p_data->getLocale();
    // The message is rich text, so a "<" or "&" in a path has to be escaped to show as written.
    // One arg() call fills both places; with two calls in a row, a "%2" inside the path would be
    // taken for the second place.
    critical((texts ? texts->messages.ProjectFolderUnreachable12 : QStringLiteral("%1<br>%2"))
                 .arg(where.toHtmlEscaped(), problem.toHtmlEscaped()));
}

// ---- Reset, chip, corner, flow and tool -----------------------------------

void ProjectData::clear()
{
    // Taken before the first record goes, because a rebuild on the worker thread may be reading
    // them. The mutex is recursive, so a caller that already holds it can call this.
    auto lock = lockForChange();
    clearRecord();
    keptLines.clear();
    readAs.clear();
    olderOptionLines.clear();
    outsideAnswers.clear();
    heldUntilAsked.clear();
    outsideAnswersChanged = false;
    backupFolderRefused = false;
}

void ProjectData::setChip(const QString& chip)
{
    // The project owns its user cells, so they are deleted before the list is emptied; pointers to
    // them held elsewhere end here.
    qDeleteAll(userCells);
    userCells.clear();
    ProjectBase::setChip(chip);
    if (kelProjectData && kelProjectChip) {
        // The old corner belongs to the previous chip, so the new chip's first one takes its
        // place.
        setPvt(kelProjectChip->chip_pvts.isEmpty() ? nullptr : kelProjectChip->chip_pvts.first());
        // A flow the new core also offers is kept along with its tool. Otherwise both are chosen
        // again: with LIB set and a core offering just LUT, the flow drops to NONE_FLOW_TYPE and
        // then becomes LUT with the first tool that has it. If no tool fits, it stays
        // NONE_FLOW_TYPE.
        if (!kelProjectData->core_flows.contains(flow) && currentCompilerData) {
            flow = NONE_FLOW_TYPE;
            chooseDefaultSynthesisTool();
        }
    } else {
        // Both go to null even if one was found, so the two are either set together or not at all.
        kelProjectData = nullptr;
        kelProjectChip = nullptr;
        const Locale* texts = p_data->getLocale();
        const int answer = report(
            Problem::Question, texts ? texts->messages.Question : QStringLiteral("Question"),
            texts ? texts->messages.Question_CannotFindDataForChipDoYouWantToChooseAnother : QString(),
            {texts ? texts->buttons.Yes : QStringLiteral("Yes"), texts ? texts->buttons.No : QStringLiteral("No")});
        // 0 is the first button, Yes.
        if (answer == 0 && chipChooser) {
            const QString chosen = chipChooser->chooseChip();
            // Runs the whole change again for the new name. An unknown one asks again, until the
            // user says No or chooses nothing.
            if (!chosen.isEmpty())
                setChip(chosen);
        }
    }
    projectChanged = true;
}

void ProjectData::setPvt(const QString& name)
{
    if (!kelProjectChip) {
        pvt = nullptr;
    } else {
        ChipPvt* found = nullptr;
        for (ChipPvt* corner : kelProjectChip->chip_pvts)
            if (corner->name == name) {
                found = corner;
                break;
            }
        // An unknown name, such as one from another chip, falls back to the first corner.
        if (!found && !kelProjectChip->chip_pvts.isEmpty())
            found = kelProjectChip->chip_pvts.first();
        if (found)
            pvt = found;
    }
    projectChanged = true;
}

void ProjectData::setPvt(ChipPvt* corner)
{
    if (!kelProjectChip) {
        // A corner is accepted only if it is one of this chip's own objects; one with the same
        // name from another chip gives the first corner instead.
        pvt = nullptr;
    } else if (corner && kelProjectChip->chip_pvts.contains(corner)) {
        pvt = corner;
    } else {
        pvt = kelProjectChip->chip_pvts.isEmpty() ? nullptr : kelProjectChip->chip_pvts.first();
    }
    projectChanged = true;
}

void ProjectData::setFlow(const QString& text)
{
    setFlow(FlowFromString(text));
}

void ProjectData::setFlow(FlowType value)
{
    // A flow the core does not offer is ignored and the current one stays, without marking the
    // project as changed.
    if (!kelProjectData || !kelProjectData->core_flows.contains(value))
        return;
    flow = value;
    projectChanged = true;
}

void ProjectData::setSynthesisTool(const QString& name)
{
    synthesisTool = name;
    currentCompilerData = p_data->getCompilerDataByName(name);
    // An unknown name falls back to the first configured tool, and synthesisTool then takes that
    // tool's shown name. With no tools at all the given name is kept and currentCompilerData stays
    // null, which callers have to test.
    if (!currentCompilerData) {
        const QList<CompilerData*> compilers = p_data->getCompilersData();
        if (!compilers.isEmpty()) {
            currentCompilerData = compilers.first();
            synthesisTool = currentCompilerData->shown_name;
        }
    }
    projectChanged = true;
}

void ProjectData::chooseDefaultSynthesisTool()
{
    if (!kelProjectData)
        return;
    // Tools are the outer loop, so their order counts before the order of the flows. With core
    // flows LIB, LUT and a first tool that has just LUT, that tool is taken with LUT, even if the
    // second tool has both. When nothing matches, flow and tool stay as they were.
    for (CompilerData* compiler : p_data->getCompilersData()) {
        for (FlowType offered : kelProjectData->core_flows) {
            if ((offered == LUT && compiler->has_lut_flow) || (offered == LIB && compiler->has_lib_flow)) {
                flow = offered;
                setSynthesisTool(compiler->name);
                return;
            }
        }
    }
}

// ---- Top file and module ---------------------------------------------------

HDLFileData* ProjectData::getTopFile() const
{
    // Tops are changed on the window's thread alone; a rebuild only reads them.
    for (const char* name : {"hdl", "synth"})
        if (SubDirectory* dir = getSubDirectoryByName(QLatin1String(name)))
            if (dir->topFile())
                return dir->topFile();
    // The "hdl" folder is asked first, so its top wins if both folders have one.
    return nullptr;
}

HdlConstruction* ProjectData::getTopModule() const
{
    // Tops are changed on the window's thread alone; a rebuild only reads them.
    for (const char* name : {"hdl", "synth"})
        if (SubDirectory* dir = getSubDirectoryByName(QLatin1String(name)))
            if (dir->topModule())
                return dir->topModule();
    return nullptr;
}

void ProjectData::setTopModule(const QString& file, const QString& module)
{
    // Two empty names change nothing; they do not clear the present top.
    if (file.isEmpty() && module.isEmpty())
        return;
    auto lock = lockForChange();
    SubDirectory* hdl = getSubDirectoryByName(QStringLiteral("hdl"));
    SubDirectory* synth = getSubDirectoryByName(QStringLiteral("synth"));
    // Both folders are reset before either is set, so the old top cannot remain in one of them
    // beside the new one.
    for (SubDirectory* dir : {hdl, synth})
        if (dir)
            dir->resetTop();
    if (hdl)
        hdl->setTopModule(file, module);
    if (synth)
        synth->setTopModule(file, module);
}

void ProjectData::setDirTopModule(SubDirectory* dir, HDLFileData* file, HdlConstruction* module)
{
    if (!dir)
        return;
    auto lock = lockForChange();
    SubDirectory* hdl = getSubDirectoryByName(QStringLiteral("hdl"));
    SubDirectory* synth = getSubDirectoryByName(QStringLiteral("synth"));
    // "hdl" and "synth" share one top: setting it in "synth" takes it away from "hdl". Any other
    // folder has its own, and setting that leaves these two alone.
    if (dir == hdl || dir == synth) {
        if (hdl)
            hdl->resetTop();
        if (synth)
            synth->resetTop();
    }
    dir->setTop(file, module);
}

// ---- Files -----------------------------------------------------------------

int ProjectData::addFile(const QString& dirName, const QString& path, bool chosen)
{
    auto lock = lockForChange();
    // Looks through every folder, not just the one named, so a file listed elsewhere also counts
    // as done and is not added a second time.
    if (isFileAlreadyInProject(path))
        return 0;
    SubDirectory* dir = getSubDirectoryByName(dirName);
    if (!dir)
        return 1;
    bool accepted = false;
    // Dropping the first character of a pattern leaves the suffix: "*.v" becomes ".v", which
    // accepts "top.v" but not "top.V".
    for (const QString& pattern : dir->data()->extensions)
        if (path.endsWith(pattern.mid(1), Qt::CaseSensitive)) {
            accepted = true;
            break;
        }
    if (!accepted)
        return 1;
    // Starts as a failure, so the file counts as added only if the work ran and returned 0. The
    // work writes to this local variable, so runWork() must not return before it has finished.
    int added = 1;
    runWork(workRunner, [&] { added = dir->addFile(path); });
    if (added != 0) {
        if (!dir->lastError().isEmpty())
            critical(dir->lastError());
        return 1;
    }
    SubDirectory* hdl = getSubDirectoryByName(QStringLiteral("hdl"));
    SubDirectory* synth = getSubDirectoryByName(QStringLiteral("synth"));
    // A top is picked automatically only while neither folder has one, so adding a file never
    // displaces the current choice.
    if ((dir == hdl || dir == synth) && !(hdl && hdl->topFile()) && !(synth && synth->topFile()))
        dir->setAutoTop();
    // Comes last, so a refused file is not noted as the user's own.
    if (chosen)
        chosenByUser(path);
    return 0;
}

bool ProjectData::isFileAlreadyInProject(const QString& path) const
{
    for (SubDirectory* dir : subDirectories)
        if (dir->containsFile(path))
            return true;
    return false;
}

void ProjectData::replaceFile(const QString& oldPath, const QString& newPath)
{
    auto lock = lockForChange();
    for (SubDirectory* dir : subDirectories) {
        // The file may be listed in several folders. Each one replaces its own entry, and a
        // refusal in one does not stop the others.
        const int index = dir->_files.indexOf(oldPath);
        if (index < 0)
            continue;
        if (dir->replaceFile(index, newPath) != 0 && !dir->lastError().isEmpty())
            critical(dir->lastError());
    }
    // Noted as the user's choice only if some folder now lists it.
    if (isFileAlreadyInProject(newPath))
        chosenByUser(newPath);
    const int opened = openedFiles.indexOf(oldPath);
    if (opened >= 0) {
        openedFiles.removeAt(opened);
        // The new path goes to the end: replacing b in a, b, c gives a, c and the new path.
        openedFiles << newPath;
    }
}

void ProjectData::reparseFile(const QString& path)
{
    // Parsing again changes records that a rebuild may be reading.
    auto lock = lockForChange();
    for (SubDirectory* dir : subDirectories)
        if (dir->_files.contains(path) && dir->reparseFile(path) != 0)
            critical(dir->lastError());
}

HDLFileData* ProjectData::getHDLFileDataByFilename(const QString& name) const
{
    // File names can repeat across folders; the first match in folder order is returned. The
    // lookup by path below tells such files apart.
    for (SubDirectory* dir : subDirectories)
        if (HDLFileData* record = dir->getFileDataByName(name))
            return record;
    return nullptr;
}

HDLFileData* ProjectData::getHDLFileDataByAbsoluteFilepath(const QString& path) const
{
    for (SubDirectory* dir : subDirectories)
        if (HDLFileData* record = dir->getFileDataByPath(path))
            return record;
    return nullptr;
}

void ProjectData::addOpenedFile(const QString& path)
{
    // A tab that is already open changes nothing, and its file is not noted as the user's choice
    // again.
    if (openedFiles.contains(path))
        return;
    openedFiles << path;
    projectChanged = true;
    tabChosenByUser(path);
}

// ---- Plain setters -----------------------------------------------------------

void ProjectData::setCellsFile(const QString& path)
{
    // Stores just the path; the cells are read from the file by parseCellFiles().
    cellsTclFile = path;
    projectChanged = true;
    chosenByUser(path);
}

void ProjectData::addAdditionalIcarusFile(const QString& path)
{
    // Duplicates are kept here, and removal takes out one entry at a time: after adding a path
    // twice, one removal leaves it listed once. The other two simulators' lists work the same way.
    additionalIcarusFiles << path;
    projectChanged = true;
}

void ProjectData::addAdditionalGhdlFile(const QString& path)
{
    additionalGhdlFiles << path;
    projectChanged = true;
}

void ProjectData::addAdditionalCvcFile(const QString& path)
{
    additionalCvcFiles << path;
    projectChanged = true;
}

void ProjectData::removeAdditionalIcaruslFile(const QString& path)
{
    // The project counts as changed only if the path was in the list.
    if (additionalIcarusFiles.removeOne(path))
        projectChanged = true;
}

void ProjectData::removeAdditionalGhdlFile(const QString& path)
{
    if (additionalGhdlFiles.removeOne(path))
        projectChanged = true;
}

void ProjectData::removeAdditionalCvcFile(const QString& path)
{
    if (additionalCvcFiles.removeOne(path))
        projectChanged = true;
}

void ProjectData::setAdditionalIcarusOptions(const QString& text)
{
    additionalIcarusOptions = text;
    projectChanged = true;
}

void ProjectData::setAdditionalGhdlOptions(const QString& text)
{
    additionalGhdlOptions = text;
    projectChanged = true;
}

void ProjectData::setAdditionalCvcOptions(const QString& text)
{
    additionalCvcOptions = text;
    projectChanged = true;
}

QList<HdlConstruction*> ProjectData::findTopModuleInFiles(QList<HDLFileData*> files)
{
    return findTopModuleCandidates(files);
}

void ProjectData::startHierarchyRebuild()
{
    // Lowered before the start, since a flag left up by an earlier cancel would end the new run
    // early.
    cancelRebuild = false;
    worker->start();
}

void ProjectData::waitForHierarchy()
{
    // Do not call this while holding `mutex`: a rebuild that has not yet taken it could never
    // finish, and this wait would not end.
    worker->wait();
}

bool ProjectData::isHierarchyRunning() const
{
    return worker->isRunning();
}
