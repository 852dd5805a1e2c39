// Input joins: a LUT folded into a flip-flop through the flip-flop's data,
// clock, reset or set pin, by working mode, and their dispatchers.
#include <cstdio>
#include <utility>

#include "netlist/CellInstance.h"
#include "JoinOperations.h"
#include "JoinSteps.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"

namespace {

// Folds a LUT into the flip-flop it feeds, replacing the flip-flop pin on the LUT's output wire
// with the LUT's own inputs and function. The four exported wrappers lead to joinLutAndDffBy,
// which maps working mode and pin to a Member and lets operate do the work. That Member then
// selects the refusal tests, the moment the old pin is erased and the flag settings. On success
// the flip-flop's component list gains the LUT and a snapshot of the flip-flop as it was; on
// failure the former list is put back.
const char* const inputWords[] = {"data", "clock", "reset", "set"};
// Both arrays are indexed by the numeric value of JoinInput, so their order must follow its
// enumerators.
const char* const typeMarks[] = {"_data_", "_clk_", "_rst_", "_set_"};

// Refused and Warning never reach operate: both fail the join, and Warning also reports the pair
// to the user.
enum class Member { Sketch, Zk, Nb, Nb2, Nj5, Wq, K47, Refused, Warning };

// The order of the tests matters: SKETCH is accepted for every pin before any pin is looked at.
// For example, NB2 by clock is Refused, ZK by clock is Warning, and ZK by data is Zk.
Member memberFor(int mode, JoinInput input)
{
    if (mode == NF)
        return Member::Refused;
    if (mode == SKETCH)
        return Member::Sketch;
    if (mode == NB) {
        if (input == JoinInput::Set)
            return Member::Warning;
        return Member::Nb;
    }
    if (mode == NB2) {
        if (input == JoinInput::Set)
            return Member::Warning;
        return input == JoinInput::Data ? Member::Nb2 : Member::Refused;
    }
    if (input != JoinInput::Data)
        return Member::Warning;
    switch (mode) {
    case ZK:
        return Member::Zk;
    case NJ5:
        return Member::Nj5;
    case WQ:
        return Member::Wq;
    case K47:
        return Member::K47;
    default:
        return Member::Refused;
    }
}

// The member's refusal tests; true refuses.
bool refuses(Member member, JoinInput input, QuildaApi* api, const CellInstance& dff, const CellInstance& lut)
{
    switch (member) {
    case Member::Nb:
        if (lutFeedsSetPin(api, lut))
            return true;
        // A flip-flop type containing 'r' is acceptable only when the reset pin itself is being
        // joined. In the same way, a LUT with c_GCLK set may enter only through the clock pin.
        if (input != JoinInput::Reset && dff.type.contains(String("r")))
            return true;
        return input != JoinInput::Clock && flagIs(lut, "c_GCLK", true);
    case Member::Nb2:
        return lutFeedsSetPin(api, lut);
    case Member::Zk:
        if (flagIs(lut, "data3", true)) {
            debugLine("\t\tJoining aborted (data3=1 flag exists)...");
            return true;
        }
        return false;
    case Member::Nj5:
    case Member::Wq:
        if (flagIs(dff, "c_aload", true)) {
            debugLine("\t\tJoining aborted (DFF with 'c_aload' flag cannot be joined)...");
            return true;
        }
        return false;
    default:
        return false;
    }
}

// A missing flag stays missing, whereas setValueOrCreate would add it.
void clearIfPresent(CellInstance& element, const char* flag)
{
    if (Flag* v = element.flags.getByName(String(flag)))
        v->value = false;
}

void setIfPresent(CellInstance& element, const char* flag, bool value)
{
    if (Flag* v = element.flags.getByName(String(flag)))
        v->value = value;
}

void removeNj5RegisterFlags(CellInstance& dff, const String& typeBefore)
{
    // The two flags are dropped only for these exact types; a flip-flop of another type keeps
    // them.
    if (typeBefore == "LE_dff" || typeBefore == "LE_dffr") {
        dff.flags.removeByName(String("nsclear"));
        dff.flags.removeByName(String("nregload"));
    }
}

// Step 10: the flag settings of the member.
void settleFlags(Member member, JoinInput input, CellInstance& dff, const CellInstance& lut, const String& typeBefore)
{
    switch (member) {
    case Member::Nb:
        if (input == JoinInput::Data) {
            debugLine("\t\t\tSetting c_IN/c_F flags...");
            dff.flags.setValueOrCreate(String("c_F"), false);
            dff.flags.setValueOrCreate(String("c_IN"), true);
        } else if (input == JoinInput::Clock) {
            debugLine("\t\t\tChanging cGCLK1/c_GCLK/c_CLK flags...");
            setIfPresent(dff, "c_GCLK1", true);
            setIfPresent(dff, "c_CLK", true);
            // The flip-flop takes the LUT's c_GCLK value, false included; if the LUT has no such
            // flag, its own is left alone.
            if (const Flag* g = lut.flags.getByNameC(String("c_GCLK")))
                dff.flags.setValueOrCreate(String("c_GCLK"), g->value);
        } else if (input == JoinInput::Reset) {
            setIfPresent(dff, "c_GR", true);
        }
        break;
    case Member::Nb2:
        debugLine("\t\t\tSetting c_IN/c_F flags...");
        dff.flags.setValueOrCreate(String("c_F"), true);
        dff.flags.setValueOrCreate(String("c_IN"), false);
        break;
    case Member::Zk:
        debugLine("\t\t\tSetting flags...");
        dff.flags.setValueOrCreate(String("c_RegSel"), false);
        dff.flags.setValueOrCreate(String("c_RegCh"), true);
        dff.flags.setValueOrCreate(String("c_d<0>"), false);
        break;
    case Member::Nj5:
        debugLine("\t\t\tSetting flags...");
        for (const char* flag : {"c_lutin3_1", "c_lutin3_0", "c_carry_nset", "c_aload", "c_regcasc", "c_sldclren"})
            clearIfPresent(dff, flag);
        removeNj5RegisterFlags(dff, typeBefore);
        break;
    case Member::Wq:
        debugLine("\t\t\tSetting flags...");
        clearIfPresent(dff, "c_regin<0>");
        clearIfPresent(dff, "c_regin<1>");
        removeNj5RegisterFlags(dff, typeBefore);
        break;
    case Member::K47:
        debugLine("\t\t\tSetting flags...");
        break;
    default:
        break;
    }
}

// Whether F's pin goes before L's inputs are copied (ZK, NJ5, WQ, K47).
bool erasesBeforeInputs(Member member)
{
    return member == Member::Zk || member == Member::Nj5 || member == Member::Wq || member == Member::K47;
}

// Does the join and returns 0, or 1 on refusal. Each refusal comes before takeOffWireTable, the
// first step that alters the flip-flop, and the caller relies on this because it restores only the
// component list.
int operate(QuildaApi* api, Member member, JoinInput input, CellInstance& dff, CellInstance& lut)
{
    if (refuses(member, input, api, dff, lut))
        return 1;
    debugLine("\t\tJoining...");
    debugLine("\t\t\tDisconnecting DFF...");
    const CellPort* lutOutput = lut.outputs->head;
    wire* lutWire = lutOutput ? findWire(api, lutOutput->wireName) : nullptr;
    // The pin the join goes through: F's input on L's output wire, of the
    // join's role when F has several there.
    CellPort* joined = lutWire ? joinedPin(dff, lutWire->name, roleOf(input)) : nullptr;
    if (!lutWire || !joined)
        return 1;
    const String typeBefore = dff.type;
    // A copy, because a data join erases the pin before its name is looked for in the functions.
    const String pinName(joined->name);
    takeOffWireTable(api, dff, lutWire);

    // Only data joins erase the pin around copyInputs. Clock, reset and set joins keep it until
    // after the rename.
    const bool early = erasesBeforeInputs(member) && input == JoinInput::Data;
    if (early) {
        debugLine("\t\t\tErasing D...");
        io_list_erase(dff.inputs, joined);
    }
    copyInputs(dff, lut);
    if (!early && input == JoinInput::Data) {
        debugLine(member == Member::Sketch ? "\t\t\tErasing data in..." : "\t\t\tErasing D...");
        io_list_erase(dff.inputs, joined);
    }
    debugLine("\t\t\tCopying function...");
    dff.table = lut.table;
    const bool withFlags = member != Member::Sketch;
    if (withFlags)
        copyTableFlags(api, dff, lut);
    debugLine("\t\t\tChanging function...");
    // The parentheses keep the LUT's function together inside the larger expression: with pin 'd',
    // 'd & en' and the LUT function 'a | b' give '(a | b) & en'. WholeWords keeps 'd' from
    // matching inside a name such as 'data'.
    const String replacement = String("(%1)").arg(lut.functions.empty() ? String() : lut.functions.front().second.str());
    for (auto& function : dff.functions)
        function.second.replaceAll(pinName, replacement, String::WholeWords);
    if (withFlags)
        dff.flags.append(lut.flags);
    // Runs after the LUT's flags are appended, so the mode's settings are applied on top of them.
    settleFlags(member, input, dff, lut, typeBefore);
    markJoined(dff);
    rename(dff, lut, typeMarks[static_cast<int>(input)]);
    if (input != JoinInput::Data) {
        if (input == JoinInput::Clock)
            debugLine("\t\t\tDeleting clock input...");
        else if (input == JoinInput::Reset && member == Member::Nb)
            debugLine("\t\t\tDeleting reset input...");
        // joined is still used here, so no step since the lookup may have freed that pin.
        io_list_erase(dff.inputs, joined);
    }
    if (member == Member::Nj5 || member == Member::Wq || member == Member::K47)
        removeDataPinFlags(dff);
    if (member == Member::Nb && input == JoinInput::Reset)
        debugLine("\t\t\tReconnecting instance...");
    else
        debugLine("\t\t\tDisconnecting instance...");
    // Comes last so that the wire table receives the final pin set, with the joined pin gone and
    // the LUT's inputs in place.
    reconnect(api, dff, lut);
    if (!(member == Member::Nb && input == JoinInput::Reset))
        debugLine("\t\tJoining is successful.");
    return 0;
}

} // namespace

void keepJoinedLut(CellInstance& dff, CellInstance& lut, bool takeLut)
{
    if (!takeLut) {
        dff.components.push_front(lut);
        return;
    }
    // The LUT is moved into the list, then its name, type, cell and table are copied back so the
    // caller can still read them. Its other members are not restored and must not be relied on.
    dff.components.push_front(std::move(lut));
    const CellInstance& taken = dff.components.front();
    lut.name = taken.name;
    lut.type = taken.type;
    lut.cell = taken.cell;
    lut.table = taken.table;
}

int joinLutAndDffBy(QuildaApi* api, JoinInput input, CellInstance* dff, CellInstance* lut, bool takeLut)
{
    if (!api || !dff || !lut)
        return 1;
    // Saved so that a failed join can drop the snapshot pushed below.
    CellInstanceList kept = dff->components;
    CellInstance self = *dff;
    // The snapshot's own list is emptied to avoid nesting the history. If the list held A before,
    // a successful join leaves the LUT, the old flip-flop and A, in that order.
    self.components.clear();
    dff->components.push_front(std::move(self));
    reportDebug("\tTrying to join [%s] and [%s] by %s input...\n", lut->name.c_str(), dff->name.c_str(),
                inputWords[static_cast<int>(input)]);
    const Member member = memberFor(api->modeFamily, input);
    int result = 1;
    if (member == Member::Warning) {
        reportWarning("Warning: Joining: %s can't be join to %s by %s in.\n", lut->name.c_str(), dff->name.c_str(),
                      input == JoinInput::Clock ? "clock" : input == JoinInput::Reset ? "reset" : "set");
    } else if (member != Member::Refused) {
        result = operate(api, member, input, *dff, *lut);
    }
    if (result != 0) {
        dff->components = std::move(kept);
        debugLine("\tJoining FAILED.");
        return 1;
    }
    keepJoinedLut(*dff, *lut, takeLut);
    dff->components.resetMap();
    return 0;
}

int joinLutAndDffByData(QuildaApi* api, CellInstance* dff, CellInstance* lut)
{
    return joinLutAndDffBy(api, JoinInput::Data, dff, lut);
}

// Can succeed only in SKETCH and NB; memberFor turns the clock pin down in the other modes.
int joinLutAndDffByClk(QuildaApi* api, CellInstance* dff, CellInstance* lut)
{
    return joinLutAndDffBy(api, JoinInput::Clock, dff, lut);
}

// Bound to the same two modes as the clock join.
int joinLutAndDffByRst(QuildaApi* api, CellInstance* dff, CellInstance* lut)
{
    return joinLutAndDffBy(api, JoinInput::Reset, dff, lut);
}

// Can succeed only in SKETCH; in NB and NB2 the set pin ends in a warning.
int joinLutAndDffBySet(QuildaApi* api, CellInstance* dff, CellInstance* lut)
{
    return joinLutAndDffBy(api, JoinInput::Set, dff, lut);
}
