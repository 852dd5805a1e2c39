/*
 * Keeps the full list of entries in variants and gives QCompleter a string list model that holds
 * either all of them or those a text has not used yet, so narrowing the offer loses no entry.
 */
#include "options/CheckableComboBoxCompleter.h"

#include <QAbstractItemView>
#include <QStringListModel>

CheckableComboBoxCompleter::CheckableComboBoxCompleter(QWidget* parent)
    : QCompleter(parent)
{
    listModel = new QStringListModel(this);
    setModel(listModel);
    setCompletionMode(QCompleter::PopupCompletion);
    setFilterMode(Qt::MatchContains);
    setCaseSensitivity(Qt::CaseSensitive);
}

void CheckableComboBoxCompleter::appendVariants(const QStringList& items)
{
    variants << items;
    listModel->setStringList(variants);
}

void CheckableComboBoxCompleter::clear()
{
    variants.clear();
    listModel->setStringList(variants);
}

// Each used word takes one equal entry out of a fresh copy: from a, b, c with a used, b and c are
// offered. Words equal to no entry change nothing.
void CheckableComboBoxCompleter::resetListModel(const QStringList& usedVariants)
{
    QStringList offered = variants;
    for (const QString& used : usedVariants)
        offered.removeOne(used);
    listModel->setStringList(offered);
}

QString CheckableComboBoxCompleter::currentText() const
{
    const QModelIndex index = popup() ? popup()->currentIndex() : QModelIndex();
    if (!index.isValid())
        return QString();
    return index.data(Qt::DisplayRole).toString();
}
