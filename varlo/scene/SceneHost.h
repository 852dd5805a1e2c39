#pragma once

#include <QList>
#include <QString>

class InstanceData;
class Locale;

// What the scene asks of the window around it: the circuit tree, the wires
// dock, the console and a repaint. The main window implements it; tests use
// a stand-in.
class SceneHost
{
public:
    virtual ~SceneHost() = default;
    virtual const Locale* locale() const = 0;
    virtual void messageToConsole(const QString& text) = 0;
    // Selects the tree rows of these instances.
    virtual void selectTreeItems(const QList<InstanceData*>& instances) { Q_UNUSED(instances) }
    // Decorates the instance's tree row as placed or not placed.
    virtual void setPlacedIcon(InstanceData* instance, bool placed) { Q_UNUSED(instance) Q_UNUSED(placed) }
    virtual void clearWiresSelection() {}
    virtual void updateView() {}

    // Which side made the current selection (tree or view).
    bool treeDrivesSelection = true;
};
