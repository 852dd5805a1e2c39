#pragma once

#include <QString>

class ProgramData;

// What the console's query commands need of the main window: the program
// data and the console output. Terrant's main window implements it and
// points `zk_gui` at itself when it is constructed.
class QueryCommandsHost
{
public:
    virtual ~QueryCommandsHost() = default;

    virtual ProgramData* getProgramData() const = 0;
    // Shows `text` in the main window's console.
    virtual void slotPrintToConsole(QString text) = 0;
};

// The main window while it exists; null before.
extern QueryCommandsHost* zk_gui;
