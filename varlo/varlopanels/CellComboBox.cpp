/*
 * Holds an editable box to its own items by putting back `lastText`, which slotCurrentIndexChanged
 * must keep up to date.
 */
#include "CellComboBox.h"

#include <QKeyEvent>

CellComboBox::CellComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
}

void CellComboBox::slotCurrentIndexChanged(int id)
{
    lastText = itemText(id);
}

bool CellComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString text = currentText();
            setCurrentText(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0 ? lastText : text);
            // Setting the text from code does not send this signal, so listeners are told here,
            // after any fallback.
            emit textActivated(currentText());
        }
    } else if (event->type() == QEvent::Wheel) {
        if (focusPolicy() == Qt::WheelFocus) {
            event->accept();
            // False lets the watched object handle the wheel itself; true below stops it there.
            return false;
        }
        event->ignore();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CellComboBox::focusOutEvent(QFocusEvent* event)
{
    // Index 0 counts as no choice here, unlike on Enter, where the first item is accepted.
    if (findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) <= 0)
        setCurrentText(lastText);
    QComboBox::focusOutEvent(event);
}
