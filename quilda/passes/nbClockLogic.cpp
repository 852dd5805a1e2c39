// Working modes NB and NB2: clock nets that enter logic inputs or register
// data pins move onto the element's clock inputs or behind clock buffers.
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "netlist/CellInstance.h"
#include "JoinOperations.h"
#include "NbPreparation.h"
#include "mappingPasses.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "netlist/truthTable.h"
#include "netlist/wire.h"

namespace {

// Compares the text, not the pointers. A null pin or a pin without a cell name matches nothing, so
// callers can pass the result of a lookup unchecked.
bool cellPinIs(const CellPort* pin, const char* name)
{
    return pin && pin->cellName && String(pin->cellName) == name;
}

bool cellPinBegins(const CellPort* pin, char c)
{
    return pin && pin->cellName && pin->cellName[0] == c;
}

// Overwrites the whole type, so suffixes such as "_gc" or "CTRB" must be appended after this call.
// The string from ftable2type belongs to the caller and is freed once copied.
void retypeFromTable(CellInstance* e)
{
    char* type = ftable2type(*e);
    e->type = String(type);
    std::free(type);
}

// A buffer before the pin whose first input goes to cell pin `cellPin`,
// with its grounding flags.
CellInstance* clockBuffer(QuildaApi* api, CellInstance* e, CellPort* pin, const char* kind, const char* cellPin)
{
    CellInstance* buffer = createBufferBeforeLUT(api, e, pin, String(kind), String("_CLOCK_WIRE"));
    if (!buffer)
        return nullptr;
    if (const CellPort* first = buffer->inputs->head)
        swapPinsByCellPinNames(api, buffer, String(first->cellName), String(cellPin));
    // Comes after the swap because the flags depend on which cell pins the inputs occupy.
    checkLutGroundingFlags(*buffer);
    return buffer;
}

// A buffer of kind "_buf" before the pin, its first input on B (CTRB) or,
// failing that, C (CTRC).
void localClockBuffer(QuildaApi* api, CellInstance* e, CellPort* pin)
{
    CellInstance* buffer = clockBuffer(api, e, pin, "_buf", "B");
    if (!buffer)
        return;
    CellPort* first = buffer->inputs->head;
    if (!first)
        parserFatal(api, formatText("Error: The input 'B' of the instance '%s' can't be found.\n", e->name.c_str()));
    // The cell pin is tested again after the swap, and the new name, the flag and the type suffix
    // must agree: CTRB goes with c_GCLK2, CTRC with c_GCLK.
    if (cellPinIs(first, "B")) {
        setPortCellName(first, "CTRB");
        buffer->flags.setValueOrCreate(String("c_GCLK2"), true);
    } else if (cellPinIs(first, "C")) {
        setPortCellName(first, "CTRC");
        buffer->flags.setValueOrCreate(String("c_GCLK"), true);
    }
    buffer->type += String(first->cellName);
    dropLibraryFlag(api, e);
}

// The target cell pin of each candidate (B or C), chosen before any moves.
std::vector<String> targetsOf(QuildaApi* api, CellInstance* e, const std::vector<CellPort*>& candidates)
{
    // Tells whether the input now on that cell pin is itself a candidate. If so, the pin is
    // reserved for it; if the pin is empty or holds another input, a candidate may take it by a
    // swap.
    auto isCandidate = [&](const char* cellPin) {
        const CellPort* p = io_list_get_by_cellName(e->inputs, cellPin);
        for (const CellPort* c : candidates) {
            if (c == p)
                return true;
        }
        return false;
    };
    std::vector<String> targets;
    auto taken = [&](const char* t) {
        for (const String& s : targets) {
            if (s == t)
                return true;
        }
        return false;
    };
    // The result runs parallel to the candidates. For candidates on A and B, A finds B reserved
    // and gets C, while B keeps its place, giving {C, B}. With candidates on A, B and C, nothing
    // is left for A and the error is reported.
    for (const CellPort* c : candidates) {
        if (cellPinIs(c, "B") || cellPinIs(c, "C"))
            targets.emplace_back(c->cellName);
        else if (!isCandidate("B") && !taken("B"))
            targets.emplace_back("B");
        else if (!isCandidate("C") && !taken("C"))
            targets.emplace_back("C");
        else
            parserFatal(api, formatText("Error: The resynthesis can't be performed. There is no free input of the element "
                                        "(%s) to which the wire '%s' can be reconnected.\n",
                                        e->name.c_str(), c->wireName ? c->wireName : ""));
    }
    return targets;
}

// The input on the net that is not on a local clock input yet.
CellPort* candidatePin(CellInstance* e, const String& net)
{
    // Searches by net because earlier moves can exchange pins, which makes a pin pointer kept from
    // before unreliable. Skipping CTRB and CTRC lets a second input on the same net be found after
    // the first has been moved.
    for (CellPort* p = e->inputs->head; p; p = p->next) {
        if (p->wireName && net == p->wireName && !cellPinIs(p, "CTRC") && !cellPinIs(p, "CTRB"))
            return p;
    }
    return nullptr;
}

// Replaces the element by a copy of the library element on its first input
// and output nets.
void replaceByLibraryElement(QuildaApi* api, CellInstance* e, const CellInstance& library)
{
    CellInstance copy(library);
    copy.name = e->name;
    // The net names are copied before the old element is removed. Just the first input and the
    // first output are carried over; other pins keep what the library element has.
    const String in(e->inputs->head ? e->inputs->head->wireName : nullptr);
    const String out(e->outputs->head ? e->outputs->head->wireName : nullptr);
    if (copy.inputs->head)
        setPortWire(copy.inputs->head, in);
    if (copy.outputs->head)
        setPortWire(copy.outputs->head, out);
    // The order matters: the old element leaves the wire table while it still exists, and the new
    // one is entered through its stored address, not that of the local copy. Callers must not use
    // `e` afterwards.
    removeLutFromWireTable(api, e);
    api->elements.removeElements({e});
    api->elements.push_back(copy);
    addLutPortsToWireTable(api, &api->elements.back());
}

void resynthesiseNb2(QuildaApi* api, CellInstance* e, CellPort* pin, const String& target)
{
    const bool swapped = !cellPinIs(pin, target.c_str());
    if (swapped)
        swapPinsByCellPinNames(api, e, String(pin->cellName), target);
    // Looked up again by cell pin name, since after a swap the input on the target need not be the
    // one `pin` points to.
    CellPort* onTarget = io_list_get_by_cellName(e->inputs, target.c_str());
    if (!onTarget)
        parserFatal(api, formatText("Error: The input '%s' of the instance '%s' can't be found.\n", target.c_str(),
                                    e->name.c_str()));
    setPortCellName(onTarget, target == "B" ? "CTRB" : "CTRC");
    // A library element whose input was already on the target keeps its type as the base. A swap
    // changes the order of the inputs, so the type is then rebuilt from the table and the element
    // no longer counts as a library one.
    if (!e->libItem || swapped) {
        retypeFromTable(e);
        dropLibraryFlag(api, e);
    }
    // Both pins are tested, not just the target, because rebuilding the type also removes the
    // suffix of an earlier call. A second move thus ends with CTRB and CTRC both in the type.
    if (io_list_get_by_cellName(e->inputs, "CTRB")) {
        e->type += "CTRB";
        e->flags.setValueOrCreate(String("c_GCLK2"), true);
    }
    if (io_list_get_by_cellName(e->inputs, "CTRC")) {
        e->type += "CTRC";
        e->flags.setValueOrCreate(String("c_GCLK"), true);
    }
}

} // namespace

void checkLutForClockLogic_NB(QuildaApi* api, CellInstance* e)
{
    if (!api || !e)
        return;
    CellPort* pin = nullptr;
    // Takes the first clock input only. On an element with a register just the pins beginning with
    // D count, so its real clock pin is left alone.
    for (CellPort* p = e->inputs->head; p && !pin; p = p->next) {
        if ((!e->usesReg || cellPinBegins(p, 'D')) && isClockInput(api, p))
            pin = p;
    }
    if (!pin || cellPinIs(pin, "GCLK") || e->kind == CellInstance::IP)
        return;
    // A purely logic element needs no buffer here: its clock net moves to C, which is then renamed
    // GCLK.
    if (api->nbResynthesisEnabled && !e->usesReg) {
        swapPinsByCellPinNames(api, e, String(pin->cellName), String("C"));
        CellPort* c = nullptr;
        for (CellPort* p = e->inputs->head; p && !c; p = p->next) {
            if (cellPinBegins(p, 'C'))
                c = p;
        }
        if (!c)
            parserFatal(api, formatText("Error: Cannot find input 'c' in instance '%s'\n", e->name.c_str()));
        setPortCellName(c, "GCLK");
        e->flags.setValueOrCreate(String("c_GCLK"), true);
        // A library element keeps its type as the base but moves from the library count to the LUT
        // count; others get a type rebuilt from the table. Either way "_gc" is added last, as a
        // rebuild would erase it.
        if (e->libItem) {
            lowerCount(api->libraryElementCount);
            ++api->lutCount;
        } else {
            retypeFromTable(e);
        }
        e->type += "_gc";
        return;
    }
    // Reached with resynthesis off, or for an element with a register. The library's own global
    // clock buffer is preferred and needs no further pin or flag changes here.
    if (api->libraryCells.getByType(String("nb_buf_gc"))) {
        createBufferBeforeLUT(api, e, pin, String("nb_buf_gc"), String("_CLOCK_WIRE"));
        return;
    }
    const bool registerPin = e->usesReg && api->nbResynthesisEnabled;
    CellInstance* buffer = clockBuffer(api, e, pin, "nb_buf", "C");
    if (!buffer)
        return;
    CellPort* gclk = registerPin ? pin : io_list_get_by_cellName(buffer->inputs, "C");
    if (!gclk)
        parserFatal(api, formatText("Error: Cannot find input 'C' in instance '%s'\n", buffer->name.c_str()));
    setPortCellName(gclk, "GCLK");
    buffer->flags.setValueOrCreate(String("c_GCLK"), true);
    buffer->type += "GCLK";
    dropLibraryFlag(api, buffer);
}

// Handles every clock input of the element, unlike the NB variant. Returns true only when the
// element was replaced by a library copy, after which `e` must not be used.
bool checkLutForClockLogic_NB2(QuildaApi* api, CellInstance* e)
{
    if (!api || !e || e->kind == CellInstance::IP)
        return false;
    std::vector<CellPort*> candidates;
    for (CellPort* p = e->inputs->head; p; p = p->next) {
        // Inputs already on CTRB or CTRC are done; on an element with a register only the pin
        // named exactly D qualifies.
        if (isClockInput(api, p) && !cellPinIs(p, "CTRC") && !cellPinIs(p, "CTRB") &&
            (!e->usesReg || cellPinIs(p, "D")))
            candidates.push_back(p);
    }
    if (candidates.empty())
        return false;
    // Targets and nets are both fixed before the first move and share the index of their
    // candidate, because each move can change the pins that later choices would look at.
    const std::vector<String> targets = targetsOf(api, e, candidates);
    std::vector<String> nets;
    for (const CellPort* c : candidates)
        nets.emplace_back(c->wireName);
    const CellInstance* ctrcBuffer = libraryTypeContaining(api, "_buf_ctrc");
    for (std::size_t i = 0; i < nets.size(); ++i) {
        CellPort* pin = candidatePin(e, nets[i]);
        if (!pin)
            continue;
        // Logic elements are rewired in place, whereas those with a register get a buffer before
        // the data pin.
        if (api->nbResynthesisEnabled && !e->usesReg) {
            resynthesiseNb2(api, e, pin, targets[i]);
            continue;
        }
        if (api->nbResynthesisEnabled) {
            if (ctrcBuffer)
                createBufferBeforeLUT(api, e, pin, String("_buf_ctrc"), String("_CLOCK_WIRE"));
            else
                localClockBuffer(api, e, pin);
            continue;
        }
        if (!ctrcBuffer) {
            localClockBuffer(api, e, pin);
            continue;
        }
        // A local clock buffer already: nothing to do.
        if (e->type.contains(String("_buf_ctrc")) || e->type.contains(String("_inv_ctrc")))
            return false;
        // This test must follow the one for "_buf_ctrc", which also contains "_buf"; in the other
        // order a finished clock buffer would be replaced again.
        if (e->type.contains(String("_buf"))) {
            replaceByLibraryElement(api, e, *ctrcBuffer);
            return true;
        }
        if (e->type.contains(String("_inv"))) {
            if (const CellInstance* inverter = libraryTypeContaining(api, "_inv_ctrc")) {
                replaceByLibraryElement(api, e, *inverter);
                return true;
            }
        }
        // Serves the remaining elements, including an inverter for which the library has no
        // "_inv_ctrc" type.
        createBufferBeforeLUT(api, e, pin, String("_buf_ctrc"), String("_CLOCK_WIRE"));
    }
    return false;
}

void checkForClockLogic_NB(QuildaApi* api)
{
    if (!api)
        return;
    debugLine("Clock logic pocessing...");
    // The elements before the pass, each visited once: the buffers it adds
    // sit on clock nets themselves and would be buffered again.
    std::vector<CellInstance*> visit;
    // Holds addresses while the pass appends to the same list, so it relies on api->elements not
    // moving its stored elements.
    for (CellInstance& e : api->elements)
        visit.push_back(&e);
    for (CellInstance* e : visit) {
        if (api->workingMode == NB2)
            checkLutForClockLogic_NB2(api, e);
        else
            checkLutForClockLogic_NB(api, e);
    }
    debugLine("Clock logic pocessing is successful.");
}
