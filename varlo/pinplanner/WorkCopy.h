#pragma once
// The user's work on the circuit (PinPlanner::Work) as plain text of names:
// the content of Varlo's recovery copies. It is data, never evaluated:
//     varlo-work 1
//     name <instance>                         each instance of the circuit
//     typed <instance> <entry> <entry's cell type> <pad pin>
//     placed <instance> <cell>
//     united <cell> <instance> <entry> <entry's cell type> <pad pin> ...
//     end <records>
// One record a line, its fields apart by one blank, each percent-encoded
// (a name may hold blanks, line breaks, braces, "$" or brackets): letters,
// digits, "-._~[]<>/:" stand as they are, every other byte as %XX. A
// united record holds two units or more. The reader refuses anything
// else, naming the line: no header, a record it does not know, a count of
// fields that is not the record's, a field that is not percent-encoded
// UTF-8 or holds a NUL, an empty instance or cell, an instance listed
// twice, no end, an end that does not count the records, anything after
// the end, a text over maxBytes.

#include "PinPlanner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ChipModel;
class CircuitRegistry;

namespace workcopy {

struct NamedWork {
    struct Typed {
        QString name;
        QString entry;
        QString entryType;
        QString port;
        bool operator==(const Typed& o) const
        {
            return name == o.name && entry == o.entry && entryType == o.entryType && port == o.port;
        }
    };
    struct Placed {
        QString name;
        QString cell;
        bool operator==(const Placed& o) const { return name == o.name && cell == o.cell; }
    };
    struct United {
        QString cell;
        QList<Typed> units;
        bool operator==(const United& o) const { return cell == o.cell && units == o.units; }
    };
    QStringList names;
    QList<Typed> typed;
    QList<Placed> placed;
    QList<United> united;
    bool operator==(const NamedWork& o) const
    {
        return names == o.names && typed == o.typed && placed == o.placed && united == o.united;
    }
};

constexpr qint64 maxBytes = qint64(256) << 20;

// The work by names (its cells and entries by their names; a united group
// without a cell is left out, as it places nothing).
NamedWork named(const PinPlanner::Work& work);
QByteArray encode(const NamedWork& work);
// False with `*reason` ("line N: ...") when `text` is no work copy; `*work`
// is then empty.
bool decode(const QByteArray& text, NamedWork* work, QString* reason);

// The work on this chip and these libraries: a cell by its name, an entry
// by its name and cell type among the pin planner's entries. A record
// whose cell the chip lacks is left out (its instance is not placed) and a
// typed one whose entry the libraries lack keeps the instance's own;
// `*missing` receives one sentence for each. Instances the circuit lacks
// are for restoreWork to tell.
PinPlanner::Work resolve(const NamedWork& work, const ChipModel& chip, const CircuitRegistry& registry,
                         QStringList* missing);

} // namespace workcopy
