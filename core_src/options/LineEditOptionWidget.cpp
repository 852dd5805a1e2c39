/*
 * Ties a line edit to one option and lets a style sheet see whether that option is on without
 * text; slotUpdateStyle has the style evaluated again.
 */
#include "options/LineEditOptionWidget.h"

#include "options/OptionEditorStyle.h"

LineEditOptionWidget::LineEditOptionWidget(QWidget* parent, ToolOption* option)
    : QLineEdit(parent)
    , option(option)
{
    OptionEditorStyle::installOwnSheet(this, "LineEditOptionWidget");
    slotUpdateStyle();
}

bool LineEditOptionWidget::isEmptyAndEnabled() const
{
    return OptionEditorStyle::isEmptyAndEnabled(option, text());
}

void LineEditOptionWidget::slotUpdateStyle()
{
    OptionEditorStyle::repolish(this, isEmptyAndEnabled());
}
