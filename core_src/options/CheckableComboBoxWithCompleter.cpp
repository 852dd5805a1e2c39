/*
 * Keeps three forms of one choice in step: the edit text, the check boxes in the item model and
 * the list the completer offers. Typing, ticking a box and choosing a completion all end in
 * setValueInner, which updates the three together while dataUpdating turns its own echoes away.
 * While the completer's popup is open, eventFilter handles Up, Down, Tab, Enter and the mouse for
 * it.
 */
#include "options/CheckableComboBoxWithCompleter.h"

#include "options/CheckableComboBoxCompleter.h"
#include "options/OptionEditorStyle.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStandardItemModel>

CheckableComboBoxWithCompleter::CheckableComboBoxWithCompleter(QWidget* parent)
    : QComboBox(parent)
{
    model = new QStandardItemModel(this);
    setModel(model);
    setEditable(true);
    OptionEditorStyle::installOwnSheet(this, "CheckableComboBoxWithCompleter");
    removeUsed = true;
    completer = new CheckableComboBoxCompleter(this);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(completer);
    // Both are filtered because keys go to the popup and mouse events to its viewport; tracking
    // makes moves arrive without a pressed button.
    completer->popup()->installEventFilter(this);
    completer->popup()->viewport()->installEventFilter(this);
    completer->popup()->setMouseTracking(true);
    connect(this, &QComboBox::editTextChanged, this, &CheckableComboBoxWithCompleter::slotTextChanged);
    connect(model, &QStandardItemModel::itemChanged, this, &CheckableComboBoxWithCompleter::slotItemChanged);
}

QStringList CheckableComboBoxWithCompleter::words(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[, ;]"));
    return text.split(separators, Qt::SkipEmptyParts);
}

void CheckableComboBoxWithCompleter::addItems(const QStringList& items)
{
    completer->appendVariants(items);
    // Blocked signals keep QComboBox from noticing that an empty list was filled, on which it
    // would select the first entry and write it into the edit field.
    const QSignalBlocker block(model);
    for (const QString& text : items) {
        auto* item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A check box is drawn only where check state data exists, so an unticked entry needs this
        // value too.
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        model->appendRow(item);
    }
}

void CheckableComboBoxWithCompleter::clearAll()
{
    const QSignalBlocker block(this);
    model->clear();
    completer->clear();
}

void CheckableComboBoxWithCompleter::setValue(const QString& text)
{
    setValueInner(text);
}

// Returns the entries in row order, not in the order in which the text names them.
QStringList CheckableComboBoxWithCompleter::getChecked() const
{
    QStringList checked;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem* item = model->item(row, 0);
        bool ok = false;
        const int state = item->data(Qt::CheckStateRole).toInt(&ok);
        if (ok && state != 0 && !item->text().isEmpty())
            checked << item->text();
    }
    return checked;
}

// The text is rebuilt from the ticked entries, so words naming no entry are dropped and separators
// become spaces: with entries a, b, c and the text "c, x", ticking a gives "a c".
void CheckableComboBoxWithCompleter::updateValue()
{
    setValueInner(getChecked().join(QLatin1Char(' ')));
}

void CheckableComboBoxWithCompleter::setValueInner(const QString& text)
{
    setValueInner(words(text), text);
}

// Brings the offer, the boxes and the text in line with the given words. A word ticks an entry
// only if it equals it, case included. dataUpdating stays true until after the final emit, so
// slotTextChanged ignores that signal instead of calling back into this method.
void CheckableComboBoxWithCompleter::setValueInner(const QStringList& textWords, const QString& text)
{
    // Setting the text moves the cursor to its end; restoring the position lets the user go on
    // typing in the middle.
    const int cursor = lineEdit() ? lineEdit()->cursorPosition() : 0;
    dataUpdating = true;
    if (removeUsed)
        completer->resetListModel(textWords);
    blockSignals(true);
    bool anyNamed = false;
    for (const QString& word : textWords)
        anyNamed = anyNamed || completer->allVariants().contains(word);
    {
        const QSignalBlocker blockModel(model);
        for (int row = 0; row < model->rowCount(); ++row) {
            QStandardItem* item = model->item(row, 0);
            const bool on = anyNamed && textWords.contains(item->text());
            item->setData(on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
    }
    // Dropping the current index empties the edit field of an editable box, so it has to come
    // before setEditText.
    if (!anyNamed)
        setCurrentIndex(-1);
    setEditText(text);
    if (lineEdit())
        lineEdit()->setCursorPosition(cursor);
    blockSignals(false);
    // the view is not repainted while the model's signals were blocked
    if (view())
        view()->viewport()->update();
    emit editTextChanged(currentText());
    dataUpdating = false;
}

void CheckableComboBoxWithCompleter::slotItemChanged(QStandardItem*)
{
    if (dataUpdating)
        return;
    updateValue();
}

void CheckableComboBoxWithCompleter::slotTextChanged(const QString& text)
{
    if (dataUpdating)
        return;
    setValueInner(text);
}

void CheckableComboBoxWithCompleter::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->accept();
        showPopup();
        return;
    }
    // The base class goes first, so that currentText below already contains the typed character.
    QComboBox::keyPressEvent(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (completer->popup()->isVisible() || enter)
        return;
    const QString text = currentText();
    const QStringList textWords = words(text);
    const bool endsWithSeparator = text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(' '))
                                   || text.endsWith(QLatin1Char(';'));
    // "clk, rs" completes "rs", while "clk," has no word begun and resets the prefix.
    if (!textWords.isEmpty() && !endsWithSeparator) {
        completer->setCompletionPrefix(textWords.last());
        completer->complete();
    } else {
        completer->setCompletionPrefix(QString());
    }
}

// Replaces the last word with the highlighted entry: in "clk, rs" the word "rs" is found at 5, and
// choosing "rst_n" gives "clk, rst_n". Without a word or a highlighted entry it just hides the
// popup.
void CheckableComboBoxWithCompleter::chooseCompletion()
{
    const QString text = currentText();
    const QStringList textWords = words(text);
    const QString chosen = completer->currentText();
    if (!textWords.isEmpty() && !chosen.isEmpty()) {
        QString replaced = text;
        const QString& last = textWords.last();
        const int at = replaced.lastIndexOf(last);
        if (at >= 0)
            replaced.replace(at, last.size(), chosen);
        {
            const QSignalBlocker block(this);
            setEditText(replaced);
        }
        setValue(replaced);
    }
    completer->popup()->hide();
}

// Stepping past either end clears the highlight, and the next step enters from the other side:
// with 3 rows, Down from row 2 highlights nothing, and Down again gives row 0. The completer's
// signals are blocked so that a mere highlight does not reach the edit field.
void CheckableComboBoxWithCompleter::moveCompletion(int step)
{
    QAbstractItemView* popup = completer->popup();
    const QSignalBlocker blockCompleter(completer);
    const QSignalBlocker blockPopup(popup);
    const int rows = popup->model() ? popup->model()->rowCount() : 0;
    const QModelIndex current = popup->currentIndex();
    int row;
    if (!current.isValid())
        row = step < 0 ? rows - 1 : 0;
    else
        row = current.row() + step;
    if (row < 0 || row >= rows) {
        popup->setCurrentIndex(QModelIndex());
        popup->clearSelection();
        return;
    }
    popup->setCurrentIndex(popup->model()->index(row, 0));
}

bool CheckableComboBoxWithCompleter::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* popup = completer->popup();
    if (watched != popup && watched != popup->viewport())
        return QComboBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        key->accept();
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseCompletion();
            return true;
        case Qt::Key_Up:
            moveCompletion(-1);
            return true;
        case Qt::Key_Down:
            moveCompletion(1);
            return true;
        default:
            return false;
        }
    }
    case QEvent::HoverMove:
    case QEvent::MouseMove: {
        const QPoint pos = event->type() == QEvent::HoverMove ? static_cast<QHoverEvent*>(event)->pos()
                                                              : static_cast<QMouseEvent*>(event)->pos();
        // indexAt expects viewport coordinates, so a position reported for the popup itself is
        // converted first.
        const QPoint local = watched == popup ? popup->viewport()->mapFrom(popup, pos) : pos;
        const QModelIndex index = popup->indexAt(local);
        const QSignalBlocker blockCompleter(completer);
        const QSignalBlocker blockPopup(popup);
        popup->setCurrentIndex(index);
        return true;
    }
    case QEvent::MouseButtonRelease:
        event->accept();
        if (watched == popup->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            chooseCompletion();
            return true;
        }
        return false;
    default:
        return false;
    }
}
