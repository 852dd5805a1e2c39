// The mapping flow of zkm_read: reads the netlist into the mapper object and
// walks the table of mapping passes (MappingFlow.h).
#include <cstdio>
#include <memory>

#include "AssignGraph.h"
#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "PinRoleCounts.h"
#include "QuildaFlow.h"
#include "text/QuildaReport.h"
#include "text/fileUtil.h"
#include "mappingPasses.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"

namespace {

// std::unique_ptr calls its deleter for a non-null pointer, so fclose is not reached with null.
// The early returns of read_data close the netlist file through this too.
struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Something of a netlist is in the object already.
bool netlistLoaded(const QuildaApi& api)
{
    // Library cells, cell lists and templates are not tested, because a script sets them up before
    // the read: read_data itself stops when ioCells or leCells is still empty. A name, port,
    // element or net left by an earlier read is enough to refuse a new one.
    return !api.moduleName.empty() || api.modulePorts->count > 0 || !api.elements.empty() ||
           !api.ioElements.empty() || !api.macros.empty() || sm_get_count(api.wireTable) > 0;
}

// Sub-instance copies of the library elements, with the pins' nets.
CellInstanceList completeSubInstances(QuildaApi* api, CellInstance& block)
{
    CellInstanceList completed;
    for (const CellInstance& sub : block.subInstances) {
        const CellInstance* library = api->libraryCells.getByType(sub.type);
        if (!library)
            fatalError(api, formatText("Error: can't find element with type '%s' for IP block '%s'\n",
                                       sub.type.c_str(), block.type.c_str()));
        // The copy brings the library's full pin list with its roles, which settleIpPorts counts
        // later; the sub-instance adds its name and its nets. A pin the sub-instance does not list
        // keeps what the library element has.
        CellInstance copy(*library);
        copy.name = sub.name;
        for (const clist_io* pins : {sub.inputs, sub.outputs}) {
            for (const CellPort* pin = pins->head; pin; pin = pin->next) {
                // Inputs are searched before outputs and the library decides the side: a pin
                // listed under the sub-instance's inputs still lands among the outputs if the
                // library has it there.
                CellPort* target = io_list_get_by_name(copy.inputs, pin->name);
                if (!target)
                    target = io_list_get_by_name(copy.outputs, pin->name);
                if (!target)
                    fatalError(api, formatText("Error: IP Check: Can't find io with name '%s' for IP '%s'.\n",
                                               pin->name ? pin->name : "", block.type.c_str()));
                setPortWire(target, pin->wireName);
            }
        }
        completed.push_back(copy);
    }
    return completed;
}

// Roles and directions of the block's input ports from the pins of its
// sub-instances on their inner nets.
void settleIpPorts(QuildaApi* api, CellInstance& block)
{
    for (CellPort* port = block.inputs->head; port;) {
        // Taken before the port can move to the outputs, since moving relinks its next pointer and
        // the walk would go on in the other list.
        CellPort* next = port->next;
        PinRoleCounts counts;
        bool isInput = false;
        // The inner net of a block port stands in cellName, while the pins of the sub-instances
        // name theirs in wireName, so these two are compared. A port whose net meets no pin leaves
        // isInput false and moves to the outputs.
        const String net(port->cellName);
        for (const CellInstance& sub : block.subInstances) {
            for (const CellPort* pin = sub.inputs->head; pin; pin = pin->next) {
                if (!pin->wireName || net != pin->wireName)
                    continue;
                counts.count(pin->role);
                isInput = true;
            }
            for (const CellPort* pin = sub.outputs->head; pin; pin = pin->next) {
                if (pin->wireName && net == pin->wireName)
                    isInput = false;
            }
        }
        port->role = counts.role(api->resetsAsClocks, api->setsAsClocks, api->globalToLogicEnabled, true) & 0xF;
        if (isInput) {
            port->direction = CellPort::INPUT;
        } else {
            port->direction = CellPort::OUTPUT;
            CellPort* moved = io_list_remove_at(block.inputs, static_cast<unsigned>(io_list_index_of(block.inputs, port)));
            io_list_move_back(block.outputs, moved);
        }
        port = next;
    }
}

} // namespace

void checkIpBlocks(QuildaApi* api)
{
    if (!api)
        return;
    for (CellInstance& block : api->libraryCells) {
        if (block.kind != CellInstance::IP || block.subInstances.empty())
            continue;
        // Completion comes before settleIpPorts, which counts pin roles: they come from the
        // library copies made here.
        CellInstanceList completed = completeSubInstances(api, block);
        if (!completed.empty()) {
            block.subInstances = std::move(completed);
            block.subInstances.resetMap();
        }
        settleIpPorts(api, block);
    }
}

unsigned QuildaApi::read_data(const String& file)
{
    // Tested first, so that a refused call changes nothing in the object.
    if (netlistLoaded(*this)) {
        reportError("Error: zkm_read: A netlist has already been read. Call zkm_destroy before reading another one.\n");
        return 1;
    }
    checkIpBlocks(this);
    debugLine("Verilog parsing...");
    if (file.empty()) {
        reportError("Incorrect file name!\n");
        return 1;
    }
    if (!fileExists(file.c_str()) || !fileIsRegular(file.c_str())) {
        reportError("Error: File not exists or it is a directory:\n%s\n", file.c_str());
        return 1;
    }
    bool refused = false;
    File in(openWholeFile("zkm_read", file.c_str(), &refused));
    if (!in) {
        if (!refused)
            reportError("Error: Can't read file.\n");
        return 1;
    }
    if (ioCells.empty())
        fatalError(this, "Error: Cells list for IOs not setted. Use next command: zkm_setIoCells <list>\n");
    if (leCells.empty())
        fatalError(this, "Error: Cells list for LEs is not setted. Use next command: zkm_setLeCells <list>\n");
    if (addBuffers && ioTemplates.empty())
        reportError("Error: Input IO type not setted. Use next command: zkm_addIoTemplate -lc <library cell> -d in "
                    "-r data\n");
    if (parseFile(this, in.get(), file.c_str()) == 1) {
        reportError("Error: Parsing failed: %s\n", file.c_str());
        return 1;
    }
    // Keeps the pins as the netlist gave them, grouped by element type, before runMappingFlow can
    // change the elements. Two elements of type T with pins give parsedPins[T] two entries;
    // elements without pins add none.
    parsedPins.clear();
    for (const CellInstance& e : elements) {
        if (!e.pins.empty())
            parsedPins[e.type].push_back(e.pins);
    }

    // The assign list is complete: every walk of this run uses one graph. The
    // object owns it, so a fatal error that destroys the object frees it.
    assignGraph = AssignGraphHolder(new AssignGraph(assigns), [](AssignGraph* graph) { delete graph; });
    runMappingFlow(this);
    // The graph reflects the assigns as they stood before the flow, so it is dropped once the flow
    // ends.
    assignGraph.reset();
    netlistFile = file;
    in.reset();
    reportDebug("Info:: Parsing is successful: %s\n", file.c_str());
    return 0;
}

int flowReadData(QuildaApi& api, const String& file)
{
    return static_cast<int>(api.read_data(file));
}
