// The main window's project handling: loading and applying a project,
// closing, the commands and the console output.
#include "ZK_GUI.h"

#include "ProgramManager.h"
#include "StartWidget.h"
#include "TerrantResources.h"

#include "console/LiveTcl.h"
#include "console/qtclconsole.h"
#include "consolepanel/ConsoleWidget.h"
#include "editortabs/MainTabWidget.h"
#include "sharedwindows/AboutWidget.h"
#include "flow/DesignFlowRunner.h"
#include "options/RunSettingsWindow.h"
#include "panels/FileSystemModel.h"
#include "panels/HierarchyTreeWidget.h"
#include "panels/LibrariesTreeWidget.h"
#include "panels/ProjectTreeWidget.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SdcEditorWindows.h"
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/ExternalToolWindow.h"
#include "wizards/BlockWizardWindow.h"
#include "wizards/ChipSettingsWindow.h"
#include "wizards/WizardWindows.h"
#include "workspace/WindowSet.h"
#include "config/KelProjectChip.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "programdata/HistoryData.h"
#include "config/KelProjectData.h"
#include "editor/SCodeEditor.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"
#include "ui/DetailedMessageBox.h"
#include "ui/DialogSeam.h"
#include "ui/WidgetHelpers.h"
#include "ui/messageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTreeView>
#include <QUrl>

namespace {

// Lines kept of the previous run's log, and the bytes read of it at most.
const int maxLogLines = 10000;
// The product is 16777216 and is computed in int before it widens to qint64; a first factor of
// 2048 would already overflow.
const qint64 maxLogBytes = 16 * 1024 * 1024;

} // namespace

// The paths are compared as plain strings, so the same file spelled another way goes to the
// session. The newProject flag counts only when the project is already open; the session is given
// the path alone.
void ZK_GUI::loadProject(QString pathToProject, bool newProject)
{
    const ProjectBase* open = programData->getProjectData();
    if (open && open->fullPath == pathToProject) {
        applyProjectData(newProject);
        return;
    }
    // A successful open is applied through the session's opened().
    if (session)
        session->open(pathToProject);
}

// The top file decides which flow steps can start. With a top in hdl the full flow and logic
// synthesis are on and physical synthesis is off; with a top only in synth it is the reverse; with
// neither, or with no project, all three are off.
void ZK_GUI::setRunCommandsByTop()
{
    const ProjectBase* project = programData->getProjectData();
    const SubDirectory* hdl = project ? project->getSubDirectoryByName(QStringLiteral("hdl")) : nullptr;
    const SubDirectory* synth = project ? project->getSubDirectoryByName(QStringLiteral("synth")) : nullptr;
    const bool hdlTop = hdl && hdl->topFile();
    aRunFullDesignFlow->setEnabled(hdlTop);
    aRunLogicSynthesis->setEnabled(hdlTop);
    aRunPhysicalSynthesis->setEnabled(!hdlTop && synth && synth->topFile());
}

// Switches between the idle and the running state: Stop is on exactly when the others are off. The
// three flow actions are left alone, because setRunCommandsByTop sets them from the top file. The
// console may not exist yet when this is called, hence the check.
void ZK_GUI::setRunEnabled(bool enabled)
{
    for (QAction* action : {aOpenProject, aNewProject, aRun})
        action->setEnabled(enabled);
    aStop->setEnabled(!enabled);
    windows->setRunEnabled(enabled);
    if (consoleWidget)
        consoleWidget->setClearButtonEnabled(enabled);
}

// Brings the panels and windows in line with the project that programData holds. A project without
// its data or its chip is reported before anything is touched, so the code below can use both
// without further checks.
void ZK_GUI::applyProjectData(bool newProject)
{
    ProjectBase* project = programData->getProjectData();
    const Locale* texts = programData->getLocale();
    if (!project || !project->kelProjectData || !project->kelProjectChip) {
        messageBox(this, QMessageBox::Critical, texts->messages.Error, texts->messages.ErrorWhileLoadingProject,
                   texts->buttons.Ok);
        return;
    }
    wTab->setEditAndSaveToolsEnabled(false);
    setRunCommandsByTop();
    projectTree->regenerate();
    projectTree->applyProjectData();
    if (ProjectData* model = ProjectData::of(programData))
        hierarchyTree->setTopModule(model->getTopModule());
    librariesTree->regenerate();

    // The view needs its own root index: setting the model's root path alone does not narrow what
    // a tree view shows.
    const QString folder = project->workingDirectory + QLatin1Char('/');
    projectExplorerModel->setRootPath(folder);
    projectExplorerTree->setRootIndex(projectExplorerModel->index(folder));
    projectExplorerTree->sortByColumn(0, Qt::AscendingOrder);

    // The registered windows: reset, the project's option values, applied.
    windows->resetForProject();
    programData->applyProjectVariables();
    windows->applyProject(newProject);
    // A stopped run still ending gives the run commands back at its end.
    if (runner->isHierarchyParsed() && !runner->isRegisteredProcessRunning())
        setRunEnabled(true);
    setWindowTitle(QStringLiteral("Project: %1").arg(project->projectName));

    // The clear comes before the earlier log is printed; the other way round it would wipe that
    // log.
    consoleWidget->clearAll();
    showPreviousLog();
    // With false the user gets no question, and the result is not needed: loading goes on even
    // when the project folder cannot be reached. It runs before reopenFiles, so missing files have
    // been dealt with when the tabs open.
    checkProjectFiles(false);
    reopenFiles();
    if (newProject)
        projectTree->expandTopItem();
    updateLibraryReferenceVisibility();
}

// Prints the end of the project's log file, bounded first by bytes and then by lines. It uses the
// project without a null check, so call it only once a project is loaded, as applyProjectData
// does.
void ZK_GUI::showPreviousLog()
{
    const ProjectBase* project = programData->getProjectData();
    QFile log;
    QString reason;
    const QString path = project->workingDirectory + QLatin1Char('/') + project->projectName + QStringLiteral(".log");
    // A project that has never been run has no log, so failing to open it is normal and stays
    // silent; the reason is not shown.
    if (!openRegularFile(log, path, &reason, QIODevice::Text))
        return;
    const QDateTime written = QFileInfo(path).lastModified();
    // Only the last lines are shown: a huge log is read from near its end.
    const bool tail = log.size() > maxLogBytes;
    // A log of 20971520 bytes, for example, is read from offset 4194304, which leaves exactly
    // maxLogBytes to read.
    if (tail)
        log.seek(log.size() - maxLogBytes);
    QByteArray bytes = log.read(maxLogBytes);
    // When the part read holds no newline, indexOf gives -1, the count becomes 0 and nothing is
    // removed.
    if (tail)
        bytes.remove(0, bytes.indexOf('\n') + 1); // the line cut by the seek
    // Text is taken only up to the first zero byte; whatever follows it is dropped.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.trimmed().isEmpty())
        return; // an empty log (cleared) says nothing about a run
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.size() > maxLogLines) {
        // Text that ends in a newline splits into one extra, empty last entry, and the window ends
        // just before it. With 12000 such lines the list has 12001 entries, last is 12000, and
        // mid(2000, 10000) returns entries 2000 to 11999.
        const int last = lines.size() - 1;
        lines = lines.mid(last - maxLogLines, maxLogLines);
    }
    consoleWidget->printEarlierLog(lines.join(QLatin1Char('\n')), written);
}

// Opens a tab for each listed file that still exists and drops the entries of those that do not.
// With three entries, one deleted and one not allowed to open, two entries stay and one tab opens.
// Without a ProjectData model there is no permission to ask for, and each existing file opens.
void ZK_GUI::reopenFiles()
{
    ProjectBase* project = programData->getProjectData();
    if (!project)
        return;
    const ProjectData* model = ProjectData::of(programData);
    QStringList kept;
    for (const QString& path : project->openedFiles) {
        if (!QFileInfo(path).isFile())
            continue;
        kept << path;
        // A tab file outside the folder that the user did not let in keeps
        // its entry, unopened.
        if (!model || model->tabMayOpen(path))
            wTab->openFileInTab(path, false, -1, -1);
    }
    // The list is replaced after the loop, because the loop is still walking the old one.
    project->openedFiles = kept;
}

// The reference belongs to the chip, so this is called again after a project is applied and after
// the chip changes. The action is hidden when there is no project, no chip, or no reference given.
void ZK_GUI::updateLibraryReferenceVisibility()
{
    const ProjectBase* project = programData->getProjectData();
    aLibraryReference->setVisible(project && project->kelProjectChip
                                  && !project->kelProjectChip->chip_library_reference.isEmpty());
}

// The tabs are asked afresh on each call, which lets askToSaveModifiedTabs use a second call to
// see whether saving worked.
QStringList ZK_GUI::modifiedFiles() const
{
    QStringList paths;
    for (int i = 0; i < wTab->count(); ++i) {
        if (wTab->isModified(i))
            paths << wTab->getEditor(i)->filename();
    }
    return paths;
}

// Each step may refuse, and a refusal ignores the event, so the window stays with its tabs.
// Nothing is closed until the console, the running process, the modified tabs, the tool windows
// and the project save have all agreed.
void ZK_GUI::closeEvent(QCloseEvent* event)
{
    // A command running in the console ends first; the close comes again then.
    if (LiveTcl::instance()->stopThen(this, [this] { close(); })) {
        event->ignore();
        return;
    }
    if (!stopRegisteredProcess()) {
        event->ignore();
        return;
    }
    // The layout is stored before the questions, so it is kept even when the user then cancels the
    // close.
    programData->saveWindowState(saveState(0));
    // The windows' unsaved work before the project's save: a save there may
    // name a file in the project.
    if (!askToSaveModifiedTabs() || !windows->mayCloseProject() || !saveProjectBeforeClose()) {
        event->ignore();
        return;
    }
    // The remaining tabs move down after each close, so the first one is taken until none is left.
    // The loop ends only because the forced close removes the tab without asking.
    while (wTab->count() > 0)
        wTab->closeTab(0, true);
    event->accept();
    // By Qt's default the application quits when its last visible window without a parent closes;
    // one left open would keep it running.
    QApplication::closeAllWindows();
}

// True means that the user agreed or that there was nothing to ask, not that the process has
// ended: the stop is requested and the method returns without waiting.
bool ZK_GUI::stopRegisteredProcess()
{
    // A process already stopped is not asked about again.
    if (runner->isRegisteredProcessRunning() && !runner->isStopping()) {
        const Locale* texts = programData->getLocale();
        // messageBox returns the position of the chosen button, counted from 0, so 0 is Yes here.
        const int answer = messageBox(nullptr, QMessageBox::Question, texts->messages.Question,
                                      texts->messages.ProcessIsRunningDoYouWantToAbortIt, texts->buttons.Yes,
                                      texts->buttons.Cancel);
        if (answer != 0)
            return false;
    }
    // Asks a registered process to end; the run commands come back with its end.
    runner->slotStop();
    return true;
}

// Must come before any tab is closed, since closing with force no longer asks. Callers go on only
// when it returns true; with no modified tab it does so without a question.
bool ZK_GUI::askToSaveModifiedTabs()
{
    const QStringList modified = modifiedFiles();
    if (modified.isEmpty())
        return true;
    const Locale* texts = programData->getLocale();
    const QString text = modified.size() == 1
                             ? texts->messages.Question_OneFileHasBeenChangedDoYouWantToSaveIt
                             : texts->messages.Question_Files1HaveBeenChangedDoYouWantToSaveThem.arg(modified.size());
    DetailedMessageBox question(this, QMessageBox::Question, texts->messages.Question, text,
                                modified.join(QStringLiteral("<br>")), texts->buttons.Yes, texts->buttons.No,
                                texts->buttons.Cancel, texts->buttons.ShowDetails);
    // Escape keeps the modified tabs: it counts as Cancel.
    question.setCloseResult(2);
    const int answer = question.exec();
    if (answer == 2)
        return false;
    if (answer != 1)
        return true;
    wTab->slotSaveAll();
    // A save that failed or was cancelled keeps the window and its tabs.
    return modifiedFiles().isEmpty();
}

// The questions come in the same order as in closeEvent, but a running console command is handled
// differently: here it refuses the switch, while closeEvent stops it and closes again afterwards.
bool ZK_GUI::prepareProjectSwitch()
{
    const Locale* texts = programData->getLocale();
    // The running command works on the open project: it stays.
    if (LiveTcl::instance()->isRunning()) {
        messageBox(this, QMessageBox::Information, texts->messages.Info,
                   texts->messages.TclCommandIsRunningStopItFirst, texts->buttons.Ok);
        return false;
    }
    // A tool that is already being stopped is not asked about again. The same test in
    // stopRegisteredProcess below keeps the user from being asked twice once the stop is under
    // way.
    if (runner->isAnyToolProcessing() && !runner->isStopping()) {
        const int answer = messageBox(
            this, QMessageBox::Question, texts->messages.Question,
            texts->messages.Question_1IsProcessingDoYouWantToStopExecuting.arg(runner->currentProcessingTool()),
            texts->buttons.Yes, texts->buttons.No);
        if (answer != 0)
            return false;
        runner->slotStop();
    }
    if (!stopRegisteredProcess())
        return false;
    programData->saveWindowState(saveState(0));
    if (!askToSaveModifiedTabs() || !windows->mayCloseProject())
        return false;
    // A reload takes the project file as it is: nothing is written over it.
    return (session && session->isReloading()) || saveProjectBeforeClose();
}

// Only the Kept result blocks the close; any other result, and having no project at all, lets it
// go on.
bool ZK_GUI::saveProjectBeforeClose()
{
    ProjectData* project = ProjectData::of(programData);
    // Cancel over a project file changed on disk keeps the window.
    return !project || project->saveFile(true) != ProjectData::SaveResult::Kept;
}

void ZK_GUI::slotProjectClosing()
{
    // The user has answered for the modified tabs in prepareProjectSwitch.
    while (wTab->count() > 0)
        wTab->closeTab(0, true);
    windows->projectClosing();
}

// ---- Commands -------------------------------------------------------------

void ZK_GUI::slotPrintToConsole(QString text)
{
    consoleWidget->printText(text);
}

void ZK_GUI::slotQuit()
{
    // Quit runs the close sequence, which asks about unsaved work.
    close();
}

void ZK_GUI::slotNewProject()
{
    if (!projectWizard)
        return;
    // The dialog flag keeps the wizard a window of its own although it now has a parent. Changing
    // the parent or the flags hides a widget in Qt, so show() has to come after both.
    projectWizard->setParent(this, Qt::Dialog);
    projectWizard->setWindowFlags(projectWizard->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    projectWizard->show();
    projectWizard->raise();
    projectWizard->activateWindow();
}

// Opens no project itself: it refreshes the start window and shows it, and the choice is made
// there.
void ZK_GUI::slotOpenProject()
{
    if (!p_manager || !p_manager->g_startWidget)
        return;
    p_manager->g_startWidget->updateWindow();
    p_manager->g_startWidget->show();
}

// Open tabs are checked against the disk before they are saved, and the project file is written
// last. slotChipChanged, slotCellCreated and prepareRun keep the same order.
void ZK_GUI::slotSaveProject()
{
    wTab->checkTabFilesChanged();
    wTab->slotSaveAll();
    if (ProjectData* project = ProjectData::of(programData))
        project->save();
}

void ZK_GUI::slotOpenProjectDirectory()
{
    if (const ProjectBase* project = programData->getProjectData())
        OpenDirectory(project->workingDirectory);
}

// The file is opened here only to find out whether it is a readable regular file, so that a
// missing document gives a message from this window. It is closed again before the path is handed
// on.
void ZK_GUI::openDocument(const QString& path)
{
    QFile file;
    QString reason;
    if (!openRegularFile(file, path, &reason)) {
        const Locale* texts = programData->getLocale();
        messageBox(this, QMessageBox::Critical, texts->messages.Error, texts->messages.CannotOpenFile1.arg(path),
                   texts->buttons.Ok);
        return;
    }
    file.close();
    DialogSeam::openUrl(QUrl::fromLocalFile(path));
}

void ZK_GUI::slotUserManual()
{
    openDocument(absolutePath(programData->getManualFilename(), programData->getDocumentsDir()));
}

// Unlike the manual, which is looked up from the documents folder, this path is taken relative to
// the folder of the chip's configuration.
void ZK_GUI::slotLibraryReference()
{
    const ProjectBase* project = programData->getProjectData();
    if (!project || !project->kelProjectChip)
        return;
    openDocument(absolutePath(project->kelProjectChip->chip_library_reference, project->kelProjectChip->configDir));
}

void ZK_GUI::slotAboutQt()
{
    QMessageBox::aboutQt(this, QStringLiteral("About Qt"));
}

void ZK_GUI::slotAboutProgram()
{
    auto* about = new AboutWidget(programData, terrantAboutSource(), this);
    // Each About builds a new box; a closed one goes away.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void ZK_GUI::slotTopChanged()
{
    setRunCommandsByTop();
}

void ZK_GUI::slotProjectExplorerDoubleClicked(const QModelIndex& index)
{
    const QString path = projectExplorerModel->filePath(index);
    if (QFileInfo(path).isDir())
        return;
    if (path.endsWith(QLatin1String(".sdc"), Qt::CaseInsensitive)) {
        const Locale* texts = programData->getLocale();
        const int answer = messageBox(this, QMessageBox::Question, texts->messages.Question,
                                      texts->messages.Question_OpenSDCFile, texts->buttons.SdcFormat,
                                      texts->buttons.TxtFormat);
        // The first button, 0, means the SDC editor. That choice ends here even when no such
        // window is registered; the other answer falls through to an ordinary text tab.
        if (answer == 0) {
            if (auto* sdc = windows->window<SdcEditor>(QLatin1String(kSdcEditorWindowId)))
                sdc->openSdcFile(path);
            return;
        }
    }
    wTab->openFileInTab(path, false, -1, -1);
}

// Work under the old labels is saved first; then the tree, the run options, the history and the
// block wizard follow the new chip. The panels are refreshed even when there is no project, which
// is why it is tested separately for the save and the history.
void ZK_GUI::slotChipChanged(QString family, QString chip)
{
    wTab->checkTabFilesChanged();
    wTab->slotSaveAll();
    ProjectData* project = ProjectData::of(programData);
    if (project)
        project->save();
    if (projectTree->topLevelItemCount() > 0)
        projectTree->topLevelItem(0)->setText(0, QStringLiteral("%1 (%2)").arg(family, chip));
    // Run options chosen for the former chip are not carried over: the window is set up again and
    // then put to its defaults.
    if (RunSettingsWindow* run = runSettingsWindow()) {
        run->reinitWindow();
        run->setToDefaults(true);
    }
    if (project && programData->getHistoryData())
        programData->getHistoryData()->setChip(project->fullPath, chip);
    updateLibraryReferenceVisibility();
    if (auto* wizard = windows->window<BlockWizardWindow>(QLatin1String(kBlockWizardWindowId)))
        wizard->reinit();
}

namespace {

// The Tcl command that sources `path`, the path quoted as one word.
QString sourceCommand(const QString& path)
{
    // The array below holds a pointer into these bytes, so they need a named variable that lives
    // until the merge is done.
    const QByteArray native = path.toUtf8();
    const char* words[] = {"source", native.constData()};
    // Tcl_Merge quotes each word where needed: the path /a b/c.tcl gives source {/a b/c.tcl},
    // which Tcl reads as one argument. The result is allocated by Tcl and must go back through
    // Tcl_Free, after the text has been copied into the QString.
    char* merged = Tcl_Merge(2, words);
    const QString command = QString::fromUtf8(merged);
    Tcl_Free(merged);
    return command;
}

} // namespace

void ZK_GUI::slotCellCreated(QString file, QString script, bool createNew)
{
    // The new cell joins the project, and its script runs, once a command
    // running in the console is over.
    if (LiveTcl::instance()->whenFinished(this, [this, file, script, createNew] {
            slotCellCreated(file, script, createNew);
        }))
        return;
    ProjectData* project = ProjectData::of(programData);
    if (!project)
        return;
    session->addFile(QStringLiteral("hdl"), file);
    projectTree->regenerate();
    const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
    // The hierarchy is refreshed only when the file really is among the hdl files after the
    // addition.
    if (hdl && hdl->getFileDataByPath(file))
        hierarchyTree->setTopModule(project->getTopModule());
    librariesTree->regenerate();
    // The script runs only for a newly created cell, and only when there is a Tcl console to run
    // it in.
    if (!script.isEmpty() && createNew && consoleWidget->tclConsole()) {
        // Tcl's source reads the script itself: one a stopped save left cut
        // is put back first, or not read.
        const QString cut = cutFileProblem(script);
        if (!cut.isEmpty()) {
            consoleWidget->printText(QStringLiteral("%1: couldn't read file \"%2\": %3")
                                         .arg(programData->getLocale()->messages.Error, script, cut));
        } else {
            // The code is required by the call but not examined: the saving below follows whether
            // or not the script succeeded.
            int result = 0;
            consoleWidget->tclConsole()->interpretCommand(sourceCommand(script), &result);
        }
    }
    // This comes after the script, which may have changed files that are open in tabs.
    wTab->checkTabFilesChanged();
    wTab->slotSaveAll();
    project->save();
}

// Makes the file the simulation top, with its first design unit as top module. If the second unit
// of the same file was on top, choosing the file again goes back to the first and counts as a
// change.
void ZK_GUI::slotSetTopSimulate(const QString& path)
{
    ProjectData* project = ProjectData::of(programData);
    HDLFileData* record = project ? project->getHDLFileDataByAbsoluteFilepath(path) : nullptr;
    SubDirectory* sim = project ? project->getSubDirectoryByName(QStringLiteral("sim")) : nullptr;
    // A file without design units cannot name the top module: the top stays.
    if (!record || !sim || record->modules.isEmpty())
        return;
    {
        // The lock starts out empty and takes the session's mutex only if there is a session. The
        // block releases it before the tree is regenerated.
        std::unique_lock<std::recursive_mutex> lock;
        if (session)
            lock = session->lock();
        // The user chose another test bench: the project has changed.
        if (sim->topFile() != record || sim->topModule() != record->modules.first())
            project->projectChanged = true;
        sim->setTop(record, record->modules.first());
    }
    projectTree->regenerate();
}

// Picks another unit within the current simulation top file; the file itself stays. The first unit
// with the given name wins, and an unknown name leaves the top as it was.
void ZK_GUI::slotSetSimulateTopModule(const QString& module)
{
    ProjectData* project = ProjectData::of(programData);
    SubDirectory* sim = project ? project->getSubDirectoryByName(QStringLiteral("sim")) : nullptr;
    if (!sim || !sim->topFile())
        return;
    for (HdlConstruction* unit : sim->topFile()->modules) {
        if (unit->name == module) {
            std::unique_lock<std::recursive_mutex> lock;
            if (session)
                lock = session->lock();
            // The comparison has to come before setTop, which would make both sides equal.
            // Choosing the current unit again does not mark the project as changed.
            if (sim->topModule() != unit)
                project->projectChanged = true;
            sim->setTop(sim->topFile(), unit);
            break;
        }
    }
    projectTree->regenerate();
}

void ZK_GUI::slotAddSimulateFiles(const QStringList& files)
{
    ProjectData* project = ProjectData::of(programData);
    if (!project)
        return;
    for (const QString& file : files)
        session->addFile(QStringLiteral("sim"), file);
    // Regenerated once after the loop, not after each file.
    projectTree->regenerate();
}

// ---- Flow run -------------------------------------------------------------

bool ZK_GUI::isAnyToolProcessing() const
{
    return runner->isAnyToolProcessing();
}

QString ZK_GUI::currentProcessingTool() const
{
    return runner->currentProcessingTool();
}

// The checks that can refuse come first, so a refused run leaves the console and the open files
// alone. Only then is the console cleared, the parse waited for, and everything saved for the
// tools to read.
bool ZK_GUI::prepareRun()
{
    ProjectData* project = ProjectData::of(programData);
    if (!project)
        return false;
    const Locale* texts = programData->getLocale();
    if (!project->getTopFile()) {
        messageBox(this, QMessageBox::Warning, texts->messages.Warning, texts->messages.ThereIsNoCurrentTopModule,
                   texts->buttons.Ok);
        return false;
    }
    const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
    const SubDirectory* synth = project->getSubDirectoryByName(QStringLiteral("synth"));
    // One source of files is enough: an empty hdl folder passes as long as synth has a file.
    if ((!hdl || hdl->files().isEmpty()) && (!synth || synth->files().isEmpty())) {
        messageBox(this, QMessageBox::Critical, texts->messages.Error, texts->messages.NoHDLFiles, texts->buttons.Ok);
        return false;
    }
    if (!checkProjectFiles(true))
        return false;
    consoleWidget->clearAll();
    consoleWidget->slotSwitchToWindow(ConsoleWidget::StdOut);
    // Events are handled in passes of up to 50 ms while waiting, so the window does not freeze.
    // Other slots can therefore run before this loop ends.
    while (!runner->isHierarchyParsed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    wTab->checkTabFilesChanged();
    wTab->slotSaveAll();
    project->save();
    return true;
}

// The list of missing files is shown in either mode; ask only adds the question whether to go on.
// Without a session there is nothing to compare with, and the check passes.
bool ZK_GUI::checkProjectFiles(bool ask)
{
    if (!session)
        return true;
    // Every file would look gone: nothing is removed.
    if (session->reportRootProblem())
        return false;
    const Locale* texts = programData->getLocale();
    const QStringList missing = session->missingFiles();
    if (missing.isEmpty())
        return true;
    DetailedMessageBox box(nullptr, QMessageBox::Information, texts->messages.Info,
                           texts->messages.SomeFilesHaveBeenRemovedFromProject, missing.join(QLatin1Char('\n')),
                           texts->buttons.Ok, texts->buttons.ShowDetails);
    box.exec();
    // Before a run the files leave the project only when the user goes on.
    if (ask
        && messageBox(this, QMessageBox::Question, texts->messages.Question,
                      texts->messages.Question_SomeFilesHaveBeenRemovedDoYouWantToContinue, texts->buttons.Yes,
                      texts->buttons.No)
               != 0)
        return false;
    // The request goes out as the tree's own signal, so these files take the same way out of the
    // project as a removal made there. A request may be turned down, so the outcome is read again
    // below.
    for (const QString& path : missing)
        emit projectTree->signalRemoveRequest(path, true);
    // The file is written without the files that left (a tab kept open
    // keeps its file), and the console names them.
    QStringList removed = missing;
    for (const QString& path : session->missingFiles())
        removed.removeAll(path);
    ProjectData* project = ProjectData::of(programData);
    if (!removed.isEmpty() && project && QFileInfo(project->fullPath).isWritable() && !project->save())
        qWarning().noquote() << QStringLiteral("Warning: %1 no longer lists the files that are missing: %2")
                                    .arg(project->fullPath, removed.join(QStringLiteral(", ")));
    return true;
}

// The three run slots differ only in the stage they pass on. When prepareRun refuses, nothing more
// is shown here, since it gives its own messages.
void ZK_GUI::slotRun()
{
    if (prepareRun())
        runner->run(DesignFlowRunner::FullDesignFlow);
}

void ZK_GUI::slotRunLogicSynthesis()
{
    if (prepareRun())
        runner->run(DesignFlowRunner::LogicSynthesis);
}

void ZK_GUI::slotRunPhysicalSynthesis()
{
    if (prepareRun())
        runner->run(DesignFlowRunner::PhysicalSynthesis);
}

void ZK_GUI::slotSetProcessToStop(QProcess* process)
{
    runner->slotSetProcessToStop(process);
}

// Stops at once, without the question that stopRegisteredProcess asks.
void ZK_GUI::slotStop()
{
    runner->slotStop();
}
