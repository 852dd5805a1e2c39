#pragma once

// Pieces of the cell-library Tcl format shared by the library readers: pin
// expressions and flag items.

#include "text/String.h"
#include "text/StringList.h"

class CellInstance;
class QuildaApi;

// The one-bit names of a pin expression: parts separated by "," or ";",
// each a name, a name with ranges or indices ("a[3:0]", "a<0:2>",
// "a[1][2:0]", "[3:0] a"), a sized constant ("4'b10x1" gives VDD/GND names),
// a bus of the netlist read, or a number (which ends the expansion). Bit
// names use "<%d>" when the expression holds "<", else "[%d]". Never fails;
// an expression that cannot be expanded (a range bound without a number, a
// range of more than maxPinExpansion bits) gives an empty list.
StringList convertVariableToWiresTcl(QuildaApi* api, const String& expression);

// The same, with `ok` false when the expression could not be expanded.
StringList convertVariableToWiresTcl(QuildaApi* api, const String& expression, bool& ok);

// Expansions beyond this many bits are refused.
constexpr long long maxPinExpansion = 1 << 16;

// One flag item "name=value" of a flag block (value with "_" removed): a
// plain name takes the decimal value (non-zero is 1); "base<hi:lo>" takes
// hexadecimal digits, four bits each, most significant first, padded on the
// left or cut to the trailing hi-lo+1 bits, and sets base<hi> ... base<lo>;
// a value of exactly hi-lo+1 (more than one) binary digits is read in base 2.
// Returns the names of the flags set, in the order set. A malformed item
// prints its error and ends the process with status 1.
StringList parseTclConfigFlags(CellInstance& element, const String& name, const String& value);

// Truth tables of more inputs are not built (their flags are refused).
constexpr unsigned maxTableInputs = 20;

// Bus flags wider than this are refused.
constexpr long long maxFlagBusWidth = 1 << 16;
