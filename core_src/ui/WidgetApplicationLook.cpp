/*
 * Passes style, style sheet and font on to the running widget application.
 */
#include "ui/WidgetApplicationLook.h"

#include <QApplication>
#include <QStyleFactory>

namespace {
QApplication* widgetApplication()
{
    // The cast gives null both without an application object and for one that is not a
    // QApplication, so the setters then do nothing.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}
}

QStringList WidgetApplicationLook::styleNames() const
{
    return QStyleFactory::keys();
}

void WidgetApplicationLook::setStyle(const QString& name)
{
    if (widgetApplication())
        QApplication::setStyle(QStyleFactory::create(name));
}

void WidgetApplicationLook::setStyleSheet(const QString& sheet)
{
    if (QApplication* app = widgetApplication())
        app->setStyleSheet(sheet);
}

void WidgetApplicationLook::setFont(const QFont& font)
{
    if (widgetApplication())
        QApplication::setFont(font);
}
