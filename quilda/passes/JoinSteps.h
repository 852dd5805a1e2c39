#pragma once

// Steps shared by the join operations of the working modes.

#include "JoinOperations.h"

struct wire;

bool flagIs(const CellInstance& element, const char* name, bool value);
// A load of a wire of the LUT's outputs is a pin with the SET role.
bool lutFeedsSetPin(QuildaApi* api, const CellInstance& lut);
unsigned roleOf(JoinInput input);
// F's input on the wire: the first of that role, else the first.
CellPort* joinedPin(CellInstance& dff, const char* wireName, unsigned role);
// F stops being a load of the LUT's wire and of the wires of its inputs.
void takeOffWireTable(QuildaApi* api, CellInstance& dff, wire* lutWire);
// Copies of all of L's inputs appended to F's.
void copyInputs(CellInstance& dff, const CellInstance& lut);
// F's truth-table flags from L's table.
void copyTableFlags(QuildaApi* api, CellInstance& dff, const CellInstance& lut);
// Register and LUT used, no library element any more.
void markJoined(CellInstance& dff);
// F's type and name followed by the mark and L's type, "_x_" and L's name.
void rename(CellInstance& dff, const CellInstance& lut, const char* typeMark);
// Removes the flags named by F's input cell pins that contain "data".
void removeDataPinFlags(CellInstance& dff);
// L leaves the wire table, F's pins enter it.
void reconnect(QuildaApi* api, CellInstance& dff, CellInstance& lut);
// L leaves the wire table; F's inputs from position `firstNew` on enter it
// and F drives the wires of its outputs. F's other pins stay entered.
void reconnectAppended(QuildaApi* api, CellInstance& dff, CellInstance& lut, unsigned firstNew);
