#pragma once

#include "wizards/ProjectWizardHost.h"
#include "workspace/WindowRegistry.h"

#include <QString>
#include <QWidget>

class ChipSettingsWindow;
class ProgramData;
class ProjectSession;
class StartWidget;
class TerrantRecovery;
class ZK_GUI;

// Holds Terrant's top-level objects: the one program data with its project
// session, the registry of the main window's tool windows, the start page
// and, once a project is open, the main window. Never shown. It shows the
// main window (making it the first time) whenever the session opens a
// project, and then offers back the recovery copies an earlier run left
// for it (TerrantRecovery); the new-project wizard reaches the main window
// through it.
class ProgramManager : public QWidget, public ProjectWizardHost
{
    Q_OBJECT

public:
    // Builds the program data (the whole start-up) and the start page.
    ProgramManager(int argc, char** argv);

    // Creates the start page (command-line arguments are not used).
    void checkArgs(int argc, char** argv);
    // Creates a main window for the project and shows it maximized; the
    // project is opened through the session unless it is the open one.
    void openProject(const QString& projectFullPath);

    // Every window module's entries, registered at start-up; tests add theirs
    // before the main window exists.
    WindowRegistry* windowRegistry() { return &registry; }
    ProjectSession* projectSession() const { return session; }

    // ProjectWizardHost
    bool hasMainWindow() const override { return g_gui != nullptr; }
    bool isAnyToolProcessing() const override;
    QString currentProcessingTool() const override;
    void slotStop() override;
    // The main window lets the open project go (running tool, unsaved tabs)
    // and saves it; false when the user refused.
    bool closeMainWindow() override;
    void showNewProject(const QString& path) override;

    ZK_GUI* g_gui = nullptr;
    ProgramData* g_programData = nullptr;
    StartWidget* g_startWidget = nullptr;
    // The new-project wizard, set by the start page.
    QWidget* g_projectWizard = nullptr;

private:
    // The session opened a project: the main window is made (the first time)
    // and shown, and the start page closes.
    void slotProjectOpened(bool created);
    void showMainWindow(bool maximized);
    // Once the opening is done: the question about recovery copies.
    void offerRecoveredWork();

    WindowRegistry registry;
    ProjectSession* session = nullptr;
    // A main window is being made: its own open is not announced here.
    bool buildingMainWindow = false;
    // The chip dialog of projects opened before the main window exists.
    ChipSettingsWindow* startChipDialog = nullptr;
    TerrantRecovery* recovery = nullptr;
};
