#include "CircuitTree.h"

#include "CircuitTreeItem.h"

#include <QApplication>
#include <QMouseEvent>

CircuitTree::CircuitTree(QWidget* parent) : QTreeWidget(parent)
{
    setDragDropMode(QAbstractItemView::DragOnly);
    setDragEnabled(true);
}

void CircuitTree::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        pressPos = event->pos();
    QTreeWidget::mousePressEvent(event);
}

void CircuitTree::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (dragEnabled() && dynamic_cast<CircuitTreeItem*>(itemAt(pressPos))) {
        const int distance = (event->pos() - pressPos).manhattanLength();
        if (QApplication::startDragDistance() < distance) {
            emit dragRequested();
            return;
        }
    }
    emit moveHandled();
    QTreeWidget::mouseMoveEvent(event);
}
