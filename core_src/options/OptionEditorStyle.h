#pragma once

class QString;
class QWidget;
class ToolOption;

// Shared by the option editors: the marking of a switched-on option whose
// editor text is empty.
namespace OptionEditorStyle {

// The widget's own one-line sheet for `className`, installed only when the
// application has no style sheet.
void installOwnSheet(QWidget* widget, const char* className);

// Empty text and the option switched on.
bool isEmptyAndEnabled(const ToolOption* option, const QString& text);

// Stores `value` in the dynamic property "isEmptyOrDisabled" and re-polishes
// the widget so property selectors are evaluated again.
void repolish(QWidget* widget, bool value);

} // namespace OptionEditorStyle
