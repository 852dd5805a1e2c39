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
    // Inserts unless the name is there already (false): one probe.
    bool insertNew(const QString& name, CellObject* cell);
    void clear();
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    // Cells the table holds before it grows.
    int capacity() const { return int(cells.size() * 4 / 5); }
    // Room for `n` cells at once; squeeze leaves the least room for those in.
    void reserve(int n);
    void squeeze();

private:
    std::size_t slotOf(const QString& name, std::uint32_t hash) const;
    // Room for one more cell.
    void makeRoom();
    // The cells again over `slotCount` (a power of two) slots.
    void rehash(std::size_t slotCount);

    std::vector<CellObject*> cells;
    std::vector<std::uint32_t> hashes;
    int count = 0;
};
