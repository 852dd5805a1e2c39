#pragma once

#include <QStringList>

class ToolOption;

// The argument pieces of one option, computed from its record alone (its
// switch state is `state`; options that are `not_editable` or `off_on_empty`
// have no switch).
namespace ToolOptionCall {

bool flagOn(const QString& text);
bool hasSwitch(const ToolOption& option);

// The arguments passed to the tool: signature and value as separate pieces,
// the value unquoted.
QStringList callString(const ToolOption& option);
// The display form: the first piece, then the others joined with spaces, in
// double quotes when there are two or more of them or `quotes` is on.
QStringList userCallString(const ToolOption& option);
// signature, state, "{value}".
QStringList saveString(const ToolOption& option);

} // namespace ToolOptionCall
