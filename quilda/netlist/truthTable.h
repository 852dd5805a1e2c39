#pragma once

// LUT truth tables: a String of "0" and "1" in which character i is the
// output for input combination i. With N the mapper's maxLutInputs, the
// first input of the LUT template weighs 2^(N-1) and the last one 1.

#include "text/SharedText.h"
#include "text/String.h"

// The widest LUT a table may describe: 2^16 entries, each with its table
// flag; wider tables no longer fit the combination counters' use.
constexpr unsigned maxLutInputsLimit = 16;

class CellInstance;
class QuildaApi;

// Smallest n with 2^n at least the table length; 0 for lengths 0 and 1.
unsigned str2Ninp(const String& table);
// Hexadecimal text of a table read with character i as bit i (upper-case
// digits); null for a null or shorter-than-2 text. Released with free().
char* binstr2hexstr(const char* bits);
// "cell_in<inputs><input names, last first>_<hex table>"; released with free().
char* ftable2type(CellInstance& element);
// One product term "( a & !b )" of the LUT template's cell pins.
String int2ftable(QuildaApi* api, unsigned combination, unsigned long long mask, unsigned count);
// The function text of the element's output as a sum of products of its
// input port names; "0" and "1" for constant tables, empty for no table.
// Elements of one table on the same pins share the text.
SharedText ftable2func(QuildaApi* api, CellInstance& element, unsigned count);
// Reverses the order of the element's inputs in its table and refreshes
// its table flags.
void invertInputs(QuildaApi* api, CellInstance& element);
