#pragma once

// An ordered list of netlist elements, held by value, with three indexes:
// by instance name (the first element entered under a name keeps it), by
// element type and by FPGA cell (any number of elements per key, in the
// order they were entered). The indexes keep the texts an element had when
// it was entered; after editing name, type or cell in place, call
// resetMap(). The indexes are built from the whole list on the first lookup
// after a reset and then follow additions and removals. Element addresses stay valid while other elements come and go.
//
// CellInstance holds two of these lists by value, so every member is defined
// out of line, where CellInstance is complete.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/List.h"
#include "text/String.h"
#include "text/StringList.h"

class CellInstance;

class CellInstanceList : public List<CellInstance>
{
public:
    CellInstanceList();
    CellInstanceList(const CellInstanceList& other);
    CellInstanceList(CellInstanceList&& other) noexcept;
    CellInstanceList& operator=(const CellInstanceList& other);
    CellInstanceList& operator=(CellInstanceList&& other) noexcept;
    ~CellInstanceList();

    // Appends a deep copy and enters it into the indexes.
    void push_back(const CellInstance& element);
    // Appends the element itself (moved in) and enters it into the indexes.
    void push_back(CellInstance&& element);
    void append(const CellInstanceList& other);
    // Enters an element of this list into the indexes (the name only when it
    // is not present yet).
    void mapVar(CellInstance* element);
    void unmapVar(const CellInstance& element);
    // Removes every element equal to the given one (name, type, cell, table).
    void remove(const CellInstance& element);
    // Removes the elements given by address (in any order, repeats
    // allowed) in one sweep and rebuilds the indexes.
    void removeElements(std::vector<const CellInstance*> elements);
    void resetMap();
    void clear();

    void sortByName();
    void sortByMarkGlobalIndex();
    void sortByType();
    void sortByCell();
    void sortByMarkIndex();

    // Assigns the element of that name, or appends a copy; the stored element.
    CellInstance* add(const CellInstance& element);

    CellInstance* getByName(const String& name);
    const CellInstance* getByNameC(const String& name) const;
    // Throws std::out_of_range when there is no element of that name.
    CellInstance* get(const String& name);
    bool hasName(const String& name) const;
    bool hasCell(const String& cell) const;
    bool hasType(const String& type) const;
    CellInstance* getByType(const String& type);
    CellInstance* getByCell(const String& cell);
    List<CellInstance*> getByTypeAll(const String& type);
    List<CellInstance*> getByCellAll(const String& cell);
    CellInstance* getByTypeAndRole(const String& type, unsigned role);
    CellInstance* getByCellAndRole(const String& cell, unsigned role);
    CellInstance* getByPartialName(const String& text);
    CellInstance* getByPartialType(const String& text);
    CellInstance* getByRole(unsigned role);
    CellInstance* getByRoleAndCellType(unsigned role, unsigned kind);
    CellInstance* getIo(unsigned role, unsigned direction, StringList excludedTypes);
    CellInstance* getCombinational();
    CellInstance* getSequential();

    StringList getNames() const;
    StringList getTypes() const;
    StringList getCells() const;

    // One copy per element type (types in ascending byte order), followed by
    // the new types found in IP internals and joined components when asked.
    CellInstanceList getUniqsByType(bool descendIp, bool descendJoined, bool withBlackBoxes);
    // The same over the lists one after the other, as if they were appended
    // into one list, without copying them.
    static CellInstanceList getUniqsByType(const std::vector<const CellInstanceList*>& lists, bool descendIp,
                                           bool descendJoined, bool withBlackBoxes);

private:
    using Index = std::map<std::string, std::vector<CellInstance*>>;

    static void indexRemoveFirstEqual(Index& index, const std::string& key, const CellInstance& element);
    static void indexRemoveElement(Index& index, const std::string& key, const CellInstance* element);
    void copyFrom(const CellInstanceList& other);
    void takeFrom(CellInstanceList& other);

    // The indexes live apart and only once a list is used: every element
    // holds two lists (its joined components, its IP internals), mostly
    // empty, and they should cost a pointer each.
    struct Indexes
    {
        std::unordered_map<std::string, CellInstance*> nameIndex;
        Index typeIndex;
        Index cellIndex;
    };
    Indexes& ix() const;
    static void enter(Indexes& ix, CellInstance* element);
    mutable std::unique_ptr<Indexes> indexes;
};

#include "CellInstance.h"
