/*
 * Ties the checkable combo box to one option and reports whether that option is on while the text
 * is empty; the style is refreshed when slotUpdateStyle runs, first in the constructor.
 */
#include "options/CheckableComboBoxWithCompleterOptionWidget.h"

#include "options/OptionEditorStyle.h"

CheckableComboBoxWithCompleterOptionWidget::CheckableComboBoxWithCompleterOptionWidget(QWidget* parent, ToolOption* option)
    : CheckableComboBoxWithCompleter(parent)
    , option(option)
{
    slotUpdateStyle();
}

bool CheckableComboBoxWithCompleterOptionWidget::isEmptyAndEnabled() const
{
    return OptionEditorStyle::isEmptyAndEnabled(option, currentText());
}

void CheckableComboBoxWithCompleterOptionWidget::slotUpdateStyle()
{
    OptionEditorStyle::repolish(this, isEmptyAndEnabled());
}
