#pragma once

#include <QPoint>
#include <QTreeWidget>

class QDockWidget;
class QLineEdit;

// The tree of the circuit and wires docks. A move with the left button
// held, farther than the start-drag distance from a press on an instance
// row, asks for a drag of the selected instances (when dragging is on).
class CircuitTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CircuitTree(QWidget* parent = nullptr);

    QPoint pressPosition() const { return pressPos; }
    using QTreeWidget::indexFromItem;

signals:
    void dragRequested();
    // A move reached the standard handling (tests).
    void moveHandled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint pressPos;
};

// Fills a dock (object name, features, every area) with a filter line over
// a tree, without gaps.
void fillFilteredTreeDock(QDockWidget* dock, const char* objectName, QLineEdit** filter, CircuitTree** tree);
