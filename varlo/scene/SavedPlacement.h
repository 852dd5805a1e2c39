#pragma once

#include <QList>
#include <QStringList>

#include <array>

class CellObject;

// Whether the placement is still what its files hold. For each kind of
// file the placement is kept in, a digest of the records that file holds
// of it (cell and instance names; for the inout file also each instance's
// library cell and the nets on its pins), noted when a file of that kind
// is read or written. The order of the cells does not count, and names
// do, so a circuit read again, or set aside and brought back, compares as
// its files hold it.
//
// In the default mode the placement file holds everything placed; in the
// pin planner the inout file holds the IO cells, the macro file the cells
// of the chip's other types, the IP placement file the rest.
class SavedPlacement
{
public:
    enum Kind { PlacementFile, InoutFile, MacroFile, IpFile, KindCount };

    struct Digests {
        std::array<quint64, KindCount> of {};
        // The records of each kind.
        std::array<int, KindCount> count {};
    };

    // The cells that hold instances, by what the files of the mode hold.
    // `ioTypes` and `macroTypes`: the chip's cell types of IO cells and of
    // its other (macro) cells.
    static Digests digests(const QList<CellObject*>& occupied, bool pinPlanner, const QStringList& ioTypes,
                           const QStringList& macroTypes);

    // Every kind holds `now` (a circuit as its files gave it).
    void markAll(const Digests& now) { saved = now; }
    // A file of `kind` was read or written with `now`.
    void mark(Kind kind, const Digests& now)
    {
        saved.of[kind] = now.of[kind];
        saved.count[kind] = now.count[kind];
    }
    // True when the files of `kind`, or all the files of the mode, hold
    // the placement `now`.
    bool holds(Kind kind, const Digests& now) const
    {
        return now.of[kind] == saved.of[kind] && now.count[kind] == saved.count[kind];
    }
    bool holds(const Digests& now, bool pinPlanner) const;

private:
    Digests saved;
};
