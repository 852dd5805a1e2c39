#pragma once

#include <QString>

class InstanceData;
class Locale;
class CircuitTreeItem;
class WorkRunner;

// What the pin planner asks of the window around it: the console, the
// circuit tree's rows, the information panel and a detailed warning box.
// The main window implements it; tests use a stand-in.
class PlannerHost
{
public:
    virtual ~PlannerHost() = default;
    virtual const Locale* locale() const = 0;
    virtual void messageToConsole(const QString& text) = 0;
    // The tree row `item` now shows `instance` (a united instance or one of
    // its units); its texts are refreshed.
    virtual void showOnTreeItem(CircuitTreeItem* item, InstanceData* instance) { (void)item; (void)instance; }
    // The instances by shown name changed (the information panel's copy).
    virtual void shownNamesChanged() {}
    // A critical box with one OK button, on no window.
    virtual void showErrorBox(const QString& text) { (void)text; }
    // Runs the reading of HDL files off the window's thread (the window
    // stays alive meanwhile); none: it runs where it is called.
    virtual WorkRunner* hdlReadRunner() { return nullptr; }
    // A warning box with a details part.
    virtual void showDetailedWarning(const QString& title, const QString& text, const QString& details)
    {
        (void)title; (void)text; (void)details;
    }
};
