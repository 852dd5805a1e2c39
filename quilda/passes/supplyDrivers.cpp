// Drivers of the constant nets (GND_buf on GND_local, VDD_buf on
// VDD_local) and buffers put before LUT inputs.
#include <cstdio>
#include <cstdlib>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "text/QuildaReport.h"
#include "netlist/leFlags.h"
#include "mappingPasses.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/truthTable.h"
#include "netlist/wire.h"

namespace {

// One row per constant, so that the code below serves both. flagValue and tableChar state the same
// constant, once for the table flags and once for the table text, and must agree.
struct SupplyPart
{
    // Compared with pin roles and handed to the library lookups, so it has to match the CellPort
    // values.
    unsigned role;
    const char* net;
    const char* local;
    const char* driver;
    bool flagValue;
    char tableChar;
    const char* kind; // in the messages
};

const SupplyPart parts[] = {
    {6, "GND", "GND_local", "GND_buf", false, '0', "GND"},
    {7, "VDD", "VDD_local", "VDD_buf", true, '1', "VDD"},
};

// An input IO needs both a bound template and a library cell outside the excluded ones. If the
// module has an output port of this role, an output IO must be available on the same terms.
bool deliveredByIoCells(QuildaApi* api, const SupplyPart& part, const StringList& excluded)
{
    auto ioFor = [&](unsigned direction) {
        return api->getTemplateByRoleDir(TemplateData::IO, static_cast<int>(part.role), static_cast<int>(direction),
                                         excluded)
                       .type != 0 &&
               api->libraryCells.getIo(part.role, direction, excluded) != nullptr;
    };
    if (!ioFor(CellPort::INPUT))
        return false;
    bool outputPort = false;
    for (const CellPort* p = api->modulePorts->head; p; p = p->next) {
        if (p->role == part.role && p->direction == CellPort::OUTPUT)
            outputPort = true;
    }
    return !outputPort || ioFor(CellPort::OUTPUT);
}

int supplyNetExist(QuildaApi* api, const SupplyPart& part, const CellInstance* element, const CellPort* pin)
{
    return part.role == CellPort::GROUND ? gndSupplyNetExist(api, element, pin) : vddSupplyNetExist(api, element, pin);
}

// Moves the load pins of the constant net that no supply-net pin set ties
// to it onto the local net.
void moveConstantLoads(QuildaApi* api, const SupplyPart& part, wire* constant)
{
    // The load list shrinks as pins leave, so the position advances only when the count has not
    // fallen; otherwise the load that slid into this slot would be skipped. A load with one pin
    // moved and one kept is visited again, moves nothing, and is then passed.
    std::uint32_t position = 0;
    while (position < constant->loadCount) {
        CellInstance* load = constant->loads[position];
        const std::uint32_t before = constant->loadCount;
        bool moved = false;
        // The names are collected first, so reconnecting a pin does not disturb the search for the
        // others.
        for (const String& pinName : getAllPortNamesWithWire(load, part.net)) {
            const CellPort* pin = io_list_get_by_name(load->inputs, pinName.c_str());
            if (supplyNetExist(api, part, load, pin) != 0)
                continue;
            connectWireToPinByName(api, load, pinName.c_str(), part.local);
            moved = true;
        }
        if (!moved || constant->loadCount >= before)
            ++position;
    }
}

// The constant LUT made from the LUT template.
CellInstance constantLut(QuildaApi* api, const SupplyPart& part)
{
    CellInstance lut = api->lutTemplate.toInstance(&api->texts);
    CellPort* out = lut.outputs->head;
    if (out) {
        setPortWire(out, part.local);
    }
    clearLutFromUnusedPorts(lut);
    addFlags(api->modeFamily, lut);
    // The cap bounds the table at 2^24 entries and keeps the shift valid.
    const unsigned inputs = api->maxLutInputs < 24 ? api->maxLutInputs : 24;
    // Every entry gets the same character, so the output ignores the inputs: three inputs give
    // 00000000 for GND and 11111111 for VDD.
    for (unsigned long long k = 0; k < (1ULL << inputs); ++k) {
        const String flag = getTableFlag(api->tableFlagTemplate, static_cast<int>(k));
        if (!flag.empty())
            lut.flags.add(flag, part.flagValue);
        lut.table.edit().push_back(part.tableChar);
    }
    // The function text is derived from the table, so this must follow the loop.
    lut.functions.emplace_back(String(out ? out->name : nullptr), ftable2func(api, lut, api->maxLutInputs));
    return lut;
}

// Copies the library element, leaving the library entry itself unchanged, and puts the first
// output on the local net.
CellInstance libraryDriver(const CellInstance& libraryElement, const SupplyPart& part)
{
    CellInstance driver(libraryElement);
    driver.name = part.driver;
    if (CellPort* out = driver.outputs->head) {
        setPortWire(out, part.local);
    }
    return driver;
}

// Tries three sources in turn: a library element with the constant's role, a library element
// equivalent to the constant LUT, and a custom LUT. In mapping mode 2 a missing library element is
// reported as a fatal error instead.
void createDriver(QuildaApi* api, const SupplyPart& part)
{
    if (CellInstance* library = api->libraryCells.getByRoleAndCellType(part.role, CellInstance::LE)) {
        api->elements.push_back(libraryDriver(*library, part));
        addLutPortsToWireTable(api, &api->elements.back());
        return;
    }
    CellInstance lut = constantLut(api, part);
    lut.name = part.driver;
    if (CellInstance* equivalent = findEquivalentLibraryElement(api, lut)) {
        lut = libraryDriver(*equivalent, part);
    } else {
        if (api->mappingMode == 2)
            fatalError(api, formatText("Error: Creating %s instance: %s instance not found in library.\n", part.kind,
                                       part.kind));
        // The returned text is owned here and is freed once String has its copy.
        char* type = ftable2type(lut);
        lut.type = String(type);
        std::free(type);
        lut.usesLut = 1;
        lut.marked = 1;
        lut.libItem = 0;
        reportWarning("Warning: Creating %s instance: %s instance not found in library. Custom element has been "
                      "created.\n",
                      part.kind, part.kind);
    }
    api->elements.push_back(lut);
    addLutPortsToWireTable(api, &api->elements.back());
}

bool libraryHasType(QuildaApi* api, const char* type)
{
    return api->libraryCells.getByType(String(type)) != nullptr;
}

} // namespace

// Returns pin names instead of pointers, in input order; pins without a name or net are left out.
StringList getAllPortNamesWithWire(const CellInstance* element, const char* wireName)
{
    StringList names;
    if (!element || !wireName)
        return names;
    for (const CellPort* p = element->inputs->head; p; p = p->next) {
        if (p->wireName && p->name && String(p->wireName) == wireName)
            names.push_back(String(p->name));
    }
    return names;
}

void createVddAndGndLuts(QuildaApi* api)
{
    if (!api)
        return;
    debugLine("Creating VDD and GND elements...");
    // Library cells already bound to IOs do not count as available for delivering a constant.
    StringList excluded;
    for (const TemplateData& t : api->boundIos) {
        if (!t.libCell.empty())
            excluded.push_back(t.libCell);
    }
    for (const SupplyPart& part : parts) {
        wire* constant = findWire(api, part.net);
        // An existing local net needs its driver even if the constant net has no loads, so both
        // tests for skipping apply only when it is absent.
        if (!findWire(api, part.local)) {
            if (!constant || constant->loadCount == 0)
                continue;
            if (deliveredByIoCells(api, part, excluded))
                continue;
        }
        if (constant)
            moveConstantLoads(api, part, constant);
        // Looked up again because the move may have brought the local net into use. If supply-net
        // pins hold every load on the constant net, there may still be none, and then no driver is
        // made.
        if (findWire(api, part.local))
            createDriver(api, part);
    }
    debugLine("Creating VDD and GND elements is successful.");
}

// Puts a buffer between the pin's net and the pin; other loads of the net stay where they are. The
// element need not be a LUT: checkForSetIO passes registers. Returns the buffer stored in
// api->elements, or null when the pin has no known net.
CellInstance* createBufferBeforeLUT(QuildaApi* api, CellInstance* lut, CellPort* pin, const String& bufferType,
                                    const String& suffix)
{
    if (!api || !lut || !pin || !pin->wireName)
        return nullptr;
    wire* w = findWire(api, pin->wireName);
    if (!w)
        return nullptr;
    // The name is copied before the pin leaves the net, because the new names and the buffer's
    // input are built from it.
    const String source(pin->wireName);
    w->disconnectLoad(w, lut, pin);
    const String net = addSuffixToWire(api, lut->name + newCorrectNameTcl(source), suffix);

    // An exact type match wins over a partial one; the LUT template is used only when both fail.
    const CellInstance* library = api->libraryCells.getByType(bufferType);
    if (!library)
        library = api->libraryCells.getByPartialType(bufferType);
    if (library) {
        CellInstance buffer(*library);
        setPortWire(buffer.inputs->head, source);
        setPortWire(buffer.outputs->head, net);
        buffer.name = addSuffixToWire(api, net, String("_BUF"));
        ++api->libraryElementCount;
        api->elements.push_back(buffer);
    } else {
        CellInstance buffer = api->lutTemplate.toInstance(&api->texts);
        addFlags(api->modeFamily, buffer);
        buffer.width = 1;
        setPortWire(buffer.inputs->head, source);
        setPortWire(buffer.outputs->head, net);
        clearLutFromUnusedPorts(buffer);
        checkLutGroundingFlags(api->modeFamily, buffer);
        const CellPort* in = buffer.inputs->head;
        const CellPort* out = buffer.outputs->head;
        buffer.functions.emplace_back(String(out ? out->name : nullptr), String(in ? in->name : nullptr));
        buffer.type = "buf";
        // Avoids the name of an existing library type, so that this custom LUT is not mistaken for
        // a library cell: "buf" gives way to "buffer".
        if (libraryHasType(api, "buf"))
            buffer.type = libraryHasType(api, "buffer") ? "bfb" : "buffer";
        buffer.name = net + "_BUF";
        if (!api->leCells.empty())
            buffer.cell = api->leCells.front();
        if (!api->tableFlagTemplate.empty()) {
            // Sets the flags to the same pattern as the table text below, with only entry 1 high.
            // The two have to change together.
            for (int k = 0; k < 8; ++k)
                buffer.flags.setValueOrCreate(getTableFlag(api->tableFlagTemplate, k), k == 1);
        }
        buffer.table = "01000000";
        ++api->lutCount;
        buffer.usesLut = 1;
        buffer.usesReg = 0;
        buffer.libItem = 0;
        api->elements.push_back(buffer);
    }
    CellInstance* stored = &api->elements.back();
    // Pins are registered from the stored element, not the local one, which ends with its block.
    // The original pin joins the new net last, when the buffer already drives it.
    addLutPortsToWireTable(api, stored);
    connectPinToWire(api, lut, pin, net.c_str());
    return stored;
}

const MappingPass createVddAndGndLutsPass = {
    "createVddAndGndLuts", anyWorkingMode, nullptr, createVddAndGndLuts,
    "Moves the loads of the constant nets VDD and GND onto VDD_local and GND_local, driven by the elements VDD_buf "
    "and GND_buf, unless IO cells deliver the constant (zkm_setPinsWithSupplyNet and zkm_setPinsWithoutSupplyNet "
    "name the pins that take it directly)."};
