/*
 * Reduces a placement to one hash sum and one record count per file kind, so that a later state
 * can be compared without keeping the records. Each cell that holds an instance is hashed by its
 * names, mixed, and added to the kind chosen for it. The comparison then looks at the one kind or
 * the three kinds that the mode uses.
 */
#include "SavedPlacement.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"

namespace {

// FNV-1a over the text's UTF-16 units, then a separator.
void add(quint64& hash, const QString& text)
{
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 0x100000001b3ULL;
    }
    // Marks where a text ends, so that "ab", "c" and "a", "bc" hash as different sequences.
    hash ^= 0xffffU;
    hash *= 0x100000001b3ULL;
}

// One record's hash spread over all bits, so that sums of records differ.
quint64 spread(quint64 x)
{
    // Each step can be undone modulo 2^64, so different hashes stay different after mixing.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

SavedPlacement::Digests SavedPlacement::digests(const QList<CellObject*>& occupied, bool pinPlanner,
                                                const QStringList& ioTypes, const QStringList& macroTypes)
{
    Digests out;
    for (const CellObject* cell : occupied) {
        const InstanceData* instance = cell->instance;
        if (!instance)
            continue;
        const QString type = cell->data ? cell->data->type : QString();
        Kind kind = PlacementFile;
        // The IO types are tested first, so a type in both lists counts as inout.
        if (pinPlanner)
            kind = ioTypes.contains(type) ? InoutFile : macroTypes.contains(type) ? MacroFile : IpFile;
        quint64 hash = 0xcbf29ce484222325ULL;
        add(hash, cell->data ? cell->data->name : QString());
        add(hash, instance->name);
        if (kind == InoutFile) {
            // The library cell and the pad pin each net is on.
            add(hash, instance->type);
            // Pins are hashed in list order, so unlike the cells their order does count.
            for (const InoutData* pin : instance->inouts) {
                if (pin->pinType == PIN_INTERNAL || pin->wire.isEmpty())
                    continue;
                add(hash, pin->name);
                add(hash, pin->wire);
            }
        }
        // Unsigned addition wraps and commutes, which is what makes the order of the cells
        // irrelevant.
        out.of[kind] += spread(hash);
        ++out.count[kind];
    }
    return out;
}

bool SavedPlacement::holds(const Digests& now, bool pinPlanner) const
{
    if (!pinPlanner)
        return holds(PlacementFile, now);
    return holds(InoutFile, now) && holds(MacroFile, now) && holds(IpFile, now);
}
