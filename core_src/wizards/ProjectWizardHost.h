#pragma once

#include <QString>

// What the new-project wizard needs of the program manager and its main
// window; the program implements it.
class ProjectWizardHost
{
public:
    virtual ~ProjectWizardHost() = default;
    // A main window exists.
    virtual bool hasMainWindow() const = 0;
    // The main window's flow process is running, and its tool's name.
    virtual bool isAnyToolProcessing() const = 0;
    virtual QString currentProcessingTool() const = 0;
    // Kills the running flow process.
    virtual void slotStop() = 0;
    // Closes the main window through its close handler; false when the user
    // refused there.
    virtual bool closeMainWindow() = 0;
    // Shows the main window (a new one when none exists) on the open project,
    // which is the new project of `path`, and closes the start page.
    virtual void showNewProject(const QString& path) = 0;
};
