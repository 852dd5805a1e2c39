#include "ZK_GUI.h"

#include "AboutWidget.h"
#include "PlaceholderWindow.h"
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
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/EditFontDialog.h"
#include "toolwindows/ExternalToolWindow.h"
#include "wizards/BlockWizardWindow.h"
#include "wizards/ChipSettingsWindow.h"
#include "wizards/ProjectWizardWindow.h"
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

ZK_GUI::ZK_GUI(ProgramManager* manager, QString pathToProject, bool newProject, QWidget* parent)
    : QMainWindow(parent)
    , p_manager(manager)
    , programData(manager->g_programData)
{
    zk_gui = this;
    init();
    loadProject(pathToProject, newProject);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

ZK_GUI::~ZK_GUI()
{
    if (zk_gui == this)
        zk_gui = nullptr;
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
    return new FileSystemModel(this);
}

ChipSettingsWindow* ZK_GUI::createChipSettingsWindow()
{
    return new ChipSettingsWindow(1, programData, this);
}

RunSettingsWindow* ZK_GUI::createRunSettingsWindow()
{
    return new RunSettingsWindow(programData, this);
}

AllSettingsWindow* ZK_GUI::createAllSettingsWindow()
{
    return new AllSettingsWindow(programData, this);
}

BlockWizardWindow* ZK_GUI::createBlockWizardWindow()
{
    return new BlockWizardWindow(programData, this);
}

QWidget* ZK_GUI::createPinPlannerWindow()
{
    return new PlaceholderWindow(QStringLiteral("Floor Planner"), this);
}

QWidget* ZK_GUI::createIcarusWindow()
{
    return new PlaceholderWindow(QStringLiteral("Icarus Verilog"), this);
}

QWidget* ZK_GUI::createGhdlWindow()
{
    return new PlaceholderWindow(QStringLiteral("GHDL"), this);
}

QWidget* ZK_GUI::createCvcWindow()
{
    return new PlaceholderWindow(QStringLiteral("OSS CVC"), this);
}

QWidget* ZK_GUI::createAnalyzeSyntaxWindow()
{
    return new PlaceholderWindow(QStringLiteral("Code analysis"), this);
}

QWidget* ZK_GUI::createSdcEditor()
{
    return new PlaceholderWindow(QStringLiteral("SDC editor"), this);
}

ExternalToolWindow* ZK_GUI::createExternalToolWindow(int toolIndex)
{
    return new ExternalToolWindow(programData->__getToolsData().at(toolIndex), programData, this);
}

// ---- Construction ---------------------------------------------------------

void ZK_GUI::init()
{
    centralWidget = new QWidget(this);
    auto* central = new QVBoxLayout(centralWidget);
    allSettings = createAllSettingsWindow();
    connect(allSettings, &AllSettingsWindow::updateLocaleNeeded, this, &ZK_GUI::slotUpdateLocale);
    connect(allSettings, &AllSettingsWindow::updateStyleNeeded, this, &ZK_GUI::slotUpdateStyle);
    wTab = createEditorTabs(centralWidget);
    connect(wTab, &QTabWidget::currentChanged, this, &ZK_GUI::slotTabChanged);
    initUi();
    connect(wTab, &MainTabWidget::signalTopSaved, runSettings, &RunSettingsWindow::slotUpdateInouts);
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
    updateLocale();
    restoreState(programData->loadWindowState(), 0);
}

void ZK_GUI::initUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZK_GUI Class"));
    chipSettings = createChipSettingsWindow();
    chipSettings->updateLocale();
    // Projects opened from now on ask this dialog when their chip is unknown.
    programData->setProjectFactory([this](ProgramData* owner) {
        auto* project = new ProjectData(owner, QString());
        project->setChipChooser(chipSettings);
        return project;
    });
    runSettings = createRunSettingsWindow();
    if (p_manager) {
        projectWizard = p_manager->g_projectWizard;
        if (p_manager->g_startWidget)
            p_manager->g_startWidget->setGui(this);
    }
    blockWizard = createBlockWizardWindow();
    pinPlannerSettings = createPinPlannerWindow();
    ghdlSettings = createGhdlWindow();
    icarusSettings = createIcarusWindow();
    cvcSettings = createCvcWindow();
    analyzeSyntaxWindow = createAnalyzeSyntaxWindow();
    sdcEditor = createSdcEditor();

    applicationFontDialog = allSettings->getEditAppFontDialog();
    consoleFontDialog = allSettings->getEditConsoleFontDialog();
    connect(applicationFontDialog, &EditFontDialog::fontSelected, this, &ZK_GUI::slotApplicationFontChanged);
    connect(applicationFontDialog, &EditFontDialog::accepted, this, &ZK_GUI::slotApplicationFontAccepted);
    connect(applicationFontDialog, &EditFontDialog::rejected, this, &ZK_GUI::slotApplicationFontRejected);
    connect(consoleFontDialog, &EditFontDialog::fontSelected, this, &ZK_GUI::slotConsoleFontChanged);
    connect(consoleFontDialog, &EditFontDialog::accepted, this, &ZK_GUI::slotConsoleFontAccepted);
    connect(consoleFontDialog, &EditFontDialog::rejected, this, &ZK_GUI::slotConsoleFontRejected);
    if (EditFontDialog* editorFont = allSettings->getEditCodeFontDialog()) {
        connect(editorFont, &EditFontDialog::fontSelected, wTab, &MainTabWidget::slotCurrentFontChanged);
        connect(editorFont, &EditFontDialog::accepted, wTab, &MainTabWidget::slotFontAccepted);
        connect(editorFont, &EditFontDialog::rejected, wTab, &MainTabWidget::slotFontRejected);
    }
    connect(chipSettings, &ChipSettingsWindow::chipChanged, this, &ZK_GUI::slotChipChanged);
    connect(blockWizard, &BlockWizardWindow::signalCellCreated, this, &ZK_GUI::slotCellCreated);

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

    tabifyDockWidget(projectDock, projectExplorerDock);
    tabifyDockWidget(projectExplorerDock, projectHierarchyDock);
    tabifyDockWidget(projectHierarchyDock, projectLibrariesDock);
    projectDock->raise();

    runner = new DesignFlowRunner(programData, this);
    runner->setRunSettings(this);
    initConsoleDock();
    initExternalTools();
    connect(runner, &DesignFlowRunner::signalPrint, consoleWidget, &ConsoleWidget::printText);
    connect(runner, &DesignFlowRunner::signalScrollDown, consoleWidget, &ConsoleWidget::scrollDown);
    connect(runner, &DesignFlowRunner::signalSaveLog, consoleWidget, &ConsoleWidget::saveLog);
    connect(runner, &DesignFlowRunner::signalRunEnabled, this, &ZK_GUI::setRunEnabled);
    connect(runner, &DesignFlowRunner::signalStatusMessage, this,
            [this](const QString& text) { statusBar->showMessage(text); });
    connect(consoleWidget, &ConsoleWidget::signalOpenError, wTab,
            QOverload<QString, int, int>::of(&MainTabWidget::slotOpenFile));
    connectPanels();

    connect(projectExplorerTree, &QTreeView::doubleClicked, this, &ZK_GUI::slotProjectExplorerDoubleClicked);
}

QAction* ZK_GUI::newAction(const char* name, void (ZK_GUI::*slot)())
{
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction* ZK_GUI::newViewAction(const char* name)
{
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
    aChipSettings = newAction("aChipSettings", &ZK_GUI::slotChipSettings);
    aChipSettings->setIcon(icon(&ProgramIcons::fpga));

    aRun = newAction("aRun", &ZK_GUI::slotRun);
    aRun->setIcon(icon(&ProgramIcons::run));
    aRun->setShortcuts({QKeySequence(QStringLiteral("Ctrl+U")), QKeySequence(QStringLiteral("F5"))});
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
    aRun->setMenu(mRunFlow);
    aStop = newAction("aStop", &ZK_GUI::slotStop);
    aStop->setIcon(icon(&ProgramIcons::stop));
    aStop->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    aRunSettings = newAction("aRunSettings", &ZK_GUI::slotSettings);
    aRunSettings->setIcon(icon(&ProgramIcons::settings));
    aRunSettings->setShortcuts({QKeySequence(QStringLiteral("Ctrl+T")), QKeySequence(QStringLiteral("F4"))});
    aOpenProjectDirectory = newAction("aOpenProjectDirectory", &ZK_GUI::slotOpenProjectDirectory);
    aOpenProjectDirectory->setIcon(icon(&ProgramIcons::open));

    aAllSettings = newAction("aAllSettings", &ZK_GUI::slotAllSettings);
    aAllSettings->setIcon(icon(&ProgramIcons::settings));
    aAllSettings->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    aBlockWizard = newAction("aBlockWizard", &ZK_GUI::slotBlockWizard);
    aBlockWizard->setIcon(icon(&ProgramIcons::cell));
    aPinPlanner = newAction("aPinPlanner", &ZK_GUI::slotPinPlannerSettings);
    aPinPlanner->setIcon(icon(&ProgramIcons::PinPlanner));
    aIcarus = newAction("aIcarus", &ZK_GUI::slotIcarusSettings);
    aIcarus->setIcon(icon(&ProgramIcons::Icarus));
    aGhdl = newAction("aGhdl", &ZK_GUI::slotGhdlSettings);
    aGhdl->setIcon(icon(&ProgramIcons::Ghdl));
    aAnalyzer = newAction("aAnalyzer", &ZK_GUI::slotAnalyzer);
    aAnalyzer->setIcon(icon(&ProgramIcons::analysis));
    aCvc = newAction("aCvc", &ZK_GUI::slotCvcSettings);
    aCvc->setIcon(icon(&ProgramIcons::Cvc));
    aSdc = newAction("aSdc", &ZK_GUI::slotSdcEditor);
    aSdc->setIcon(icon(&ProgramIcons::Sdc));

    aUserManual = newAction("aUserManual", &ZK_GUI::slotUserManual);
    aUserManual->setIcon(icon(&ProgramIcons::userManual));
    aLibraryReference = newAction("aLibraryReference", &ZK_GUI::slotLibraryReference);
    aLibraryReference->setIcon(icon(&ProgramIcons::libraryReference));
    aAboutProgram = newAction("aAboutProgram", &ZK_GUI::slotAboutProgram);
    aAboutProgram->setIcon(icon(&ProgramIcons::terrant));
    aAboutQt = newAction("aAboutQt", &ZK_GUI::slotAboutQt);
    aAboutQt->setIcon(icon(&ProgramIcons::qt));

    aCloseCurrentTab = new QAction(this);
    aCloseCurrentTab->setObjectName(QStringLiteral("aCloseCurrentTab"));
    aCloseCurrentTab->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    connect(aCloseCurrentTab, &QAction::triggered, wTab, &MainTabWidget::slotCloseCurrent);
    addAction(aCloseCurrentTab);
}

void ZK_GUI::initMainMenu()
{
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
                       aHideProjectLibrariesDock, aHideStatusBar});
    mView->addSeparator();
    mView->addActions({aHideFileToolBar, aHideProjectToolBar, aHideEditToolBar, aHideToolsToolBar});
    connect(mView, &QMenu::aboutToShow, this, &ZK_GUI::slotToolsSubmenuTriggered);
    // The menu opens again after a toggle made in it, so that several panels can be toggled in a row.
    connect(mView, &QMenu::aboutToShow, this, [this] { viewMenuOpen = true; });
    connect(mView, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] { viewMenuOpen = mView->isVisible(); });
    });
    connect(mView, &QMenu::triggered, this, [this] {
        if (viewMenuOpen)
            mView->popup(mView->pos());
    });
    menuBar->addMenu(mView);
}

void ZK_GUI::initMenuProject()
{
    mProject = new QMenu;
    mProject->addAction(aOpenProjectDirectory);
    mProject->addAction(aChipSettings);
    menuBar->addMenu(mProject);
}

void ZK_GUI::initMenuRun()
{
    mRun = new QMenu;
    mRun->addAction(aRun);
    mRun->addAction(aStop);
    mRun->addSeparator();
    mRun->addAction(aRunSettings);
    menuBar->addMenu(mRun);
}

void ZK_GUI::initMenuTools()
{
    mTools = new QMenu;
    mTools->addAction(aAllSettings);
    mTools->addSeparator();
    mTools->addActions({aBlockWizard, aIcarus, aGhdl, aSdc, aPinPlanner, aAnalyzer});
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
    QList<QAction*> edit = wTab->getEditMenu()->actions();
    if (!edit.isEmpty())
        edit.removeLast();
    editToolBar->addActions(edit);
    addToolBar(Qt::TopToolBarArea, editToolBar);
}

void ZK_GUI::initRunToolBar()
{
    projectToolBar = new QToolBar(this);
    projectToolBar->setObjectName(QStringLiteral("mainToolBar"));
    projectToolBar->setIconSize(programData->getToolBarIconBaseSize());
    projectToolBar->addActions({aRunSettings, aRun, aStop});
    if (auto* button = qobject_cast<QToolButton*>(projectToolBar->widgetForAction(aRun)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    addToolBar(Qt::TopToolBarArea, projectToolBar);
}

void ZK_GUI::initToolsToolBar()
{
    toolsToolBar = new QToolBar(this);
    toolsToolBar->setObjectName(QStringLiteral("toolsToolBar"));
    toolsToolBar->setIconSize(programData->getToolBarIconBaseSize());
    toolsToolBar->addActions({aBlockWizard, aIcarus, aGhdl, aSdc, aPinPlanner, aAnalyzer});
    addToolBar(Qt::TopToolBarArea, toolsToolBar);
}

void ZK_GUI::initStatusBar()
{
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(statusBar);
}

namespace {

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
    projectTree->setTopActions(aRun, aStop, aRunSettings, aChipSettings, aOpenProjectDirectory);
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
    consoleDock = newDock("consoleDock", Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea, this);
    consoleWidget = createConsolePanel(consoleDock);
    consoleDock->setWidget(consoleWidget);
    addDockWidget(Qt::BottomDockWidgetArea, consoleDock);
}

void ZK_GUI::initExternalTools()
{
    const QList<ExternalToolData*> list = programData->__getToolsData();
    for (int i = 0; i < list.size(); ++i) {
        const ExternalToolData* tool = list.at(i);
        ExternalToolWindow* window = createExternalToolWindow(i);
        auto* action = new QAction(QIcon(absolutePath(tool->icon, tool->configDir)), tool->showing_name, this);
        connect(action, &QAction::triggered, window, &ExternalToolWindow::slotOpen);
        connect(window, &ExternalToolWindow::signalMessageSent, this, &ZK_GUI::slotPrintToConsole);
        toolsToolBar->addAction(action);
        mTools->addAction(action);
        laTools.append(action);
        tools.append(window);
    }
}

void ZK_GUI::connectPanels()
{
    const auto openFile = QOverload<QString, QString>::of(&MainTabWidget::slotOpenFile);
    connect(projectTree, &ProjectTreeWidget::signalTopChanged, runSettings, &RunSettingsWindow::slotUpdateInouts);
    connect(projectTree, &ProjectTreeWidget::signalTopChanged, this, &ZK_GUI::slotTopChanged);
    connect(projectTree, &ProjectTreeWidget::signalTopChanged, hierarchyTree, &HierarchyTreeWidget::slotTopChanged);
    connect(projectTree, &ProjectTreeWidget::signalOpenFile, wTab, openFile);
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
    connect(wTab, &MainTabWidget::signalUpdateLibTree, librariesTree, &LibrariesTreeWidget::slotFileRemoved);
    connect(hierarchyTree, &HierarchyTreeWidget::signalOpenFile, wTab, openFile);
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
    runner->setHierarchyParsed(false);
    for (QAction* action : {aOpenProject, aNewProject, aRun, aStop})
        action->setEnabled(false);
}

void ZK_GUI::hierarchyUpdateFinished()
{
    runner->setHierarchyParsed(true);
    const bool running = runner->isRegisteredProcessRunning();
    for (QAction* action : {aOpenProject, aNewProject, aRun})
        action->setEnabled(!running);
    aStop->setEnabled(running);
}

// ---- Texts, style, views --------------------------------------------------

void ZK_GUI::updateLocale()
{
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
    aChipSettings->setText(m.Project_SelectChip);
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
    aRunSettings->setText(withShortcuts(m.Run_RunSettings, aRunSettings));
    aOpenProjectDirectory->setText(m.Context_Other_ShowInDirectory);
    aAllSettings->setText(texts->allSettings.Settings);
    aBlockWizard->setText(m.Tools_BlockWizard);
    aPinPlanner->setText(m.Tools_PinPlanner);
    aIcarus->setText(m.Tools_Icarus);
    aGhdl->setText(m.Tools_Ghdl);
    aAnalyzer->setText(m.Tools_Analyzer);
    aCvc->setText(m.Tools_Cvc);
    aSdc->setText(m.Tools_Sdc);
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
    runSettings->updateLocale();
    allSettings->updateLocale();
    chipSettings->updateLocale();
    blockWizard->updateLocale();
    for (ExternalToolWindow* window : tools)
        window->updateLocale();
    if (auto* wizard = qobject_cast<ProjectWizardWindow*>(projectWizard))
        wizard->updateLocale();
    hierarchyTree->updateLocale();
    librariesTree->updateLocale();
    const LocaleMainWindow_ProjectExplorerDoc& explorer = main.projectExplorerDock;
    const QStringList headers{explorer.View_Name, explorer.View_Size, explorer.View_Type, explorer.View_Modified};
    for (int i = 0; i < headers.size(); ++i)
        projectExplorerModel->setHeaderData(i, Qt::Horizontal, headers.at(i), Qt::EditRole);
    for (QWidget* window : {analyzeSyntaxWindow, pinPlannerSettings,
                            icarusSettings, ghdlSettings, cvcSettings, sdcEditor}) {
        if (auto* placeholder = qobject_cast<PlaceholderWindow*>(window))
            placeholder->updateLocale();
    }
}

void ZK_GUI::setLanguage(int language)
{
    if (language == programData->getLocale()->currentLanguage()) {
        updateLocale();
        return;
    }
    programData->setCurrentLanguage(language);
    updateLocale();
    if (p_manager && p_manager->g_startWidget)
        p_manager->g_startWidget->setLanguage(language);
    if (programData->getUserData())
        programData->getUserData()->saveFile();
}

void ZK_GUI::updateStyle()
{
    if (programData->getUserData())
        wTab->setFontForAllEditors(programData->getUserData()->getEditorFont());
    wTab->updateStyle();
    if (consoleWidget)
        consoleWidget->updateStyle();
}

// ---- Settings seen by the editor tabs and the flow run -------------------

void ZK_GUI::showEditorSettings()
{
    allSettings->show();
    allSettings->setIndex(0);
}

void ZK_GUI::setEditorDialogFont(const QFont& font)
{
    if (EditFontDialog* dialog = allSettings->getEditCodeFontDialog())
        dialog->setCurrentFont(font);
}

QFont ZK_GUI::editorDialogFont() const
{
    EditFontDialog* dialog = allSettings->getEditCodeFontDialog();
    return dialog ? dialog->currentFont() : QFont();
}

QStringList ZK_GUI::toStringList() const
{
    return runSettings->toStringList();
}

QStringList ZK_GUI::toUserStringList() const
{
    return runSettings->toUserStringList();
}

QStringList ZK_GUI::toGenScriptStringList() const
{
    return runSettings->toGenScriptStringList();
}

bool ZK_GUI::useCustomSynthesisOrder() const
{
    return useCustomOrderCb->isChecked();
}

// ---- Fonts ----------------------------------------------------------------

void ZK_GUI::slotApplicationFontChanged(const QFont& font)
{
    if (!programData->getUserData() || font == programData->getUserData()->getApplicationFont())
        return;
    QApplication::setFont(font);
    applicationFontDialog->setFont(font);
}

void ZK_GUI::slotApplicationFontAccepted()
{
    const QFont font = applicationFontDialog->currentFont();
    if (programData->getUserData())
        programData->getUserData()->setApplicationFont(font.toString());
    QApplication::setFont(font);
}

void ZK_GUI::slotApplicationFontRejected()
{
    if (programData->getUserData())
        QApplication::setFont(programData->getUserData()->getApplicationFont());
}

void ZK_GUI::slotConsoleFontChanged(const QFont& font)
{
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
    if (programData->getUserData())
        consoleWidget->setTextFont(programData->getUserData()->getConsoleFont());
}

void ZK_GUI::updateTitle()
{
    const ProjectBase* project = programData->getProjectData();
    const QString name = project ? project->projectName : QString();
    if (wTab->count() > 0) {
        const SCodeEditor* editor = wTab->getEditor(wTab->currentIndex());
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
    if (index >= 0 && editor && !editor->filename().isEmpty())
        setWindowTitle(QStringLiteral("Project: %1 --- %2").arg(name, editor->filename()));
    else
        setWindowTitle(QStringLiteral("Project: %1").arg(name));
}

void ZK_GUI::slotUiVisibilityChanged(bool checked)
{
    QObject* source = sender();
    const QList<QPair<QAction*, QWidget*>> targets = viewTargets();
    for (const auto& target : targets) {
        if (target.first == source)
            target.second->setVisible(checked);
    }
}

void ZK_GUI::slotToolsSubmenuTriggered()
{
    for (const auto& target : viewTargets())
        target.first->setChecked(!target.second->isHidden());
}

QList<QPair<QAction*, QWidget*>> ZK_GUI::viewTargets() const
{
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
    return {projectDock, projectExplorerDock, projectHierarchyDock, projectLibrariesDock, consoleDock};
}

QList<QToolBar*> ZK_GUI::toolBars() const
{
    return {fileToolBar, editToolBar, projectToolBar, toolsToolBar};
}

QAction* ZK_GUI::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

void ZK_GUI::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
}
