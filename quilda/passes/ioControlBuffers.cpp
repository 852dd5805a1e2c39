// Control elements of the IO cells (zkm_addIoControl): reused from the
// netlist when one already serves the control net, else inserted between
// the IO cell's control pin and that net.
#include <cstdio>
#include <string>

#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

namespace {

// Finds or builds the control elements that stand between an IO cell's pins and their control
// nets, following a template chosen for the cell. The exported function picks the template and
// hands its pin entries, input side before output side, to handleEntry. A usable entry adds a pin
// pair to the last element made, reuses an element found in the netlist, or gets a copy of a
// library cell on a new wire. A ControlCall carries the port, the IO cell, the result names and
// the last element through these steps, so the order of the entries matters.
enum class Side { Input, Output };

// State shared by the entries of one call. The control pointer refers to the template copy held by
// createControlBuffer_fromControlList, so a ControlCall must not outlive that function.
struct ControlCall
{
    QuildaApi* api;
    String port;
    CellInstance* io;
    const TemplateData* control;
    // Nothing here removes duplicates: an element reused by two entries is listed twice.
    StringList result;
    CellInstance* last = nullptr; // the last control element made (single mode)
};

// The port name wins over the cell pin name when both would match. An empty name gives null
// without a search.
CellPort* pinNamed(const clist_io* pins, const String& name)
{
    if (name.empty())
        return nullptr;
    if (CellPort* p = io_list_get_by_name(pins, name.c_str()))
        return p;
    return io_list_get_by_cellName(pins, name.c_str());
}

// Direction 0 switches the direction test off, leaving the role alone to decide.
CellPort* firstWithRole(const clist_io* pins, unsigned role, unsigned direction)
{
    for (CellPort* p = pins->head; p; p = p->next) {
        if (p->role == role && (direction == 0 || p->direction == direction))
            return p;
    }
    return nullptr;
}

CellPort* pinOnWire(const clist_io* pins, const String& wireName)
{
    for (CellPort* p = pins->head; p; p = p->next) {
        if (p->wireName && wireName == p->wireName)
            return p;
    }
    return nullptr;
}

bool isSupplyNet(const char* wireName)
{
    return wireName && (String(wireName) == "VDD" || String(wireName) == "GND");
}

// The pins of one entry on one control element.
struct EntryPins
{
    CellPort* ioControl = nullptr; // the IO cell's pin the entry serves
    CellPort* otherIo = nullptr;   // the IO cell's pin on the far side
    CellPort* signal = nullptr;    // the element's pin on the signal side
    CellPort* facing = nullptr;    // the element's pin facing the IO cell
};

// Does not return, so findPins can use the IO pins without a further test. The side named is that
// of the missing pin, which can be the opposite of the entry's.
[[noreturn]] void missingIoPin(ControlCall& call, Side missingSide, const String& what)
{
    fatalError(call.api, formatText("Error: IO control creating for port '%s': Can't find suitable %s IO pin '%s'. "
                                    "Please check the library and script.\n",
                                    call.port.c_str(), missingSide == Side::Input ? "input" : "output", what.c_str()));
}

[[noreturn]] void missingControlPin(ControlCall& call, Side missingSide, const String& what)
{
    fatalError(call.api, formatText("Error: IO control creating for port '%s': Can't find suitable %s IO control pin "
                                    "'%s'. Please check the library and script.\n",
                                    call.port.c_str(), missingSide == Side::Input ? "input" : "output", what.c_str()));
}

// Resolves the pins by position or by name, depending on whether the entry names a control output.
// The result points into the pin lists of io and element, so setting a wire through it changes
// those cells directly.
EntryPins findPins(ControlCall& call, Side side, const TemplateData::PinData& entry, CellInstance& element,
                   CellPort* inoutPin, bool single)
{
    CellInstance* io = call.io;
    EntryPins pins;
    const bool input = side == Side::Input;
    // Without a named output the first pin of each list is taken. Only the IO cell's control pin
    // is required; the other three may be null, so callers test them.
    if (entry.controlOutput.empty()) {
        pins.ioControl = input ? io->inputs->head : io->outputs->head;
        pins.otherIo = input ? io->outputs->head : io->inputs->head;
        pins.facing = input ? element.outputs->head : element.inputs->head;
        pins.signal = input ? element.inputs->head : element.outputs->head;
        if (!pins.ioControl)
            missingIoPin(call, side, entry.controlType);
        return pins;
    }
    const String shownType = single && input && inoutPin ? entry.controlOutput : entry.controlType;
    pins.ioControl = pinNamed(input ? io->inputs : io->outputs, entry.name);
    if (!pins.ioControl)
        missingIoPin(call, side, shownType);
    // An inout pin is the far side for both directions. Otherwise it is the opposite pin wired to
    // the port itself, such as an output pin on wire 'led' for port 'led'.
    pins.otherIo = inoutPin ? inoutPin : pinOnWire(input ? io->outputs : io->inputs, call.port);
    if (!pins.otherIo)
        missingIoPin(call, input ? Side::Output : Side::Input, shownType);
    if (input) {
        // mapPin settles the signal pin by name. Without it the role of the IO control pin
        // decides, and a cell with an inout pin also needs the direction to be INPUT.
        pins.signal = !entry.mapPin.empty()
                          ? io_list_get_by_name(element.inputs, entry.mapPin.c_str())
                          : firstWithRole(element.inputs, pins.ioControl->role, inoutPin ? CellPort::INPUT : 0);
        if (!pins.signal)
            missingControlPin(call, Side::Input, entry.controlType);
        pins.facing = pinNamed(element.outputs, entry.controlOutput);
        if (!pins.facing)
            missingControlPin(call, Side::Output, entry.controlType);
    } else {
        pins.facing = pinNamed(element.inputs, entry.controlOutput);
        if (!pins.facing)
            missingControlPin(call, Side::Input, entry.controlType);
        const unsigned role = inoutPin ? inoutPin->role : pins.otherIo->role;
        pins.signal = !entry.mapPin.empty() ? io_list_get_by_name(element.outputs, entry.mapPin.c_str())
                                            : firstWithRole(element.outputs, role, inoutPin ? CellPort::OUTPUT : 0);
        // An element with no outputs has no signal pin to find, so the null is let through and
        // newControlElement handles that case.
        if (!pins.signal && element.outputs->count > 0)
            missingControlPin(call, Side::Output, entry.controlType);
    }
    return pins;
}

bool qualifies(const ControlCall& call, const CellInstance* candidate, const String& controlType)
{
    // Membership in controlCells is required; after that a matching type or a matching direction
    // is enough.
    return candidate && listHas(call.api->controlCells, candidate->cell) &&
           (candidate->type == controlType || candidate->direction == call.io->direction);
}

// The wires of the port's assign group, the far wire and the port wire.
StringList reuseWires(ControlCall& call, const char* farWire)
{
    // The order is a priority, because reuseExisting stops at the first fit: assigned wires first,
    // then the far wire, then the port wire.
    StringList wires = getAllAssignedWires(call.api, call.port.c_str());
    if (farWire)
        wires.push_back(String(farWire));
    wires.push_back(call.port);
    return wires;
}

// None means an element must be built, Entry settles one entry, and Side also ends the entries
// still waiting on that side.
enum class Reuse { None, Entry, Side };

// An existing control element serving the entry, by the reuse rules.
Reuse reuseExisting(ControlCall& call, Side side, const EntryPins& pins, const String& controlType)
{
    QuildaApi* api = call.api;
    const char* controlWire = pins.ioControl->wireName;
    wire* control = findWire(api, controlWire);
    const char* farWire = pins.otherIo ? pins.otherIo->wireName : nullptr;
    if (side == Side::Input) {
        // The control net's own driver is already in place, so nothing is rewired and the
        // remaining input entries are skipped.
        if (control && qualifies(call, control->driver, controlType)) {
            call.result.push_back(control->driver->name);
            return Reuse::Side;
        }
        for (const String& name : reuseWires(call, farWire)) {
            wire* w = findWire(api, name.c_str());
            if (!w || !qualifies(call, w->driver, controlType) || !controlWire)
                continue;
            // Moving the driver of a wire that others still read would cut
            // them off: such a candidate is passed over.
            if (w != control && w->loadCount > 0)
                continue;
            CellInstance* driver = w->driver;
            call.result.push_back(driver->name);
            if (w != control) {
                if (CellPort* out = driverPin(w))
                    connectPinToWire(api, driver, out, controlWire);
            }
            return Reuse::Entry;
        }
        return Reuse::None;
    }
    // Loads are screened harder than drivers: kind 0, IP and BLACK_BOX are turned down before the
    // qualifies test.
    auto outputCandidate = [&](const CellInstance* e) {
        return e && e->kind != 0 && e->kind != CellInstance::IP && e->kind != CellInstance::BLACK_BOX &&
               qualifies(call, e, controlType);
    };
    // A fitting load already on the control net needs no rewiring, so it is looked for before the
    // other wires.
    if (control) {
        for (std::uint32_t i = 0; i < control->loadCount; ++i) {
            if (outputCandidate(control->loads[i])) {
                call.result.push_back(control->loads[i]->name);
                return Reuse::Entry;
            }
        }
    }
    for (const String& name : reuseWires(call, farWire)) {
        wire* w = findWire(api, name.c_str());
        if (!w)
            continue;
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            CellInstance* load = w->loads[i];
            if (!outputCandidate(load))
                continue;
            call.result.push_back(load->name);
            CellPort* pin = loadPin(w, i);
            if (w != control && pin && controlWire)
                connectPinToWire(api, load, pin, controlWire);
            return Reuse::Entry;
        }
    }
    return Reuse::None;
}

// The new wire of a new control element.
String newWireName(ControlCall& call, Side side, const EntryPins& pins)
{
    QuildaApi* api = call.api;
    const String controlWire(pins.ioControl->wireName);
    const String farWire(pins.otherIo && pins.otherIo->wireName ? pins.otherIo->wireName : "");
    if (side == Side::Input) {
        // The control net's name is the base only when the far wire's name contains the port name
        // and the net is neither a supply nor empty. For port 'led' on far wire 'led', control net
        // 'oe' gives a name based on 'oe', while 'VDD' gives one based on ZK_O_ and the port.
        if (!farWire.contains(call.port) || isSupplyNet(pins.ioControl->wireName) || controlWire.empty())
            return freeName(api, ioWireName(String("ZK_O_"), call.port), "_OUT_CONTROL", true);
        return freeName(api, controlWire, "_OUT_CONTROL", true);
    }
    if (!controlWire.contains(call.port))
        return freeName(api, ioWireName(String("ZK_I_"), call.port), "_IN_CONTROL", true);
    return freeName(api, controlWire, "_IN_CONTROL", true);
}

void disconnectPin(QuildaApi* api, CellInstance* element, CellPort* pin)
{
    if (!pin || !pin->wireName)
        return;
    // The wire is looked up by the pin's present name, so this has to run before setPortWire gives
    // the pin a new one. A driver is cleared only when it is this element.
    if (wire* w = findWire(api, pin->wireName)) {
        if (io_list_has(element->outputs, pin)) {
            if (w->driver == element)
                w->unsetDriver(w);
        } else {
            w->disconnectLoad(w, element, pin);
        }
    }
}

// False when an existing element serves the rest of the entry's side.
bool newControlElement(ControlCall& call, Side side, const TemplateData::PinData& entry, const CellInstance& library,
                       CellPort* inoutPin)
{
    QuildaApi* api = call.api;
    CellInstance* io = call.io;
    // A working copy: findPins points into it and the wires are set on it before storeByKind takes
    // it. The library cell stays unchanged.
    CellInstance element(library);
    EntryPins pins = findPins(call, side, entry, element, inoutPin, false);
    const String controlType = library.type;
    // Reuse is tried before any wire is set for the new element, so leaving here drops only the
    // local copy. It does not set call.last, so in single mode the next entry can come back
    // through this function.
    const Reuse reuse = reuseExisting(call, side, pins, controlType);
    if (reuse != Reuse::None)
        return reuse != Reuse::Side;
    const String controlWire(pins.ioControl->wireName ? pins.ioControl->wireName : "");
    String newWire;
    if (side == Side::Input) {
        // The name is derived from the control pin's current wire, so it is taken before that pin
        // moves. With control net 'oe' and new wire 'n1', the element's signal pin goes on 'oe',
        // and its facing pin and the IO pin meet on 'n1'.
        newWire = newWireName(call, side, pins);
        if (pins.signal)
            setPortWire(pins.signal, controlWire);
        if (pins.facing)
            setPortWire(pins.facing, newWire);
        // Only the control pin leaves the control net: another pin of the
        // IO cell on the same net stays a load of it.
        disconnectPin(api, io, pins.ioControl);
        setPortWire(pins.ioControl, newWire);
    } else if (element.outputs->count == 0) {
        // An element without outputs only hangs on the control net: the IO pin stays where it is
        // and no wire is made.
        if (pins.facing)
            setPortWire(pins.facing, controlWire);
    } else {
        newWire = newWireName(call, side, pins);
        if (pins.facing)
            setPortWire(pins.facing, newWire);
        if (pins.signal)
            setPortWire(pins.signal, controlWire);
        disconnectPin(api, io, pins.ioControl);
        setPortWire(pins.ioControl, newWire);
    }
    element.name = freeName(api, io->name, side == Side::Input ? "_OUT_CONTROL" : "_IN_CONTROL", false);
    element.role = io->role;
    element.direction = side == Side::Input ? CellPort::OUTPUT : CellPort::INPUT;
    element.marked = 1;
    addLutPortsToWireTable(api, io);
    CellInstance* stored = storeByKind(api, element);
    // Later entries must edit the stored element, since the local copy ends with this function.
    if (stored)
        call.last = stored;
    call.result.push_back(element.name);
    return true;
}

// Single mode: the entry's pin pair on the last control element made.
void addToLast(ControlCall& call, Side side, const TemplateData::PinData& entry, CellPort* inoutPin)
{
    QuildaApi* api = call.api;
    // A shared element needs named pins: the first-pin fallback of findPins could pick pins an
    // earlier entry already uses.
    if (entry.controlOutput.empty()) {
        const String ioName = call.control->libCell.empty() ? call.control->cell : call.control->libCell;
        fatalError(api, formatText("Error: IO control creating: Pin was not specified for %s control for %s IO.\n",
                                   entry.controlType.c_str(), ioName.c_str()));
    }
    CellInstance* element = call.last;
    EntryPins pins = findPins(call, side, entry, *element, inoutPin, true);
    const String former(pins.ioControl->wireName ? pins.ioControl->wireName : "");
    const String newWire = freeName(api, former, "_OUT_CONTROL", true);
    // The element leaves the wire table while its pins still carry the old names, and goes back
    // once the new ones are set.
    removeLutFromWireTable(api, element);
    setPortWire(pins.facing, newWire);
    if (pins.signal)
        setPortWire(pins.signal, former);
    if (pins.ioControl != inoutPin) {
        disconnectPin(api, call.io, pins.ioControl);
        setPortWire(pins.ioControl, newWire);
        addLutPortsToWireTable(api, call.io);
    }
    addLutPortsToWireTable(api, element);
}

// One entry; false when the rest of its side is served.
bool handleEntry(ControlCall& call, Side side, const TemplateData::PinData& entry)
{
    QuildaApi* api = call.api;
    CellInstance* io = call.io;
    const char* controlName = call.control->libCell.c_str();
    CellPort* ioPin = pinNamed(side == Side::Input ? io->inputs : io->outputs, entry.name);
    // Either problem only warns; returning true lets the next entry of the side go on.
    const char* problem = !ioPin ? "Can't find IO pin" : entry.controlType.empty() ? "Control lib type not set" : nullptr;
    if (problem) {
        reportWarning("Warning: IO control buffer creating: %s. Control buffer - '%s', pin - '%s'. Check the "
                      "zkm_addIoControl command is set in right way.\n",
                      problem, controlName, entry.name.c_str());
        return true;
    }
    if (ioPin->wireName) {
        const String net(ioPin->wireName);
        // A pin on GND or VDD gets no control element when the matching supply check returns 1.
        if ((net == "GND" && gndSupplyNetExist(api, io, ioPin) == 1) ||
            (net == "VDD" && vddSupplyNetExist(api, io, ioPin) == 1))
            return true;
    }
    CellPort* inoutPin = io_list_get_by_direction(io->inputs, CellPort::INOUT);
    // call.last survives the change of side, so in single mode an element built for an input entry
    // also takes the output entries that follow.
    if (call.control->isSingle && call.last) {
        addToLast(call, side, entry, inoutPin);
        return true;
    }
    const CellInstance* library = api->libraryCells.getByType(entry.controlType);
    if (!library) {
        reportWarning("Warning: IO control buffer creating: Can't find the '%s' in the library. IO control buffer "
                      "element can't be created.\n",
                      entry.controlType.c_str());
        return true;
    }
    return newControlElement(call, side, entry, *library, inoutPin);
}

} // namespace

// Returns the names of the elements serving the IO cell, or an empty list for a null api or cell,
// no template, or a template meant for another role.
StringList createControlBuffer_fromControlList(QuildaApi* api, const char* name, CellInstance* io)
{
    if (!api || !io)
        return StringList();
    TemplateData chosen;
    bool found = false;
    // The first match on type and role wins; the general lookup below runs only when there is
    // none.
    for (const TemplateData& t : api->ioControls) {
        if (t.keyType != 1 && t.libCell == io->type && static_cast<unsigned>(t.role) == io->role) {
            chosen = t;
            found = true;
            break;
        }
    }
    if (!found) {
        chosen = api->getTemplateByLibCellRole(TemplateData::IO_CONTROL, io->type, 0);
        if (chosen.type == 0)
            return StringList();
    }
    // Template role 0 fits any cell, while a template of role 2 is refused for a cell of role 3.
    if (chosen.role != 0 && static_cast<unsigned>(chosen.role) != io->role)
        return StringList();
    ControlCall call{api, String(name), io, &chosen, StringList()};
    for (Side side : {Side::Input, Side::Output}) {
        for (const TemplateData::PinData& entry : chosen.pins) {
            // Direction 2 belongs to the output pass and other values to the input pass. The break
            // ends one side only, so the output entries still run after the input side is cut
            // short.
            if ((entry.direction == 2) == (side == Side::Output) && !handleEntry(call, side, entry))
                break;
        }
    }
    return call.result;
}
