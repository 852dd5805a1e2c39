#include "AssignGraph.h"

#include <deque>
#include <unordered_set>

#include "netlist/quilda_api.h"

namespace {

QuildaApi* scopeApi = nullptr;
const AssignGraph* scopeGraph = nullptr;

bool isSupply(std::string_view name)
{
    return name == "VDD" || name == "GND";
}

} // namespace

AssignGraph::AssignGraph(const clist_io* assigns)
{
    if (!assigns)
        return;
    m_entries.reserve(assigns->count);
    m_nodes.reserve(2 * assigns->count);
    // Count the entries of each name, then lay the ranges out one after the
    // other and fill them in list order. Entries without a name or a wire
    // match nothing.
    for (const CellPort* p = assigns->head; p; p = p->next) {
        m_entries.emplace_back(p->name ? std::string_view(p->name) : std::string_view(),
                               p->wireName ? std::string_view(p->wireName) : std::string_view());
        Node& named = m_nodes[m_entries.back().first];
        named.namedCount += p->name ? 1 : 0;
        Node& fed = m_nodes[m_entries.back().second];
        fed.fedCount += p->wireName ? 1 : 0;
    }
    std::uint32_t next = 0;
    for (auto& [name, node] : m_nodes) {
        node.named = next;
        next += node.namedCount;
        node.fed = next;
        next += node.fedCount;
        node.namedCount = node.fedCount = 0;
    }
    m_positions.resize(next);
    std::uint32_t at = 0;
    for (const CellPort* p = assigns->head; p; p = p->next, ++at) {
        if (p->name) {
            Node& n = m_nodes[m_entries[at].first];
            m_positions[n.named + n.namedCount++] = at;
        }
        if (p->wireName) {
            Node& n = m_nodes[m_entries[at].second];
            m_positions[n.fed + n.fedCount++] = at;
        }
    }
}

AssignGraph::Positions AssignGraph::positions(std::string_view key, bool byName) const
{
    auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        return Positions();
    const Node& n = it->second;
    return byName ? Positions{m_positions.data() + n.named, n.namedCount}
                  : Positions{m_positions.data() + n.fed, n.fedCount};
}

StringList AssignGraph::walk(const String& name, bool forward) const
{
    // Forward: the entries fed by the front give their names; backward: the
    // entries naming the front give their wires.
    StringList result;
    if (positions(name, !forward).empty())
        return result; // most nets take part in no assign
    std::unordered_set<std::string_view> found;
    std::deque<std::string_view> queue{std::string_view(name)};
    while (!queue.empty()) {
        const std::string_view front = queue.front();
        queue.pop_front();
        for (std::uint32_t at : positions(front, !forward)) {
            const std::string_view next = forward ? m_entries[at].first : m_entries[at].second;
            if (next == std::string_view(name) || !found.insert(next).second)
                continue;
            queue.push_back(next);
            result.push_back(String(std::string(next)));
        }
    }
    return result;
}

StringList AssignGraph::forward(const String& name) const
{
    return walk(name, true);
}

StringList AssignGraph::backward(const String& name) const
{
    return walk(name, false);
}

StringList AssignGraph::group(const String& name) const
{
    StringList result;
    for (std::string_view member : groupViews(name))
        result.push_back(String(std::string(member)));
    return result;
}

const std::vector<std::string_view>& AssignGraph::groupViews(const String& name) const
{
    static const std::vector<std::string_view> none;
    if (positions(name, true).empty() && positions(name, false).empty())
        return none; // most nets take part in no assign
    auto cached = m_groups.find(name);
    if (cached != m_groups.end())
        return cached->second;
    std::vector<std::string_view>& result = m_groups[name];
    std::unordered_set<std::string_view> seen{std::string_view(name)}; // in the queue or in the result
    std::deque<std::string_view> queue{std::string_view(name)};
    bool first = true;
    while (!queue.empty()) {
        const std::string_view front = queue.front();
        const bool frontIsSupply = isSupply(front);
        // The entries naming the front or fed by it, in assign-list order.
        const Positions named = positions(front, true);
        const Positions fed = positions(front, false);
        std::size_t i = 0, j = 0;
        while (i < named.size() || j < fed.size()) {
            std::string_view candidate;
            bool toResult = false;
            if (j == fed.size() || (i < named.size() && named[i] <= fed[j])) {
                const std::uint32_t at = named[i++];
                if (j < fed.size() && fed[j] == at)
                    ++j; // an entry naming the front is not looked at as fed by it
                candidate = m_entries[at].second;
                toResult = isSupply(candidate);
            } else {
                candidate = m_entries[fed[j++]].first;
                toResult = frontIsSupply;
            }
            if (!seen.insert(candidate).second)
                continue;
            if (toResult)
                result.push_back(candidate);
            else
                queue.push_back(candidate);
        }
        // The net itself (the first front) is not a member of its group.
        if (!first)
            result.push_back(front);
        first = false;
        queue.pop_front();
    }
    return result;
}

const std::vector<unsigned char>& AssignGraph::supplies() const
{
    if (m_supplies)
        return *m_supplies;
    m_supplies = std::make_unique<std::vector<unsigned char>>();
    std::vector<std::uint32_t> parent;
    // Every name of an entry has a node.
    auto id = [&](std::string_view name) {
        const Node& n = m_nodes.find(name)->second;
        if (n.part == noPart) {
            n.part = static_cast<std::uint32_t>(parent.size());
            parent.push_back(n.part);
        }
        return n.part;
    };
    auto root = [&](std::uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const auto& [name, source] : m_entries) {
        if (!isSupply(name) && !isSupply(source)) {
            const std::uint32_t a = root(id(name));
            const std::uint32_t b = root(id(source));
            parent[a] = b;
        }
        else if (!isSupply(name))
            id(name);
        else if (!isSupply(source))
            id(source);
    }
    std::vector<unsigned char>& supplies = *m_supplies;
    supplies.assign(parent.size(), 0);
    for (const auto& [name, source] : m_entries) {
        const bool nameSupply = isSupply(name);
        if (nameSupply == isSupply(source))
            continue;
        const std::string_view supply = nameSupply ? name : source;
        supplies[root(id(nameSupply ? source : name))] |= supply == "VDD" ? 1 : 2;
    }
    for (const auto& [name, node] : m_nodes) {
        if (node.part != noPart)
            node.part = root(node.part);
    }
    return supplies;
}

bool AssignGraph::groupHas(std::string_view name, std::string_view supply) const
{
    if (isSupply(name)) {
        for (std::string_view member : groupViews(String(std::string(name)))) {
            if (member == supply)
                return true;
        }
        return false;
    }
    const std::vector<unsigned char>& parts = supplies();
    auto it = m_nodes.find(name);
    if (it == m_nodes.end() || it->second.part == noPart)
        return false;
    return (parts[it->second.part] & (supply == "VDD" ? 1 : supply == "GND" ? 2 : 0)) != 0;
}

const AssignGraph& AssignGraph::of(QuildaApi* api, std::unique_ptr<AssignGraph>& local)
{
    if (api && api == scopeApi && scopeGraph)
        return *scopeGraph;
    local = std::make_unique<AssignGraph>(api ? api->assigns : nullptr);
    return *local;
}

AssignGraph::Scope::Scope(QuildaApi* api, const AssignGraph& graph)
    : m_previousApi(scopeApi), m_previousGraph(scopeGraph)
{
    scopeApi = api;
    scopeGraph = &graph;
}

AssignGraph::Scope::~Scope()
{
    scopeApi = m_previousApi;
    scopeGraph = m_previousGraph;
}
