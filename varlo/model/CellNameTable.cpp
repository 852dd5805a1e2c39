#include "CellNameTable.h"

#include "CellData.h"
#include "CellObject.h"

#include <QHash>

#include <algorithm>

namespace {

// Qt's string hash, mixed: its low bits alone cluster for names that
// differ only in their last characters.
std::uint32_t hashOf(const QString& name)
{
    std::uint32_t h = std::uint32_t(qHash(name));
    h ^= h >> 16;
    h *= 0x85ebca6bU;
    h ^= h >> 13;
    h *= 0xc2b2ae35U;
    h ^= h >> 16;
    return h;
}

} // namespace

// The slot holding `name`, or the empty slot where it would go.
std::size_t CellNameTable::slotOf(const QString& name, std::uint32_t hash) const
{
    const std::size_t mask = cells.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const CellObject* cell = cells[i];
        if (!cell || (hashes[i] == hash && cell->data->name == name))
            return i;
    }
}

CellObject* CellNameTable::value(const QString& name) const
{
    if (count == 0)
        return nullptr;
    return cells[slotOf(name, hashOf(name))];
}

void CellNameTable::insert(const QString& name, CellObject* cell)
{
    makeRoom();
    const std::uint32_t hash = hashOf(name);
    const std::size_t i = slotOf(name, hash);
    if (!cells[i])
        ++count;
    cells[i] = cell;
    hashes[i] = hash;
}

bool CellNameTable::insertNew(const QString& name, CellObject* cell)
{
    makeRoom();
    const std::uint32_t hash = hashOf(name);
    const std::size_t i = slotOf(name, hash);
    if (cells[i])
        return false;
    ++count;
    cells[i] = cell;
    hashes[i] = hash;
    return true;
}

namespace {

// The fewest slotCount (a power of two, at least 16) that hold `n` cells at
// most four fifths full.
std::size_t slotsFor(std::size_t n)
{
    std::size_t slotCount = 16;
    while (slotCount * 4 < (n + 1) * 5)
        slotCount *= 2;
    return slotCount;
}

} // namespace

void CellNameTable::makeRoom()
{
    // Kept at most four fifths full, so every probe ends at an empty slot.
    if (std::size_t(count + 1) * 5 > cells.size() * 4)
        rehash(std::max<std::size_t>(16, cells.size() * 2));
}

void CellNameTable::reserve(int n)
{
    const std::size_t slotCount = slotsFor(std::size_t(std::max(n, count)));
    if (slotCount > cells.size())
        rehash(slotCount);
}

void CellNameTable::squeeze()
{
    const std::size_t slotCount = slotsFor(std::size_t(count));
    if (slotCount < cells.size())
        rehash(slotCount);
}

void CellNameTable::rehash(std::size_t slotCount)
{
    std::vector<CellObject*> oldCells(slotCount, nullptr);
    std::vector<std::uint32_t> oldHashes(oldCells.size(), 0);
    oldCells.swap(cells);
    oldHashes.swap(hashes);
    const std::size_t mask = cells.size() - 1;
    for (std::size_t k = 0; k < oldCells.size(); ++k) {
        if (!oldCells[k])
            continue;
        std::size_t i = oldHashes[k] & mask;
        while (cells[i])
            i = (i + 1) & mask;
        cells[i] = oldCells[k];
        hashes[i] = oldHashes[k];
    }
}

void CellNameTable::clear()
{
    std::vector<CellObject*>().swap(cells);
    std::vector<std::uint32_t>().swap(hashes);
    count = 0;
}
