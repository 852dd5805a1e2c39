// The combinational (secondary) output of a logic element in which a LUT
// has been packed with a flip-flop.
#include <cstdio>

#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/truthTable.h"
#include "netlist/wire.h"

namespace {

// Gives a packed element a second, combinational output that takes over the net of the LUT it
// absorbed. activateLogicOutputInLE chooses the variant by mode family, and activateCommon then
// adds the port and its function, adjusts that function where asked, and makes the element the
// driver of the net. All of this needs api->secondaryOutput as the pattern for the port.
// logicOutputAvailable tests that beforehand, so a caller can give up before it has joined
// anything.
bool flagIs(const CellInstance& element, const char* name, bool value)
{
    const Flag* flag = element.flags.getByNameC(String(name));
    return flag && flag->value == value;
}

// Steps 1 and 2: the output port and the secondary function.
void addOutputAndFunction(QuildaApi* api, CellInstance* element, const char* net, bool verbose)
{
    const CellPort* secondary = api->secondaryOutput;
    if (verbose)
        debugLine("\t\tCreating output port...");
    // The port gets its own copies of the strings, so it does not depend on the lifetime of the
    // pattern or of the caller's net name.
    CellPort* port = new CellPort();
    port->name = strCopy(secondary->name);
    port->cellName = strCopy(secondary->cellName);
    port->wireName = strCopy(net);
    if (verbose)
        debugLine("\t\tAdding otput io to DFF...");
    io_list_move_back(element->outputs, port);

    debugLine("\t\tCreating secondary function...");
    String expression;
    // The first component's function is used only while the element has no table. An element with
    // a table describes its own logic, and the expression is then built from that, as it also is
    // when the component yields an empty one.
    if (!element->components.empty() && element->table.empty() && !element->components.front().functions.empty())
        expression = element->components.front().functions.front().second;
    if (expression.empty())
        expression = ftable2func(api, *element, api->maxLutInputs);
    // Appended under the same name as the port, which was also added at the end.
    // cleanUpLogicOutput relies on this common order when it removes the pair.
    element->functions.emplace_back(String(secondary->name), expression);
}

// Steps 3 and 4: the type and the driver of the net.
void takeNet(QuildaApi* api, CellInstance* element, const char* net, bool verbose)
{
    if (verbose)
        debugLine("\t\tCreating new type...");
    element->type += "_OL";
    debugLine("\t\tSettings as Driver...");
    wire* w = wireNamed(api, net);
    if (!w)
        return;
    // The former driver, normally the LUT being joined, is detached before the element takes its
    // place.
    w->unsetDriver(w);
    w->setDriver(w, element);
}

// An NB element whose register takes the LUT output inside: the secondary
// function reads the input that stands for the register output as "c".
void rewriteNb(CellInstance* element)
{
    // All four flags must be present with exactly these values. The size test protects the access
    // to the second function below.
    if (!flagIs(*element, "c_CLK", true) || !flagIs(*element, "c_GCLK", false) || !flagIs(*element, "c_F", false) ||
        !flagIs(*element, "c_IN", true) || element->functions.size() < 2)
        return;
    const String first = element->functions.front().second;
    SharedText& second = std::next(element->functions.begin())->second;
    // Looks for an input that the second function reads but the first does not, trying "a" before
    // "b" and replacing at most one of them. With first "b" and second "a&b", the second becomes
    // "c&b"; whole-word matching leaves longer names containing the letter alone.
    if (!first.contains(String("a")) && second.str().contains(String("a")))
        second.replaceAll(String("a"), String("c"), String::WholeWords);
    else if (!first.contains(String("b")) && second.str().contains(String("b")))
        second.replaceAll(String("b"), String("c"), String::WholeWords);
}

bool secondaryOutputSet(QuildaApi* api, CellInstance* element)
{
    if (api && api->secondaryOutput)
        return true;
    // The warning speaks of a refused join because callers stop on false instead of carrying on
    // without the output.
    reportWarning("Warning: Joining: Secondary output not set (zkm_setSecondaryOutput). Logic output of '%s' can't be "
                  "activated; the join is refused.\n",
                  element ? element->name.c_str() : "");
    return false;
}

bool activateCommon(QuildaApi* api, CellInstance* element, const char* net, bool verbose, bool nbRewrite)
{
    // Nothing has been changed when this returns false, so the element is still as it was before
    // the call.
    if (!element || !net || !secondaryOutputSet(api, element))
        return false;
    if (verbose)
        debugLine("\tActivating logic output...");
    addOutputAndFunction(api, element, net, verbose);
    if (nbRewrite) {
        debugLine("\t\tBuilding function...");
        // Must follow addOutputAndFunction, since the function it rewrites is the one just added.
        rewriteNb(element);
    } else if (verbose && api->modeFamily == NB2) {
        debugLine("\t\tBuilding function...");
    }
    takeNet(api, element, net, verbose);
    if (verbose)
        debugLine("\tSecondary logic activation is successfull.");
    return true;
}

} // namespace

bool logicOutputAvailable(QuildaApi* api, CellInstance* element)
{
    // Only tests and warns; the element is not altered. multipleJoin asks this before its first
    // join because its activation comes after the elements have been merged.
    return secondaryOutputSet(api, element);
}

bool activateLogicOutputInLE_ZK(QuildaApi* api, CellInstance* element, const char* net)
{
    return activateCommon(api, element, net, true, false);
}

bool activateLogicOutputInLE_NB(QuildaApi* api, CellInstance* element, const char* net)
{
    return activateCommon(api, element, net, true, true);
}

bool activateLogicOutputInLE(QuildaApi* api, CellInstance* element, const char* net)
{
    // api must not be null here, as its mode family is read before any check.
    switch (api->modeFamily) {
    case SKETCH:
        // Does the same work as the other families, but without most of the progress messages.
        return activateCommon(api, element, net, false, false);
    case ZK:
    case NJ5:
    case K47:
        return activateLogicOutputInLE_ZK(api, element, net);
    case NB:
        return activateLogicOutputInLE_NB(api, element, net);
    case NB2:
        return activateCommon(api, element, net, true, false);
    case WQ:
        if (!activateCommon(api, element, net, true, false))
            return false;
        // This family also needs a flag for the extra output, set only once the activation has
        // succeeded.
        element->flags.add(String("c_lutout"), true);
        return true;
    default:
        // Other families count as successful although no port is added and the driver of the net
        // is not changed.
        return true;
    }
}
