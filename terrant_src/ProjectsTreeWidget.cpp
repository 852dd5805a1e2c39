/*
 * A tree whose size hint follows its columns and entries, and whose colour for inaccessible
 * entries is kept in TreeWidgetItem, shared by the entries.
 */
#include "ProjectsTreeWidget.h"

#include "TreeWidgetItem.h"

#include <QHeaderView>
#include <QScrollBar>

ProjectsTreeWidget::ProjectsTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ProjectsTree"));
}

QColor ProjectsTreeWidget::inaccessibleForegroundColor() const
{
    return TreeWidgetItem::inaccessibleColor();
}

void ProjectsTreeWidget::setInaccessibleForegroundColor(const QColor& color)
{
    TreeWidgetItem::setInaccessibleColor(color);
    // The entries are told after the colour is stored, so that they update to the new one; items
    // of other types are passed over.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (auto* item = dynamic_cast<TreeWidgetItem*>(topLevelItem(i)))
            emit item->signalNeedToUpdateForegroundColor();
    }
}

QSize ProjectsTreeWidget::sizeHint() const
{
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < columnCount(); ++column)
        width += qMax(sizeHintForColumn(column), header()->sectionSizeHint(column));
    const int entries = topLevelItemCount();
    // An empty list has no row to measure, so the font height plus 4 is used. The height counts 8
    // rows for 3 entries, 12 for 12 and 20 for 50.
    const int row = entries > 0 ? rowHeight(indexFromItem(topLevelItem(0))) : fontMetrics().height() + 4;
    // Scroll bars are counted in: a window narrower than the columns gets
    // one without covering the last entry.
    const int height = 2 * frameWidth() + header()->sizeHint().height() + horizontalScrollBar()->sizeHint().height()
                     + qBound(minimumRows, entries, maximumRows) * row;
    return QSize(width, height);
}
