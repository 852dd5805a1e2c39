// Working modes NB and NB2: a net with a reserved global-reset name is taken
// out of the reset logic; the hardware applies it to every register.
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "NbPreparation.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/truthTable.h"
#include "netlist/wire.h"
#include "reader/parser.h"

namespace {

bool isOr2(const CellInstance* e)
{
    return e->type.contains(String("nb_or2")) || e->table == "01110111";
}

bool isOr3(const CellInstance* e)
{
    return e->type.contains(String("nb_or3")) || e->table == "01111111";
}

bool isPlainLut(const CellInstance* e)
{
    return e->usesLut && !e->usesReg;
}

// Every load that the rewrite handles: an OR whose output reaches only
// reset pins of non-LUT elements, or a reset pin of a register that acts
// when high (one that acts when low would stay in reset once the net is
// gone). The first other load is returned.
CellInstance* firstRefusedLoad(QuildaApi* api, const wire* r)
{
    for (std::uint32_t i = 0; i < r->loadCount; ++i) {
        CellInstance* load = r->loads[i];
        const CellPort* pin = loadPin(r, i);
        if (!load || !pin)
            return load;
        if (!isPlainLut(load)) {
            if (!load->usesReg || pin->role != CellPort::RESET || yosysRegisterPolarity(load->type).lowReset)
                return load;
            continue;
        }
        if (!isOr2(load) && !isOr3(load))
            return load;
        const CellPort* out = load->outputs->head;
        const wire* w = out ? findWire(api, out->wireName) : nullptr;
        for (std::uint32_t k = 0; w && k < w->loadCount; ++k) {
            const CellPort* p = loadPin(w, k);
            if (!w->loads[k] || w->loads[k]->usesLut || !p || p->role != CellPort::RESET)
                return load;
        }
    }
    return nullptr;
}

// Whether the element's table depends on the input of that weight.
bool dependsOn(const CellInstance* e, unsigned long long weight)
{
    if (!weight || e->table.empty())
        return true;
    for (std::size_t i = 0; i < e->table.size(); ++i) {
        if ((i & weight) == 0 && i + weight < e->table.size() && e->table[i] != e->table[i + weight])
            return true;
    }
    return false;
}

// The net of the OR's input besides the one on R; GND when it has none.
String otherOrInput(QuildaApi* api, const CellInstance* orElement, const char* r)
{
    for (const CellPort* p = orElement->inputs->head; p; p = p->next) {
        if (p->wireName && String(p->wireName) != r && dependsOn(orElement, lutInputWeight(api, p)))
            return String(p->wireName);
    }
    return String("GND");
}

// Erases the pin with the element out of the wire table and back in, so
// that the loads' pin indexes stay true.
void erasePin(QuildaApi* api, CellInstance* e, CellPort* pin)
{
    removeLutFromWireTable(api, e);
    io_list_erase(e->inputs, pin);
    addLutPortsToWireTable(api, e);
}

void rewriteOr2(QuildaApi* api, CellInstance* orElement, const char* r)
{
    const String local = otherOrInput(api, orElement, r);
    const CellPort* out = orElement->outputs->head;
    if (wire* w = out ? findWire(api, out->wireName) : nullptr) {
        std::vector<std::pair<CellInstance*, CellPort*>> resets;
        for (std::uint32_t k = 0; k < w->loadCount; ++k) {
            CellPort* p = loadPin(w, k);
            if (p && p->role == CellPort::RESET)
                resets.emplace_back(w->loads[k], p);
        }
        for (auto& [load, pin] : resets)
            connectPinToWire(api, load, pin, local.c_str());
    }
    removeLutFromWireTable(api, orElement);
    if (orElement->libItem)
        lowerCount(api->libraryElementCount);
    else
        lowerCount(api->lutCount);
    api->elements.removeElements({orElement});
}

// The OR without its input on R: the table keeps the other inputs' OR
// whichever input R was on.
void rewriteOr3(QuildaApi* api, CellInstance* orElement, CellPort* onR)
{
    const unsigned long long weight = lutInputWeight(api, onR);
    String& table = orElement->table.edit();
    for (std::size_t i = 0; weight && i < table.size(); ++i) {
        if (i & weight)
            table[i] = table[i & ~weight];
    }
    erasePin(api, orElement, onR);
    if (!orElement->functions.empty())
        orElement->functions.front().second = ftable2func(api, *orElement, api->maxLutInputs);
    char* type = ftable2type(*orElement);
    orElement->type = String(type);
    std::free(type);
    orElement->libItem = 0;
}

void rewriteRegister(QuildaApi* api, CellInstance* reg, CellPort* onR)
{
    if (!reg->functions.empty())
        reg->functions.front().second.replaceAll(String("& !r"), String(""));
    reg->type.replaceAll(String(api->workingMode == NB ? "lr" : "r"), String(""));
    reg->table = String();
    reg->usesLut = 0;
    erasePin(api, reg, onR);
}

} // namespace

void checkForGlobalReset_NB(QuildaApi* api)
{
    if (!api)
        return;
    debugLine("Global reset pocessing...");
    wire* r = nullptr;
    String name;
    for (const String& candidate : api->globalResetNames) {
        if ((r = findWire(api, candidate.c_str()))) {
            name = candidate;
            break;
        }
    }
    if (!r)
        return;
    api->globalResetNet = name;
    reportWarning("Warning: The circuit has %s pin. The name is reserved for global reset pin. Global reset "
                  "resynthesis will be applied.\n",
                  name.c_str());
    if (const CellInstance* refused = firstRefusedLoad(api, r)) {
        reportWarning("Warning: %s conected to %s(%s). It can be connected only to OR2 or OR3 function element or "
                      "directly to DFF. %s resynthesis aborted.\n",
                      name.c_str(), refused->name.c_str(), refused->type.c_str(), name.c_str());
        return;
    }
    std::uint32_t position = 0;
    while (position < r->loadCount) {
        const std::uint32_t before = r->loadCount;
        CellInstance* load = r->loads[position];
        CellPort* pin = loadPin(r, position);
        if (isPlainLut(load) && isOr2(load))
            rewriteOr2(api, load, name.c_str());
        else if (isPlainLut(load) && isOr3(load))
            rewriteOr3(api, load, pin);
        else if (load->usesReg && pin && pin->role == CellPort::RESET)
            rewriteRegister(api, load, pin);
        if (r->loadCount >= before)
            ++position;
    }
    if (CellPort* port = io_list_get_by_name(api->modulePorts, name.c_str())) {
        if (port->direction == CellPort::INPUT)
            lowerCount(api->inputCount);
        io_list_erase(api->modulePorts, port);
    }
    for (CellInstance& io : api->ioElements) {
        const CellPort* out = io.outputs->head;
        if (io.direction == CellPort::INPUT && out && out->wireName && name == out->wireName) {
            removeLutFromWireTable(api, &io);
            api->ioElements.removeElements({&io});
            break;
        }
    }
    debugLine("Global reset pocessing is successful.");
}

const MappingPass checkForGlobalResetPass = {
    "checkForGlobalReset_NB", modeBit(NB) | modeBit(NB2), nullptr, checkForGlobalReset_NB,
    "Takes a net with a reserved global-reset name (GRESET, FROM_PAD_RST) out of the reset logic: the OR2 or OR3 "
    "that joins it to a local reset is rewritten, since the hardware applies the global reset to every register. "
    "Other loads of the net refuse the rewrite with a warning."};
