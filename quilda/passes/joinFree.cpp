// Free joins: a lone flip-flop shares its logic element with an unrelated
// LUT, which keeps its own function on a logic output of the element.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netlist/CellInstance.h"
#include "JoinSteps.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/truthTable.h"
#include "netlist/wire.h"

namespace {

// Packs an unrelated LUT into the logic element of a flip-flop; joinRandom is the way in and
// returns 0 on success, 1 on refusal. It asks refuses whether the working mode allows the pair,
// checks the wires, and tries any pin move on a copy, so refusals come before the LUT's data is
// copied over. The LUT's inputs and table, and outside SKETCH its flags, then go to the flip-flop,
// the mode's own flags are settled, and the added pins are reconnected.
bool moreThanThreeInputs(const CellInstance& lut, bool zkMessage)
{
    if (lut.inputs->count <= 3)
        return false;
    // Only the wording depends on zkMessage; three inputs pass and a fourth refuses either way.
    if (zkMessage)
        debugLine("\t\tJoining aborted number of inputs is maximum.");
    else
        reportDebug("\t\tJoining aborted (%s has more inputs than 3).\n", lut.name.c_str());
    return true;
}

bool refuses(QuildaApi* api, const CellInstance& dff, const CellInstance& lut)
{
    switch (api->modeFamily) {
    case SKETCH:
        return false;
    case ZK:
        if (flagIs(lut, "data3", true)) {
            debugLine("\t\tJoining aborted (data3=1 flag exists).");
            return true;
        }
        return moreThanThreeInputs(lut, true);
    case NB:
        return lutFeedsSetPin(api, lut) || dff.type.contains(String("r")) || flagIs(lut, "c_GCLK", true);
    case NB2:
        return lutFeedsSetPin(api, lut);
    case WQ:
    case NJ5:
    case K47:
        return moreThanThreeInputs(lut, false);
    default:
        // A mode without its own case refuses, so a newly added mode joins nothing by default.
        return true;
    }
}

// The LE pin whose LUT input moves away (empty: no move).
const char* movedPin(int mode, const CellInstance& dff, const CellInstance& lut)
{
    // In the first three modes the flip-flop's use of data3 calls for the move; in WQ it is the
    // LUT's own use of data1.
    switch (mode) {
    case ZK:
    case NJ5:
    case K47:
        return io_list_get_by_cellName(dff.inputs, "data3") ? "data3" : nullptr;
    case WQ:
        return io_list_get_by_cellName(lut.inputs, "data1") ? "data1" : nullptr;
    default:
        return nullptr;
    }
}

// The first LUT template input on an LE pin that L does not use.
String freePin(QuildaApi* api, const CellInstance& lut)
{
    const CellInstance lutTemplate = api->lutTemplate.toInstance(&api->texts);
    for (const CellPort* p = lutTemplate.inputs->head; p; p = p->next) {
        // Template order decides. With template pins data1 to data4 and a LUT on the first three,
        // the result is data4; with all taken it is empty and joinRandom refuses.
        if (p->cellName && !io_list_get_by_cellName(lut.inputs, p->cellName))
            return String(p->cellName);
    }
    return String();
}

void settleFlags(int mode, CellInstance& dff)
{
    switch (mode) {
    case ZK:
        debugLine("\t\t\tSetting flags...");
        dff.flags.setValueOrCreate(String("c_RegSel"), true);
        dff.flags.setValueOrCreate(String("c_RegCh"), false);
        dff.flags.setValueOrCreate(String("c_d<0>"), false);
        break;
    case NB:
    case NB2:
        debugLine("\t\t\tSetting c_IN/c_F flags...");
        // These two flags are changed only if present, unlike the ZK and WQ ones, which are
        // created when missing. c_IN becomes false in NB and true in NB2.
        if (Flag* f = dff.flags.getByName(String("c_F")))
            f->value = false;
        if (Flag* in = dff.flags.getByName(String("c_IN")))
            in->value = mode == NB2;
        break;
    case WQ:
        debugLine("\t\t\tSetting flags...");
        removeDataPinFlags(dff);
        dff.flags.setValueOrCreate(String("c_regin<0>"), false);
        dff.flags.setValueOrCreate(String("c_regin<1>"), true);
        break;
    case NJ5:
    case K47:
        debugLine("\t\t\tSetting flags...");
        removeDataPinFlags(dff);
        break;
    default:
        break;
    }
}

} // namespace

int joinRandom(QuildaApi* api, CellInstance* dff, CellInstance* lut)
{
    if (!api || !dff || !lut || refuses(api, *dff, *lut))
        return 1;
    debugLine("\t\tJoining...");
    debugLine("\t\t\tDisconnecting DFF...");
    const CellPort* lutOutput = lut->outputs->head;
    wire* lutWire = lutOutput ? findWire(api, lutOutput->wireName) : nullptr;
    if (!lutWire || !logicOutputAvailable(api, dff))
        return 1;
    const String lutWireName(lutWire->name);

    // The pin move is tried on a copy: a refusal leaves L as it was.
    CellInstance moved = *lut;
    if (const char* pin = movedPin(api->modeFamily, *dff, *lut)) {
        const String target = freePin(api, *lut);
        if (target.empty())
            return 1;
        const CellPort* carried = io_list_get_by_cellName(api->modeFamily == WQ ? lut->inputs : dff->inputs, pin);
        reportDebug("\t\t\tReconnecting input '%s'...\n", carried && carried->name ? carried->name : "");
        if (!swapPinsByCellPinNames(api, &moved, String(pin), target))
            return 1;
        // The type is derived again from the swapped LUT. The returned buffer is owned here, so it
        // is freed once String has its copy.
        char* type = ftable2type(moved);
        moved.type = String(type);
        std::free(type);
    }
    // F's own pins keep their places: only what the join adds enters the
    // wire table (high-fanout nets such as clocks are not walked again).
    *lut = std::move(moved);
    // Must be read before copyInputs: with 3 pins on the flip-flop it is 3, which tells
    // reconnectAppended where the added pins begin.
    const unsigned firstNew = dff->inputs->count;
    copyInputs(*dff, *lut);
    debugLine("\t\t\tCopying function...");
    dff->table = lut->table;
    const bool withFlags = api->modeFamily != SKETCH;
    if (withFlags)
        copyTableFlags(api, *dff, *lut);
    // NB activates the output before the LUT's flags are appended and settled; the other modes do
    // it after the rename.
    if (api->modeFamily == NB)
        activateLogicOutputInLE(api, dff, lutWireName.c_str());
    if (withFlags)
        dff->flags.append(lut->flags);
    settleFlags(api->modeFamily, *dff);
    markJoined(*dff);
    rename(*dff, *lut, "_rand_");
    if (api->modeFamily != NB)
        activateLogicOutputInLE(api, dff, lutWireName.c_str());
    debugLine("\t\t\tDisconnecting instance...");
    reconnectAppended(api, *dff, *lut, firstNew);
    debugLine("\t\tJoining is successful.");
    return 0;
}
