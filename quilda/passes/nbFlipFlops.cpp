// Working mode NB: the type, configuration flags and next-state function of
// each flip-flop, or the type of a library element that fits it. The types
// have a rising clock edge (the reader refuses others in NB) and reset and
// set pins that act when high.
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "NbPreparation.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/QuildaReport.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"
#include "reader/parser.h"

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

// The net that carries the inverse of `source`: the other constant for a
// constant, the output of a LUT on it that inverts it (one made here
// before, or the netlist's own), else of a new LUT of the LUT template with
// the table of NOT on its first input. Empty without a LUT template.
String invertedNet(QuildaApi* api, const String& source)
{
    if (source == "GND" || source == "VDD")
        return String(source == "GND" ? "VDD" : "GND");
    CellInstance lut = api->lutTemplate.toInstance(&api->texts);
    if (!lut.inputs->head || !lut.outputs->head || api->leCells.empty())
        return String();
    setPortWire(lut.inputs->head, source);
    setPortWire(lut.outputs->head, String("-"));
    clearLutFromUnusedPorts(lut);
    lut.width = 1;
    lut.kind = CellInstance::LE;
    lut.cell = api->leCells.front();
    lut.usesLut = 1;
    completeLut(api, lut, String("10"));
    if (const wire* w = findWire(api, source.c_str())) {
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            const CellInstance* load = w->loads[i];
            if (load && load->usesLut && !load->usesReg && load->inputs->count == 1 && load->table == lut.table &&
                samePin(load->inputs->head, lut.inputs->head) && load->outputs->head &&
                load->outputs->head->wireName)
                return String(load->outputs->head->wireName);
        }
    }
    const String net = freeName(api, source, "_INV", true);
    setPortWire(lut.outputs->head, net);
    lut.name = freeName(api, net, "_LUT", false);
    api->elements.push_back(std::move(lut));
    addLutPortsToWireTable(api, &api->elements.back());
    ++api->lutCount;
    return net;
}

// A reset or set pin that acts when low gets the inverse of its net, so that
// the flip-flop is one of the active-high pins the NB types have. Without a
// LUT to invert with, the run stops.
void invertActiveLowPins(QuildaApi* api, CellInstance* f)
{
    const RegisterPolarity polarity = yosysRegisterPolarity(f->type);
    if (!polarity.lowReset && !polarity.lowSet)
        return;
    for (CellPort* p = f->inputs->head; p; p = p->next) {
        const bool low = (p->role == CellPort::RESET && polarity.lowReset) || (p->role == CellPort::SET && polarity.lowSet);
        if (!low || !p->wireName)
            continue;
        const String net = invertedNet(api, String(p->wireName));
        if (net.empty())
            fatalError(api, formatText("Error: Flip-flop '%s' ($%s) has a %s that acts when low, which working mode "
                                       "NB maps through a LUT that inverts it, but no LUT template is set "
                                       "(zkm_setLutTemplate). %s\n",
                                       f->name.c_str(), f->type.c_str(), p->role == CellPort::RESET ? "reset" : "set",
                                       positiveRegistersAdvice));
        connectPinToWire(api, f, p, net.c_str());
    }
    f->type = withActiveHighResetAndSet(f->type);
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
    invertActiveLowPins(api, f);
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
    "configuration flags and next-state function. A reset or set pin that acts when low first gets the output of a "
    "LUT that inverts its net."};
