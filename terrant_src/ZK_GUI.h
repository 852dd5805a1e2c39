#pragma once

#include "editortabs/EditorSettingsAccess.h"
#include "flow/FlowRunSettings.h"
#include "programdata/QueryCommandsHost.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPair>
#include <QString>

#include <memory>

class AllSettingsWindow;
class BlockWizardWindow;
class ChipSettingsWindow;
class ConsoleWidget;
class DesignFlowRunner;
class EditFontDialog;
class ExternalToolWindow;
class MainTabWidget;
class RunSettingsWindow;
class ProgramData;
class ProgramManager;
class ProjectSession;
class WindowSet;
class FileSystemModel;
class HierarchyTreeWidget;
class LibrariesTreeWidget;
class ProjectTreeWidget;
class QAction;
class QCheckBox;
class QDockWidget;
class QMenu;
class QMenuBar;
class QProcess;
class QStatusBar;
class QToolBar;
class QTreeView;

// Terrant's main window: the editor tabs in the centre, the project,
// explorer, hierarchy, libraries and console docks, the menus and tool bars;
// it makes the registered tool windows (WindowSet) and lists them in its
// menus, applies each project the session opens to the panels and windows,
// and prints the console commands' output.
class ZK_GUI : public QMainWindow, public QueryCommandsHost, public EditorSettingsAccess, public FlowRunSettings
{
    Q_OBJECT

public:
    ZK_GUI(ProgramManager* manager, QString pathToProject, bool newProject, QWidget* parent);
    ~ZK_GUI() override;

    // Opens the project through the session; the open project's own path
    // is only applied again.
    void loadProject(QString pathToProject, bool newProject);
    void applyProjectData(bool newProject);
    void reopenFiles();
    void updateLocale();
    void setLanguage(int language);
    void updateStyle();

    bool isAnyToolProcessing() const;
    QString currentProcessingTool() const;
    // Asked by the session before the open project is replaced: a running
    // tool and unsaved tabs; saves the project (not for a reload). False
    // keeps the project.
    bool prepareProjectSwitch();
    // The project's save when it or the window closes; false when the user
    // keeps a project file changed on disk (Cancel).
    bool saveProjectBeforeClose();

    // QueryCommandsHost
    ProgramData* getProgramData() const override { return programData; }
    // EditorSettingsAccess
    void showEditorSettings() override;
    void setEditorDialogFont(const QFont& font) override;
    QFont editorDialogFont() const override;
    // FlowRunSettings
    QStringList toStringList() const override;
    QStringList toUserStringList() const override;
    QStringList toGenScriptStringList() const override;
    bool useCustomSynthesisOrder() const override;

    // Parts, for the start page and tests.
    MainTabWidget* editorTabs() const { return wTab; }
    ConsoleWidget* console() const { return consoleWidget; }
    DesignFlowRunner* flowRunner() const { return runner; }
    RunSettingsWindow* runSettingsWindow() const;
    AllSettingsWindow* settingsWindow() const;
    ChipSettingsWindow* chipDialog() const;
    QList<ExternalToolWindow*> toolWindows() const;
    // The registered windows with their commands.
    const WindowSet& registeredWindows() const { return *windows; }
    ProjectTreeWidget* projectTreePanel() const { return projectTree; }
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
    void hierarchyUpdateStarted();
    void hierarchyUpdateFinished();
    void setRunEnabled(bool enabled);
    void slotApplicationFontChanged(const QFont& font);
    void slotApplicationFontAccepted();
    void slotApplicationFontRejected();
    void slotConsoleFontChanged(const QFont& font);
    void slotConsoleFontAccepted();
    void slotConsoleFontRejected();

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
    // The registered windows, and the signals the main window takes from some.
    void createWindows();
    void connectWindows();
    // The signals between the panels, the editor tabs and the main window.
    void connectPanels();
    // A registered process is stopped after the user agreed; false when not.
    bool stopRegisteredProcess();
    // The modified tabs' question; false when the user cancelled.
    bool askToSaveModifiedTabs();
    // The open project is about to go: its tabs close without a question.
    void slotProjectClosing();

    // One factory per panel and window whose module is wired separately.
    MainTabWidget* createEditorTabs(QWidget* parent);
    ConsoleWidget* createConsolePanel(QWidget* parent);
    ProjectTreeWidget* createProjectTreePanel(QWidget* parent);
    HierarchyTreeWidget* createHierarchyPanel(QWidget* parent);
    LibrariesTreeWidget* createLibrariesPanel(QWidget* parent);
    FileSystemModel* createProjectExplorerModel();
    // Shared steps of the run commands; false when the run must not start.
    bool prepareRun();
    // The files check: project files that no longer exist are named in one
    // box and leave the project (through the removal handshake); with `ask`
    // only after the user agreed to go on without them. False when the
    // caller must stop: the user said no, or the project's own folder or
    // file cannot be reached, which is reported and removes nothing.
    bool checkProjectFiles(bool ask);

    // The View actions with the dock, status bar or tool bar each shows.
    QList<QPair<QAction*, QWidget*>> viewTargets() const;
    QAction* newAction(const char* name, void (ZK_GUI::*slot)());
    QAction* newViewAction(const char* name);
    void setRunCommandsByTop();
    void openDocument(const QString& path);
    void updateTitle();
    void updateLibraryReferenceVisibility();
    void showPreviousLog();
    // The paths of the modified editor tabs, in tab order.
    QStringList modifiedFiles() const;

    // The registered windows (settings, run settings, chip dialog, block
    // wizard, external tools, ...) with their commands.
    std::unique_ptr<WindowSet> windows;
    QWidget* projectWizard = nullptr;

    DesignFlowRunner* runner = nullptr;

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
    QMenu* mRun = nullptr;
    QAction* aRun = nullptr;
    QMenu* mRunFlow = nullptr;
    QAction* aRunFullDesignFlow = nullptr;
    QAction* aRunLogicSynthesis = nullptr;
    QAction* aRunPhysicalSynthesis = nullptr;
    QAction* aStop = nullptr;
    QMenu* mTools = nullptr;
    QMenu* mHelp = nullptr;
    QAction* aUserManual = nullptr;
    QAction* aLibraryReference = nullptr;
    QAction* aAboutProgram = nullptr;
    QAction* aAboutQt = nullptr;
    QAction* aCloseCurrentTab = nullptr;

    bool hierarchyParsed = true;
    bool viewMenuOpen = false;

    ProgramManager* p_manager = nullptr;
    ProgramData* programData = nullptr;
    ProjectSession* session = nullptr;

    MainTabWidget* wTab = nullptr;
    ConsoleWidget* consoleWidget = nullptr;
    QTreeView* projectExplorerTree = nullptr;
    FileSystemModel* projectExplorerModel = nullptr;
    EditFontDialog* applicationFontDialog = nullptr;
    EditFontDialog* consoleFontDialog = nullptr;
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
    ProjectTreeWidget* projectTree = nullptr;
    HierarchyTreeWidget* hierarchyTree = nullptr;
    LibrariesTreeWidget* librariesTree = nullptr;
    QCheckBox* useCustomOrderCb = nullptr;
};
