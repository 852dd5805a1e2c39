/*
 * Makes a plain widget act as a button by filtering its own events: entering sets the cursor, and
 * a press of any mouse button emits clicked and is consumed there.
 */
#include "sharedwindows/AboutCardButton.h"

#include <QEvent>

AboutCardButton::AboutCardButton()
    : QWidget(nullptr)
{
    setAttribute(Qt::WA_Hover);
    installEventFilter(this);
}

bool AboutCardButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter) {
            setCursor(Qt::PointingHandCursor);
        } else if (event->type() == QEvent::MouseButtonPress) {
            emit clicked();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
