#include "toolwindows/WindowSupport.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

const Locale& textsOf(const ProgramData* data)
{
    if (data && data->getLocale())
        return *data->getLocale();
    static const Locale english;
    return english;
}

QPixmap pictureOf(const ProgramData* data, QPixmap ProgramIcons::*member)
{
    if (!data || !data->getIcons())
        return QPixmap();
    return data->getIcons()->*member;
}

QIcon iconOf(const ProgramData* data, QPixmap ProgramIcons::*member)
{
    const QPixmap picture = pictureOf(data, member);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

void centreOnScreenAt(QWidget* window, const QPoint& point)
{
    QRect screenRect(0, 0, 0, 0);
    if (QScreen* screen = QGuiApplication::screenAt(point))
        screenRect = screen->geometry();
    window->move(screenRect.left() + (screenRect.width() - window->width()) / 2,
                 screenRect.top() + (screenRect.height() - window->height()) / 2);
}

QPoint centreOf(const QWidget* widget)
{
    const QRect r = widget->geometry();
    return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
}

void closeHoldingWindow(QWidget* page)
{
    QWidget* stack = page ? page->parentWidget() : nullptr;
    QWidget* window = stack ? stack->parentWidget() : nullptr;
    if (window)
        window->close();
}
