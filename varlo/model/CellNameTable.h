#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CellObject;

// A group's cells by name: an open-addressed table of cell pointers keyed by
// each cell's own name (which never changes once the cell is added), with
// the names' hashes alongside. About 12 bytes a cell instead of a hash
// node, its malloc header and a bucket. A name given again maps to the
// later cell, as in a hash's insert.
class CellNameTable
{
public:
    // The cell named `name`, or null.
    CellObject* value(const QString& name) const;
    bool contains(const QString& name) const { return value(name) != nullptr; }
    // `name` must be the cell's own name.
    void insert(const QString& name, CellObject* cell);
    void clear();
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }

private:
    std::size_t slotOf(const QString& name, std::uint32_t hash) const;
    void grow();

    std::vector<CellObject*> cells;
    std::vector<std::uint32_t> hashes;
    int count = 0;
};
