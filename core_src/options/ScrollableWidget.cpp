/*
 * Builds a scroll area around an inner widget whose layout is picked once, at construction; later
 * additions find that layout again by casting it, so callers need not know its kind.
 */
#include "options/ScrollableWidget.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QScrollArea>

ScrollableWidget::ScrollableWidget(LayoutType type, ScrollBarMode mode, QWidget* parent)
    : QWidget(parent)
    , layoutType(type)
{
    scrollArea = new QScrollArea(this);
    scrollWidget = new QWidget(scrollArea);
    QLayout* inner = nullptr;
    switch (layoutType) {
    case VerticalLayout:
        inner = new QVBoxLayout(scrollWidget);
        break;
    case HorizontalLayout:
        inner = new QHBoxLayout(scrollWidget);
        break;
    case GridLayout:
        inner = new QGridLayout(scrollWidget);
        break;
    }
    // Stays null for a value outside the enum; addWidget and addStretch then do nothing.
    if (inner) {
        inner->setSpacing(1);
        inner->setContentsMargins(0, 0, 0, 0);
    }
    const bool horizontal = mode == HorizontalScrollBar || mode == AllScrollBars;
    const bool vertical = mode == VerticalScrollBar || mode == AllScrollBars;
    scrollArea->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Lets the inner widget grow with the viewport instead of staying at its size hint.
    scrollArea->setWidgetResizable(true);
    scrollWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The layout must already be set here, or QScrollArea would not show the content. The area
    // takes ownership.
    scrollArea->setWidget(scrollWidget);
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(scrollArea);
}

void ScrollableWidget::addWidget(QWidget* widget)
{
    if (auto* box = qobject_cast<QBoxLayout*>(scrollWidget->layout())) {
        box->addWidget(widget);
    } else if (auto* grid = qobject_cast<QGridLayout*>(scrollWidget->layout())) {
        // An empty QGridLayout reports one row, so widgets land in rows 1, 2, 3 and row 0 stays
        // empty.
        grid->addWidget(widget, grid->rowCount(), 0);
    }
}

void ScrollableWidget::addStretch()
{
    if (auto* box = qobject_cast<QBoxLayout*>(scrollWidget->layout()))
        box->addStretch();
}
