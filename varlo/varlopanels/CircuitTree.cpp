/*
 * Turns a left-button move that starts on an instance row into a drag request for a listener, and
 * builds the filter-over-tree content of a dock. The position stored at the left press serves
 * twice in later moves: to find the row and to measure the distance.
 */
#include "CircuitTree.h"

#include "CircuitTreeItem.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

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
        // The comparison is strict: with a start distance of 10, a move by (6, 4) measures 10 and
        // still gets the standard handling, while (7, 4) measures 11 and asks for the drag.
        if (QApplication::startDragDistance() < distance) {
            emit dragRequested();
            return;
        }
    }
    emit moveHandled();
    QTreeWidget::mouseMoveEvent(event);
}

void fillFilteredTreeDock(QDockWidget* dock, const char* objectName, QLineEdit** filter, CircuitTree** tree)
{
    dock->setObjectName(QString::fromLatin1(objectName));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* content = new QWidget(dock);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    *filter = new QLineEdit(content);
    *tree = new CircuitTree(content);
    layout->addWidget(*filter);
    layout->addWidget(*tree);
    dock->setWidget(content);
}
