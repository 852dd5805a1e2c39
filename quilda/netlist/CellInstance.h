#pragma once

// One element of Quilda's netlist model (a LUT, register, IO cell, macro,
// black box or joined logic element of the mapped design) or, with the same
// layout, one element of the loaded cell library (a library cell or an IP
// block). A plain value type: it owns everything it refers to, copies deeply
// and compares by its identity texts (name, type, cell and table); only the
// pin and net names that its ports keep in the mapper object's text pool
// (CellPort::pooled) are shared, so a copy lives no longer than that object.

#include <cstdint>
#include <utility>
#include <vector>

#include "CellInstanceList.h"
#include "text/Boxed.h"
#include "text/FlagList.h"
#include "text/List.h"
#include "text/SharedText.h"
#include "text/SharedVector.h"
#include "text/String.h"
#include "text/StringList.h"
#include "text/VariableList.h"
#include "text/clist_io.h"

// How the cell-library writer renders pin blocks.
enum PinsFormat { PIN = 0, BUS = 1 };
// How the cell-library writer renders flag values.
enum ValueFormat { NO_FORMAT = -1, BIN = 0, OCT = 1, HEX = 2, DEC = 3 };

// One logic function of an element: (output name, expression). Elements of
// one table share the expression text.
using CellFunction = std::pair<String, SharedText>;

// One side of one pin while joinPins groups bus bits.
struct VarData
{
    String base;   // the name without its bit part
    long long bit; // the bit number, -1 without one
    String text;   // the whole name
};

class CellInstance
{
public:
    enum Type { LE = 1, IO = 2, IP = 3, MACRO = 4, BLACK_BOX = 5 }; // 0: not classified

    String name;
    SharedText type; // shared by copies, as are the equal types the reader makes
    SharedText cell;
    clist_io* inputs;
    clist_io* outputs;
    Boxed<VariableList<String>> pins;          // named texts, e.g. the parameter block
    SharedText table;                          // LUT truth table, character i for combination i (shared by copies)
    SharedVector<CellFunction> functions;      // in output order (shared by copies)
    FlagList flags;                            // configuration flags
    unsigned role : 4;                         // CellPort::Role; 6 ground driver, 7 supply driver
    unsigned direction : 4;                    // CellPort::Direction (IO cells)
    unsigned kind : 4;                         // Type
    unsigned usesReg : 1;
    unsigned usesLut : 1;
    unsigned libItem : 1;
    unsigned marked : 1;
    unsigned width : 6; // LUT input count
    // Scratch of the dot graph's level walk, clear outside it and not copied:
    // reached in the current walk, member of the element list.
    unsigned walkReached : 1;
    unsigned walkListed : 1;
    std::uint32_t markGlobalIndex;
    std::uint32_t markIndex;
    // Members that most elements leave empty, allocated when first changed.
    Boxed<CellInstanceList> components;   // joined LUT and register copies, most recent first
    Boxed<CellInstanceList> subInstances; // internal instances of an IP block
    Boxed<StringList> ipItems;            // items of an IP block's fourth declaration block

    CellInstance();
    CellInstance(const CellInstance& other);
    CellInstance(CellInstance&& other) noexcept;
    CellInstance& operator=(const CellInstance& other);
    CellInstance& operator=(CellInstance&& other) noexcept;
    ~CellInstance();

    // Equal name, type, cell and table; nothing else is compared.
    bool operator==(const CellInstance& other) const;
    bool operator!=(const CellInstance& other) const { return !(*this == other); }

    void print() const;

    // (element pin, cell pin) pairs of the pin block of a library declaration.
    List<std::pair<String, String>> joinPins(String elementBus, String elementBit, String cellBus,
                                             String cellBit, PinsFormat format) const;
    // (flag, value) pairs of the flag block of a library declaration.
    List<std::pair<String, String>> joinFlags(String bus, String bit, ValueFormat format) const;

private:
    void copyScalars(const CellInstance& other);
};
