// Wire, connection and feedback counts of the netlist header.
#include <string>
#include <string_view>
#include <cstdint>
#include <functional>
#include <vector>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

namespace {

// The distinct names among the pins' wire names, in first-seen order: an
// open-addressed table of views into the ports' own names (nothing is
// renamed while counting).
class DistinctNames
{
public:
    explicit DistinctNames(std::size_t expected)
    {
        std::size_t size = 64;
        while (size < expected)
            size *= 2;
        m_slots.assign(size, Slot{0, 0});
    }

    void add(const char* name)
    {
        const std::string_view view(name);
        const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(view));
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (!slot.position) {
                m_names.push_back(name);
                slot = Slot{hash, static_cast<std::uint32_t>(m_names.size())};
                if (m_names.size() * 2 > m_slots.size())
                    grow();
                return;
            }
            if (slot.hash == hash && view == m_names[slot.position - 1])
                return;
        }
    }

    const std::vector<const char*>& names() const { return m_names; }

private:
    struct Slot
    {
        std::uint32_t hash;
        std::uint32_t position; // in m_names, + 1; 0: free
    };

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{0, 0});
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.position)
                continue;
            std::size_t i = s.hash & mask;
            while (m_slots[i].position)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<const char*> m_names;
};

} // namespace

void countFeedbacks(QuildaApi* api)
{
    if (!api)
        return;
    std::size_t pins = 0;
    for (const CellInstance& e : api->elements)
        pins += e.inputs->count + e.outputs->count;
    pins += api->ioElements.size();
    DistinctNames distinct(pins);
    auto collect = [&](const clist_io* list) {
        for (const CellPort* p = list->head; p; p = p->next)
            distinct.add(p->wireName ? p->wireName : "");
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
    const std::vector<const char*>& names = distinct.names();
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
