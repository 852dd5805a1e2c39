// The mapping flow of zkm_read: reads the netlist into the mapper object and
// walks the table of mapping passes (MappingFlow.h).
#include <cstdio>
#include <memory>

#include "AssignGraph.h"
#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "PinRoleCounts.h"
#include "QuildaFlow.h"
#include "text/fileUtil.h"
#include "mappingPasses.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/wire.h"

namespace {

struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Something of a netlist is in the object already.
bool netlistLoaded(const QuildaApi& api)
{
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
            parserFatal(api, formatText("Error: can't find element with type '%s' for IP block '%s'\n",
                                        sub.type.c_str(), block.type.c_str()));
        CellInstance copy(*library);
        copy.name = sub.name;
        for (const clist_io* pins : {sub.inputs, sub.outputs}) {
            for (const CellPort* pin = pins->head; pin; pin = pin->next) {
                CellPort* target = io_list_get_by_name(copy.inputs, pin->name);
                if (!target)
                    target = io_list_get_by_name(copy.outputs, pin->name);
                if (!target)
                    parserFatal(api, formatText("Error: IP Check: Can't find io with name '%s' for IP '%s'.",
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
        CellPort* next = port->next;
        PinRoleCounts counts;
        bool isInput = false;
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

// Library mapping of the elements that are not library elements yet.
void mapToLibrary(QuildaApi* api)
{
    debugLine("Mapping to a library...");
    for (CellInstance& element : api->elements) {
        if (element.libItem)
            continue;
        const CellInstance* library = findEquivalentLibraryElement(api, element);
        if (!library) {
            if (api->mappingMode == 2)
                parserFatal(api, formatText("Error: Mapping: Suitable library element for element '%s' not found.\n",
                                            element.name.c_str()));
            if (!warningsHidden())
                std::printf("Warning: Mapping: Suitable library element for element '%s' not found.\n",
                            element.name.c_str());
            continue;
        }
        element.type = library->type;
        element.functions = library->functions;
        element.table = library->table;
        updateTableFlagsFromTable(api, element);
        element.libItem = 1;
        // A joined element stays counted as LUT+REG.
        if (element.usesLut && !element.usesReg)
            lowerCount(api->lutCount);
        ++api->libraryElementCount;
    }
    debugLine("Mapping to a library is successful.");
    api->elements.resetMap();
}

// ---- Rows of the flow -------------------------------------------------------

void checkDffTypesNb(QuildaApi* api)
{
    debugLine("Dff types checking...");
    for (CellInstance& element : api->elements) {
        if (element.usesReg)
            checkTypeOfDff_NB(api, &element);
    }
    debugLine("Dff types checking is successful.");
}

void groundingFlags(QuildaApi* api)
{
    debugLine("Grounding flags check...");
    for (CellInstance& element : api->elements)
        checkLutGroundingFlags(element);
    debugLine("Grounding flags check is successful.");
}

void periphery(QuildaApi* api)
{
    debugLine("Peripheria generating...");
    createPeriphery(api);
    debugLine("Peripheria generating is successful.");
    api->elements.resetMap();
}

void chainedClocks(QuildaApi* api)
{
    rewireChainedClocks(api);
    api->elements.resetMap();
}

void feedbacks(QuildaApi* api)
{
    debugLine("Feedbacks processing...");
    sm_enum(api->wireTable, moveFeedbacksInside_wiresEnumFunc, api);
    debugLine("Feedbacks processing is successful.");
    api->elements.resetMap();
}

void addedBuffers(QuildaApi* api)
{
    for (const AddElementCommandData& request : api->addedBuffers)
        applyBufferRequest(api, request);
}

void sortIoElements(QuildaApi* api)
{
    api->ioElements.sortByName();
}

void lutInversion(QuildaApi* api)
{
    for (CellInstance& element : api->elements) {
        if (element.usesLut && !element.libItem)
            compensateLutInversion(api, element);
    }
    api->elements.resetMap();
}

void rebuildElementIndex(QuildaApi* api)
{
    api->elements.resetMap();
}

bool joinAsked(const QuildaApi& api)
{
    return api.joinMode != 0;
}

bool feedbacksAsked(const QuildaApi& api)
{
    return api.feedbacksEnabled && api.mappingMode != 2;
}

bool libraryMappingAsked(const QuildaApi& api)
{
    return api.mappingMode != 0;
}

bool buffersAsked(const QuildaApi& api)
{
    return !api.addedBuffers.empty();
}

} // namespace

const MappingPass mappingFlow[] = {
    {"findGlobalControlSignals", anyWorkingMode, nullptr, findGlobalControlSignals, true, nullptr},
    {"acceptAssigns", anyWorkingMode, nullptr, acceptAssigns, true, nullptr},
    {"checkTypeOfDff_NB", modeBit(NB), nullptr, checkDffTypesNb, true, nullptr},
    {"checkForGlobalReset_NB", modeBit(NB) | modeBit(NB2), nullptr, checkForGlobalReset_NB, true, nullptr},
    {"checkForClockLogic_NB", modeBit(NB) | modeBit(NB2), nullptr, checkForClockLogic_NB, true, nullptr},
    {"checkForSetIO", modeBit(NB) | modeBit(NB2), nullptr, checkForSetIO, true, nullptr},
    {"rebuildElementIndex", anyWorkingMode, nullptr, rebuildElementIndex, true, nullptr},
    {"join", anyWorkingMode, joinAsked, join, true, nullptr},
    {"rebuildElementIndex", anyWorkingMode, nullptr, rebuildElementIndex, true, nullptr},
    {"checkLutGroundingFlags", anyWorkingMode, nullptr, groundingFlags, true, nullptr},
    {"moveFeedbacksInside", anyWorkingMode, feedbacksAsked, feedbacks, true, nullptr},
    {"mapToLibrary", anyWorkingMode, libraryMappingAsked, mapToLibrary, true, nullptr},
    // The control buffers of zkm_addIoControl are made inside createPeriphery.
    {"createControlBuffer_fromControlList", anyWorkingMode, nullptr, nullptr, true, nullptr},
    {"createPeriphery", anyWorkingMode, nullptr, periphery, true, nullptr},
    {"createVddAndGndLuts", anyWorkingMode, nullptr, createVddAndGndLuts, true, nullptr},
    {"rewireChainedClocks", modeBit(K47) | modeBit(WQ), nullptr, chainedClocks, true, nullptr},
    {"sm_add_buf_func", anyWorkingMode, buffersAsked, addedBuffers, true, nullptr},
    {"sortByName", anyWorkingMode, nullptr, sortIoElements, true, nullptr},
    {"countFeedbacks", anyWorkingMode, nullptr, countFeedbacks, true, nullptr},
    {"compensateLutInversion", anyWorkingMode, nullptr, lutInversion, true, nullptr},
    {nullptr, 0, nullptr, nullptr, false, nullptr},
};

bool passIsDue(const MappingPass& pass, const QuildaApi& api)
{
    const bool modeMatches = pass.modes == anyWorkingMode ||
                             (api.workingMode >= 0 && api.workingMode < 32 && (pass.modes & modeBit(api.workingMode)));
    return modeMatches && (!pass.askedFor || pass.askedFor(api));
}

void runMappingFlow(QuildaApi* api)
{
    for (const MappingPass* pass = mappingFlow; pass->name; ++pass) {
        if (!passIsDue(*pass, *api))
            continue;
        if (!pass->built && pass->setting)
            std::printf("Warning: Mapping: Pass '%s' (asked for by %s) is not available in this build; skipped.\n",
                        pass->name, pass->setting(*api).c_str());
        if (pass->run)
            pass->run(api);
    }
}

void checkIpBlocks(QuildaApi* api)
{
    if (!api)
        return;
    for (CellInstance& block : api->libraryCells) {
        if (block.kind != CellInstance::IP || block.subInstances.empty())
            continue;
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
    if (netlistLoaded(*this)) {
        std::printf("Error: zkm_read: A netlist has already been read. Call zkm_destroy before reading another one.\n");
        return 1;
    }
    checkIpBlocks(this);
    debugLine("Verilog parsing...");
    if (file.empty()) {
        std::printf("Incorrect file name!\n");
        return 1;
    }
    if (!fileExists(file.c_str()) || !fileIsRegular(file.c_str())) {
        std::printf("Error: File not exists or it is a directory:\n%s\n", file.c_str());
        return 1;
    }
    File in(std::fopen(file.c_str(), "r"));
    if (!in) {
        std::printf("Error: Can't read file.\n");
        return 1;
    }
    if (ioCells.empty())
        parserFatal(this, "Error: Cells list for IOs not setted. Use next command: zkm_setIoCells <list>\n");
    if (leCells.empty())
        parserFatal(this, "Error: Cells list for LEs is not setted. Use next command: zkm_setLeCells <list>\n");
    if (addBuffers && ioTemplates.empty())
        std::printf("Error: Input IO type not setted. Use next command: zkm_addIoTemplate -lc <library cell> -d in "
                    "-r data\n");
    if (parseFile(this, in.get(), file.c_str()) == 1) {
        std::printf("Error: Parsing failed: %s\n", file.c_str());
        return 1;
    }
    parsedPins.clear();
    for (const CellInstance& e : elements) {
        if (!e.pins.empty())
            parsedPins[e.type].push_back(e.pins);
    }

    // The assign list is complete: every walk of this run uses one graph.
    const AssignGraph assignGraph(assigns);
    const AssignGraph::Scope assignScope(this, assignGraph);

    runMappingFlow(this);
    netlistFile = file;
    in.reset();
    if (debugMode())
        std::printf("Info:: Parsing is successful: %s\n", file.c_str());
    return 0;
}

int flowReadData(QuildaApi& api, const String& file)
{
    return static_cast<int>(api.read_data(file));
}
