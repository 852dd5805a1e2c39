// Working modes NB and NB2: each register set pin gets a driver of its own,
// a copy of the set LUT or a set buffer.
#include <string>
#include <utility>
#include <vector>

#include "netlist/CellInstance.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

namespace {

// A returned pin has a net known to the wire table, which is why both callers use the result of
// findWire without a null test.
CellPort* setPinOnWire(QuildaApi* api, CellInstance* f)
{
    for (CellPort* p = f->inputs->head; p; p = p->next) {
        if (p->role == CellPort::SET && p->wireName && findWire(api, p->wireName))
            return p;
    }
    return nullptr;
}

} // namespace

// F keeps the original LUT and every other set pin on the net gets a copy. With F, A and B on net
// S, A moves to S_COPY_1 and B to S_COPY_2. When A is visited later its net has one load, so
// nothing is copied again. Loads on pins of other roles stay on S.
void checkLutForSetLogic(QuildaApi* api, CellInstance* f)
{
    if (!api || !f || !f->usesReg)
        return;
    CellPort* set = setPinOnWire(api, f);
    if (!set)
        return;
    const String net(set->wireName);
    wire* w = findWire(api, net.c_str());
    CellInstance* lut = w->driver;
    if (!lut || !lut->usesLut || w->loadCount <= 1)
        return;
    // The set loads other than F, taken before any moves.
    std::vector<std::pair<CellInstance*, CellPort*>> loads;
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        CellPort* pin = loadPin(w, i);
        if (w->loads[i] != f && pin && pin->role == CellPort::SET)
            loads.emplace_back(w->loads[i], pin);
    }
    // The copies are made from this snapshot, not from the LUT in the list, to which elements are
    // being added.
    const CellInstance original(*lut);
    unsigned n = 0;
    for (auto& [load, pin] : loads) {
        const std::string number = std::to_string(++n);
        CellInstance copy(original);
        copy.name = original.name + "_COPY_" + number.c_str();
        const String copyNet = net + "_COPY_" + number.c_str();
        // Only outputs on the set net are renamed; the inputs keep their nets, so the copy
        // computes the same function from the same signals.
        for (CellPort* out = copy.outputs->head; out; out = out->next) {
            if (out->wireName && net == out->wireName)
                setPortWire(out, copyNet);
        }
        api->elements.push_back(copy);
        addLutPortsToWireTable(api, &api->elements.back());
        if (original.libItem)
            ++api->libraryElementCount;
        else
            ++api->lutCount;
        // The load moves only after its new driver has been entered in the wire table.
        connectPinToWire(api, load, pin, copyNet.c_str());
    }
}

void checkForSetIO(QuildaApi* api)
{
    if (!api)
        return;
    debugLine("Set logic pocessing...");
    // Both calls below may append to api->elements during this walk, so it needs a list whose
    // iterators and element pointers survive push_back.
    for (auto it = api->elements.begin(); it != api->elements.end(); ++it) {
        CellInstance* e = &*it;
        checkLutForSetLogic(api, e);
        if (!e->usesReg)
            continue;
        CellPort* set = setPinOnWire(api, e);
        if (!set)
            continue;
        const wire* w = findWire(api, set->wireName);
        const CellInstance* driver = w->driver;
        // A LUT driver was dealt with by the call above, and a buffer needs no second one. What
        // remains, a net without a driver included, gets a buffer for this pin.
        if (driver && (driver->usesLut || driver->table == "01000000" || driver->type.contains(String("_buf"))))
            continue;
        CellInstance* buffer = createBufferBeforeLUT(api, e, set, String("_buf"), String("_SET_WIRE"));
        if (!buffer)
            continue;
        if (api->workingMode == NB2)
            checkLutForClockLogic_NB2(api, buffer);
        else
            checkLutForClockLogic_NB(api, buffer);
    }
    debugLine("Set logic pocessing is successful.");
}
