#pragma once

#include "wizards/ProjectWizardHost.h"

#include <QString>
#include <QWidget>

class ChipSettingsWindow;
class ProgramData;
class StartWidget;
class ZK_GUI;

// Holds Terrant's top-level objects: the one program data, the start page
// and, once a project is open, the main window. Never shown. The new-project
// wizard reaches the main window through it.
class ProgramManager : public QWidget, public ProjectWizardHost
{
    Q_OBJECT

public:
    // Builds the program data (the whole start-up) and the start page.
    ProgramManager(int argc, char** argv);

    // Creates the start page (command-line arguments are not used).
    void checkArgs(int argc, char** argv);
    // Creates the main window for the loaded project and shows it maximized.
    void openProject(const QString& projectFullPath);

    // ProjectWizardHost
    bool hasMainWindow() const override { return g_gui != nullptr; }
    bool isAnyToolProcessing() const override;
    QString currentProcessingTool() const override;
    void slotStop() override;
    bool closeMainWindow() override;
    void showNewProject(const QString& path) override;

    ZK_GUI* g_gui = nullptr;
    ProgramData* g_programData = nullptr;
    StartWidget* g_startWidget = nullptr;
    // The new-project wizard, set by the start page.
    QWidget* g_projectWizard = nullptr;

private:
    // The chip dialog of projects opened before the main window exists.
    ChipSettingsWindow* startChipDialog = nullptr;
};
