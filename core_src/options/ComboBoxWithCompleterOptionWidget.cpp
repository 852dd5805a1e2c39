/*
 * Ties the combo box with a completer to one option and reports whether that option is on while
 * the text is empty; slotUpdateStyle refreshes the style.
 */
#include "options/ComboBoxWithCompleterOptionWidget.h"

#include "options/OptionEditorStyle.h"

ComboBoxWithCompleterOptionWidget::ComboBoxWithCompleterOptionWidget(QWidget* parent, ToolOption* option)
    : ComboBoxWithCompleter(parent)
    , option(option)
{
    slotUpdateStyle();
}

bool ComboBoxWithCompleterOptionWidget::isEmptyAndEnabled() const
{
    return OptionEditorStyle::isEmptyAndEnabled(option, currentText());
}

void ComboBoxWithCompleterOptionWidget::slotUpdateStyle()
{
    OptionEditorStyle::repolish(this, isEmptyAndEnabled());
}
