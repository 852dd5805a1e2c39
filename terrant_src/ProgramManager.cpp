#include "ProgramManager.h"

#include "StartWidget.h"
#include "TerrantRecovery.h"
#include "TerrantStartup.h"
#include "TerrantWindows.h"
#include "ZK_GUI.h"

#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "project/ProjectSession.h"
#include "ui/EventLoopWorkRunner.h"
#include "ui/MessageBoxReporter.h"
#include "ui/WidgetApplicationLook.h"
#include "wizards/ChipSettingsWindow.h"

#include <QTimer>

ProgramManager::ProgramManager(int argc, char** argv)
    : QWidget(nullptr)
{
    // Both live as long as the process, like the program data.
    static MessageBoxReporter reporter;
    static WidgetApplicationLook look;
    g_programData = new ProgramData(&reporter, &look);
    TerrantStartup().run(g_programData);
    // Unsaved work is kept from here on.
    recovery = new TerrantRecovery(g_programData, this);
    registerTerrantWindows(registry);
    session = ProjectSession::of(g_programData);
    if (session) {
        connect(session, &ProjectSession::opened, this, &ProgramManager::slotProjectOpened);
        // Projects opened before the main window exists (from the start
        // page) offer a chip dialog for an unknown chip too; the main
        // window's chip dialog takes over once it exists.
        startChipDialog = new ChipSettingsWindow(0, g_programData, this);
        session->setChipChooser(startChipDialog);
        // A load parses its sources and copies its backups off this thread.
        auto* loads = new EventLoopWorkRunner;
        loads->setParent(g_programData);
        session->setWorkRunner(loads);
    }
    checkArgs(argc, argv);
}

void ProgramManager::checkArgs(int argc, char**)
{
    if (argc < 2)
        g_startWidget = new StartWidget(this, nullptr);
}

void ProgramManager::openProject(const QString& projectFullPath)
{
    buildingMainWindow = true;
    g_gui = new ZK_GUI(this, projectFullPath, false, nullptr);
    buildingMainWindow = false;
    g_gui->showMaximized();
    offerRecoveredWork();
}

void ProgramManager::offerRecoveredWork()
{
    // After the opening's own steps and questions: the main window shows
    // the project's tabs, which the copies may go over.
    QTimer::singleShot(0, this, [this] {
        if (g_gui && g_programData->getProjectData())
            recovery->offer(g_gui);
    });
}

void ProgramManager::slotProjectOpened(bool created)
{
    if (buildingMainWindow)
        return;
    const bool first = !g_gui;
    if (first) {
        // The new window applies the open project while it is built.
        const ProjectBase* project = g_programData->getProjectData();
        buildingMainWindow = true;
        g_gui = new ZK_GUI(this, project ? project->fullPath : QString(), created, nullptr);
        buildingMainWindow = false;
    }
    showMainWindow(first);
    // Closed only now: the main window is the visible window left.
    if (g_startWidget)
        g_startWidget->close();
    offerRecoveredWork();
}

void ProgramManager::showMainWindow(bool maximized)
{
    if (!g_gui)
        return;
    if (maximized)
        g_gui->showMaximized();
    else
        g_gui->show();
    g_gui->raise();
    g_gui->activateWindow();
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
    return !g_gui || g_gui->prepareProjectSwitch();
}

void ProgramManager::showNewProject(const QString&)
{
    // The session's opened() has made and applied the main window.
    showMainWindow(true);
}
