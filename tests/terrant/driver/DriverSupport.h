#pragma once
// What the driver plugins share: their lines on standard output, the
// shown windows and buttons, and the start page's opening of the first
// project it lists.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>

namespace driver {

inline void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.simplified().toUtf8().constData());
    std::fflush(stdout);
}

inline QWidget* shownWindow(const char* className)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits(className))
            return window;
    return nullptr;
}

inline QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Selects the first project of the start page and clicks "Open selected
// project"; false while the page cannot do so yet. Not while the splash
// screen is shown: the program waits for the page in a loop of its own
// then, not yet in its event loop (a window closed before would not end
// it). The click comes from the event loop: the opening runs loops of its
// own (its questions), in which the caller's timers go on.
inline bool openFirstProject()
{
    if (shownWindow("QSplashScreen"))
        return false;
    QWidget* start = shownWindow("StartWidget");
    QTreeWidget* tree = start ? start->findChild<QTreeWidget*>() : nullptr;
    QPushButton* open = start ? buttonWithText(start, QStringLiteral("Open selected project")) : nullptr;
    if (!tree || !open || tree->topLevelItemCount() < 1)
        return false;
    const QRect row = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    if (!open->isEnabled())
        return false;
    say(QStringLiteral("open-clicked"));
    QTimer::singleShot(0, open, [open] { QTest::mouseClick(open, Qt::LeftButton); });
    return true;
}

} // namespace driver
