/*
 * Ties a combo box to one option and lets a style sheet see whether that option is on without
 * text; the style is evaluated again when slotUpdateStyle runs.
 */
#include "options/ComboBoxOptionWidget.h"

#include "options/OptionEditorStyle.h"

ComboBoxOptionWidget::ComboBoxOptionWidget(QWidget* parent, ToolOption* option)
    : QComboBox(parent)
    , option(option)
{
    OptionEditorStyle::installOwnSheet(this, "ComboBoxOptionWidget");
    slotUpdateStyle();
}

bool ComboBoxOptionWidget::isEmptyAndEnabled() const
{
    return OptionEditorStyle::isEmptyAndEnabled(option, currentText());
}

void ComboBoxOptionWidget::slotUpdateStyle()
{
    OptionEditorStyle::repolish(this, isEmptyAndEnabled());
}
