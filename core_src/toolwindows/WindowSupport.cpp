/*
 * Places windows on a screen and finds the window around a settings page.
 */
#include "toolwindows/WindowSupport.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void centreOnScreenAt(QWidget* window, const QPoint& point)
{
    QRect screenRect(0, 0, 0, 0);
    if (QScreen* screen = QGuiApplication::screenAt(point))
        screenRect = screen->geometry();
    // On a 1920 wide screen starting at 0, an 800 wide window moves to x = 560.
    window->move(screenRect.left() + (screenRect.width() - window->width()) / 2,
                 screenRect.top() + (screenRect.height() - window->height()) / 2);
}

QPoint centreOf(const QWidget* widget)
{
    // QRect::right() is left + width - 1, so left 0 and width 100 give 49.
    const QRect r = widget->geometry();
    return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
}

void closeHoldingWindow(QWidget* page)
{
    // A missing ancestor means nothing is closed.
    QWidget* stack = page ? page->parentWidget() : nullptr;
    QWidget* window = stack ? stack->parentWidget() : nullptr;
    if (window)
        window->close();
}
