#include "AssignGraph.h"

#include <deque>
#include <unordered_set>

#include "quilda_api.h"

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
    for (const CellPort* p = assigns->head; p; p = p->next) {
        const std::uint32_t at = static_cast<std::uint32_t>(m_entries.size());
        m_entries.emplace_back(p->name ? std::string_view(p->name) : std::string_view(),
                               p->wireName ? std::string_view(p->wireName) : std::string_view());
        // Entries without a name or a wire match nothing.
        if (p->name)
            m_byName[p->name].push_back(at);
        if (p->wireName)
            m_byWire[p->wireName].push_back(at);
    }
}

const std::vector<std::uint32_t>& AssignGraph::positions(const Index& index, std::string_view key)
{
    static const std::vector<std::uint32_t> none;
    auto it = index.find(key);
    return it == index.end() ? none : it->second;
}

StringList AssignGraph::walk(const String& name, bool forward) const
{
    // Forward: the entries fed by the front give their names; backward: the
    // entries naming the front give their wires.
    const Index& index = forward ? m_byWire : m_byName;
    StringList result;
    if (positions(index, name).empty())
        return result; // most nets take part in no assign
    std::unordered_set<std::string_view> found;
    std::deque<std::string_view> queue{std::string_view(name)};
    while (!queue.empty()) {
        const std::string_view front = queue.front();
        queue.pop_front();
        for (std::uint32_t at : positions(index, front)) {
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
    if (positions(m_byName, name).empty() && positions(m_byWire, name).empty())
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
        const std::vector<std::uint32_t>& named = positions(m_byName, front);
        const std::vector<std::uint32_t>& fed = positions(m_byWire, front);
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

const AssignGraph::Parts& AssignGraph::parts() const
{
    if (m_parts)
        return *m_parts;
    m_parts = std::make_unique<Parts>();
    Parts& p = *m_parts;
    std::vector<std::uint32_t> parent;
    auto id = [&](std::string_view name) {
        auto [it, added] = p.partOf.emplace(name, static_cast<std::uint32_t>(parent.size()));
        if (added)
            parent.push_back(it->second);
        return it->second;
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
    p.supplies.assign(parent.size(), 0);
    for (const auto& [name, source] : m_entries) {
        const bool nameSupply = isSupply(name);
        if (nameSupply == isSupply(source))
            continue;
        const std::string_view supply = nameSupply ? name : source;
        p.supplies[root(p.partOf[nameSupply ? source : name])] |= supply == "VDD" ? 1 : 2;
    }
    for (auto& [name, part] : p.partOf)
        part = root(part);
    return p;
}

bool AssignGraph::groupHas(const String& name, const String& supply) const
{
    if (isSupply(name)) {
        for (const String& member : group(name)) {
            if (member == supply)
                return true;
        }
        return false;
    }
    const Parts& p = parts();
    auto it = p.partOf.find(std::string_view(name));
    if (it == p.partOf.end())
        return false;
    return (p.supplies[it->second] & (supply == "VDD" ? 1 : supply == "GND" ? 2 : 0)) != 0;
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
