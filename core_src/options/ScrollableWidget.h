#pragma once

#include <QWidget>

class QScrollArea;

// A column (or row, or grid) of widgets inside a scroll area.
class ScrollableWidget : public QWidget
{
    Q_OBJECT

public:
    enum LayoutType { VerticalLayout = 0, HorizontalLayout = 1, GridLayout = 2 };
    enum ScrollBarMode { NoScrollBar = 0, VerticalScrollBar = 1, HorizontalScrollBar = 2, AllScrollBars = 3 };

    ScrollableWidget(LayoutType layoutType, ScrollBarMode scrollBarMode, QWidget* parent);

    // Appended to a box layout; in a grid, placed in a new row at column 0.
    void addWidget(QWidget* widget);
    // A stretch after the last widget of a box layout; a grid gets none.
    void addStretch();

    QScrollArea* area() const { return scrollArea; }
    QWidget* inner() const { return scrollWidget; }

private:
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollWidget = nullptr;
    LayoutType layoutType = VerticalLayout;
};
