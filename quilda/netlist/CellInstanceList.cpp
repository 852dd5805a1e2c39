/*
 * Keeps a list of elements together with lookup indexes by name, type and cell that point into its
 * nodes. The indexes are built by ix() on the first lookup; after that push_back extends them,
 * remove edits them, and bulk changes such as sorting drop them for a later rebuild. List nodes
 * keep their addresses when relinked, which is what makes stored pointers workable. The index keys
 * are copies of the texts, so code that changes an element's name, type or cell in place must call
 * resetMap before the next lookup.
 */
#include "CellInstanceList.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A stable sort of the list by an integer key, as std::list::sort gives it,
// with the keys read once into a vector: the nodes are relinked in one pass
// instead of being walked by a merge sort on a long list.
template <class Key>
void sortByKey(std::list<CellInstance>& list, Key key)
{
    std::vector<std::pair<std::uint32_t, std::list<CellInstance>::iterator>> order;
    order.reserve(list.size());
    for (auto it = list.begin(); it != list.end(); ++it)
        order.emplace_back(key(*it), it);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Moving every node to the end in sorted order leaves the whole list sorted after one pass.
    // Splicing only relinks, so the iterators not yet used stay valid. Keys 2, 1, 1 come out as 1,
    // 1, 2 with the two equal ones in their old order.
    for (const auto& entry : order)
        list.splice(list.end(), list, entry.second);
}

} // namespace

CellInstanceList::CellInstanceList() = default;

CellInstanceList::CellInstanceList(const CellInstanceList& other) : List<CellInstance>()
{
    copyFrom(other);
}

CellInstanceList::CellInstanceList(CellInstanceList&& other) noexcept : List<CellInstance>()
{
    takeFrom(other);
}

CellInstanceList& CellInstanceList::operator=(const CellInstanceList& other)
{
    if (this != &other) {
        // Copying first means that a failure while copying leaves this list as it was.
        CellInstanceList copy(other);
        takeFrom(copy);
    }
    return *this;
}

CellInstanceList& CellInstanceList::operator=(CellInstanceList&& other) noexcept
{
    if (this != &other)
        takeFrom(other);
    return *this;
}

CellInstanceList::~CellInstanceList() = default;

void CellInstanceList::copyFrom(const CellInstanceList& other)
{
    for (const CellInstance& element : other)
        List<CellInstance>::push_back(element);
    // The elements were added through the base class, past mapVar, so any indexes would lack them.
    // The other list's indexes can't be copied, as they point to its own nodes.
    resetMap();
}

// The other list ends empty and without indexes, ready for use. It must not be this list, whose
// elements would be cleared before the splice; the callers check or pass a fresh object.
void CellInstanceList::takeFrom(CellInstanceList& other)
{
    // Nodes move with their addresses, so the indexes stay valid.
    List<CellInstance>::clear();
    std::list<CellInstance>::splice(end(), other);
    indexes = std::move(other.indexes);
}

// Builds the indexes from the whole list on first use. A const lookup may therefore write to the
// object, so first lookups from several threads need a lock. The const_cast lets the non-const
// lookups hand out pointers that can be changed.
CellInstanceList::Indexes& CellInstanceList::ix() const
{
    if (!indexes) {
        indexes = std::make_unique<Indexes>();
        for (const CellInstance& element : *this)
            enter(*indexes, const_cast<CellInstance*>(&element));
    }
    return *indexes;
}

// The name index keeps the first element entered under a name, as emplace leaves an existing entry
// alone. The type and cell indexes collect all elements of a key in the order they are entered.
void CellInstanceList::enter(Indexes& ix, CellInstance* element)
{
    ix.nameIndex.emplace(element->name, element);
    ix.typeIndex[element->type].push_back(element);
    ix.cellIndex[element->cell].push_back(element);
}

void CellInstanceList::push_back(const CellInstance& element)
{
    List<CellInstance>::push_back(element);
    // The stored element is entered, not the argument, because the indexes must point to the node
    // that lives in the list.
    mapVar(&back());
}

void CellInstanceList::push_back(CellInstance&& element)
{
    List<CellInstance>::push_back(std::move(element));
    mapVar(&back());
}

// Appending a list to itself goes through a copy; otherwise each push would extend the list being
// walked and the loop would not end.
void CellInstanceList::append(const CellInstanceList& other)
{
    if (&other == this) {
        const CellInstanceList copy(other);
        append(copy);
        return;
    }
    for (const CellInstance& element : other)
        push_back(element);
}

void CellInstanceList::mapVar(CellInstance* element)
{
    // Without indexes there is nothing to follow: they are built from the
    // whole list on first use.
    if (!element || !indexes)
        return;
    enter(*indexes, element);
}

// Compares by value, so the element passed in may be a copy of the listed one. At most one entry
// goes, the first equal one.
void CellInstanceList::indexRemoveFirstEqual(Index& index, const std::string& key, const CellInstance& element)
{
    auto it = index.find(key);
    if (it == index.end())
        return;
    auto& entries = it->second;
    auto found = std::find_if(entries.begin(), entries.end(), [&](const CellInstance* e) { return *e == element; });
    if (found != entries.end())
        entries.erase(found);
    // A key without elements is dropped, because hasType, hasCell, getTypes and getCells look only
    // at the keys.
    if (entries.empty())
        index.erase(it);
}

// Matches by address, unlike indexRemoveFirstEqual, so equal elements elsewhere in the list keep
// their entries.
void CellInstanceList::indexRemoveElement(Index& index, const std::string& key, const CellInstance* element)
{
    auto it = index.find(key);
    if (it == index.end())
        return;
    auto& entries = it->second;
    entries.erase(std::remove(entries.begin(), entries.end(), element), entries.end());
    if (entries.empty())
        index.erase(it);
}

// Changes only the indexes; the element itself stays in the list. Without indexes there is nothing
// to take out.
void CellInstanceList::unmapVar(const CellInstance& element)
{
    if (!indexes)
        return;
    ix().nameIndex.erase(element.name);
    indexRemoveFirstEqual(ix().typeIndex, element.type, element);
    indexRemoveFirstEqual(ix().cellIndex, element.cell, element);
}

// Removes every element equal to the argument in name, type, cell and table, even when their ports
// or flags differ.
void CellInstanceList::remove(const CellInstance& element)
{
    // Copy the key texts first: the argument may be one of the removed elements.
    const CellInstance key = element;
    std::set<const CellInstance*> removed;
    for (const CellInstance& e : *this) {
        if (e == key)
            removed.insert(&e);
    }
    if (removed.empty())
        return;
    auto named = ix().nameIndex.find(key.name);
    // Decided before any node is erased, while the pointer in the name entry still refers to a
    // living element.
    const bool nameEntryRemoved = named != ix().nameIndex.end() && removed.count(named->second);
    for (auto it = begin(); it != end();) {
        if (!removed.count(&*it)) {
            ++it;
            continue;
        }
        // The index entries go first, since the type and cell texts are read from the node that
        // erase destroys.
        indexRemoveElement(ix().typeIndex, it->type, &*it);
        indexRemoveElement(ix().cellIndex, it->cell, &*it);
        it = erase(it);
    }
    if (nameEntryRemoved) {
        ix().nameIndex.erase(key.name);
        // Another element of that name takes the entry over.
        for (CellInstance& e : *this) {
            // The search starts at the front, so the first remaining element of the name gets the
            // entry, as in a fresh build.
            if (e.name == key.name) {
                ix().nameIndex.emplace(e.name, &e);
                break;
            }
        }
    }
}

// Removes by address, not by equality. The vector is taken by value so it can be sorted here for a
// binary search per node, which keeps a large removal to one pass. Pointers to elements outside
// this list have no effect.
void CellInstanceList::removeElements(std::vector<const CellInstance*> elements)
{
    if (elements.empty())
        return;
    std::sort(elements.begin(), elements.end());
    for (auto it = begin(); it != end();) {
        const CellInstance* element = &*it;
        it = std::binary_search(elements.begin(), elements.end(), element) ? erase(it) : std::next(it);
    }
    // The indexes may still point to erased nodes, so they are dropped as a whole.
    resetMap();
}

// Drops the indexes; the next lookup rebuilds them from the current list.
void CellInstanceList::resetMap()
{
    indexes.reset();
}

void CellInstanceList::clear()
{
    List<CellInstance>::clear();
    // The indexes would otherwise keep pointers to the destroyed elements.
    indexes.reset();
}

void CellInstanceList::sortByName()
{
    std::list<CellInstance>::sort([](const CellInstance& a, const CellInstance& b) { return a.name < b.name; });
    // Sorting keeps the node addresses, but the order within the indexes and the first element of
    // a repeated name follow the old list order. The same holds for the other sorts.
    resetMap();
}

void CellInstanceList::sortByMarkGlobalIndex()
{
    sortByKey(*this, [](const CellInstance& e) { return e.markGlobalIndex; });
    resetMap();
}

void CellInstanceList::sortByType()
{
    std::list<CellInstance>::sort([](const CellInstance& a, const CellInstance& b) { return a.type < b.type; });
    resetMap();
}

void CellInstanceList::sortByCell()
{
    std::list<CellInstance>::sort([](const CellInstance& a, const CellInstance& b) { return a.cell < b.cell; });
    resetMap();
}

void CellInstanceList::sortByMarkIndex()
{
    sortByKey(*this, [](const CellInstance& e) { return e.markIndex; });
    resetMap();
}

// An element of the same name is overwritten in place, keeping its position and address; otherwise
// the new one is appended. The returned pointer is to the element in the list, not to the
// argument.
CellInstance* CellInstanceList::add(const CellInstance& element)
{
    if (CellInstance* existing = getByName(element.name)) {
        *existing = element;
        return existing;
    }
    push_back(element);
    return &back();
}

CellInstance* CellInstanceList::getByName(const String& name)
{
    auto it = ix().nameIndex.find(name);
    return it == ix().nameIndex.end() ? nullptr : it->second;
}

const CellInstance* CellInstanceList::getByNameC(const String& name) const
{
    auto it = ix().nameIndex.find(name);
    return it == ix().nameIndex.end() ? nullptr : it->second;
}

// For callers that require the element: a missing name throws instead of giving null as getByName
// does.
CellInstance* CellInstanceList::get(const String& name)
{
    if (CellInstance* element = getByName(name))
        return element;
    throw std::out_of_range("Variable with a given name does not exist in the container");
}

bool CellInstanceList::hasName(const String& name) const
{
    return ix().nameIndex.count(name) != 0;
}

bool CellInstanceList::hasCell(const String& cell) const
{
    return ix().cellIndex.count(cell) != 0;
}

bool CellInstanceList::hasType(const String& type) const
{
    return ix().typeIndex.count(type) != 0;
}

CellInstance* CellInstanceList::getByType(const String& type)
{
    auto it = ix().typeIndex.find(type);
    return it == ix().typeIndex.end() || it->second.empty() ? nullptr : it->second.front();
}

CellInstance* CellInstanceList::getByCell(const String& cell)
{
    auto it = ix().cellIndex.find(cell);
    return it == ix().cellIndex.end() || it->second.empty() ? nullptr : it->second.front();
}

// Returns a list of its own, so a caller can go on looping over it if the indexes are dropped. The
// pointers hold as long as their elements stay in the list.
List<CellInstance*> CellInstanceList::getByTypeAll(const String& type)
{
    List<CellInstance*> result;
    auto it = ix().typeIndex.find(type);
    if (it != ix().typeIndex.end())
        result.assign(it->second.begin(), it->second.end());
    return result;
}

List<CellInstance*> CellInstanceList::getByCellAll(const String& cell)
{
    List<CellInstance*> result;
    auto it = ix().cellIndex.find(cell);
    if (it != ix().cellIndex.end())
        result.assign(it->second.begin(), it->second.end());
    return result;
}

// Takes the first element with the role among those of the type, in index order; null when the
// type or the role is missing.
CellInstance* CellInstanceList::getByTypeAndRole(const String& type, unsigned role)
{
    for (CellInstance* e : getByTypeAll(type)) {
        if (e->role == role)
            return e;
    }
    return nullptr;
}

CellInstance* CellInstanceList::getByCellAndRole(const String& cell, unsigned role)
{
    for (CellInstance* e : getByCellAll(cell)) {
        if (e->role == role)
            return e;
    }
    return nullptr;
}

// Walks the list, because the indexes find whole texts only; the first match in list order wins.
CellInstance* CellInstanceList::getByPartialName(const String& text)
{
    for (CellInstance& e : *this) {
        if (e.name.contains(text, String::Plain))
            return &e;
    }
    return nullptr;
}

CellInstance* CellInstanceList::getByPartialType(const String& text)
{
    for (CellInstance& e : *this) {
        if (e.type.contains(text, String::Plain))
            return &e;
    }
    return nullptr;
}

CellInstance* CellInstanceList::getByRole(unsigned role)
{
    for (CellInstance& e : *this) {
        if (e.role == role)
            return &e;
    }
    return nullptr;
}

CellInstance* CellInstanceList::getByRoleAndCellType(unsigned role, unsigned kind)
{
    for (CellInstance& e : *this) {
        if (e.role == role && e.kind == kind)
            return &e;
    }
    return nullptr;
}

CellInstance* CellInstanceList::getIo(unsigned role, unsigned direction, StringList excludedTypes)
{
    for (CellInstance& e : *this) {
        if (e.kind != CellInstance::IO || e.role != role || e.direction != direction)
            continue;
        // Types are excluded by their whole text, and an empty list excludes nothing.
        if (std::find(excludedTypes.begin(), excludedTypes.end(), e.type) != excludedTypes.end())
            continue;
        return &e;
    }
    return nullptr;
}

CellInstance* CellInstanceList::getCombinational()
{
    for (CellInstance& e : *this) {
        if (e.usesLut)
            return &e;
    }
    return nullptr;
}

CellInstance* CellInstanceList::getSequential()
{
    for (CellInstance& e : *this) {
        if (e.usesReg)
            return &e;
    }
    return nullptr;
}

StringList CellInstanceList::getNames() const
{
    // The set gives each name once and in ascending order, whatever the order of the list.
    std::set<std::string> names;
    for (const CellInstance& e : *this)
        names.insert(e.name);
    StringList result;
    for (const std::string& n : names)
        result.push_back(String(n));
    return result;
}

StringList CellInstanceList::getTypes() const
{
    // Reads the index keys, so each type appears once however many elements have it.
    StringList result;
    for (const auto& entry : ix().typeIndex)
        result.push_back(String(entry.first));
    return result;
}

StringList CellInstanceList::getCells() const
{
    StringList result;
    for (const auto& entry : ix().cellIndex)
        result.push_back(String(entry.first));
    return result;
}

CellInstanceList CellInstanceList::getUniqsByType(bool descendIp, bool descendJoined, bool withBlackBoxes)
{
    return getUniqsByType({this}, descendIp, descendJoined, withBlackBoxes);
}

// Copies one element per type into a new list and, when asked, goes into the nested lists of those
// chosen elements. Nested lists of later elements with the same type are not visited. When several
// lists are given, an earlier list wins.
CellInstanceList CellInstanceList::getUniqsByType(const std::vector<const CellInstanceList*>& lists, bool descendIp,
                                                  bool descendJoined, bool withBlackBoxes)
{
    // The first element of each type, types in ascending byte order.
    std::map<std::string, const CellInstance*> firstByType;
    for (const CellInstanceList* list : lists) {
        for (const CellInstance& e : *list)
            firstByType.emplace(e.type, &e);
    }
    CellInstanceList result;
    // Runs the same selection on a nested list, to any depth, and takes over only types the result
    // does not have yet.
    auto takeNew = [&](const CellInstanceList& nested) {
        const CellInstanceList uniques = getUniqsByType({&nested}, descendIp, descendJoined, withBlackBoxes);
        for (const CellInstance& e : uniques) {
            if (result.hasType(e.type))
                continue;
            if (!withBlackBoxes && e.kind == CellInstance::BLACK_BOX)
                continue;
            result.push_back(e);
        }
    };
    for (const auto& [type, e] : firstByType) {
        // The skip comes before the descent, so the nested lists of a black box are left out with
        // it. If the first element of a type is a black box, later elements of that type are not
        // tried.
        if (!withBlackBoxes && e->kind == CellInstance::BLACK_BOX)
            continue;
        // A nested element may have brought this type in already. If A contains a B, that B is
        // taken while A is handled; the outer B is then not added, but its own nested lists are
        // still searched.
        if (!result.hasType(e->type))
            result.push_back(*e);
        if (descendIp && !e->subInstances.empty())
            takeNew(e->subInstances);
        if (descendJoined && !e->components.empty())
            takeNew(e->components);
    }
    return result;
}
