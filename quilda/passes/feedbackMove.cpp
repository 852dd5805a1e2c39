// The feedback pass: a joined logic element whose register output feeds
// one of its own LUT inputs gets that feedback routed inside the element,
// on the LUT input the working mode fixes.
#include <cstdlib>
#include <cstring>

#include "netlist/CellInstance.h"
#include "JoinOperations.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/QuildaReport.h"
#include "text/strmap.h"
#include "netlist/tableFlags.h"
#include "netlist/truthTable.h"
#include "netlist/wire.h"

namespace {

// Walks the wire table for wires whose driver is also one of their loads and reworks that element
// on a copy. The copy has its LUT pins exchanged where needed, its types and functions rebuilt,
// and its inner LUT input tied to the inner register's output. The original's ports leave the wire
// table before this work and are entered again on every way out, either unchanged or with the
// finished copy in the same list node. Wire table and element list therefore have to change
// together.
struct FeedbackRule
{
    const char* fixedPin;   // LE pin of the LUT input that takes the feedback
    const char* flags[2];   // flags set to 1 on the element
};

// The rules are static, so the returned pointer outlives the call. Null means the mode has no
// fixed input, and the wire walk then moves nothing; a null flag is skipped when the flags are
// set.
const FeedbackRule* ruleOf(int mode)
{
    static const FeedbackRule nj5 = {"data3", {"c_lutin3_0", "c_lutin3_1"}};
    static const FeedbackRule nb2 = {"A", {"c_OT_FB", nullptr}};
    static const FeedbackRule k47 = {"data3", {nullptr, nullptr}};
    switch (mode) {
    case ZK:
    case NJ5:
        return &nj5;
    case NB2:
        return &nb2;
    case K47:
        return &k47;
    default:
        return nullptr;
    }
}

// The name of the register output: the flip-flop template's first output.
String registerOutputName(QuildaApi* api)
{
    const CellInstance dt = api->dffTemplate.toInstance(&api->texts);
    return dt.outputs->head && dt.outputs->head->name ? String(dt.outputs->head->name) : String("q");
}

// Later matches overwrite earlier ones, so the last fitting component wins; null when there is
// none. The register search leaves out components that also use a LUT.
CellInstance* lastInner(CellInstance& element, bool lut)
{
    CellInstance* found = nullptr;
    for (CellInstance& inner : element.components) {
        if (lut ? inner.usesLut : (inner.usesReg && !inner.usesLut))
            found = &inner;
    }
    return found;
}

bool isOutputOf(const CellInstance& pins, const char* name)
{
    return name && io_list_get_by_name(pins.outputs, name);
}

// Step 4 after the exchange: inner LUT types and functions, the element's
// type and functions. False when a LUT got a generated type.
bool rebuildAfterExchange(QuildaApi* api, CellInstance& c)
{
    const CellInstance lt = api->lutTemplate.toInstance(&api->texts);
    const CellInstance dt = api->dffTemplate.toInstance(&api->texts);
    // Becomes true once an inner LUT finds no library element and takes its type from ftable2type.
    // The result is thus true for a generated type, and moveFeedbackInside uses it to give up the
    // move in the NB2 family when resynthesis is off.
    bool generated = false;
    String oldLutType;
    CellInstance* lut = nullptr;
    for (CellInstance& inner : c.components) {
        if (!inner.usesLut)
            continue;
        if (!lut) {
            lut = &inner;
            // Kept because inner.type is overwritten below, while the element's type still
            // contains the old name that has to be found and replaced.
            oldLutType = inner.type;
        }
        const String expression = ftable2func(api, inner, api->maxLutInputs);
        if (inner.functions.empty())
            inner.functions.emplace_back(String(inner.outputs->head ? inner.outputs->head->name : ""), expression);
        else
            inner.functions.front().second = expression;
        // In mapping mode 0 no library is searched, so the type is generated for each inner LUT.
        const CellInstance* library = api->mappingMode != 0 ? findEquivalentLibraryElement(api, inner) : nullptr;
        if (library) {
            // The tables are set before the flags, which are derived from them.
            c.table = library->table;
            inner.table = library->table;
            inner.type = library->type;
            inner.libItem = 1;
            updateTableFlagsFromTable(api, inner);
            updateTableFlagsFromTable(api, c);
        } else {
            char* type = ftable2type(inner);
            inner.type = String(type);
            // ftable2type hands over a buffer that the caller must free; its text has been copied
            // into inner.type by now.
            std::free(type);
            generated = true;
        }
    }
    CellInstance* dff = nullptr;
    for (CellInstance& inner : c.components) {
        if (inner.usesReg && !inner.usesLut) {
            dff = &inner;
            break;
        }
    }
    if (lut) {
        String type = c.type;
        const std::size_t at = type.find(oldLutType);
        // Both old names become placeholders before a new one goes in, so text in the new LUT type
        // cannot be taken for the register's type. For example, "L1_R1" becomes "LUTTYPE_R1", then
        // "LUTTYPE_DFFTYPE", then "L2_DFFTYPE" and finally "L2_R1". An empty old type would match
        // at position 0, hence the check.
        if (!oldLutType.empty() && at != String::npos)
            type.std::string::replace(at, oldLutType.size(), "LUTTYPE");
        if (dff && !dff->type.empty()) {
            const std::size_t d = type.find(dff->type);
            if (d != String::npos)
                type.std::string::replace(d, dff->type.size(), "DFFTYPE");
        }
        type.replaceFirst(String("LUTTYPE"), lut->type);
        if (dff)
            type.replaceFirst(String("DFFTYPE"), dff->type);
        c.type = type;
    }
    const SharedText lutExpression = lut && !lut->functions.empty() ? lut->functions.front().second : SharedText();
    const CellPort* dtData = io_list_get_by_role(dt.inputs, CellPort::DATA);
    const char* secondary = api->secondaryOutput ? api->secondaryOutput->name : nullptr;
    auto function = c.functions.begin();
    // Functions are paired with outputs by order, and an output that is neither the LUT's, the
    // secondary nor the register's uses up no function. With outputs x, lut, reg and functions f0,
    // f1, x is passed over, f0 goes to lut and f1 to reg.
    for (const CellPort* out = c.outputs->head; out && function != c.functions.end(); out = out->next) {
        if (isOutputOf(lt, out->name) || (secondary && out->name && std::strcmp(out->name, secondary) == 0)) {
            function->second = lutExpression;
            ++function;
        } else if (isOutputOf(dt, out->name)) {
            SharedText expression = dff && !dff->functions.empty() ? dff->functions.front().second : SharedText();
            // The register's data pin is replaced by the LUT expression, in parentheses to keep
            // precedence: "!D" with "A|B" gives "!(A|B)". Whole words keep a longer name that
            // contains "D" intact.
            if (!c.type.contains(String("_rand_")) && dtData && dtData->name)
                expression.replaceAll(String(dtData->name), String("(%1)").arg(lutExpression.str()),
                                      String::WholeWords);
            function->second = expression;
            ++function;
        }
    }
    return generated;
}

void moveFeedbackInside(QuildaApi* api, const FeedbackRule& rule, CellInstance* d, const CellPort* p, wire* w)
{
    // Only a feedback from the register output qualifies; a LUT output that loops back to its own
    // element stays outside.
    const CellPort* o = io_list_get_by_wire(d->outputs, w->name);
    if (!o || !o->name || registerOutputName(api) != o->name)
        return;
    const String fixed(rule.fixedPin);
    CellInstance c = *d;
    removeLutFromWireTable(api, d);
    // From here on, each early return has to go through keepD, or the element's pins would stay
    // missing from the wire table. The element itself is still unchanged, because the edits go to
    // the copy.
    auto keepD = [&] { addLutPortsToWireTable(api, d); };
    const CellInstance* l = d->components.getCombinational();
    if (!l || !io_list_get_by_cellName(l->inputs, rule.fixedPin))
        return keepD();
    bool generated = false;
    const String feedbackPin(p->cellName);
    // With the feedback on "data1" and the fixed input "data3", the two pins are exchanged and the
    // types and functions rebuilt. A feedback already on the fixed input needs neither.
    if (feedbackPin != fixed) {
        const CellInstance lt = api->lutTemplate.toInstance(&api->texts);
        if (io_list_get_by_cellName(lt.inputs, rule.fixedPin)) {
            if (!io_list_get_by_cellName(lt.inputs, feedbackPin.c_str()))
                return keepD();
            // Without the exchange the fixed input carries another signal.
            if (!swapPinsByCellPinNames(api, &c, feedbackPin, fixed))
                return keepD();
            generated = rebuildAfterExchange(api, c);
        }
    }
    CellInstance* lut = lastInner(c, true);
    CellInstance* dff = lastInner(c, false);
    CellPort* x = lut ? io_list_get_by_cellName(lut->inputs, rule.fixedPin) : nullptr;
    const CellPort* r = dff ? dff->outputs->head : nullptr;
    // The fixed input must carry the feedback, or the move would replace
    // another signal of the element by the register output.
    CellPort* own = io_list_get_by_cellName(c.inputs, rule.fixedPin);
    if (!x || !r || !own || !own->wireName || std::strcmp(own->wireName, w->name) != 0)
        return keepD();
    const String xName(x->name);
    const String xCell(x->cellName);
    setPortWire(x, r->wireName);
    // The functions must name the register output instead of the LUT input it now feeds: with
    // input D and output Q, "A&D" becomes "A&Q".
    for (auto& function : c.functions)
        function.second.replaceAll(xName, String(r->name), String::WholeWords);
    for (const char* flag : rule.flags) {
        if (flag)
            c.flags.setValueOrCreate(String(flag), true);
    }
    // The feedback no longer enters from outside, so the element's own pin goes; otherwise the
    // wire table would still list the element as a load through it.
    if (CellPort* pin = io_list_get_by_name_and_cellName(c.inputs, xName.c_str(), xCell.c_str()))
        io_list_erase(c.inputs, pin);
    c.type += "_FB";
    // Giving up here drops the copy with all its edits.
    if (api->modeFamily == NB2 && !api->nbResynthesisEnabled && generated)
        return keepD();
    if (api->mappingMode == 1) {
        // A library match replaces the type that was just given the "_FB" ending.
        if (const CellInstance* library = findEquivalentLibraryElement(api, c)) {
            c.type = library->type;
            c.libItem = 1;
        }
    }
    // D's node takes C and moves to the end of the list.
    for (auto it = api->elements.begin(); it != api->elements.end(); ++it) {
        if (&*it != d)
            continue;
        *it = std::move(c);
        api->elements.splice(api->elements.end(), api->elements, it);
        break;
    }
    addLutPortsToWireTable(api, d);
}

} // namespace

void moveFeedbacksInside_wiresEnumFunc(const char*, void* value, void* userData)
{
    QuildaApi* api = static_cast<QuildaApi*>(userData);
    wire* w = static_cast<wire*>(value);
    if (!api || !w || !w->driver || w->loadCount == 0)
        return;
    const FeedbackRule* rule = ruleOf(api->modeFamily);
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (w->loads[i] != w->driver)
            continue;
        const CellPort* pin = loadPin(w, i);
        if (rule && pin && pin->cellName)
            moveFeedbackInside(api, *rule, w->driver, pin, w);
        // One feedback pin per wire is handled in a walk, also when the move was refused. The move
        // takes the element's ports off the wires and enters them again, so index i could not be
        // relied on afterwards.
        return;
    }
}

void moveFeedbacksInside(QuildaApi* api)
{
    debugLine("Feedbacks processing...");
    sm_enum(api->wireTable, moveFeedbacksInside_wiresEnumFunc, api);
    debugLine("Feedbacks processing is successful.");
    api->elements.resetMap();
}

namespace {
bool feedbacksAsked(const QuildaApi& api)
{
    return api.feedbacksEnabled && api.mappingMode != 2;
}
} // namespace

const MappingPass moveFeedbacksInsidePass = {
    "moveFeedbacksInside", anyWorkingMode, feedbacksAsked, moveFeedbacksInside,
    "Routes a feedback inside a joined element: where the register output feeds one of the element's own LUT "
    "inputs, that feedback moves to the LUT input the working mode fixes for it. Runs while zkm_setFeedbacksEnabled "
    "is on, except in mapping mode 2."};
