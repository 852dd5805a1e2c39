// Wire, connection and feedback counts of the netlist header.
#include <string>
#include <string_view>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"
#include "text/strmap.h"

namespace {

// The distinct names among the pins' wire names: an open-addressed table of
// the ports' own names (nothing is renamed while counting), sized for the
// names of the wire table.
class DistinctNames
{
public:
    // The size stays a power of two, as place() masks the hash with size - 1, and leaves the
    // expected names at most three quarters of the slots. For 100 names, 64 and 128 are too small
    // (192 and 384 against 400), so 256 is taken.
    explicit DistinctNames(std::size_t expected)
    {
        std::size_t size = 64;
        while (size * 3 < expected * 4)
            size *= 2;
        m_slots.assign(size, nullptr);
    }

    void add(const char* name)
    {
        if (place(m_slots, name))
            return;
        // Growing past three quarters keeps empty slots in the table, and the search in place()
        // needs one to end on a new name. With 64 slots, the 49th name triggers it (196 > 192).
        if (++m_count * 4 > m_slots.size() * 3)
            grow();
    }

    // The names, in no particular order.
    template <typename F>
    void forEach(F f) const
    {
        for (const char* name : m_slots) {
            if (name)
                f(name);
        }
    }
    std::size_t size() const { return m_count; }

private:
    static std::size_t hashOf(const char* name) { return std::hash<std::string_view>()(std::string_view(name)); }

    // Puts the name into its slot; true when it was there already.
    static bool place(std::vector<const char*>& slots, const char* name)
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hashOf(name) & mask;; i = (i + 1) & mask) {
            if (!slots[i]) {
                slots[i] = name;
                return false;
            }
            if (std::strcmp(slots[i], name) == 0)
                return true;
        }
    }

    void grow()
    {
        // After the swap, m_slots is the empty table of double size and old holds the names. They
        // must be placed anew because the mask has changed; the count stays.
        std::vector<const char*> old(m_slots.size() * 2, nullptr);
        old.swap(m_slots);
        for (const char* name : old) {
            if (name)
                place(m_slots, name);
        }
    }

    std::vector<const char*> m_slots;
    std::size_t m_count = 0;
};

} // namespace

void countFeedbacks(QuildaApi* api)
{
    if (!api)
        return;
    DistinctNames distinct(api->wireTable ? sm_get_count(api->wireTable) : 0);
    auto collect = [&](const clist_io* list) {
        // Pins without a wire name share one entry, so together they add at most one to the wire
        // count.
        for (const CellPort* p = list->head; p; p = p->next)
            distinct.add(p->wireName ? p->wireName : "");
    };
    for (const CellInstance& e : api->elements) {
        collect(e.inputs);
        collect(e.outputs);
    }
    // Of an IO cell only the pins on the inner side count: the inputs of an output cell and the
    // outputs of an input cell.
    for (const CellInstance& io : api->ioElements) {
        if (io.direction == CellPort::OUTPUT)
            collect(io.inputs);
        else if (io.direction == CellPort::INPUT)
            collect(io.outputs);
    }
    std::uint32_t connections = 0;
    std::uint32_t feedbacks = 0;
    distinct.forEach([&](const char* name) {
        const wire* w = findWire(api, name);
        // A name without a wire or without loads adds no connections but still counts as a wire,
        // since wireCount is the number of distinct names.
        if (!w || w->loadCount == 0)
            return;
        connections += w->loadCount;
        // A wire driven by A with the loads A, B and A adds three connections and two feedbacks.
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            if (w->driver && w->loads[i] == w->driver)
                ++feedbacks;
        }
    });
    api->wireCount = static_cast<std::uint32_t>(distinct.size());
    api->connectionCount = connections;
    api->feedbackCount = feedbacks;
}

const MappingPass countFeedbacksPass = {
    "countFeedbacks", anyWorkingMode, nullptr, countFeedbacks,
    "Counts the wires, connections and feedbacks of the mapped netlist for the header of the Tcl netlist."};
