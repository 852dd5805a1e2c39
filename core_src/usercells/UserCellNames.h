#pragma once

#include <QString>

// Name rules of the block wizard and the quoting of what it writes.
namespace UserCellNames {

// A block name typed by the user: a letter, then at least one letter, digit
// or "_" (a legal Verilog and VHDL identifier).
bool isValidBlockName(const QString& name);
// A plain Verilog identifier (also the form of derived cell names).
bool isVerilogIdentifier(const QString& name);
// A VHDL basic identifier: no doubled or trailing "_".
bool isVhdlIdentifier(const QString& name);
// A Verilog number: decimal, or a sized/unsized based literal (4'b0101).
bool isVerilogNumber(const QString& value);

// The text as one Tcl word: unchanged when it needs no quoting, else in
// braces, or backslash-quoted when braces cannot hold it.
QString tclWord(const QString& text);
// Whether `script` is exactly one Tcl command whose words hold no
// substitution of any kind, with `words` words.
bool isPlainTclCommand(const QString& script, int words);

} // namespace UserCellNames
