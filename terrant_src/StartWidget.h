#pragma once

#include <QWidget>

class ProgramData;
class ProgramManager;
class ProjectsTreeWidgetWrapper;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ZK_GUI;

// The window Terrant shows first: the recent projects of the user's history
// with a search field, buttons to open the selected or an existing project,
// to create one with the wizard and to remove projects from disk, a context
// menu and the language switch.
class StartWidget : public QWidget
{
    Q_OBJECT

public:
    StartWidget(ProgramManager* manager, QWidget* parent);

    // Rebuilds the list from the history.
    void updateWindow();
    void setGui(ZK_GUI* mainWindow) { gui = mainWindow; }
    void setLanguage(int language);
    void updateLocale();
    // Opens the project file at `path`, into the main window.
    void openProject(const QString& path);

    QTreeWidget* tree() const { return projectsTree; }
    QLineEdit* searchBar() const { return searchField; }
    QPushButton* openSelectedButton() const { return openSelectedProjectButton; }
    QPushButton* openExistingButton() const { return openExistingProjectButton; }
    QPushButton* newProjectButton() const { return createNewProjectButton; }
    QPushButton* deleteButton() const { return deleteProjectButton; }
    QComboBox* languageBox() const { return combLanguage; }
    QMenu* menu() const { return contextMenu; }
    QWidget* wizard() const { return projectWizard; }

public slots:
    void slotOpenSelectedProject();
    void slotDoubleClickOpen(QTreeWidgetItem* item, int column);
    void slotOpenExistingProject();
    void slotNewProject();
    void slotFilterProjects(const QString& text);
    void slotSelectionChanged();
    void slotOnCustomContextMenu(const QPoint& point);
    void slotOpenProjectLocation();
    void slotRemoveProjectFromHistory();
    void slotDeleteProject();
    void slotLanguageChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void init();
    // The new-project wizard.
    QWidget* createProjectWizard();
    void fillList(const QString& filter);
    void disableOpenAndRemove();
    // Every column as wide as its header and its texts.
    void fitColumns();
    // The window's size for its contents, within the screen; with `growOnly`
    // it only grows.
    void fitToContents(bool growOnly);
    QString openProjectPath() const;

    ProjectsTreeWidgetWrapper* projectsTreeWrapper = nullptr;
    QTreeWidget* projectsTree = nullptr;
    QLineEdit* searchField = nullptr;
    QPushButton* openExistingProjectButton = nullptr;
    QPushButton* openSelectedProjectButton = nullptr;
    QPushButton* createNewProjectButton = nullptr;
    QPushButton* deleteProjectButton = nullptr;
    QComboBox* combLanguage = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* aRun = nullptr;
    QAction* aOpenLocation = nullptr;
    QAction* aRemoveFromHistory = nullptr;
    QAction* aDelete = nullptr;
    ProgramManager* p_manager = nullptr;
    ProgramData* p_data = nullptr;
    QWidget* projectWizard = nullptr;
    ZK_GUI* gui = nullptr;
};
