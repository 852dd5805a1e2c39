#pragma once

// The operations that pack one LUT (L) into one flip-flop element (F): the
// input joins through F's data, clock, reset or set pin and the free join
// of an unrelated LUT, each by working mode. F becomes the joined logic
// element; L only leaves the wire table (the join pass deletes it). Every
// operation returns 0 on success and 1 when it refuses; a refusal leaves
// F, L and the wire table as they were.

#include <utility>

#include "text/List.h"
#include "text/String.h"

class CellInstance;
class CellPort;
class QuildaApi;

// The input of a join: the role of F's pin on L's output wire.
enum class JoinInput { Data, Clock, Reset, Set };

// Input joins: the dispatchers keep the copies of L and F in F's
// components (L first) on success. With takeLut, L's ports, flags and
// functions move into F's components instead of being copied (the join is
// L's last use: L keeps only its name, type, cell and table until the pass
// deletes it).
int joinLutAndDffByData(QuildaApi* api, CellInstance* dff, CellInstance* lut);
int joinLutAndDffByClk(QuildaApi* api, CellInstance* dff, CellInstance* lut);
int joinLutAndDffByRst(QuildaApi* api, CellInstance* dff, CellInstance* lut);
int joinLutAndDffBySet(QuildaApi* api, CellInstance* dff, CellInstance* lut);
int joinLutAndDffBy(QuildaApi* api, JoinInput input, CellInstance* dff, CellInstance* lut, bool takeLut = false);
// L put in front of F's components: copied, or moved as above.
void keepJoinedLut(CellInstance& dff, CellInstance& lut, bool takeLut);

// The free join of the working mode; the caller keeps the components.
int joinRandom(QuildaApi* api, CellInstance* dff, CellInstance* lut);

// Whether the element is a lone flip-flop, a free LUT or a joined element
// of the logic-element kind.
bool isLoneFlipFlop(const CellInstance& element);
bool isFreeLut(const CellInstance& element);

// Exchanges the LUT inputs on cell pins A and B of the element (and of its
// first inner LUT) and permutes the truth tables to match. False, with the
// element unchanged, when a table is not full or a pin is not a LUT
// template input.
bool swapPinsByCellPinNames(QuildaApi* api, CellInstance* element, const String& cellPinA, const String& cellPinB);

// Renames whole-word names of the text, all in one pass.
void renameWords(String& text, const List<std::pair<String, String>>& renames);
