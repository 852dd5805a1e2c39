#pragma once

// A mapping template: how an element of the source netlist becomes a cell
// of the target FPGA (its cell, library type, pin mapping, flags and, for IO
// cells, the direction and role that select it). A plain value record; the
// default one (type 0) is also what every lookup returns when it finds
// nothing.

#include <cstdint>

#include "text/FlagList.h"
#include "text/List.h"
#include "text/SharedText.h"
#include "text/String.h"
#include "text/StringList.h"

class CellInstance;
class CellPort;
class TextPool;

class TemplateData
{
public:
    enum Type {
        LUT = 1,                 // zkm_setLutTemplate
        DFF = 2,                 // zkm_setDffTemplate
        IO = 3,                  // zkm_addIoTemplate
        IO_CONTROL_TEMPLATE = 4, // zkm_addIoControlTemplate
        IO_CONTROL = 5,          // zkm_addIoControl
        BOUND_IO = 6,            // zkm_bindIoToPorts
        DEFAULT_IO = 7,          // zkm_addIoTemplate --default
        SUPPLY_NET = 8,          // zkm_setPinsWithSupplyNet
        NO_SUPPLY_NET = 9        // zkm_setPinsWithoutSupplyNet
    };

    // One pin entry.
    class PinData
    {
    public:
        String name;                 // pin of the source element
        String cellName;             // the FPGA cell pin it maps onto
        std::int32_t direction = 0;  // 1 input, 2 output
        std::int32_t role = 1;       // CellPort::Role
        std::int32_t roleMatch = 0;  // 0 none, 1 matched cellName, 2 matched name
        String controlType;          // library type of the driving control element
        String controlOutput;        // its output pin
        String mapPin;               // the control element's input pin
        std::int32_t mapMatch = 0;   // 0 none, 1 matched cellName, 2 matched name
    };

    String cell;                   // FPGA cell
    String libCell;                // library element type
    std::int32_t keyType = 0;      // 0 nothing, 1 the cell, 2 the library element
    std::int32_t instanceType = 0; // CellInstance::Type of the instances made
    String control;                // control element attached to IO cells
    List<PinData> pins;
    FlagList flags;
    std::int32_t direction = 0;    // CellPort::Direction
    std::int32_t role = 0;         // CellPort::Role (5 enable, 6 ground, 7 supply)
    bool isDefault = false;
    bool isSingle = false;
    StringList invertedPins;       // FPGA cell pins the cell inverts
    StringList modulePorts;        // module ports a bound IO template serves
    std::int32_t type = 0;         // Type

    // A new element made from the template: cell, type (the library cell),
    // kind, flags, role and direction, and one port per pin entry (outputs for
    // direction 2, inputs otherwise). The name stays empty. With a pool, the
    // ports' names and cell pins are the pool's copies.
    CellInstance toInstance(TextPool* pool = nullptr) const;

    // Roles of the "--specs" words applied to the matching pins of an
    // element of this template (nothing unless instTypeSuitable), or to one pin.
    void setPinRoles(CellInstance& instance) const;
    void setPinRole(CellPort* port) const;
    // The first entry whose cell pin is the name (match 1), else whose pin is
    // (match 2), takes the role or the map value; nothing without one.
    void addPinRole(const String& pinName, std::int32_t pinRole);
    void addMap(const String& pinName, const String& value);
    // 1 when an entry's cell pin is the name, else 2 when an entry's pin is, else 0.
    int pinDestType(const String& pinName) const;
    // The key matches: keyType 1 and the same cell, or keyType 2 and the same type.
    bool instTypeSuitable(const CellInstance& instance) const;

private:
    // The cell and library type as the elements made from the template
    // share them; made again when those texts change.
    mutable SharedText m_instanceCell;
    mutable SharedText m_instanceType;
};
