#include "ProgramManager.h"

#include "StartWidget.h"
#include "TerrantStartup.h"
#include "ZK_GUI.h"

#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "ui/MessageBoxReporter.h"
#include "ui/WidgetApplicationLook.h"
#include "wizards/ChipSettingsWindow.h"

ProgramManager::ProgramManager(int argc, char** argv)
    : QWidget(nullptr)
{
    // Both live as long as the process, like the program data.
    static MessageBoxReporter reporter;
    static WidgetApplicationLook look;
    g_programData = new ProgramData(&reporter, &look);
    TerrantStartup().run(g_programData);
    // Projects opened before the main window exists (from the start page)
    // offer a chip dialog for an unknown chip too; the main window installs
    // its own.
    g_programData->setProjectFactory([this](ProgramData* owner) {
        auto* project = new ProjectData(owner, QString());
        if (!startChipDialog)
            startChipDialog = new ChipSettingsWindow(0, g_programData, this);
        project->setChipChooser(startChipDialog);
        return project;
    });
    checkArgs(argc, argv);
}

void ProgramManager::checkArgs(int argc, char**)
{
    if (argc < 2)
        g_startWidget = new StartWidget(this, nullptr);
}

void ProgramManager::openProject(const QString& projectFullPath)
{
    g_gui = new ZK_GUI(this, projectFullPath, false, nullptr);
    g_gui->showMaximized();
}

bool ProgramManager::isAnyToolProcessing() const
{
    return g_gui && g_gui->isAnyToolProcessing();
}

QString ProgramManager::currentProcessingTool() const
{
    return g_gui ? g_gui->currentProcessingTool() : QString();
}

void ProgramManager::slotStop()
{
    if (g_gui)
        g_gui->slotStop();
}

bool ProgramManager::closeMainWindow()
{
    return !g_gui || g_gui->close();
}

void ProgramManager::showNewProject(const QString& path)
{
    if (g_gui) {
        g_gui->loadProject(path, true);
        if (g_startWidget)
            g_startWidget->close();
    } else {
        if (g_startWidget && g_projectWizard && g_projectWizard->parentWidget() == g_startWidget)
            g_startWidget->close();
        g_gui = new ZK_GUI(this, path, true, nullptr);
        if (g_startWidget)
            g_startWidget->setGui(g_gui);
    }
    g_gui->showMaximized();
    g_gui->raise();
    g_gui->activateWindow();
}
