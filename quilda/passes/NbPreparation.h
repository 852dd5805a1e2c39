#pragma once
// Helpers shared by the passes of working modes NB and NB2.

#include "text/String.h"

class CellInstance;
class CellPort;
class QuildaApi;

// Sets the pin's cell pin name.
void setPortCellName(CellPort* pin, const char* cellName);
// Whether the pin's wire is a clock of the clock list: an INPUT clock, or
// any clock while zkm_setAsClock has named none.
bool isClockInput(QuildaApi* api, const CellPort* pin);
// The first library element whose type contains the text, or null.
const CellInstance* libraryTypeContaining(QuildaApi* api, const char* text);
// A library element turned into a generated LUT: the library-element flag
// cleared and the counters moved from library elements to LUTs.
void dropLibraryFlag(QuildaApi* api, CellInstance* element);
// The weight of the pin's position in a LUT table (its cell pin, or the
// cell pin it aliases, among the LUT template's inputs); 0 when not found.
unsigned long long lutInputWeight(QuildaApi* api, const CellPort* pin);
