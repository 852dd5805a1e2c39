/*
 * Colours a tree entry by whether it is accessible and sorts it by date and time in column 1.
 * setAccessible() emits a signal, and the connected slot repaints the columns in one of two
 * colours that the items share. QTreeWidget sorts through operator<, which treats column 1
 * differently from the others.
 */
#include "TreeWidgetItem.h"

#include <QDate>
#include <QTime>
#include <QTreeWidget>

namespace {
bool accessibleTaken = false;
QColor accessible(Qt::black);
QColor inaccessible(QStringLiteral("#F0A080"));
}

TreeWidgetItem::TreeWidgetItem(const HistoryUnit& unit)
    : QTreeWidgetItem(QStringList{unit.name(), unit.lastOpenDate(), unit.chipName(), unit.coreName(), unit.path()})
{
    // The first item built reads its own foreground, and accessibleTaken keeps later items from
    // reading it again.
    if (!accessibleTaken) {
        accessible = foreground(0).color();
        accessibleTaken = true;
    }
    connect(this, &TreeWidgetItem::signalNeedToUpdateForegroundColor, this,
            &TreeWidgetItem::slotUpdateForegroundColor);
    connect(this, &TreeWidgetItem::signalAccessibilityChanged, this, &TreeWidgetItem::slotUpdateForegroundColor);
}

void TreeWidgetItem::setAccessible(bool value)
{
    if (isAccessible_ == value)
        return;
    isAccessible_ = value;
    emit signalAccessibilityChanged();
}

void TreeWidgetItem::slotUpdateForegroundColor()
{
    const QBrush brush(isAccessible_ ? accessible : inaccessible);
    for (int column = 0; column < columnCount(); ++column)
        setForeground(column, brush);
}

QColor TreeWidgetItem::accessibleColor()
{
    return accessible;
}

QColor TreeWidgetItem::inaccessibleColor()
{
    return inaccessible;
}

void TreeWidgetItem::setInaccessibleColor(const QColor& color)
{
    // Items already coloured keep the old colour until their slotUpdateForegroundColor() runs
    // again.
    inaccessible = color;
}

bool TreeWidgetItem::operator<(const QTreeWidgetItem& other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column != 1)
        return text(column) < other.text(column);
    // As text, 03.02.2024 would sort after 01.03.2024; as dates, February comes first.
    const QStringList mine = text(1).split(QLatin1Char(' '));
    const QStringList theirs = other.text(1).split(QLatin1Char(' '));
    const QDate myDate = QDate::fromString(mine.first(), QStringLiteral("dd.MM.yyyy"));
    const QDate theirDate = QDate::fromString(theirs.first(), QStringLiteral("dd.MM.yyyy"));
    if (myDate != theirDate) {
        // An invalid date is earlier than every valid one.
        if (!myDate.isValid() || !theirDate.isValid())
            return !myDate.isValid();
        return myDate < theirDate;
    }
    const QTime myTime = QTime::fromString(mine.last(), Qt::TextDate);
    const QTime theirTime = QTime::fromString(theirs.last(), Qt::TextDate);
    // Entries of the same day count as equal when either time cannot be read.
    if (!myTime.isValid() || !theirTime.isValid())
        return false;
    return myTime < theirTime;
}
