#pragma once

#include <QString>

#include <functional>

class ProgramData;
class ProjectSession;
class QWidget;

// What a registered window is made from: the program's model (with its
// process launcher and problem reporter), the project session that hands
// out the open project, the main window that owns the new window, and where
// console text goes.
struct WindowContext {
    ProgramData* programData = nullptr;
    ProjectSession* session = nullptr;
    // Parent of every registered window.
    QWidget* parent = nullptr;
    // Prints text into the console panel; may be empty.
    std::function<void(const QString&)> print;
};
