/*
 * Builds the main window around the editor tabs and links its panels, dialogs and design flow
 * runner through signals and slots. Construction follows a fixed order: the window set, the editor
 * tabs, then actions, menus, toolbars and docks, and last the runner, the console and the
 * connections between the panels. The parts share one programData, from which texts, fonts, icons
 * and the current project are read. User commands arrive as QAction signals, and the runner
 * answers with signals to the console, the status bar and the Run and Stop actions. A project is
 * loaded once this is in place.
 */
#include "ZK_GUI.h"

#include "sharedwindows/AboutWidget.h"
#include "ProgramManager.h"
#include "StartWidget.h"

#include "config/ExternalToolData.h"
#include "consolepanel/ConsoleWidget.h"
#include "editortabs/MainTabWidget.h"
#include "flow/DesignFlowRunner.h"
#include "options/RunSettingsWindow.h"
#include "panels/FileSystemModel.h"
#include "panels/HierarchyTreeWidget.h"
#include "panels/LibrariesTreeWidget.h"
#include "panels/ProjectTreeWidget.h"
#include "hdl/HDLFileData.h"
#include "sources/SubDirectory.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "options/OptionsWindows.h"
#include "simulation/AnalyzeSyntaxWindow.h"
#include "simulation/SimulatorWindow.h"
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/EditFontDialog.h"
#include "toolwindows/ExternalToolWindow.h"
#include "toolwindows/ToolWindows.h"
#include "wizards/BlockWizardWindow.h"
#include "wizards/ChipSettingsWindow.h"
#include "wizards/ProjectWizardWindow.h"
#include "wizards/WizardWindows.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WindowSet.h"
#include "editor/SCodeEditor.h"
#include "programdata/ProjectBase.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// init() runs before the session's signals are connected and before loadProject(), so the slots
// that react to an opened project find the panels in place. Without a session neither the close
// guard nor the signals are set up, but loadProject() is still called.
ZK_GUI::ZK_GUI(ProgramManager* manager, QString pathToProject, bool newProject, QWidget* parent)
    : QMainWindow(parent)
    , p_manager(manager)
    , programData(manager->g_programData)
    , session(ProjectSession::of(manager->g_programData))
{
    zk_gui = this;
    init();
    if (session) {
        session->setCloseGuard(this, [this] { return prepareProjectSwitch(); });
        connect(session, &ProjectSession::aboutToClose, this, &ZK_GUI::slotProjectClosing);
        connect(session, &ProjectSession::opened, this, [this](bool created) { applyProjectData(created); });
    }
    loadProject(pathToProject, newProject);
    // Centres the window on the primary screen. move() takes a top left corner, so the frame is
    // first centred as a rectangle: an 800 by 800 frame on a 1920 by 1080 screen ends near (560,
    // 140). With no screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

ZK_GUI::~ZK_GUI()
{
    // The constructor overwrites zk_gui, so with two windows the older one must leave the pointer
    // to the newer one in place when it is destroyed.
    if (zk_gui == this)
        zk_gui = nullptr;
}

RunSettingsWindow* ZK_GUI::runSettingsWindow() const
{
    // Looked up by id on every call instead of being kept in a member. The callers here test the
    // result for null, which stands for a window that is not in the set.
    return windows->window<RunSettingsWindow>(QLatin1String(kRunSettingsWindowId));
}

AllSettingsWindow* ZK_GUI::settingsWindow() const
{
    return windows->window<AllSettingsWindow>(QLatin1String(kSettingsWindowId));
}

ChipSettingsWindow* ZK_GUI::chipDialog() const
{
    return windows->window<ChipSettingsWindow>(QLatin1String(kChipSettingsWindowId));
}

QList<ExternalToolWindow*> ZK_GUI::toolWindows() const
{
    // Collected by type and not by id, because there can be several external tool windows.
    return windows->windows<ExternalToolWindow>();
}

// ---- Factories of the panels and windows ---------------------------------

MainTabWidget* ZK_GUI::createEditorTabs(QWidget* parent)
{
    return new MainTabWidget(programData, parent, this);
}

ConsoleWidget* ZK_GUI::createConsolePanel(QWidget* parent)
{
    return new ConsoleWidget(programData, parent);
}

ProjectTreeWidget* ZK_GUI::createProjectTreePanel(QWidget* parent)
{
    return new ProjectTreeWidget(programData, parent);
}

HierarchyTreeWidget* ZK_GUI::createHierarchyPanel(QWidget* parent)
{
    return new HierarchyTreeWidget(programData, parent);
}

LibrariesTreeWidget* ZK_GUI::createLibrariesPanel(QWidget* parent)
{
    return new LibrariesTreeWidget(parent, programData);
}

FileSystemModel* ZK_GUI::createProjectExplorerModel()
{
    // The model belongs to the main window, while the tree view that shows it belongs to its dock.
    return new FileSystemModel(this);
}

// ---- Construction ---------------------------------------------------------

void ZK_GUI::init()
{
    centralWidget = new QWidget(this);
    auto* central = new QVBoxLayout(centralWidget);
    // The editor tabs ask the settings window for its font while they are built.
    createWindows();
    // The tabs must exist before initUi(), which connects dialogs to wTab and fills the File and
    // Edit menus from the actions of the tabs. slotTabChanged() may already run during that time,
    // since it uses nothing but programData and wTab.
    wTab = createEditorTabs(centralWidget);
    connect(wTab, &QTabWidget::currentChanged, this, &ZK_GUI::slotTabChanged);
    initUi();
    // Saving a file in an editor tab saves the project as well.
    connect(wTab, &MainTabWidget::signalFileSaved, this, &ZK_GUI::slotSaveProject);
    central->setSpacing(0);
    central->setContentsMargins(0, 0, 0, 0);
    central->addWidget(wTab);
    setCentralWidget(centralWidget);
    updateStyle();
    setWindowTitle(QStringLiteral("Project: "));
    if (programData->getIcons())
        setWindowIcon(programData->getIcons()->terrant);
    resize(800, 800);
    statusBar->showMessage(QStringLiteral("Project Ready"));
    // updateLocale() uses the menus, actions, docks and trees without testing them for null, so it
    // can be called only after initUi() has made them.
    updateLocale();
    // Qt finds docks and toolbars by object name here, so they must all have been created and
    // named before. The number is the version of the saved state; if it differs from the one used
    // for saving, or if the state is empty, nothing is restored and the default layout stays. The
    // state covers docks and toolbars but not the size of the window, which comes from resize().
    restoreState(programData->loadWindowState(), 0);
}

void ZK_GUI::initUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZK_GUI Class"));
    if (p_manager) {
        projectWizard = p_manager->g_projectWizard;
        if (p_manager->g_startWidget)
            p_manager->g_startWidget->setGui(this);
    }
    // The order of these calls matters. The actions come before the menus, the toolbars and the
    // project dock, which all use them. The console slots connected in connectWindows() need
    // consoleWidget only once a font dialog emits, so the console may be built later.
    connectWindows();
    initActions();
    initMainMenu();
    initFileToolBar();
    initEditToolBar();
    initRunToolBar();
    initToolsToolBar();
    initStatusBar();
    initProjectDock();
    initProjectExplorerDock();
    initProjectHierarchyDock();
    initProjectLibrariesDock();

    // Each call lays the second dock over the first, so the chain puts four docks into one tab
    // group, including the two that were added on the right side. raise() below brings the project
    // dock to the front of that group.
    tabifyDockWidget(projectDock, projectExplorerDock);
    tabifyDockWidget(projectExplorerDock, projectHierarchyDock);
    tabifyDockWidget(projectHierarchyDock, projectLibrariesDock);
    windows->addDocks(this);
    projectDock->raise();

    runner = new DesignFlowRunner(programData, this);
    // The runner takes its run options from this window, which passes on the values of the run
    // settings window through toStringList() and the similar methods further down.
    runner->setRunSettings(this);
    // The console must be built before the next lines, which connect the runner's output to
    // consoleWidget.
    initConsoleDock();
    connect(runner, &DesignFlowRunner::signalPrint, consoleWidget, &ConsoleWidget::printText);
    connect(runner, &DesignFlowRunner::signalScrollDown, consoleWidget, &ConsoleWidget::scrollDown);
    connect(runner, &DesignFlowRunner::signalSaveLog, consoleWidget, &ConsoleWidget::saveLog);
    connect(runner, &DesignFlowRunner::signalRunEnabled, this, &ZK_GUI::setRunEnabled);
    // Stop is switched off as soon as stopping begins, so it cannot be requested twice.
    // hierarchyUpdateFinished() respects this by asking isStopping() before it enables the action
    // again.
    connect(runner, &DesignFlowRunner::signalStopping, this, [this] { aStop->setEnabled(false); });
    connect(runner, &DesignFlowRunner::signalStatusMessage, this,
            [this](const QString& text) { statusBar->showMessage(text); });
    // Errors use the overload that takes two numbers after the file; the trees in connectPanels()
    // use the one with two strings.
    connect(consoleWidget, &ConsoleWidget::signalOpenError, wTab,
            QOverload<QString, int, int>::of(&MainTabWidget::slotOpenFile));
    connectPanels();

    connect(projectExplorerTree, &QTreeView::doubleClicked, this, &ZK_GUI::slotProjectExplorerDoubleClicked);
}

void ZK_GUI::createWindows()
{
    // The windows get a function for printing and not the console panel itself, because
    // initConsoleDock() builds the panel only later.
    WindowContext context;
    context.programData = programData;
    context.session = session;
    context.parent = this;
    context.print = [this](const QString& text) { slotPrintToConsole(text); };
    // Without a manager or a registry the set is built from this empty registry. windows is
    // therefore never null afterwards, and the lookups by id or type find nothing. Being static,
    // the registry also outlives this call.
    static const WindowRegistry none;
    windows = std::make_unique<WindowSet>(p_manager && p_manager->windowRegistry() ? *p_manager->windowRegistry()
                                                                                    : none,
                                          context);
}

void ZK_GUI::connectWindows()
{
    // The windows whose signals reach the main window itself.
    if (AllSettingsWindow* settings = settingsWindow()) {
        // Each window is looked up and its connections are left out when it is missing, so the
        // main window also works with a smaller registry.
        connect(settings, &AllSettingsWindow::updateLocaleNeeded, this, &ZK_GUI::slotUpdateLocale);
        connect(settings, &AllSettingsWindow::updateStyleNeeded, this, &ZK_GUI::slotUpdateStyle);
        // Both dialogs are kept in members for the font slots, which use them without a null test.
        // Those slots are reached through the connections below, which exist only when the dialogs
        // do.
        applicationFontDialog = settings->getEditAppFontDialog();
        consoleFontDialog = settings->getEditConsoleFontDialog();
        // The three signals of a font dialog share one pattern: fontSelected shows the font as a
        // preview, accepted stores it, and rejected brings the stored one back. The editor font
        // follows the same pattern, but its signals go straight to the editor tabs.
        connect(applicationFontDialog, &EditFontDialog::fontSelected, this, &ZK_GUI::slotApplicationFontChanged);
        connect(applicationFontDialog, &EditFontDialog::accepted, this, &ZK_GUI::slotApplicationFontAccepted);
        connect(applicationFontDialog, &EditFontDialog::rejected, this, &ZK_GUI::slotApplicationFontRejected);
        connect(consoleFontDialog, &EditFontDialog::fontSelected, this, &ZK_GUI::slotConsoleFontChanged);
        connect(consoleFontDialog, &EditFontDialog::accepted, this, &ZK_GUI::slotConsoleFontAccepted);
        connect(consoleFontDialog, &EditFontDialog::rejected, this, &ZK_GUI::slotConsoleFontRejected);
        if (EditFontDialog* editorFont = settings->getEditCodeFontDialog()) {
            connect(editorFont, &EditFontDialog::fontSelected, wTab, &MainTabWidget::slotCurrentFontChanged);
            connect(editorFont, &EditFontDialog::accepted, wTab, &MainTabWidget::slotFontAccepted);
            connect(editorFont, &EditFontDialog::rejected, wTab, &MainTabWidget::slotFontRejected);
        }
    }
    if (ChipSettingsWindow* chip = chipDialog())
        connect(chip, &ChipSettingsWindow::chipChanged, this, &ZK_GUI::slotChipChanged);
    if (auto* wizard = windows->window<BlockWizardWindow>(QLatin1String(kBlockWizardWindowId)))
        connect(wizard, &BlockWizardWindow::signalCellCreated, this, &ZK_GUI::slotCellCreated);
    // connectPanels() connects the same slot to a change of the top file, so the run settings
    // window hears both of another top and of a saved one.
    if (RunSettingsWindow* run = runSettingsWindow())
        connect(wTab, &MainTabWidget::signalTopSaved, run, &RunSettingsWindow::slotUpdateInouts);
    // The simulators hand their running process to Stop and change the
    // project's "sim" folder through the main window.
    for (SimulatorWindow* simulator : windows->windows<SimulatorWindow>()) {
        connect(simulator, &SimulatorWindow::signalProcessChanged, this, &ZK_GUI::slotSetProcessToStop);
        connect(simulator, &SimulatorWindow::signalSimulateFileAdded, this, &ZK_GUI::slotAddSimulateFiles);
        connect(simulator, &SimulatorWindow::signalTopTestBenchFileChanged, this, &ZK_GUI::slotSetTopSimulate);
        connect(simulator, &SimulatorWindow::signalTopTestBenchModuleChanged, this,
                &ZK_GUI::slotSetSimulateTopModule);
    }
}

QAction* ZK_GUI::newAction(const char* name, void (ZK_GUI::*slot)())
{
    // The object name is what action() searches for, so it has to be unique among the actions
    // below this window. A null slot leaves the action unconnected, for callers that connect it
    // themselves or do not need it.
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction* ZK_GUI::newViewAction(const char* name)
{
    // All view actions share slotUiVisibilityChanged(), which finds the widget to show or hide by
    // the sender. A new view action therefore needs an entry in viewTargets() too, or its toggle
    // has no effect. The slot listens to triggered and not to toggled, so setChecked() can correct
    // a check mark from code without showing or hiding anything.
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(true);
    connect(action, &QAction::triggered, this, &ZK_GUI::slotUiVisibilityChanged);
    return action;
}

void ZK_GUI::initActions()
{
    const ProgramIcons* icons = programData->getIcons();
    // Takes a pointer to a member of ProgramIcons, so the test for a missing icon set is written
    // once. Without icons the actions get an empty QIcon and show their text.
    auto icon = [icons](QPixmap ProgramIcons::*member) { return icons ? QIcon(icons->*member) : QIcon(); };

    aNewProject = newAction("aNewProject", &ZK_GUI::slotNewProject);
    aNewProject->setIcon(icon(&ProgramIcons::newProject));
    aNewProject->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    aOpenProject = newAction("aOpenProject", &ZK_GUI::slotOpenProject);
    aOpenProject->setIcon(icon(&ProgramIcons::openProject));
    aOpenProject->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    aSaveProject = newAction("aSaveProject", &ZK_GUI::slotSaveProject);
    aSaveProject->setIcon(icon(&ProgramIcons::saveProject));
    // Save All of the editor tabs has Ctrl+Shift+S; a shared shortcut would fire neither.
    aSaveProject->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    aQuit = newAction("aQuit", &ZK_GUI::slotQuit);
    aQuit->setIcon(icon(&ProgramIcons::remove));
    aQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    aHideConsole = newViewAction("aHideConsole");
    aHideProjectDock = newViewAction("aHideProjectDock");
    aHideProjectExplorerDock = newViewAction("aHideProjectExplorerDock");
    aHideProjectHierarchyDock = newViewAction("aHideProjectHierarchyDock");
    aHideProjectLibrariesDock = newViewAction("aHideProjectLibrariesDock");
    aHideStatusBar = newViewAction("aHideStatusBar");
    aHideFileToolBar = newViewAction("aHideFileToolBar");
    aHideProjectToolBar = newViewAction("aHideProjectToolBar");
    aHideEditToolBar = newViewAction("aHideEditToolBar");
    aHideToolsToolBar = newViewAction("aHideToolsToolBar");

    aProjectSettings = newAction("aProjectSettings", nullptr);

    aRun = newAction("aRun", &ZK_GUI::slotRun);
    aRun->setIcon(icon(&ProgramIcons::run));
    // Ctrl+U comes first and F5 second; updateLocale() writes both into the text of the action.
    aRun->setShortcuts({QKeySequence(QStringLiteral("Ctrl+U")), QKeySequence(QStringLiteral("F5"))});
    // Runs the same slot as aRun. It is needed because aRun has a submenu: in the Run menu a click
    // on aRun opens that submenu and does not start the flow, so the full run needs an entry of
    // its own.
    aRunFullDesignFlow = newAction("aRunFullDesignFlow", &ZK_GUI::slotRun);
    aRunFullDesignFlow->setIcon(icon(&ProgramIcons::run));
    aRunLogicSynthesis = newAction("aRunLogicSynthesis", &ZK_GUI::slotRunLogicSynthesis);
    aRunLogicSynthesis->setIcon(icon(&ProgramIcons::runLogicSynth));
    aRunPhysicalSynthesis = newAction("aRunPhysicalSynthesis", &ZK_GUI::slotRunPhysicalSynthesis);
    aRunPhysicalSynthesis->setIcon(icon(&ProgramIcons::runPhysSynth));
    mRunFlow = new QMenu;
    mRunFlow->addAction(aRunFullDesignFlow);
    mRunFlow->addAction(aRunLogicSynthesis);
    mRunFlow->addAction(aRunPhysicalSynthesis);
    // The menu also becomes the drop-down part of the Run button, whose popup mode is set in
    // initRunToolBar().
    aRun->setMenu(mRunFlow);
    aStop = newAction("aStop", &ZK_GUI::slotStop);
    aStop->setIcon(icon(&ProgramIcons::stop));
    aStop->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    aOpenProjectDirectory = newAction("aOpenProjectDirectory", &ZK_GUI::slotOpenProjectDirectory);
    aOpenProjectDirectory->setIcon(icon(&ProgramIcons::open));

    aUserManual = newAction("aUserManual", &ZK_GUI::slotUserManual);
    aUserManual->setIcon(icon(&ProgramIcons::userManual));
    aLibraryReference = newAction("aLibraryReference", &ZK_GUI::slotLibraryReference);
    aLibraryReference->setIcon(icon(&ProgramIcons::libraryReference));
    aAboutProgram = newAction("aAboutProgram", &ZK_GUI::slotAboutProgram);
    aAboutProgram->setIcon(icon(&ProgramIcons::terrant));
    aAboutQt = newAction("aAboutQt", &ZK_GUI::slotAboutQt);
    aAboutQt->setIcon(icon(&ProgramIcons::qt));

    // Built by hand because newAction() accepts only slots of ZK_GUI and this one belongs to the
    // editor tabs. The action is in no menu or toolbar here, so it must be added to the window
    // itself for Ctrl+W to work.
    aCloseCurrentTab = new QAction(this);
    aCloseCurrentTab->setObjectName(QStringLiteral("aCloseCurrentTab"));
    aCloseCurrentTab->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    connect(aCloseCurrentTab, &QAction::triggered, wTab, &MainTabWidget::slotCloseCurrent);
    addAction(aCloseCurrentTab);
}

void ZK_GUI::initMainMenu()
{
    // This member hides QMainWindow::menuBar(), as statusBar does with the method of that name, so
    // inside the class both names mean the pointers. The calls below also fix the order of the
    // menus in the bar. Their titles stay empty until updateLocale() sets them.
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(menuBar);
    initMenuFile();
    initMenuEdit();
    initMenuView();
    initMenuProject();
    initMenuRun();
    initMenuTools();
    initMenuHelp();
}

void ZK_GUI::initMenuFile()
{
    mFile = new QMenu;
    mFile->addSeparator();
    mFile->addAction(aNewProject);
    mFile->addAction(aOpenProject);
    mFile->addAction(aSaveProject);
    mFile->addSeparator();
    // These are the same QAction objects that the editor tabs use, not copies. A change of their
    // text, shortcut or enabled state shows in the tabs' menu, here and in the file toolbar at
    // once.
    mFile->addActions(wTab->getFileMenu()->actions());
    mFile->addSeparator();
    mFile->addAction(aQuit);
    menuBar->addMenu(mFile);
}

void ZK_GUI::initMenuEdit()
{
    mEdit = new QMenu;
    mEdit->addActions(wTab->getEditMenu()->actions());
    menuBar->addMenu(mEdit);
}

void ZK_GUI::initMenuView()
{
    mView = new QMenu;
    mView->addActions({aHideConsole, aHideProjectDock, aHideProjectExplorerDock, aHideProjectHierarchyDock,
                       aHideProjectLibrariesDock});
    // The windows of the set add their own entries between the docks above and the status bar
    // below.
    windows->addToMenu(mView, WindowMenu::View);
    mView->addAction(aHideStatusBar);
    mView->addSeparator();
    mView->addActions({aHideFileToolBar, aHideProjectToolBar, aHideEditToolBar, aHideToolsToolBar});
    // Docks can also be closed with their own button, which does not touch the actions, so the
    // check marks are refreshed each time before the menu appears.
    connect(mView, &QMenu::aboutToShow, this, &ZK_GUI::slotToolsSubmenuTriggered);
    // The menu opens again after a toggle made in it, so that several panels can be toggled in a row.
    connect(mView, &QMenu::aboutToShow, this, [this] { viewMenuOpen = true; });
    // A click hides the menu before triggered arrives. If the flag were cleared right here, the
    // handler below would take the menu for closed and not open it again. The zero timer waits
    // until the click has been handled and then takes the real state: true if the menu was opened
    // again, false if it was closed without a choice.
    connect(mView, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] { viewMenuOpen = mView->isVisible(); });
    });
    connect(mView, &QMenu::triggered, this, [this] {
        // An action of this menu can also be triggered while the menu is closed, for example by a
        // shortcut. The flag is false then, and the menu does not pop up.
        if (viewMenuOpen)
            mView->popup(mView->pos());
    });
    menuBar->addMenu(mView);
}

void ZK_GUI::initMenuProject()
{
    mProject = new QMenu;
    mProject->addAction(aOpenProjectDirectory);
    // The windows decide themselves which of them appear in a menu; this code names only the menu
    // and the place in it.
    windows->addToMenu(mProject, WindowMenu::Project);
    menuBar->addMenu(mProject);
}

void ZK_GUI::initMenuRun()
{
    mRun = new QMenu;
    mRun->addAction(aRun);
    mRun->addAction(aStop);
    windows->addToMenu(mRun, WindowMenu::Run);
    menuBar->addMenu(mRun);
}

void ZK_GUI::initMenuTools()
{
    mTools = new QMenu;
    // This menu has no actions of the main window itself; its content comes from the window set.
    windows->addToMenu(mTools, WindowMenu::Tools);
    menuBar->addMenu(mTools);
}

void ZK_GUI::initMenuHelp()
{
    mHelp = new QMenu;
    mHelp->addAction(aUserManual);
    mHelp->addAction(aLibraryReference);
    mHelp->addSeparator();
    mHelp->addAction(aAboutProgram);
    mHelp->addAction(aAboutQt);
    menuBar->addMenu(mHelp);
}

void ZK_GUI::initFileToolBar()
{
    fileToolBar = new QToolBar(this);
    // restoreState() finds a toolbar by this name. Renaming it makes users lose the saved position
    // of the toolbar.
    fileToolBar->setObjectName(QStringLiteral("fileToolBar"));
    fileToolBar->setIconSize(programData->getToolBarIconBaseSize());
    fileToolBar->addActions({aNewProject, aOpenProject, aSaveProject});
    fileToolBar->addSeparator();
    fileToolBar->addActions(wTab->getFileMenu()->actions());
    addToolBar(Qt::TopToolBarArea, fileToolBar);
}

void ZK_GUI::initEditToolBar()
{
    editToolBar = new QToolBar(this);
    editToolBar->setObjectName(QStringLiteral("editToolBar"));
    editToolBar->setIconSize(programData->getToolBarIconBaseSize());
    // The toolbar leaves out the last action of the Edit menu: of eight actions it shows the first
    // seven. The list is a copy, so the menu keeps all of them. An action appended to that menu
    // takes over the place that is left out. The test protects removeLast(), which must not be
    // called on an empty list.
    QList<QAction*> edit = wTab->getEditMenu()->actions();
    if (!edit.isEmpty())
        edit.removeLast();
    editToolBar->addActions(edit);
    addToolBar(Qt::TopToolBarArea, editToolBar);
}

void ZK_GUI::initRunToolBar()
{
    projectToolBar = new QToolBar(this);
    // The object name differs from the member and from aHideProjectToolBar. It is the key in the
    // saved window state, so it has to stay as it is.
    projectToolBar->setObjectName(QStringLiteral("mainToolBar"));
    projectToolBar->setIconSize(programData->getToolBarIconBaseSize());
    windows->addToToolBar(projectToolBar, WindowMenu::Run);
    projectToolBar->addActions({aRun, aStop});
    // The button exists only after the action has been added. MenuButtonPopup splits it in two: a
    // click on the button starts the flow, and the arrow opens mRunFlow.
    if (auto* button = qobject_cast<QToolButton*>(projectToolBar->widgetForAction(aRun)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    addToolBar(Qt::TopToolBarArea, projectToolBar);
}

void ZK_GUI::initToolsToolBar()
{
    toolsToolBar = new QToolBar(this);
    toolsToolBar->setObjectName(QStringLiteral("toolsToolBar"));
    toolsToolBar->setIconSize(programData->getToolBarIconBaseSize());
    windows->addToToolBar(toolsToolBar, WindowMenu::Tools);
    // Toolbars line up in the order in which they are added, so the order of the calls in initUi()
    // gives file, edit, run and tools.
    addToolBar(Qt::TopToolBarArea, toolsToolBar);
}

void ZK_GUI::initStatusBar()
{
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(statusBar);
}

namespace {

// Creates a dock without a title and without a place: updateLocale() sets the title, and the
// caller adds the dock to the window. The name has to be unique and stable, because the saved
// window state refers to it. The areas limit where a user can dock it, though it can still float.
QDockWidget* newDock(const char* name, Qt::DockWidgetAreas areas, QWidget* parent)
{
    auto* dock = new QDockWidget(parent);
    dock->setObjectName(QLatin1String(name));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setAllowedAreas(areas);
    return dock;
}

} // namespace

void ZK_GUI::initProjectDock()
{
    projectDock = newDock("projectDock", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, this);
    auto* content = new QWidget(projectDock);
    content->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(5, 0, 0, 0);
    projectTree = createProjectTreePanel(content);
    // Needs the actions from initActions() and those of the window set, so the project dock cannot
    // be built before them. The tree shows the same action objects as the menus, and enabling or
    // disabling Run and Stop reaches it without further code.
    projectTree->setTopActions(aRun, aStop, windows->action(QLatin1String(kRunSettingsWindowId)),
                               windows->action(QLatin1String(kChipSettingsWindowId)), aOpenProjectDirectory);
    // The check box itself holds the setting; useCustomSynthesisOrder() reads it from here.
    useCustomOrderCb = new QCheckBox(content);
    grid->addWidget(projectTree, 0, 0);
    grid->addWidget(useCustomOrderCb, 1, 0);
    projectDock->setWidget(content);
    projectDock->setAcceptDrops(true);
    addDockWidget(Qt::LeftDockWidgetArea, projectDock);
}

void ZK_GUI::initProjectExplorerDock()
{
    projectExplorerDock = newDock("projectExplorerDock", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, this);
    projectExplorerModel = createProjectExplorerModel();
    // AllDirs lists folders even if they do not match a name filter, and NoDotAndDotDot drops the
    // entries "." and "..".
    projectExplorerModel->setFilter(QDir::AllDirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
    projectExplorerTree = new QTreeView(projectExplorerDock);
    projectExplorerTree->setModel(projectExplorerModel);
    projectExplorerTree->setSortingEnabled(true);
    projectExplorerDock->setWidget(projectExplorerTree);
    addDockWidget(Qt::LeftDockWidgetArea, projectExplorerDock);
}

void ZK_GUI::initProjectHierarchyDock()
{
    projectHierarchyDock = newDock("projectHierarchyDock", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, this);
    hierarchyTree = createHierarchyPanel(projectHierarchyDock);
    projectHierarchyDock->setWidget(hierarchyTree);
    // The right side is only a first place. initUi() later puts this dock and the libraries dock
    // into one tab group with the project dock on the left, unless the saved state moves them.
    addDockWidget(Qt::RightDockWidgetArea, projectHierarchyDock);
}

void ZK_GUI::initProjectLibrariesDock()
{
    projectLibrariesDock = newDock("projectLibrariesDock", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, this);
    librariesTree = createLibrariesPanel(projectLibrariesDock);
    projectLibrariesDock->setWidget(librariesTree);
    addDockWidget(Qt::RightDockWidgetArea, projectLibrariesDock);
}

void ZK_GUI::initConsoleDock()
{
    // Unlike the other docks, the console can be docked only at the top or the bottom.
    consoleDock = newDock("consoleDock", Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea, this);
    consoleWidget = createConsolePanel(consoleDock);
    consoleDock->setWidget(consoleWidget);
    addDockWidget(Qt::BottomDockWidgetArea, consoleDock);
}

void ZK_GUI::connectPanels()
{
    // The code analysis window's checks reach the console panel's message list.
    for (AnalyzeSyntaxWindow* analyzer : windows->windows<AnalyzeSyntaxWindow>()) {
        connect(analyzer, &AnalyzeSyntaxWindow::signalErrorsSent, consoleWidget, &ConsoleWidget::signalAddLinterErrors);
        connect(analyzer, &AnalyzeSyntaxWindow::signalAnalysisStarted, consoleWidget,
                &ConsoleWidget::signalAnalysisStarted);
        connect(analyzer, &AnalyzeSyntaxWindow::signalAnalysisFinished, consoleWidget,
                &ConsoleWidget::signalAnalysisFinished);
    }
    // slotOpenFile is overloaded, so the version with two strings is picked once here for the
    // three trees.
    const auto openFile = QOverload<QString, QString>::of(&MainTabWidget::slotOpenFile);
    // Directly connected slots run in the order in which they were connected. On a new top the run
    // settings window is told first, then the main window, then the hierarchy tree.
    if (RunSettingsWindow* run = runSettingsWindow())
        connect(projectTree, &ProjectTreeWidget::signalTopChanged, run, &RunSettingsWindow::slotUpdateInouts);
    connect(projectTree, &ProjectTreeWidget::signalTopChanged, this, &ZK_GUI::slotTopChanged);
    connect(projectTree, &ProjectTreeWidget::signalTopChanged, hierarchyTree, &HierarchyTreeWidget::slotTopChanged);
    connect(projectTree, &ProjectTreeWidget::signalOpenFile, wTab, openFile);
    // Removing files takes a round trip. The project tree sends a request to the editor tabs, and
    // their signalSubmittedRemove or signalSubmittedRemoveFiles goes back to the tree. The tree's
    // signalFileRemoved and signalFilesRemoved then tell the hierarchy and library trees. A new
    // panel that lists files has to listen to these last two signals, not to the request.
    connect(projectTree, &ProjectTreeWidget::signalRemoveRequest, wTab, &MainTabWidget::slotRemoveRequest);
    connect(projectTree, &ProjectTreeWidget::signalRemoveFilesRequest, wTab, &MainTabWidget::slotRemoveFilesRequest);
    connect(projectTree, &ProjectTreeWidget::signalFileAdded, hierarchyTree, &HierarchyTreeWidget::slotFileAdded);
    connect(projectTree, &ProjectTreeWidget::signalFileAdded, librariesTree, &LibrariesTreeWidget::slotFileAdded);
    connect(projectTree, &ProjectTreeWidget::signalFileRemoved, hierarchyTree, &HierarchyTreeWidget::slotFileRemoved);
    connect(projectTree, &ProjectTreeWidget::signalFileRemoved, librariesTree, &LibrariesTreeWidget::slotFileRemoved);
    connect(projectTree, &ProjectTreeWidget::signalFilesRemoved, hierarchyTree,
            &HierarchyTreeWidget::slotFilesRemoved);
    connect(projectTree, &ProjectTreeWidget::signalFilesRemoved, librariesTree,
            &LibrariesTreeWidget::slotFilesRemoved);
    connect(wTab, &MainTabWidget::signalSubmittedRemove, projectTree, &ProjectTreeWidget::slotSubmittedRemove);
    connect(wTab, &MainTabWidget::signalSubmittedRemoveFiles, projectTree,
            &ProjectTreeWidget::slotSubmittedRemoveFiles);
    connect(wTab, &MainTabWidget::signalUpdateTree, projectTree, &ProjectTreeWidget::slotUpdateTree);
    connect(wTab, &MainTabWidget::signalUpdateTree, hierarchyTree, &HierarchyTreeWidget::slotUpdateTree);
    // The library tree has no separate slot for updates here; it takes them through the one that
    // also handles a removed file.
    connect(wTab, &MainTabWidget::signalUpdateLibTree, librariesTree, &LibrariesTreeWidget::slotFileRemoved);
    connect(hierarchyTree, &HierarchyTreeWidget::signalOpenFile, wTab, openFile);
    // signalNeedToUpdate and signalHierarchyUpdated form a pair around an update of the hierarchy,
    // and both go to the main window, the project tree and the library tree. The first disables
    // New, Open, Run and Stop, and the second sets them again, so an update that never reports its
    // end would leave them disabled.
    connect(hierarchyTree, &HierarchyTreeWidget::signalNeedToUpdate, this, &ZK_GUI::hierarchyUpdateStarted);
    connect(hierarchyTree, &HierarchyTreeWidget::signalNeedToUpdate, projectTree,
            &ProjectTreeWidget::slotHierarchyUpdateStarted);
    connect(hierarchyTree, &HierarchyTreeWidget::signalNeedToUpdate, librariesTree,
            &LibrariesTreeWidget::slotHierarchyUpdateStarted);
    connect(hierarchyTree, &HierarchyTreeWidget::signalHierarchyUpdated, this, &ZK_GUI::hierarchyUpdateFinished);
    connect(hierarchyTree, &HierarchyTreeWidget::signalHierarchyUpdated, projectTree,
            &ProjectTreeWidget::slotHierarchyUpdateFinished);
    connect(hierarchyTree, &HierarchyTreeWidget::signalHierarchyUpdated, librariesTree,
            &LibrariesTreeWidget::slotHierarchyUpdateFinished);
    connect(librariesTree, &LibrariesTreeWidget::signalOpenFile, wTab, openFile);
}

void ZK_GUI::hierarchyUpdateStarted()
{
    // The runner is told first that the hierarchy is out of date. New and Open are blocked along
    // with Run, so the project cannot be changed from these actions while its files are being
    // parsed. Stop goes off too, even if a process is running, until the update ends.
    runner->setHierarchyParsed(false);
    for (QAction* action : {aOpenProject, aNewProject, aRun, aStop})
        action->setEnabled(false);
}

void ZK_GUI::hierarchyUpdateFinished()
{
    runner->setHierarchyParsed(true);
    // The actions are not simply switched on again, because a process may have been running during
    // the update. With a running process New, Open and Run stay off and Stop comes on, unless
    // stopping has already begun. With none running the three come on and Stop stays off.
    const bool running = runner->isRegisteredProcessRunning();
    for (QAction* action : {aOpenProject, aNewProject, aRun})
        action->setEnabled(!running);
    aStop->setEnabled(running && !runner->isStopping());
}

// ---- Texts, style, views --------------------------------------------------

void ZK_GUI::updateLocale()
{
    // The locale is fetched anew on each call, since the language may have changed since the last
    // one. init() calls this once, and setLanguage() calls it again for every choice of a
    // language, so it must stay repeatable and only set texts.
    const Locale* texts = programData->getLocale();
    const LocaleMainWindow& main = texts->mainWindow;
    const LocaleMainWindow_MenuesAndActions& m = main.menuesAndActions;
    updateTitle();

    mFile->setTitle(m.File);
    mEdit->setTitle(m.Edit);
    mView->setTitle(m.View);
    mProject->setTitle(m.Project);
    mRun->setTitle(m.Run);
    mTools->setTitle(m.Tools);
    mHelp->setTitle(m.Help);

    aNewProject->setText(m.File_NewProject);
    aOpenProject->setText(m.File_OpenProject);
    aSaveProject->setText(m.File_SaveProject);
    aQuit->setText(m.File_Quit);
    aHideConsole->setText(m.View_Interface_Console);
    aHideProjectDock->setText(m.View_Interface_ProjectDock);
    aHideProjectExplorerDock->setText(m.View_Interface_ProjectExplorerDock);
    aHideProjectHierarchyDock->setText(m.View_Interface_ProjectHierarchyDock);
    aHideProjectLibrariesDock->setText(m.View_Interface_ProjectLibrariesDock);
    aHideStatusBar->setText(m.View_Interface_StatusBar);
    aHideFileToolBar->setText(m.View_Interface_FileToolBar);
    aHideProjectToolBar->setText(m.View_Interface_ProjectToolBar);
    aHideEditToolBar->setText(m.View_Interface_EditToolBar);
    aHideToolsToolBar->setText(m.View_Interface_ToolsToolBar);
    aProjectSettings->setText(m.Project_Settings);
    // A menu shows what follows the tab in its shortcut column. Left to itself Qt would show only
    // the first shortcut; with this a text "Run" becomes "Run", a tab and "Ctrl+U, F5".
    auto withShortcuts = [](const QString& text, const QAction* action) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::PortableText);
        return text + QLatin1Char('\t') + keys.join(QStringLiteral(", "));
    };
    aRun->setText(withShortcuts(m.Run_Run, aRun));
    aRunFullDesignFlow->setText(m.Run_RunDesignFlow);
    aRunLogicSynthesis->setText(m.Run_RunLogicSynthesis);
    aRunPhysicalSynthesis->setText(m.Run_RunPhysicalSynthesis);
    aStop->setText(m.Run_Stop);
    aOpenProjectDirectory->setText(m.Context_Other_ShowInDirectory);
    aUserManual->setText(m.Help_UserManual);
    aLibraryReference->setText(m.Help_LibraryReference);
    aAboutProgram->setText(m.Help_AboutProgram);
    aAboutQt->setText(m.Help_AboutQt);

    fileToolBar->setWindowTitle(m.View_Interface_FileToolBar);
    editToolBar->setWindowTitle(m.View_Interface_EditToolBar);
    projectToolBar->setWindowTitle(m.View_Interface_ProjectToolBar);
    toolsToolBar->setWindowTitle(m.View_Interface_ToolsToolBar);

    projectDock->setWindowTitle(main.projectDock.Header);
    projectExplorerDock->setWindowTitle(main.projectExplorerDock.Header);
    projectHierarchyDock->setWindowTitle(main.hierarchyDock.Header);
    projectLibrariesDock->setWindowTitle(main.librariesDock.Header);
    consoleDock->setWindowTitle(main.consoleDoc.Header);
    useCustomOrderCb->setText(main.projectDock.UseCustomOrder);

    if (consoleWidget)
        consoleWidget->updateLocale();
    wTab->updateLocale();
    projectTree->updateLocale();
    windows->updateLocale(*texts);
    // The project wizard comes from the program manager and is not part of the window set, so the
    // call above does not reach it. The cast gives null when there is no wizard, and the step is
    // skipped.
    if (auto* wizard = qobject_cast<ProjectWizardWindow*>(projectWizard))
        wizard->updateLocale();
    hierarchyTree->updateLocale();
    librariesTree->updateLocale();
    const LocaleMainWindow_ProjectExplorerDoc& explorer = main.projectExplorerDock;
    // The order has to match the columns of QFileSystemModel, which are name, size, type and date
    // of change, because the index in the list is used as the column number.
    const QStringList headers{explorer.View_Name, explorer.View_Size, explorer.View_Type, explorer.View_Modified};
    for (int i = 0; i < headers.size(); ++i)
        projectExplorerModel->setHeaderData(i, Qt::Horizontal, headers.at(i), Qt::EditRole);
}

void ZK_GUI::setLanguage(int language)
{
    // Choosing the current language again refreshes the texts of this window but stores nothing
    // and does not tell the start page.
    if (language == programData->getLocale()->currentLanguage()) {
        updateLocale();
        return;
    }
    // The language has to be set before updateLocale(), which reads its texts from programData.
    // Without user data the change still takes effect, but nothing is saved.
    programData->setCurrentLanguage(language);
    updateLocale();
    if (p_manager && p_manager->g_startWidget)
        p_manager->g_startWidget->setLanguage(language);
    if (programData->getUserData())
        programData->getUserData()->saveFile();
}

void ZK_GUI::updateStyle()
{
    // Without user data there is no stored font, and the editors keep the one they have. The rest
    // of the style is updated in either case.
    if (programData->getUserData())
        wTab->setFontForAllEditors(programData->getUserData()->getEditorFont());
    wTab->updateStyle();
    if (consoleWidget)
        consoleWidget->updateStyle();
}

// ---- Settings seen by the editor tabs and the flow run -------------------

void ZK_GUI::showEditorSettings()
{
    if (AllSettingsWindow* settings = settingsWindow()) {
        settings->show();
        settings->setIndex(0);
    }
}

void ZK_GUI::setEditorDialogFont(const QFont& font)
{
    AllSettingsWindow* settings = settingsWindow();
    // Both the settings window and its font dialog can be missing; the call then does nothing.
    // Only the selection in the dialog changes here, not the editors.
    if (EditFontDialog* dialog = settings ? settings->getEditCodeFontDialog() : nullptr)
        dialog->setCurrentFont(font);
}

QFont ZK_GUI::editorDialogFont() const
{
    AllSettingsWindow* settings = settingsWindow();
    EditFontDialog* dialog = settings ? settings->getEditCodeFontDialog() : nullptr;
    // Without a dialog the result is QFont(), the default font of the application, so callers
    // always get a usable font. The editor tabs may ask for it while they are being built, which
    // is why createWindows() runs before them.
    return dialog ? dialog->currentFont() : QFont();
}

QStringList ZK_GUI::toStringList() const
{
    RunSettingsWindow* run = runSettingsWindow();
    // An empty list stands in for a missing run settings window, so a caller cannot tell that case
    // from a window that returns no options. The two methods below do the same.
    return run ? run->toStringList() : QStringList();
}

QStringList ZK_GUI::toUserStringList() const
{
    RunSettingsWindow* run = runSettingsWindow();
    return run ? run->toUserStringList() : QStringList();
}

QStringList ZK_GUI::toGenScriptStringList() const
{
    RunSettingsWindow* run = runSettingsWindow();
    return run ? run->toGenScriptStringList() : QStringList();
}

bool ZK_GUI::useCustomSynthesisOrder() const
{
    return useCustomOrderCb->isChecked();
}

// ---- Fonts ----------------------------------------------------------------

void ZK_GUI::slotApplicationFontChanged(const QFont& font)
{
    // This is a preview: the font is applied but not stored, so that slotApplicationFontRejected()
    // can return to the stored one. Without user data there would be nothing to return to, and no
    // preview is shown.
    if (!programData->getUserData() || font == programData->getUserData()->getApplicationFont())
        return;
    QApplication::setFont(font);
    applicationFontDialog->setFont(font);
}

void ZK_GUI::slotApplicationFontAccepted()
{
    // Reads the font from the dialog, as accepted carries no argument. It is stored in the text
    // form of QFont::toString(). Without user data it is still applied, but only until the program
    // ends.
    const QFont font = applicationFontDialog->currentFont();
    if (programData->getUserData())
        programData->getUserData()->setApplicationFont(font.toString());
    QApplication::setFont(font);
}

void ZK_GUI::slotApplicationFontRejected()
{
    // Undoes the preview by applying the stored font again.
    if (programData->getUserData())
        QApplication::setFont(programData->getUserData()->getApplicationFont());
}

void ZK_GUI::slotConsoleFontChanged(const QFont& font)
{
    // The console font follows the same steps as the application font, but it is set on the
    // console panel alone and leaves the rest of the program unchanged.
    if (!programData->getUserData() || font == programData->getUserData()->getConsoleFont())
        return;
    consoleWidget->setTextFont(font);
}

void ZK_GUI::slotConsoleFontAccepted()
{
    const QFont font = consoleFontDialog->currentFont();
    if (programData->getUserData())
        programData->getUserData()->setConsoleFont(font.toString());
    consoleWidget->setTextFont(font);
}

void ZK_GUI::slotConsoleFontRejected()
{
    // Nothing was stored during the preview, so user data still holds the font from before the
    // dialog was opened.
    if (programData->getUserData())
        consoleWidget->setTextFont(programData->getUserData()->getConsoleFont());
}

void ZK_GUI::updateTitle()
{
    const ProjectBase* project = programData->getProjectData();
    const QString name = project ? project->projectName : QString();
    // With an open tab the title names the project and the file, as in "Project: demo --- top.v";
    // with none it names just the project. Without a project the name is empty.
    if (wTab->count() > 0) {
        const SCodeEditor* editor = wTab->getEditor(wTab->currentIndex());
        // Both values go into one arg() call, which fills them in together. With two calls in a
        // row, a "%2" inside the project name would be replaced as well.
        setWindowTitle(QStringLiteral("Project: %1 --- %2").arg(name, editor ? editor->filename() : QString()));
    } else {
        setWindowTitle(QStringLiteral("Project: %1").arg(name));
    }
}

void ZK_GUI::slotTabChanged(int index)
{
    const ProjectBase* project = programData->getProjectData();
    const QString name = project ? project->projectName : QString();
    const SCodeEditor* editor = wTab->getEditor(index);
    // Qt passes -1 when the last tab is gone. That case, a missing editor and an editor without a
    // file name all lead to the short title.
    if (index >= 0 && editor && !editor->filename().isEmpty())
        setWindowTitle(QStringLiteral("Project: %1 --- %2").arg(name, editor->filename()));
    else
        setWindowTitle(QStringLiteral("Project: %1").arg(name));
}

void ZK_GUI::slotUiVisibilityChanged(bool checked)
{
    // sender() is set only while a signal is being delivered. A direct call of this slot would
    // match no entry and change nothing.
    QObject* source = sender();
    const QList<QPair<QAction*, QWidget*>> targets = viewTargets();
    for (const auto& target : targets) {
        if (target.first == source)
            target.second->setVisible(checked);
    }
}

void ZK_GUI::slotToolsSubmenuTriggered()
{
    // isHidden() tells whether a widget was hidden itself. With isVisible(), the marks would also
    // vanish when just the main window is not shown. setChecked() does not emit triggered, so no
    // widget is shown or hidden by this.
    for (const auto& target : viewTargets())
        target.first->setChecked(!target.second->isHidden());
}

QList<QPair<QAction*, QWidget*>> ZK_GUI::viewTargets() const
{
    // The one table that ties the view actions to their widgets, used both for toggling and for
    // refreshing the check marks. It is built from the members on each call, so it is complete
    // only after initUi() has made the docks and toolbars.
    return {
        {aHideConsole, consoleDock},
        {aHideProjectDock, projectDock},
        {aHideProjectExplorerDock, projectExplorerDock},
        {aHideProjectHierarchyDock, projectHierarchyDock},
        {aHideProjectLibrariesDock, projectLibrariesDock},
        {aHideStatusBar, statusBar},
        {aHideFileToolBar, fileToolBar},
        {aHideProjectToolBar, projectToolBar},
        {aHideEditToolBar, editToolBar},
        {aHideToolsToolBar, toolsToolBar},
    };
}

QList<QDockWidget*> ZK_GUI::docks() const
{
    // Lists the docks made by this class; those that the window set adds through addDocks() are
    // not included.
    return {projectDock, projectExplorerDock, projectHierarchyDock, projectLibrariesDock, consoleDock};
}

QList<QToolBar*> ZK_GUI::toolBars() const
{
    return {fileToolBar, editToolBar, projectToolBar, toolsToolBar};
}

QAction* ZK_GUI::action(const QString& objectName) const
{
    // Searches children of children too, so it also finds named actions owned by the panels or by
    // the windows below this one. It gives null for an unknown name, and with a name used twice it
    // returns just one of the actions.
    return findChild<QAction*>(objectName);
}

void ZK_GUI::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
}
