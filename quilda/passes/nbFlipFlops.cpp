// Working mode NB: the type, configuration flags and next-state function of
// each flip-flop, or the type of a library element that fits it.
#include <cstdlib>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "NbPreparation.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/QuildaReport.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"

namespace {

struct FlipFlopPins
{
    CellPort* data = nullptr;
    CellPort* clock = nullptr;
    CellPort* reset = nullptr;
    CellPort* set = nullptr;
};

// The data pin is the input named "d", else (a DFF template that names it
// otherwise) the first input of role DATA.
FlipFlopPins pinsOf(CellInstance* f)
{
    FlipFlopPins pins;
    pins.data = io_list_get_by_name(f->inputs, "d");
    if (!pins.data)
        pins.data = io_list_get_by_role(f->inputs, CellPort::DATA);
    for (CellPort* p = f->inputs->head; p; p = p->next) {
        if (p->role == CellPort::RESET)
            pins.reset = p;
        else if (p->role == CellPort::SET)
            pins.set = p;
        else if (p->role == CellPort::CLOCK)
            pins.clock = p;
    }
    return pins;
}

bool globalClock(QuildaApi* api, const CellPort* clock)
{
    if (!clock || !clock->wireName)
        return false;
    if (io_list_get_by_name(api->clocks, clock->wireName))
        return true;
    const wire* w = findWire(api, clock->wireName);
    return w && w->driver && w->driver->kind == CellInstance::IO && w->driver->role == CellPort::CLOCK;
}

bool samePin(const CellPort* a, const CellPort* b)
{
    return String(a->name) == String(b->name) && String(a->cellName) == String(b->cellName);
}

// The library element that fits the flip-flop, or null. Only logic
// elements are looked at.
const CellInstance* libraryMatch(QuildaApi* api, const CellInstance* f, const FlipFlopPins& pins)
{
    for (const CellInstance& l : api->libraryCells) {
        if (l.kind != CellInstance::LE || l.inputs->count != f->inputs->count || l.outputs->count != f->outputs->count)
            continue;
        bool passes = true;
        for (const CellPort* in = l.inputs->head; in && passes; in = in->next) {
            if (in->role == CellPort::RESET && pins.reset)
                passes = samePin(in, pins.reset);
            else if (in->role == CellPort::SET && pins.set)
                passes = samePin(in, pins.set);
            else if (in->role == CellPort::CLOCK)
                passes = pins.clock == nullptr;
        }
        if (!passes)
            continue;
        if (l.functions.size() != f->functions.size())
            return nullptr;
        bool flagsEqual = true;
        for (const Flag& flag : l.flags) {
            const Flag* own = f->flags.getByNameC(flag.name);
            flagsEqual = flagsEqual && own && own->value == flag.value;
        }
        if (flagsEqual)
            return &l;
    }
    return nullptr;
}

const char* nextStateFunction(bool reset, bool set, bool data)
{
    if (reset && set)
        return data ? "( !/clk & q & !r) | (/clk & d & !r) | (s & !r)" : "( !/clk & q & !r) | (s & !r)";
    if (reset)
        return data ? "( !/clk & q & !r) | (/clk & d & !r)" : "( !/clk & q & !r)";
    if (set)
        return data ? "(!/clk & q) | (/clk & d) | s" : "(!/clk & q) | s";
    return data ? "!/clk & q | /clk & d" : "!/clk & q";
}

void resetLoadsOne(QuildaApi* api, CellInstance* f)
{
    CellPort* reset = io_list_get_by_role(f->inputs, CellPort::RESET);
    if (!reset)
        return;
    for (const TemplateData::PinData& pin : api->dffTemplate.pins) {
        if (pin.role != CellPort::SET)
            continue;
        reset->setText(&CellPort::name, pin.name.c_str());
        setPortCellName(reset, pin.cellName.c_str());
        reset->role = CellPort::SET;
        return;
    }
}

} // namespace

void checkTypeOfDff_NB(QuildaApi* api, CellInstance* f)
{
    if (!api || !f)
        return;
    if (f->inputs->count == 0)
        fatalError(api, formatText("Error: Cannot check DFF type: %s\n", f->name.c_str()));
    // A yosys flip-flop whose reset loads 1 is set by that pin: it becomes
    // the DFF template's set pin.
    if (f->type == "_DFF_PP1_")
        resetLoadsOne(api, f);
    FlipFlopPins pins = pinsOf(f);
    bool hasData = pins.data != nullptr;
    if (pins.data && pins.data->wireName && String(pins.data->wireName) == "GND") {
        hasData = false;
        removeLutFromWireTable(api, f);
        io_list_erase(f->inputs, pins.data);
        addLutPortsToWireTable(api, f);
        pins = pinsOf(f);
        pins.data = nullptr;
    }
    const bool global = globalClock(api, pins.clock);
    if (const CellInstance* l = libraryMatch(api, f, pins)) {
        f->type = l->type;
        for (const Flag& flag : l->flags)
            f->flags.setValueOrCreate(flag.name, flag.value);
        f->functions = l->functions;
        return;
    }
    String type("nb_dff");
    if (pins.clock)
        type += global ? "gc" : "lc";
    if (pins.reset)
        type += "lr";
    if (pins.set)
        type += "s";
    if (!hasData)
        type += "_gnd";
    f->type = type;
    if (pins.clock) {
        f->flags.setValueOrCreate(String("c_GCLK"), false);
        f->flags.setValueOrCreate(String("c_CLK"), global);
        setPortCellName(pins.clock, global ? "GCLK" : "CLK");
    }
    if (pins.reset) {
        for (int k = 0; k < 8; ++k) {
            const String flag = getTableFlag(api->tableFlagTemplate, k);
            if (!flag.empty())
                f->flags.setValueOrCreate(flag, k == 4);
        }
        f->flags.setValueOrCreate(String("c_GR"), true);
    }
    if (!hasData) {
        f->flags.setValueOrCreate(String("c_F"), true);
        f->flags.setValueOrCreate(String("c_IN"), true);
    }
    f->functions.clear();
    f->functions.emplace_back(String("q"), String(nextStateFunction(pins.reset, pins.set, hasData)));
}

void checkTypeOfDff_NB(QuildaApi* api)
{
    debugLine("Dff types checking...");
    for (CellInstance& element : api->elements) {
        if (element.usesReg)
            checkTypeOfDff_NB(api, &element);
    }
    debugLine("Dff types checking is successful.");
}

const MappingPass checkTypeOfDffPass = {
    "checkTypeOfDff_NB", modeBit(NB), nullptr, checkTypeOfDff_NB,
    "Gives each flip-flop the type of a library element that fits it, else its generated NB type with its "
    "configuration flags and next-state function."};
