#include "ProjectsTreeWidget.h"

#include "TreeWidgetItem.h"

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
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (auto* item = dynamic_cast<TreeWidgetItem*>(topLevelItem(i)))
            emit item->signalNeedToUpdateForegroundColor();
    }
}
