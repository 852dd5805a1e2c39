#pragma once

// Port and net expressions of the gate-level netlist turned into one-bit
// wire names. Bit i of a bus b is "b[i]"; a bit of an escaped bus "\b" is
// "\b [i]"; a bit of a multi-dimensional bus carries one index per dimension
// ("m[1][7]"); constant bits are the supply nets "VDD" and "GND".

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "text/String.h"
#include "text/StringList.h"
#include "text/clist_io.h"

class QuildaApi;

// Cuts a name list at the characters of `delimiterSet` (the body of a
// regular-expression character class: "\\[", "\\]", "\\\\", "\\t", "\\n" and
// "\\r" stand for those characters); an escaped identifier stays one piece.
StringList splitStringForVars(const String& text, const String& delimiterSet, int keepDelimiters);
StringList splitStringForVerilogVars(const String& text, int keepDelimiters);
StringList splitStringForTclVars(const String& text, int keepDelimiters);
// Tokens of the connection list of an instance.
StringList splitStringForElementWiresVerilog(const String& text);
// The value token of ".NAME(value" in those tokens of a parameter block (the
// first ".NAME"); empty when there is none.
String elementParameter(std::string_view parameters, const char* name);
// The one-bit wires of a declaration (declare 1: buses are entered into the
// mapper's declaredBuses) or of an expression (declare 0; a bare number is
// sized to `width` bits). Null for an empty text or a constant without bits;
// the caller owns the list. Syntax errors end the program.
clist_io* convertVariableToWiresVerilog(QuildaApi* api, const String& text, int declare, int width);
// A declaration's bits as convertVariableToWiresVerilog gives them, but a
// bus that keepWhole takes (after it is entered into declaredBuses) gives
// none.
clist_io* declaredBitsOrBuses(QuildaApi* api, const String& text,
                              const std::function<bool(const CellPort* bus, std::uint32_t bitsBefore)>& keepWhole);
// The wire names of every bit of a bus descriptor, the first range slowest.
StringList splitBusIoToWires(const CellPort* bus, const String& indexFormat);
// The wire names of a comma-separated list or concatenation.
StringList convertVariablesStringToWires(QuildaApi* api, const String& text, int width);
// The same, appended to `wires`.
void appendListWires(QuildaApi* api, const String& text, int width, std::vector<String>& wires);
// Gives each bit that convertVariableToWiresVerilog would list to `bit` (its
// wire name, and its bus name or null) as it is read; false where that
// gives null.
bool forEachVariableBit(QuildaApi* api, const String& text, int declare, int width,
                        const std::function<void(const char* name, const char* busName)>& bit);
// The same for a declaration, where a bus that keepWhole takes gives no bits.
bool forEachDeclaredBit(QuildaApi* api, const String& text,
                        const std::function<void(const char* name, const char* busName)>& bit,
                        const std::function<bool(const CellPort* bus)>& keepWhole);
// Appends the wire names of the bits convertVariableToWiresVerilog gives to
// `wires`; false (nothing appended) where it gives null.
bool appendVariableWires(QuildaApi* api, const String& text, int declare, int width, std::vector<String>& wires);
// The pieces between any of the characters (empty pieces dropped); an
// escaped name (from "\\" to white space) is never cut.
StringList splitAtCharacters(const String& text, const char* characters);
// Position of the first of the characters from `from` outside escaped
// names; npos when there is none.
std::size_t findOutsideEscapes(const String& text, const char* characters, std::size_t from = 0);
// An escaped name without its escape ("\\cnt" is "cnt"); other text as it is.
String unescaped(const String& name);
// Refuses, while a netlist is read, a net or cell name that Quilda keeps for
// the constants or for what it makes (VDD, GND, VDD_local, ZK_BUF_..., ZK_I_...).
void checkDesignName(QuildaApi* api, std::string_view name);
bool isAPortsArray(const String& text);
bool isASinglePort(const String& text);
