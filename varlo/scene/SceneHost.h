#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class InstanceData;
class Locale;
class Wire;

// What the scene asks of the window around it: the circuit tree, the wires
// dock, the console, message boxes and a repaint. The main window implements
// it; tests use a stand-in.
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
    // Selects the wire in the wires dock (added to its selection or alone).
    virtual void selectWire(Wire* wire, bool addToSelection) { Q_UNUSED(wire) Q_UNUSED(addToSelection) }
    // A text in the status bar; empty clears it.
    virtual void showStatus(const QString& text) { Q_UNUSED(text) }
    virtual void updateView() {}
    // Whether a selected cell holds an instance changed
    // (GraphicScene::selectionHoldsInstance).
    virtual void selectionHoldsInstanceChanged() {}
    // A modal box (`icon` a QMessageBox::Icon value) with the buttons in
    // order; returns the position of the one pressed. The scene shows no
    // window itself.
    virtual int showMessageBox(int icon, const QString& title, const QString& text, const QStringList& buttons)
    {
        Q_UNUSED(icon) Q_UNUSED(title) Q_UNUSED(text) Q_UNUSED(buttons)
        return 0;
    }

    // Which side made the current selection (tree or view).
    bool treeDrivesSelection = true;
};
