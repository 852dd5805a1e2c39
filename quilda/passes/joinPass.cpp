// The join pass: lone flip-flops packed with the LUTs that drive their
// inputs (simple and multiple joins) and, afterwards, with a nearby free LUT
// (free joins), by the join mode and within the global-wire limits.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "netlist/CellInstance.h"
#include "netlist/LoadRemovalBatch.h"
#include "JoinOperations.h"
#include "MappingFlow.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

namespace {

// Each lone flip-flop is walked input by input, and the LUT driving an allowed input is merged
// into it, after which the counters and the wire table are brought in line. Control runs from
// join() through checkDffForJoin and checkWireForJoining into a simple or a multiple join, both of
// which reach the actual operation through joinByRole; free joins then pick up flip-flops that are
// still alone. On the way back, 0 ends the walk over a flip-flop's inputs and 1 lets it try the
// next one. LUTs joined away are only listed in the shared JoinRun and leave the element list at
// the very end, because the loops are still iterating over it.
enum JoinBits { DATA_JOIN = 0x01, CLK_JOIN = 0x02, SET_JOIN = 0x04, RST_JOIN = 0x08, MULTIPLE_JOIN = 0x10, FREE_JOIN = 0x20 };

// No join made and the walk over the flip-flop's inputs ends.
const int noJoinStop = -1;

// State handed through the helpers of one run. mode holds the JoinBits mask, so one value can
// allow several roles at once: 0x03 allows data and clock joins only.
struct JoinRun
{
    QuildaApi* api;
    int mode;
    std::vector<const CellInstance*> removed; // LUTs joined away
};

// A role without a join of its own gives 0, which callers treat like a role that is switched off.
// With mode 0x03, a CLOCK pin gives 0x02 and passes the mask, while a SET pin gives 0x04 and does
// not.
unsigned bitOfRole(unsigned role)
{
    switch (role) {
    case CellPort::DATA:
        return DATA_JOIN;
    case CellPort::CLOCK:
        return CLK_JOIN;
    case CellPort::SET:
        return SET_JOIN;
    case CellPort::RESET:
        return RST_JOIN;
    default:
        return 0;
    }
}

bool isModulePort(const JoinRun& run, const char* name)
{
    return name && run.api->findModulePort(name);
}

// The join through the pin's role: the operation's result, or noJoinStop.
// With takeLut the LUT moves into the joined element (its last use).
int joinByRole(JoinRun& run, CellInstance* element, const CellPort* pin, CellInstance* lut, bool takeLut)
{
    const unsigned bit = bitOfRole(pin->role);
    // A role that is not allowed is kept apart from a refused operation: simpleJoin turns
    // noJoinStop into 0 but any other nonzero result into 1, so only the latter moves on to the
    // next input.
    if (!bit || !(run.mode & bit))
        return noJoinStop;
    switch (pin->role) {
    case CellPort::DATA:
        // A data join needs a LUT without a register and an element whose LUT half is still empty.
        // The result 1 means refused.
        if (lut->usesReg || element->usesLut)
            return 1;
        return joinLutAndDffBy(run.api, JoinInput::Data, element, lut, takeLut);
    case CellPort::SET:
        return joinLutAndDffBy(run.api, JoinInput::Set, element, lut, takeLut);
    case CellPort::RESET:
        return joinLutAndDffBy(run.api, JoinInput::Reset, element, lut, takeLut);
    default:
        return joinLutAndDffBy(run.api, JoinInput::Clock, element, lut, takeLut);
    }
}

// Lowers the counter the element was counted in when it was read.
void uncount(QuildaApi* api, const CellInstance& element)
{
    // A LUT+REG element sits in lutRegCount alone, hence the early return. A library element with
    // a register but no LUT lowers both libraryElementCount and regCount, while a library LUT
    // lowers only libraryElementCount.
    if (element.usesReg && element.usesLut) {
        lowerCount(api->lutRegCount);
        return;
    }
    if (element.libItem)
        lowerCount(api->libraryElementCount);
    if (element.usesReg)
        lowerCount(api->regCount);
    else if (!element.libItem && element.usesLut)
        lowerCount(api->lutCount);
}

void printLoad(const wire* w, std::uint32_t i)
{
    if (!debugMode())
        return;
    report("\tGetting inputs (%s) ---> ", w->loads[i]->name.c_str());
    report("[OK]");
    report("\tGetting input ID (%s) ---> ", w->loads[i]->name.c_str());
    report("%u [OK]\n", static_cast<unsigned>(w->loadPorts[i]));
}

bool suitable(QuildaApi* api, const CellInstance* element, const CellInstance* lut)
{
    // The limit check stands last because it prints a warning when it refuses; pairs that fail the
    // simpler tests never reach it and so produce no message.
    return element->cell == lut->cell && element->usesReg && !element->usesLut &&
           checkGlobalSignalLimitBeforeJoining(api, element, lut) == 0;
}

// Merges the driver of a wire into its single load. The caller has compacted the loads and found
// exactly one, so position 0 is valid, and no module port needs the net to survive.
int simpleJoin(JoinRun& run, wire* w, CellInstance* lut)
{
    QuildaApi* api = run.api;
    reportDebug("Simple joining (%s)...\n", w->name);
    printLoad(w, 0);
    CellInstance* element = w->loads[0];
    const CellPort* pin = loadPin(w, 0);
    if (!pin) {
        debugLine("Load port is empty.");
        return 1;
    }
    if (!suitable(api, element, lut))
        return 0;
    // takeLut is true because the wire has no other reader, so nothing needs the LUT after this
    // join.
    const int result = joinByRole(run, element, pin, lut, true);
    if (result == noJoinStop)
        return 0;
    if (result != 0)
        return 1;
    reportDebug("Erasing instance (%s) ---> ", lut->name.c_str());
    uncount(api, *lut);
    // The stored component is counted off, not the element itself, which by now stands for the
    // joined form. For a plain LUT and a plain register, lutCount and regCount each fall by 1 and
    // lutRegCount rises by 1.
    uncount(api, element->components.back());
    ++api->lutRegCount;
    run.removed.push_back(lut);
    debugLine("[OK]");
    return 0;
}

bool localClockPin(const QuildaApi* api, const CellPort* pin)
{
    if (!pin)
        return false;
    // Either the cell pin name or the port name may match an entry of localClockPorts; a name that
    // is null is skipped.
    for (const String& name : api->localClockPorts) {
        if ((pin->cellName && name == pin->cellName) || (pin->name && name == pin->name))
            return true;
    }
    return false;
}

// A load of the wire, or of an output wire of one of its loads, is a local
// clock pin.
bool feedsLocalClock(QuildaApi* api, const wire* w)
{
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (localClockPin(api, loadPin(w, i)))
            return true;
        // The search goes one element further, through the outputs of each load, and stops there.
        // An output whose net is not found contributes nothing.
        for (const CellPort* out = w->loads[i]->outputs->head; out; out = out->next) {
            const wire* next = findWire(api, out->wireName);
            for (std::uint32_t k = 0; next && k < next->loadCount; ++k) {
                if (localClockPin(api, loadPin(next, k)))
                    return true;
            }
        }
    }
    return false;
}

// Removes the logic output of the first joined element again when nothing
// reads it.
void cleanUpLogicOutput(JoinRun& run, const String& kept)
{
    wire* w = findWire(run.api, kept.c_str());
    compactLoads_wire(w); // counted and read by position below
    // The output must stay while a load or a module port still uses the net. This test therefore
    // comes after all joins of the wire, when the joined elements no longer count as readers.
    if (!w || w->loadCount != 0 || isModulePort(run, kept.c_str()) || !w->driver)
        return;
    CellInstance* driver = w->driver;
    // k follows the position of the output in the list, since outputs and functions run in
    // parallel: removing output 1 also removes function 1. Erasing only one of them would pair
    // later outputs with the wrong functions.
    unsigned k = 0;
    CellPort* out = driver->outputs->head;
    for (; out; out = out->next, ++k) {
        if (out->wireName && kept == out->wireName)
            break;
    }
    if (!out)
        return;
    io_list_erase(driver->outputs, out);
    if (k < driver->functions.size())
        driver->functions.erase(std::next(driver->functions.begin(), k));
    w->unsetDriver(w);
    // Takes back the mark that takeNet appended, so a type "T_OL" becomes "T" again.
    const std::size_t at = driver->type.str().find("_OL");
    if (at != String::npos)
        driver->type.edit().erase(at, 3);
}

// Copies one LUT into every suitable load of its wire and then retires the LUT. Loads that can't
// take it, and module ports, go on reading the net from a logic output of the first joined
// element.
int multipleJoin(JoinRun& run, wire* w, CellInstance* dff, CellInstance* lut)
{
    QuildaApi* api = run.api;
    // Returns 0, so a shared wire ends the walk over this flip-flop's inputs when multiple joins
    // are not allowed.
    if (!(run.mode & MULTIPLE_JOIN))
        return 0;
    reportDebug("Multiple joining (%s)...", w->name);
    if (!api->clockDriverJoin && feedsLocalClock(api, w))
        return 1;
    // The LUT's output stays in use as a logic output of the first element.
    if (!logicOutputAvailable(api, dff))
        return 1;
    struct Load
    {
        CellInstance* element;
        std::uint32_t index;
    };
    // The loads and their port numbers are copied before the first join, because joining takes
    // elements off the wire and changes the very arrays being walked.
    std::vector<Load> loads;
    for (std::uint32_t i = 0; i < w->loadCount; ++i)
        loads.push_back({w->loads[i], i});
    const std::vector<std::int32_t> ports(w->loadPorts, w->loadPorts + w->loadCount);
    // Looks the pin up at the time of the call in the element's present input list. A negative
    // port number or a missing input list gives null, and the load is skipped.
    auto pinOf = [&](const Load& load) {
        return load.element->inputs && ports[load.index] >= 0
                   ? io_list_get_at(load.element->inputs, static_cast<unsigned>(ports[load.index]))
                   : nullptr;
    };

    std::vector<CellInstance*> joined;
    // The flip-flop that started the walk goes first, so that it becomes joined.front() and
    // carries the logic output. The break ends this loop after one join even if the wire reaches
    // several of its pins.
    for (const Load& load : loads) {
        if (load.element != dff)
            continue;
        const CellPort* pin = pinOf(load);
        if (!pin || load.element->cell != lut->cell || load.element->usesLut ||
            checkGlobalSignalLimitBeforeJoining(api, dff, lut) != 0)
            continue;
        if (joinByRole(run, dff, pin, lut, false) == 0) {
            joined.push_back(dff);
            break;
        }
    }
    for (const Load& load : loads) {
        if (debugMode()) {
            report("\tGetting inputs (%s) ---> [OK]", load.element->name.c_str());
            report("\tGetting input ID (%s) ---> %u [OK]\n", load.element->name.c_str(),
                   static_cast<unsigned>(ports[load.index]));
        }
        const CellPort* pin = pinOf(load);
        if (!pin)
            continue;
        if (debugMode())
            pin->print();
        // A flip-flop joined in the loop above comes round again here, but suitable() turns it
        // down because it now uses a LUT. The LUT is not taken (takeLut is false), since later
        // loads need it too.
        if (suitable(api, load.element, lut) && joinByRole(run, load.element, pin, lut, false) == 0)
            joined.push_back(load.element);
    }
    if (joined.empty())
        return 1;
    // Every element joined here is one LUT+REG element of a multiple join.
    for (CellInstance* element : joined) {
        // With three plain registers joined to one plain LUT, regCount falls by 3 and both
        // lutRegCount and lutRegAdvancedCount rise by 3, while lutCount falls only by 1 further
        // down.
        uncount(api, element->components.back());
        ++api->lutRegCount;
        ++api->lutRegAdvancedCount;
    }
    CellInstance* first = joined.front();
    debugLine("\tCopying old wire name...");
    const String kept(lut->outputs->head && lut->outputs->head->wireName ? lut->outputs->head->wireName : "");
    // The first element becomes the driver of the LUT's old net, so remaining readers are not left
    // without a source. If every load was joined, cleanUpLogicOutput removes this output again.
    activateLogicOutputInLE(api, first, kept.c_str());
    uncount(api, *lut);
    reportDebug("\t\tErasing instance (%s) ---> ", lut->name.c_str());
    run.removed.push_back(lut);
    debugLine("[OK]");
    cleanUpLogicOutput(run, kept);
    return 0;
}

int checkWireForJoining(JoinRun& run, const char* wireName, CellInstance* dff)
{
    if (run.mode == 0)
        return 0;
    wire* w = findWire(run.api, wireName);
    // Only a logic element without a register can be packed. A wire that is missing or has no
    // driver gives 1, and the walk goes on with the next input.
    if (!w || !w->driver || w->driver->usesReg || w->driver->kind != CellInstance::LE)
        return 1;
    CellInstance* lut = w->driver;
    compactLoads_wire(w); // counted and read by position below
    // A net that is also a module port takes the multiple join even with one load, because its
    // signal must remain visible outside after the LUT is gone.
    if (w->loadCount == 1 && !isModulePort(run, wireName))
        return simpleJoin(run, w, lut);
    if (w->loadCount == 0)
        return 0;
    return multipleJoin(run, w, dff, lut);
}

void checkDffForJoin(JoinRun& run, CellInstance* dff)
{
    if (!dff || !dff->inputs->head)
        return;
    for (CellPort* pin = dff->inputs->head; pin; pin = pin->next) {
        const unsigned bit = bitOfRole(pin->role);
        if (!bit || !(run.mode & bit))
            continue;
        // The name is copied because a join rewrites the flip-flop's pins while the callees still
        // use it. After a nonzero result the loop goes on through pin->next, so a refused join
        // must leave the input list intact.
        const std::string wireName = pin->wireName ? pin->wireName : "";
        if (checkWireForJoining(run, wireName.c_str(), dff) == 0)
            return;
    }
}

void freeJoins(JoinRun& run)
{
    QuildaApi* api = run.api;
    std::vector<CellInstance*> marked;
    for (CellInstance& dff : api->elements) {
        if (!isLoneFlipFlop(dff))
            continue;
        CellInstance* lut = getClosestLut(api, &dff, &marked);
        // The marks belong to one search only. Left in place, they would hide these LUTs from the
        // flip-flops that follow.
        for (CellInstance* e : marked)
            e->markIndex = 0;
        marked.clear();
        if (!lut)
            continue;
        // Unless clockDriverJoin is set, the pair is dropped when the first output net of either
        // element reaches a local clock pin directly. No second LUT is tried for that flip-flop.
        if (!api->clockDriverJoin) {
            const wire* own = dff.outputs->head ? findWire(api, dff.outputs->head->wireName) : nullptr;
            const wire* other = lut->outputs->head ? findWire(api, lut->outputs->head->wireName) : nullptr;
            bool local = false;
            for (const wire* w : {own, other}) {
                for (std::uint32_t i = 0; w && !local && i < w->loadCount; ++i)
                    local = localClockPin(api, loadPin(w, i));
            }
            if (local)
                continue;
        }
        reportDebug("For DFF (%s) found instance (%s) to join. Trying to join...", dff.name.c_str(),
                    lut->name.c_str());
        if (checkGlobalSignalLimitBeforeJoining(api, &dff, lut) != 0)
            continue;
        // joinRandom works on the flip-flop in place, so its component list is saved for the
        // failure path. self is a copy of the element before the join and drops its own
        // components, so the record stored later is not nested.
        CellInstanceList kept = dff.components;
        CellInstance self = dff;
        self.components.clear();
        reportDebug("\tTrying to join [%s] and [%s] (free join)...\n", lut->name.c_str(), dff.name.c_str());
        if (joinRandom(api, &dff, lut) != 0) {
            dff.components = std::move(kept);
            debugLine("\tJoining FAILED.");
            continue;
        }
        dff.components.push_front(std::move(self));
        keepJoinedLut(dff, *lut, true);
        dff.components.resetMap();
        reportDebug("Erasing instance (%s) ---> ", lut->name.c_str());
        uncount(api, *lut);
        uncount(api, dff.components.back());
        run.removed.push_back(lut);
        ++api->lutRegFreeCount;
        ++api->lutRegCount;
        debugLine("[OK]");
    }
}

} // namespace

// Returns 0 when the pair may be joined and 1 after a warning. Each limit is switched off by 0,
// and with both at 0, or with a null argument, nothing is checked.
int checkGlobalSignalLimitBeforeJoining(QuildaApi* api, const CellInstance* dff, const CellInstance* lut)
{
    if (!api || !dff || !lut || (api->maxLeGlobalWires == 0 && api->maxLeGlobalWireConnections == 0))
        return 0;
    std::vector<std::string> names;
    for (const CellInstance* e : {dff, lut}) {
        // Every input pin on a net listed in clocks adds one entry, so a net used by both elements
        // appears twice. The connection limit needs these repeats; the signal limit drops them
        // later.
        for (const CellPort* p = e->inputs->head; p; p = p->next) {
            if (p->wireName && io_list_get_by_name(api->clocks, p->wireName))
                names.emplace_back(p->wireName);
        }
    }
    auto refuse = [&](const char* what, std::uint32_t count, std::uint32_t limit, const char* tail) {
        reportWarning("Warning: Joining: Can't join '%s' and '%s'. Too much %s (%u). Should be %u%s.\n",
                      lut->name.c_str(), dff->name.c_str(), what, count, limit, tail);
        return 1;
    };
    std::sort(names.begin(), names.end());
    if (const std::uint32_t limit = api->maxLeGlobalWireConnections) {
        std::size_t start = 0;
        // i runs one past the last name so that the final group is closed too. For clk, clk, rst
        // and a limit of 1, the group ending at i = 2 has 2 - 0 = 2 connections and is refused.
        for (std::size_t i = 1; i <= names.size(); ++i) {
            if (i < names.size() && names[i] == names[i - 1])
                continue;
            const std::uint32_t run = static_cast<std::uint32_t>(i - start);
            if (run > limit)
                return refuse("global signal connections", run, limit, i < names.size() ? "" : " or less");
            start = i;
        }
    }
    // What is left is one entry per net: clk, clk, rst counts as 2 signals, which a limit of 2
    // accepts.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (api->maxLeGlobalWires && names.size() > api->maxLeGlobalWires)
        return refuse("global signals", static_cast<std::uint32_t>(names.size()), api->maxLeGlobalWires, " or less");
    return 0;
}

// Searches the readers of the flip-flop's output nets first and then those of its input nets,
// returning the first free LUT without a mark. Marks are left set, so the caller must clear them
// through the marked list.
CellInstance* getClosestLut(QuildaApi* api, CellInstance* dff, std::vector<CellInstance*>* marked)
{
    if (!api || !dff)
        return nullptr;
    auto mark = [&](CellInstance* e) {
        e->markIndex = 1;
        if (marked)
            marked->push_back(e);
    };
    auto candidateOf = [&](const wire* w) -> CellInstance* {
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            CellInstance* e = w->loads[i];
            if (e && e != dff && isFreeLut(*e) && e->markIndex == 0) {
                mark(e);
                return e;
            }
        }
        return nullptr;
    };
    for (const CellPort* p = dff->outputs->head; p; p = p->next) {
        if (const wire* w = findWire(api, p->wireName)) {
            if (CellInstance* e = candidateOf(w))
                return e;
        }
    }
    for (const CellPort* p = dff->inputs->head; p; p = p->next) {
        const wire* w = findWire(api, p->wireName);
        if (!w)
            continue;
        if (CellInstance* e = candidateOf(w))
            return e;
        // The driver of an input net is marked but never returned as such, which also keeps it
        // from being picked as a reader of a later input net.
        if (w->driver && w->driver != dff)
            mark(w->driver);
    }
    return nullptr;
}

void join(QuildaApi* api)
{
    debugLine("Join pocessing...");
    if (!api || api->joinMode == 0)
        return;
    // Earlier passes renamed and retyped elements in place.
    api->elements.resetMap();
    JoinRun run{api, api->joinMode, {}};
    // Joined flip-flops leave their clock and reset nets one by one.
    LoadRemovalBatch removals(api);
    // A join changes the load counts of the wires it touches, so a flip-flop passed over in the
    // first sweep may find a fitting LUT in the second.
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (CellInstance& element : api->elements) {
            // Tested at each step, because a multiple join started by another flip-flop may
            // already have filled this one.
            if (isLoneFlipFlop(element))
                checkDffForJoin(run, &element);
        }
    }
    if (run.mode & FREE_JOIN)
        freeJoins(run);
    // The batch is closed while the joined LUTs are still in the element list; only then are they
    // erased.
    removals.close();
    if (!run.removed.empty())
        api->elements.removeElements(std::move(run.removed));
    api->elements.resetMap();
    debugLine("Join pocessing is successful.");
}

namespace {
bool joinAsked(const QuildaApi& api)
{
    return api.joinMode != 0;
}
} // namespace

const MappingPass joinPass = {
    "join", anyWorkingMode, joinAsked, join,
    "Packs flip-flops with the LUTs that feed them into logic elements, by the inputs that zkm_setJoinMode allows: "
    "data, clock, set and reset joins, multiple joins (one LUT feeding several flip-flops) and free joins (a "
    "flip-flop into a LUT it is not connected to). A join the working mode or the limits of zkm_setMaxLEGlobalWires "
    "refuse leaves both elements as they were. Runs unless the join mode is 0."};
