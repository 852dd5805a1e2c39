// Steps shared by the join operations.
#include "JoinSteps.h"

#include <cstring>

#include "netlist/CellInstance.h"
#include "netlist/LoadRemovalBatch.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"

// Tests and small edit steps from which a join of a LUT and a flip-flop is put together, with the
// flip-flop growing into the joined element. The tests sort elements and pins, the copying steps
// bring over inputs, table and names, and the last steps bring the wire table in line.
// takeOffWireTable finds nets through the present inputs, so it must run before those change.
// reconnect enters all ports again, while reconnectAppended adds only the new inputs of an element
// whose earlier pins stayed connected.
bool isLoneFlipFlop(const CellInstance& element)
{
    return element.kind == CellInstance::LE && element.usesReg && !element.usesLut;
}

bool isFreeLut(const CellInstance& element)
{
    return element.kind == CellInstance::LE && element.usesLut && !element.usesReg;
}

bool flagIs(const CellInstance& element, const char* name, bool value)
{
    // A missing flag matches neither true nor false, so asking for false is not the same as asking
    // for "not set".
    const Flag* flag = element.flags.getByNameC(String(name));
    return flag && flag->value == value;
}

bool lutFeedsSetPin(QuildaApi* api, const CellInstance& lut)
{
    for (const CellPort* out = lut.outputs->head; out; out = out->next) {
        const wire* w = findWire(api, out->wireName);
        // One SET pin on any output net is enough. Nets that are not found and loads without a pin
        // are passed over.
        for (std::uint32_t i = 0; w && i < w->loadCount; ++i) {
            const CellPort* pin = loadPin(w, i);
            if (pin && pin->role == CellPort::SET)
                return true;
        }
    }
    return false;
}

unsigned roleOf(JoinInput input)
{
    switch (input) {
    case JoinInput::Clock:
        return CellPort::CLOCK;
    case JoinInput::Reset:
        return CellPort::RESET;
    case JoinInput::Set:
        return CellPort::SET;
    default:
        return CellPort::DATA;
    }
}

// Prefers a pin with both the wire and the role, and falls back to the first pin on that wire. If
// the wire feeds a DATA pin and then a RESET pin, asking for RESET gives the second and asking for
// SET gives the first; null means the wire is not on an input.
CellPort* joinedPin(CellInstance& dff, const char* wireName, unsigned role)
{
    CellPort* first = nullptr;
    for (CellPort* p = dff.inputs->head; p; p = p->next) {
        if (!p->wireName || std::strcmp(p->wireName, wireName) != 0)
            continue;
        if (p->role == role)
            return p;
        if (!first)
            first = p;
    }
    return first;
}

void takeOffWireTable(QuildaApi* api, CellInstance& dff, wire* lutWire)
{
    // The LUT's wire is optional; the loop below covers every net the inputs still name.
    if (lutWire)
        disconnectLoadHeld(api, lutWire, &dff, nullptr);
    for (CellPort* p = dff.inputs->head; p; p = p->next) {
        if (wire* w = findWire(api, p->wireName))
            disconnectLoadHeld(api, w, &dff, nullptr);
    }
}

void copyInputs(CellInstance& dff, const CellInstance& lut)
{
    debugLine("\t\t\tInputs...");
    // Appending leaves the positions of the existing pins unchanged, which is what lets
    // reconnectAppended tell old pins from new ones by index.
    for (const CellPort* p = lut.inputs->head; p; p = p->next)
        io_list_push_back(dff.inputs, p);
}

void copyTableFlags(QuildaApi* api, CellInstance& dff, const CellInstance& lut)
{
    debugLine("\t\t\tCopying table flags...");
    // One flag is set per table position, true for any character but '0'. The table "0110" gives
    // false, true, true, false for positions 0 to 3, and an empty table sets none.
    for (std::size_t i = 0; i < lut.table.size(); ++i)
        dff.flags.setValueOrCreate(getTableFlag(api->tableFlagTemplate, static_cast<int>(i)), lut.table[i] != '0');
}

void markJoined(CellInstance& dff)
{
    dff.usesReg = 1;
    dff.usesLut = 1;
    dff.libItem = 0;
}

void rename(CellInstance& dff, const CellInstance& lut, const char* typeMark)
{
    debugLine("\t\t\tGenerating new type...");
    dff.type = dff.type.str() + typeMark + lut.type.str();
    debugLine("\t\t\tGenerating new name...");
    // Both old names stay readable in the result: "ff1" and "lut2" become "ff1_x_lut2".
    dff.name = dff.name + "_x_" + lut.name;
}

void removeDataPinFlags(CellInstance& dff)
{
    // Drops flags that share their name with a connected data pin, such as "data1". Flags of pins
    // that are not connected stay.
    for (const CellPort* p = dff.inputs->head; p; p = p->next) {
        if (p->cellName && std::strstr(p->cellName, "data"))
            dff.flags.removeByName(String(p->cellName));
    }
}

namespace {

void disconnectLut(QuildaApi* api, CellInstance& lut)
{
    for (CellPort* p = lut.inputs->head; p; p = p->next) {
        if (wire* w = findWire(api, p->wireName))
            disconnectLoadHeld(api, w, &lut, p);
    }
    // A wire that another element drives by now keeps its driver.
    for (CellPort* p = lut.outputs->head; p; p = p->next) {
        wire* w = findWire(api, p->wireName);
        if (w && w->driver == &lut)
            w->unsetDriver(w);
    }
}

} // namespace

void reconnect(QuildaApi* api, CellInstance& dff, CellInstance& lut)
{
    // The LUT goes first, so its output net has no driver left when the joined element is entered.
    disconnectLut(api, lut);
    addLutPortsToWireTable(api, &dff);
}

void reconnectAppended(QuildaApi* api, CellInstance& dff, CellInstance& lut, unsigned firstNew)
{
    disconnectLut(api, lut);
    unsigned index = 0;
    for (CellPort* p = dff.inputs->head; p; p = p->next, ++index) {
        // firstNew is the position of the first added input. With 5 inputs and firstNew 3, only
        // pins 3 and 4 are connected; the others would otherwise be entered as loads twice.
        if (index < firstNew)
            continue;
        if (wire* w = wireNamed(api, p->wireName))
            w->connectLoad(w, &dff, p);
    }
    for (CellPort* p = dff.outputs->head; p; p = p->next) {
        wire* w = wireNamed(api, p->wireName);
        // Outputs already driven by the element are left alone, so this loop needs no start index.
        if (w && w->driver != &dff)
            w->setDriver(w, &dff);
    }
}
