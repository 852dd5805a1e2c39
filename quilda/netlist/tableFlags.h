#pragma once

// Truth-table flags of LUT-derived elements: one configuration flag per
// table position, named by the mapper's table-flag template.

#include "text/String.h"

class CellInstance;
class QuildaApi;

// The template with its first "#" replaced by the index; an empty template
// gives an empty name.
String getTableFlag(const String& flagTemplate, int index);

// Sets the flag of every table position holding "0" or "1".
void updateTableFlagsFromTable(QuildaApi* api, CellInstance& element);

// Converts the table between its logical form and the form for an LE cell
// whose listed pins (the LUT template's invertedPins) the hardware inverts,
// then rewrites the table flags. Applying it twice restores the table.
void compensateLutInversion(QuildaApi* api, CellInstance& element);
