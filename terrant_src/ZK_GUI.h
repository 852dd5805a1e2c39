#pragma once

#include "programdata/QueryCommandsHost.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPair>
#include <QString>

class ConsolePanelPlaceholder;
class EditorTabsPlaceholder;
class PlaceholderWindow;
class ProgramData;
class ProgramManager;
class ProjectTreePlaceholder;
class QAction;
class QCheckBox;
class QDockWidget;
class QFileSystemModel;
class QMenu;
class QMenuBar;
class QProcess;
class QStatusBar;
class QToolBar;
class QTreeView;

// Terrant's main window: the editor tabs in the centre, the project,
// explorer, hierarchy, libraries and console docks, the menus and tool bars;
// it owns the tool, settings and wizard windows, applies an opened project
// to all of them and prints the console commands' output.
class ZK_GUI : public QMainWindow, public QueryCommandsHost
{
    Q_OBJECT

public:
    enum RunMode { FullDesignFlow = 0, LogicSynthesis = 1, PhysicalSynthesis = 2 };

    ZK_GUI(ProgramManager* manager, QString pathToProject, bool newProject, QWidget* parent);
    ~ZK_GUI() override;

    void loadProject(QString pathToProject, bool newProject);
    void applyProjectData(bool newProject);
    void reopenFiles();
    void updateLocale();
    void setLanguage(int language);
    void updateStyle();

    bool isAnyToolProcessing() const;
    QString currentProcessingTool() const;

    // QueryCommandsHost
    ProgramData* getProgramData() const override { return programData; }

    // Parts, for the start page and tests.
    EditorTabsPlaceholder* editorTabs() const { return wTab; }
    ConsolePanelPlaceholder* console() const { return consoleWidget; }
    ProjectTreePlaceholder* projectTreePanel() const { return projectTree; }
    QTreeView* explorerView() const { return projectExplorerTree; }
    QList<QDockWidget*> docks() const;
    QList<QToolBar*> toolBars() const;
    QMenu* runFlowMenu() const { return mRunFlow; }
    QAction* action(const QString& objectName) const;

public slots:
    void slotPrintToConsole(QString text) override;
    void slotUpdateLocale() { updateLocale(); }
    void slotUpdateStyle() { updateStyle(); }
    void slotNewProject();
    void slotOpenProject();
    void slotSaveProject();
    void slotSettings();
    void slotAllSettings();
    void slotChipSettings();
    void slotBlockWizard();
    void slotPinPlannerSettings();
    void slotIcarusSettings();
    void slotGhdlSettings();
    void slotCvcSettings();
    void slotSdcEditor();
    void slotAnalyzer();
    void slotOpenProjectDirectory();
    void slotUserManual();
    void slotLibraryReference();
    void slotAboutQt();
    void slotAboutProgram();
    void slotUiVisibilityChanged(bool checked);
    void slotToolsSubmenuTriggered();
    void slotTabChanged(int index);
    void slotRun();
    void slotRunLogicSynthesis();
    void slotRunPhysicalSynthesis();
    void slotStop();
    void slotSetProcessToStop(QProcess* process);
    void slotTopChanged();
    void slotChipChanged(QString family, QString chip);
    void slotCellCreated(QString file, QString script, bool createNew);
    void slotSetTopSimulate(const QString& path);
    void slotSetSimulateTopModule(const QString& module);
    void slotAddSimulateFiles(const QStringList& files);
    void slotProjectExplorerDoubleClicked(const QModelIndex& index);
    void slotQuit();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void init();
    void initUi();
    void initActions();
    void initMainMenu();
    void initMenuFile();
    void initMenuEdit();
    void initMenuView();
    void initMenuProject();
    void initMenuRun();
    void initMenuTools();
    void initMenuHelp();
    void initFileToolBar();
    void initEditToolBar();
    void initRunToolBar();
    void initToolsToolBar();
    void initStatusBar();
    void initProjectDock();
    void initProjectExplorerDock();
    void initProjectHierarchyDock();
    void initProjectLibrariesDock();
    void initConsoleDock();
    void initExternalTools();

    // One factory per panel and window whose module is wired separately.
    EditorTabsPlaceholder* createEditorTabs(QWidget* parent);
    ConsolePanelPlaceholder* createConsolePanel(QWidget* parent);
    ProjectTreePlaceholder* createProjectTreePanel(QWidget* parent);
    QWidget* createHierarchyPanel(QWidget* parent);
    QWidget* createLibrariesPanel(QWidget* parent);
    QFileSystemModel* createProjectExplorerModel();
    QWidget* createChipSettingsWindow();
    QWidget* createRunSettingsWindow();
    QWidget* createAllSettingsWindow();
    QWidget* createBlockWizardWindow();
    QWidget* createPinPlannerWindow();
    QWidget* createIcarusWindow();
    QWidget* createGhdlWindow();
    QWidget* createCvcWindow();
    QWidget* createAnalyzeSyntaxWindow();
    QWidget* createSdcEditor();
    QWidget* createExternalToolWindow(int toolIndex);

    // The View actions with the dock, status bar or tool bar each shows.
    QList<QPair<QAction*, QWidget*>> viewTargets() const;
    QAction* newAction(const char* name, void (ZK_GUI::*slot)());
    QAction* newViewAction(const char* name);
    void setRunCommandsByTop();
    void setRunEnabled(bool enabled);
    void showOwnedWindow(QWidget* window);
    void openDocument(const QString& path);
    void updateTitle();
    void updateLibraryReferenceVisibility();
    void showPreviousLog();
    // The paths of the modified editor tabs, in tab order.
    QStringList modifiedFiles() const;

    // Owned windows.
    QWidget* chipSettings = nullptr;
    QWidget* blockWizard = nullptr;
    QList<QWidget*> tools;
    QWidget* runSettings = nullptr;
    QWidget* allSettings = nullptr;
    QWidget* projectWizard = nullptr;
    QWidget* pinPlannerSettings = nullptr;
    QWidget* ghdlSettings = nullptr;
    QWidget* icarusSettings = nullptr;
    QWidget* cvcSettings = nullptr;
    QWidget* analyzeSyntaxWindow = nullptr;
    QWidget* sdcEditor = nullptr;

    // Flow runner.
    QProcess* processToStop = nullptr;
    QString currentFlowTool;

    QAction* aOpenProjectDirectory = nullptr;
    QMenu* mFile = nullptr;
    QAction* aNewProject = nullptr;
    QAction* aOpenProject = nullptr;
    QAction* aSaveProject = nullptr;
    QAction* aQuit = nullptr;
    QMenu* mEdit = nullptr;
    QMenu* mView = nullptr;
    QAction* aHideConsole = nullptr;
    QAction* aHideProjectDock = nullptr;
    QAction* aHideProjectExplorerDock = nullptr;
    QAction* aHideProjectHierarchyDock = nullptr;
    QAction* aHideProjectLibrariesDock = nullptr;
    QAction* aHideStatusBar = nullptr;
    QAction* aHideFileToolBar = nullptr;
    QAction* aHideProjectToolBar = nullptr;
    QAction* aHideEditToolBar = nullptr;
    QAction* aHideToolsToolBar = nullptr;
    QMenu* mProject = nullptr;
    QAction* aProjectSettings = nullptr;
    QAction* aChipSettings = nullptr;
    QMenu* mRun = nullptr;
    QAction* aRun = nullptr;
    QMenu* mRunFlow = nullptr;
    QAction* aRunFullDesignFlow = nullptr;
    QAction* aRunLogicSynthesis = nullptr;
    QAction* aRunPhysicalSynthesis = nullptr;
    QAction* aStop = nullptr;
    QAction* aRunSettings = nullptr;
    QAction* aAllSettings = nullptr;
    QMenu* mTools = nullptr;
    QAction* aBlockWizard = nullptr;
    QAction* aPinPlanner = nullptr;
    QAction* aIcarus = nullptr;
    QAction* aGhdl = nullptr;
    QAction* aCvc = nullptr;
    QAction* aAnalyzer = nullptr;
    QAction* aSdc = nullptr;
    QList<QAction*> laTools;
    QMenu* mHelp = nullptr;
    QAction* aUserManual = nullptr;
    QAction* aLibraryReference = nullptr;
    QAction* aAboutProgram = nullptr;
    QAction* aAboutQt = nullptr;
    QAction* aCloseCurrentTab = nullptr;

    bool hierarchyParsed = true;
    RunMode runMode = FullDesignFlow;

    ProgramManager* p_manager = nullptr;
    ProgramData* programData = nullptr;

    EditorTabsPlaceholder* wTab = nullptr;
    ConsolePanelPlaceholder* consoleWidget = nullptr;
    QTreeView* projectExplorerTree = nullptr;
    QFileSystemModel* projectExplorerModel = nullptr;
    QWidget* centralWidget = nullptr;
    QMenuBar* menuBar = nullptr;
    QToolBar* fileToolBar = nullptr;
    QToolBar* editToolBar = nullptr;
    QToolBar* projectToolBar = nullptr;
    QToolBar* toolsToolBar = nullptr;
    QStatusBar* statusBar = nullptr;
    QDockWidget* projectDock = nullptr;
    QDockWidget* projectExplorerDock = nullptr;
    QDockWidget* projectHierarchyDock = nullptr;
    QDockWidget* projectLibrariesDock = nullptr;
    QDockWidget* consoleDock = nullptr;
    ProjectTreePlaceholder* projectTree = nullptr;
    QWidget* hierarchyTree = nullptr;
    QWidget* librariesTree = nullptr;
    QCheckBox* useCustomOrderCb = nullptr;
};
