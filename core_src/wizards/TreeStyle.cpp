/*
 * Styles one tree directly, and only while the application's style sheet is empty, because a
 * widget's own sheet would win over conflicting application rules.
 */
#include "wizards/TreeStyle.h"

#include <QApplication>
#include <QTreeWidget>

void applyPlainTreeStyle(QTreeWidget* tree)
{
    if (!qApp->styleSheet().isEmpty())
        return;
    tree->setStyleSheet(QStringLiteral("QTreeWidget { show-decoration-selected: 0; } "
                                       "QTreeWidget::item { border-right: 1px solid lightGray; } "
                                       "QTreeWidget::item:selected { background-color: dodgerblue; color: white; }"));
}
