#pragma once

// Texts written into the Tcl files Quilda generates (netlist and cell
// library), quoted so that each stays exactly one word of its command or
// one element of its list, whatever characters a netlist name holds: such
// files are evaluated by Varlo, Terrant and Quilda. Ordinary names come out
// as they are.

#include <string_view>

#include "text/String.h"

// A command word: the text as Tcl list quoting writes it (unchanged unless
// it holds white space, braces, brackets, "$", quotes, ";" or backslashes).
String tclWord(const String& text);
// The same, appended to `out`.
void appendTclWord(String& out, const String& text);

// A word written in braces: "{text}" when braces keep the text as it is,
// else the quoted command word.
String tclBraced(const String& text);
// The same, appended to `out`.
void appendTclBraced(String& out, std::string_view text);

// An element of a list that stands inside braces: unchanged unless it is
// empty or holds white space, braces, quotes or backslashes (brackets and
// "$" are not substituted inside braces).
String tclListItem(const String& text);
// The same, appended to `out`.
void appendTclListItem(String& out, std::string_view text);

// Text of a comment line: no line end that would end the comment early and
// no backslash at its end that would continue it.
String tclCommentText(const String& text);
