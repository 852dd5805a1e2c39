// Wire, connection and feedback counts of the netlist header.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

void countFeedbacks(QuildaApi* api)
{
    if (!api)
        return;
    // Views of the ports' own wire names: nothing is renamed while counting.
    std::vector<const char*> names;
    std::unordered_set<std::string_view> seen;
    std::size_t pins = 0;
    for (const CellInstance& e : api->elements)
        pins += e.inputs->count + e.outputs->count;
    pins += api->ioElements.size();
    names.reserve(pins);
    seen.reserve(pins);
    auto collect = [&](const clist_io* pins) {
        for (const CellPort* p = pins->head; p; p = p->next) {
            const char* name = p->wireName ? p->wireName : "";
            if (seen.insert(name).second)
                names.push_back(name);
        }
    };
    for (const CellInstance& e : api->elements) {
        collect(e.inputs);
        collect(e.outputs);
    }
    for (const CellInstance& io : api->ioElements) {
        if (io.direction == CellPort::OUTPUT)
            collect(io.inputs);
        else if (io.direction == CellPort::INPUT)
            collect(io.outputs);
    }
    std::uint32_t connections = 0;
    std::uint32_t feedbacks = 0;
    for (const char* name : names) {
        const wire* w = findWire(api, name);
        if (!w || w->loadCount == 0)
            continue;
        connections += w->loadCount;
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            if (w->driver && w->loads[i] == w->driver)
                ++feedbacks;
        }
    }
    api->wireCount = static_cast<std::uint32_t>(names.size());
    api->connectionCount = connections;
    api->feedbackCount = feedbacks;
}

const MappingPass countFeedbacksPass = {
    "countFeedbacks", anyWorkingMode, nullptr, countFeedbacks,
    "Counts the wires, connections and feedbacks of the mapped netlist for the header of the Tcl netlist."};
