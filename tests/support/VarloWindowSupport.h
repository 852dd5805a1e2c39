#pragma once
// What Varlo's window tests do as its user does: a key pressed in the
// window, an instance dragged from the tree onto a cell of the view, and
// the placement read back.

#include "VarloViewSupport.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CircuitRegistry.h"
#include "placement/InstanceData.h"
#include "scene/DragPayload.h"

#include <QApplication>
#include <QMap>
#include <QtTest>

namespace varlo_window {

// The window made active first (the loading dialog may have had the focus
// last); false when it does not become active.
inline bool key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QTest::keyClick(window, k, modifiers);
    return true;
}

// Instance -> cell name of every placed instance.
inline QMap<QString, QString> placement(const CircuitRegistry* circuit)
{
    QMap<QString, QString> out;
    for (const InstanceData* instance : circuit->instances())
        if (instance->currentCell)
            out.insert(instance->name, instance->currentCell->data->name);
    return out;
}

// Enter, move and drop at the cell's centre, as the tree's drag gives them.
inline void drop(GraphicView* view, InstanceData* instance, const CellObject* cell)
{
    WidgetMimeData payload;
    payload.instances = {instance};
    const QPoint at = varlo_view::cellPixel(view, cell);
    QDragEnterEvent enter(at, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QDropEvent dropped(at, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dropped);
}

} // namespace varlo_window
