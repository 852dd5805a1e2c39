#pragma once
// Driving combo boxes with keys as a user does.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

namespace ComboBoxSupport {

inline QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Opens the box's list, moves to `text` with the arrow keys and takes it
// with Return. Check QTest::currentTestFailed() afterwards.
inline void choose(QComboBox* box, const QString& text)
{
    const int wanted = box->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text + " not in " + entries(box).join('|')));
    box->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    while (list->currentIndex().row() != wanted)
        QTest::keyClick(list, list->currentIndex().row() < wanted ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
}

// Replaces the text of an editable box and presses Enter. Keys reach the
// box only in the active window (else the window's shortcuts take them).
inline void type(QComboBox* box, const QString& text)
{
    box->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Enter);
}

} // namespace ComboBoxSupport
