/*
 * Decides whether an option editor counts as switched on but empty, and makes Qt evaluate its
 * style again; a null option or a state that is not a number counts as not switched on.
 */
#include "options/OptionEditorStyle.h"

#include "config/ToolOption.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace OptionEditorStyle {

void installOwnSheet(QWidget* widget, const char* className)
{
    if (qApp && !qApp->styleSheet().isEmpty())
        return;
    // A type selector matches subclasses too, so a sheet installed by a base editor covers the
    // editors derived from it.
    widget->setStyleSheet(QStringLiteral("%1[isEmptyAndEnabled=true] {background-color: lightcoral; }")
                              .arg(QLatin1String(className)));
}

bool isEmptyAndEnabled(const ToolOption* option, const QString& text)
{
    if (!option || !text.isEmpty())
        return false;
    bool ok = false;
    const int state = option->state.toInt(&ok);
    return ok && state != 0;
}

void repolish(QWidget* widget, bool value)
{
    widget->setProperty("isEmptyOrDisabled", value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace OptionEditorStyle
