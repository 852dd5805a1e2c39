/*
 * Numbers the net names of an assign list and answers which nets are linked through chains of
 * assigns. The constructor files each entry's position under its name and its wire; after that the
 * set of nodes is fixed, and queries only fill mutable caches. Directional queries go through
 * walk(), which shares one queue and one mark array with groupOf(). Groups and supply parts are
 * worked out on first request and kept. Since const queries write this shared state, concurrent
 * calls on one graph need a lock.
 */
#include "AssignGraph.h"

#include <algorithm>

#include "netlist/quilda_api.h"

AssignGraph::AssignGraph(const clist_io* assigns)
{
    if (!assigns)
        return;
    m_entries.reserve(assigns->count);
    m_nodes.reserve(2 * assigns->count + 1);
    m_ids.reserve(2 * assigns->count);
    // Count the entries of each name, then lay the ranges out one after the
    // other and fill them in list order. Entries without a name or a wire
    // match nothing; their missing name is the empty one.
    for (const CellPort* p = assigns->head; p; p = p->next) {
        Entry entry;
        entry.name = intern(p->name ? p->name : "");
        entry.wire = intern(p->wireName ? p->wireName : "");
        m_nodes[entry.name].namedCount += p->name ? 1 : 0;
        m_nodes[entry.wire].fedCount += p->wireName ? 1 : 0;
        m_entries.push_back(entry);
    }
    // Running sums over the counts: a first node with one entry as name and two as wire gets named
    // = 0 and fed = 1, and the next node starts at 3. The counts return to zero because the fill
    // below uses them as write cursors, which brings them back to their totals.
    std::uint32_t next = 0;
    for (Node& node : m_nodes) {
        node.named = next;
        next += node.namedCount;
        node.fed = next;
        next += node.fedCount;
        node.namedCount = node.fedCount = 0;
    }
    m_positions.resize(next);
    // Filling in list order leaves each range ascending, which the merge in groupOf() relies on.
    std::uint32_t at = 0;
    for (const CellPort* p = assigns->head; p; p = p->next, ++at) {
        if (p->name) {
            Node& n = m_nodes[m_entries[at].name];
            m_positions[n.named + n.namedCount++] = at;
        }
        if (p->wireName) {
            Node& n = m_nodes[m_entries[at].wire];
            m_positions[n.fed + n.fedCount++] = at;
        }
    }
    m_vdd = node("VDD");
    m_gnd = node("GND");
    m_marks.assign(m_nodes.size(), 0);
}

std::uint32_t AssignGraph::intern(std::string_view name)
{
    auto [it, added] = m_ids.try_emplace(name, static_cast<std::uint32_t>(m_nodes.size()));
    if (added) {
        m_nodes.emplace_back();
        m_nodes.back().name = name;
    }
    return it->second;
}

std::uint32_t AssignGraph::node(std::string_view name) const
{
    auto it = m_ids.find(name);
    return it == m_ids.end() ? noNode : it->second;
}

// Raising the walk number unmarks every node without touching the array. When the counter wraps to
// 0, old marks could equal a reused number, so the array is cleared and counting restarts at 1.
void AssignGraph::newWalk() const
{
    if (++m_walk == 0) {
        std::fill(m_marks.begin(), m_marks.end(), 0);
        m_walk = 1;
    }
}

bool AssignGraph::mark(std::uint32_t id) const
{
    if (m_marks[id] == m_walk)
        return false;
    m_marks[id] = m_walk;
    return true;
}

// With the entries b fed by a and c fed by b, forward from a gives a, b, c and backward from c
// gives c, b, a. The returned reference is m_queue itself, so copy from it before the next walk or
// group search. Unlike groupOf(), this passes through supply nets like any other net.
const std::vector<std::uint32_t>& AssignGraph::walk(std::uint32_t start, bool forward) const
{
    // Forward: the entries fed by the front give their names; backward: the
    // entries naming the front give their wires. The queue is the result
    // after the start.
    m_queue.clear();
    if (start == noNode)
        return m_queue;
    const Node& first = m_nodes[start];
    if ((forward ? first.fedCount : first.namedCount) == 0)
        return m_queue; // most nets take part in no assign
    newWalk();
    mark(start);
    m_queue.push_back(start);
    for (std::size_t head = 0; head < m_queue.size(); ++head) {
        const Node& front = m_nodes[m_queue[head]];
        const std::uint32_t* at = m_positions.data() + (forward ? front.fed : front.named);
        const std::uint32_t* end = at + (forward ? front.fedCount : front.namedCount);
        for (; at != end; ++at) {
            const std::uint32_t next = forward ? m_entries[*at].name : m_entries[*at].wire;
            if (mark(next))
                m_queue.push_back(next);
        }
    }
    return m_queue;
}

std::vector<std::string_view> AssignGraph::walkViews(std::string_view name, bool forward) const
{
    const std::vector<std::uint32_t>& ids = walk(node(name), forward);
    std::vector<std::string_view> result;
    result.reserve(ids.size());
    for (std::size_t i = 1; i < ids.size(); ++i)
        result.push_back(m_nodes[ids[i]].name);
    return result;
}

std::vector<std::string_view> AssignGraph::forwardViews(std::string_view name) const
{
    return walkViews(name, true);
}

std::vector<std::uint32_t> AssignGraph::forwardNodes(std::string_view name) const
{
    const std::vector<std::uint32_t>& ids = walk(node(name), true);
    // An empty walk has no start to skip, and begin() + 1 on it would be undefined.
    return ids.empty() ? std::vector<std::uint32_t>() : std::vector<std::uint32_t>(ids.begin() + 1, ids.end());
}

std::vector<std::string_view> AssignGraph::backwardViews(std::string_view name) const
{
    return walkViews(name, false);
}

StringList AssignGraph::forward(const String& name) const
{
    StringList result;
    for (std::string_view member : forwardViews(name))
        result.push_back(String(std::string(member)));
    return result;
}

StringList AssignGraph::backward(const String& name) const
{
    StringList result;
    for (std::string_view member : backwardViews(name))
        result.push_back(String(std::string(member)));
    return result;
}

StringList AssignGraph::group(const String& name) const
{
    StringList result;
    for (std::string_view member : groupViews(name))
        result.push_back(String(std::string(member)));
    return result;
}

const std::vector<std::string_view>& AssignGraph::groupViews(std::string_view name) const
{
    static const std::vector<std::string_view> none;
    const Group* group = groupOf(node(name));
    return group ? group->names : none;
}

// The reference points into the kept group, not the shared queue, so it survives further walks,
// such as those a visit callback of anyOfGroup() starts.
const std::vector<std::uint32_t>& AssignGraph::groupNodes(std::string_view name) const
{
    static const std::vector<std::uint32_t> none;
    const Group* group = groupOf(node(name));
    return group ? group->nodes : none;
}

const AssignGraph::Group* AssignGraph::groupOf(std::uint32_t start) const
{
    if (start == noNode || (m_nodes[start].namedCount == 0 && m_nodes[start].fedCount == 0))
        return nullptr; // most nets take part in no assign
    if (m_nodes[start].group != noPart)
        return &m_groups[m_nodes[start].group];
    m_nodes[start].group = static_cast<std::uint32_t>(m_groups.size());
    m_groups.emplace_back();
    std::vector<std::uint32_t>& result = m_groups.back().nodes;
    // Marked: in the queue or in the result.
    newWalk();
    mark(start);
    m_queue.clear();
    m_queue.push_back(start);
    // With entry 0 as a fed by b and entry 1 as b fed by VDD, group(a) first queues b. At b, entry
    // 0 leads back to the marked a, entry 1 puts VDD in the result, and b follows once its entries
    // are done, giving VDD, b.
    for (std::size_t head = 0; head < m_queue.size(); ++head) {
        const std::uint32_t frontId = m_queue[head];
        const Node& front = m_nodes[frontId];
        const bool frontIsSupply = isSupply(frontId);
        // The entries naming the front or fed by it, in assign-list order.
        const std::uint32_t* named = m_positions.data() + front.named;
        const std::uint32_t* fed = m_positions.data() + front.fed;
        const std::uint32_t namedCount = front.namedCount, fedCount = front.fedCount;
        std::uint32_t i = 0, j = 0;
        while (i < namedCount || j < fedCount) {
            std::uint32_t candidate;
            bool toResult = false;
            if (j == fedCount || (i < namedCount && named[i] <= fed[j])) {
                const std::uint32_t at = named[i++];
                if (j < fedCount && fed[j] == at)
                    ++j; // an entry naming the front is not looked at as fed by it
                candidate = m_entries[at].wire;
                // A supply met as a source is listed but not queued, so the other nets it feeds
                // are not pulled in through it.
                toResult = isSupply(candidate);
            } else {
                candidate = m_entries[fed[j++]].name;
                // When the front is a supply, the nets it feeds are listed and not followed
                // further.
                toResult = frontIsSupply;
            }
            if (!mark(candidate))
                continue;
            if (toResult)
                result.push_back(candidate);
            else
                m_queue.push_back(candidate);
        }
        // The net itself (the first front) is not a member of its group.
        if (head > 0)
            result.push_back(frontId);
    }
    std::vector<std::string_view>& names = m_groups.back().names;
    names.reserve(result.size());
    for (std::uint32_t id : result)
        names.push_back(m_nodes[id].name);
    return &m_groups.back();
}

wire* AssignGraph::wireOf(QuildaApi* api, std::uint32_t id) const
{
    const Node& n = m_nodes[id];
    if (!n.found)
        n.found = findWire(api, n.name.data());
    return n.found;
}

// The passes must keep their order: join nets across entries without a supply, set the bits at the
// roots, then store each net's root. Bits set before the last join could sit on a node that is no
// longer a root. A part touching both supplies ends with 1 | 2 = 3.
const std::vector<unsigned char>& AssignGraph::supplies() const
{
    if (m_supplies)
        return *m_supplies;
    m_supplies = std::make_unique<std::vector<unsigned char>>();
    // Parts over the node numbers; the supply nets join none.
    std::vector<std::uint32_t> parent(m_nodes.size());
    for (std::uint32_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    auto root = [&](std::uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const Entry& e : m_entries) {
        if (!isSupply(e.name) && !isSupply(e.wire))
            parent[root(e.name)] = root(e.wire);
    }
    std::vector<unsigned char>& supplies = *m_supplies;
    supplies.assign(parent.size(), 0);
    for (const Entry& e : m_entries) {
        const bool nameSupply = isSupply(e.name);
        // Only an entry with exactly one supply end says something about a part.
        if (nameSupply == isSupply(e.wire))
            continue;
        const std::uint32_t supply = nameSupply ? e.name : e.wire;
        supplies[root(nameSupply ? e.wire : e.name)] |= supply == m_vdd ? 1 : 2;
    }
    for (std::uint32_t i = 0; i < m_nodes.size(); ++i) {
        // Supply nodes keep noPart, which is no index into the result; groupHas() answers for them
        // before it gets there.
        if (!isSupply(i))
            m_nodes[i].part = root(i);
    }
    return supplies;
}

bool AssignGraph::groupHas(std::string_view name, std::string_view supply) const
{
    const std::uint32_t id = node(name);
    // The noNode test is needed: a supply that no assign mentions has noNode as its id, so
    // isSupply(noNode) can be true.
    if (id != noNode && isSupply(id)) {
        for (std::string_view member : groupViews(name)) {
            if (member == supply)
                return true;
        }
        return false;
    }
    if (id == noNode || (supply != "VDD" && supply != "GND"))
        return false;
    // This call must come before the read of part, which it fills.
    const std::vector<unsigned char>& parts = supplies();
    return (parts[m_nodes[id].part] & (supply == "VDD" ? 1 : 2)) != 0;
}

// A graph built here lives in `local`, so the reference is good only while the caller keeps that
// pointer.
const AssignGraph& AssignGraph::of(QuildaApi* api, std::unique_ptr<AssignGraph>& local)
{
    if (api && api->assignGraph)
        return *api->assignGraph;
    local = std::make_unique<AssignGraph>(api ? api->assigns : nullptr);
    return *local;
}
