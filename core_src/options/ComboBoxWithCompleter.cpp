/*
 * Holds the same entries twice, in the combo box and in the string list model its completer
 * searches, with variants as the source of the second; every method that changes entries updates
 * both.
 */
#include "options/ComboBoxWithCompleter.h"

#include "options/OptionEditorStyle.h"

#include <QCompleter>
#include <QStringListModel>

ComboBoxWithCompleter::ComboBoxWithCompleter(QWidget* parent)
    : QComboBox(parent)
{
    completer = new QCompleter(this);
    OptionEditorStyle::installOwnSheet(this, "ComboBoxWithCompleter");
    setEditable(true);
    listModel = new QStringListModel(completer);
    completer->setModel(listModel);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    setCompleter(completer);
    setInsertPolicy(QComboBox::NoInsert);
}

void ComboBoxWithCompleter::setItems(const QStringList& items)
{
    QComboBox::clear();
    QComboBox::addItems(items);
    variants = items;
    listModel->setStringList(variants);
}

void ComboBoxWithCompleter::addItems(const QStringList& items)
{
    QComboBox::addItems(items);
    variants << items;
    listModel->setStringList(variants);
}

// QComboBox::clear is not virtual: called through a QComboBox pointer, it would empty the box and
// leave the completer offering the old entries.
void ComboBoxWithCompleter::clear()
{
    QComboBox::clear();
    variants.clear();
    listModel->setStringList(variants);
}

QString ComboBoxWithCompleter::value() const
{
    return currentText();
}
