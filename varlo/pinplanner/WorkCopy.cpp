/*
 * Turns the planner's work, which points at cells and library entries, into text and back, with a
 * form made of names in between. Saving runs named and then encode; loading runs decode and then
 * resolve, which looks the names up in the given chip and libraries. Decoding is strict and yields
 * the whole work or nothing, whereas resolving is lenient, dropping what it cannot find and
 * reporting it. Writer and reader share one header, one set of kept characters and one field
 * order, so a change to one side needs the same change on the other.
 */
#include "WorkCopy.h"

#include "foundation/PercentField.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "placement/InstanceLibData.h"

#include <QSet>

namespace workcopy {

namespace {

const QByteArray kHeader = "varlo-work 1";
// Kept as they are besides the unreserved characters.
const QByteArray kKept = "[]<>/:";

QByteArray field(const QString& text)
{
    // A blank is not among the kept characters and gets encoded, which is what lets a plain blank
    // separate the fields.
    return percentField(text, kKept);
}

// A field as field() writes it, decoded; false for anything else.
bool decodedField(const QByteArray& value, QString* text)
{
    return decodePercentText(value, kKept, text);
}

// The order of the four fields must match the one decode reads back with its typed helper.
QByteArray typedFields(const NamedWork::Typed& t)
{
    return field(t.name) + ' ' + field(t.entry) + ' ' + field(t.entryType) + ' ' + field(t.port);
}

bool refuse(QString* reason, int line, const QString& why)
{
    if (reason)
        *reason = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why;
    return false;
}

} // namespace

NamedWork named(const PinPlanner::Work& work)
{
    NamedWork out;
    out.names = QStringList(work.names.cbegin(), work.names.cend());
    // The set's order is the hash's: the copy lists them sorted.
    out.names.sort();
    // A missing entry becomes an empty name and type, which resolve turns back into no entry
    // without a message.
    auto typed = [](const PinPlanner::Work::Typed& t) {
        return NamedWork::Typed{t.name, t.entry ? t.entry->name : QString(), t.entry ? t.entry->destCellType : QString(),
                                t.port};
    };
    for (const PinPlanner::Work::Typed& t : work.typed)
        out.typed << typed(t);
    for (const PinPlanner::Work::Placed& p : work.placed)
        if (p.cell && p.cell->data)
            out.placed << NamedWork::Placed{p.name, p.cell->data->name};
    for (const PinPlanner::Work::United& group : work.united) {
        // Groups of fewer than two units are left out because decode refuses such a record.
        if (!group.cell || !group.cell->data || group.units.size() < 2)
            continue;
        NamedWork::United united{group.cell->data->name, {}};
        for (const PinPlanner::Work::Typed& unit : group.units)
            united.units << typed(unit);
        out.united << united;
    }
    return out;
}

// The closing count covers the record lines but neither the header nor the end line: two names and
// one placement give "end 3". It lets decode notice lost lines.
QByteArray encode(const NamedWork& work)
{
    QByteArray out = kHeader + '\n';
    qint64 records = 0;
    for (const QString& name : work.names) {
        out += "name " + field(name) + '\n';
        ++records;
    }
    for (const NamedWork::Typed& t : work.typed) {
        out += "typed " + typedFields(t) + '\n';
        ++records;
    }
    for (const NamedWork::Placed& p : work.placed) {
        out += "placed " + field(p.name) + ' ' + field(p.cell) + '\n';
        ++records;
    }
    for (const NamedWork::United& u : work.united) {
        out += "united " + field(u.cell);
        for (const NamedWork::Typed& unit : u.units)
            out += ' ' + typedFields(unit);
        out += '\n';
        ++records;
    }
    out += "end " + QByteArray::number(records) + '\n';
    return out;
}

bool decode(const QByteArray& text, NamedWork* into, QString* reason)
{
    // Filled only with a whole text.
    *into = NamedWork();
    // Records gather in a local object and are moved out at a valid end line, so a refusal halfway
    // leaves the caller's object empty.
    NamedWork read;
    NamedWork* work = &read;
    // Tested before any parsing, so an oversized text costs no further work.
    if (text.size() > maxBytes)
        return refuse(reason, 0, QStringLiteral("it holds more than %1 bytes").arg(maxBytes));
    QSet<QString> names;
    qint64 records = 0;
    int at = 0;
    int number = 0;
    while (at < text.size()) {
        const int end = text.indexOf('\n', at);
        ++number;
        // The last line needs its line break too; without one the text counts as cut even if the
        // words are complete.
        if (end < 0)
            return refuse(reason, number, QStringLiteral("the line is cut"));
        const QByteArray line = text.mid(at, end - at);
        at = end + 1;
        if (number == 1) {
            if (line != kHeader)
                return refuse(reason, 0, QStringLiteral("it is no placement work of Varlo"));
            continue;
        }
        // An empty line still yields one empty word, so taking the first is valid; the line is
        // then refused as an unknown record. Two blanks in a row yield an empty field, which
        // counts like any other.
        const QList<QByteArray> words = line.split(' ');
        const QByteArray& kind = words.first();
        QStringList fields;
        for (int i = 1; i < words.size(); ++i) {
            QString value;
            if (!decodedField(words.at(i), &value))
                return refuse(reason, number, QStringLiteral("field %1 is not percent-encoded UTF-8").arg(i));
            fields << value;
        }
        // The record word comes raw from the text, so it is shortened to 32 bytes and
        // percent-encoded before it goes into the message.
        auto wrongCount = [&]() {
            return refuse(reason, number, QStringLiteral("%1 fields for \"%2\"")
                                              .arg(fields.size())
                                              .arg(QString::fromLatin1(kind.left(32).toPercentEncoding())));
        };
        auto empty = [&](const char* what) {
            return refuse(reason, number, QStringLiteral("an empty %1").arg(QLatin1String(what)));
        };
        auto typed = [&](int from) {
            return NamedWork::Typed{fields.at(from), fields.at(from + 1), fields.at(from + 2), fields.at(from + 3)};
        };
        if (kind == "end") {
            if (fields.size() != 1)
                return wrongCount();
            // Compared as text, so "03" does not match a count of 3.
            if (fields.first() != QString::number(records))
                return refuse(reason, number, QStringLiteral("the end counts %1 records, the text holds %2")
                                                  .arg(fields.first().left(32))
                                                  .arg(records));
            // The position is already past the end line's break, so any difference from the size
            // means more text follows.
            if (at != text.size())
                return refuse(reason, number + 1, QStringLiteral("text after the end"));
            *into = std::move(read);
            return true;
        }
        // Counted after the end branch, which keeps the end line out of its own count.
        ++records;
        if (kind == "name") {
            if (fields.size() != 1)
                return wrongCount();
            if (fields.first().isEmpty())
                return empty("instance");
            if (names.contains(fields.first()))
                return refuse(reason, number, QStringLiteral("the instance %1 a second time").arg(fields.first()));
            names.insert(fields.first());
            work->names << fields.first();
        } else if (kind == "typed") {
            // Just the instance name must be filled; entry, type and pin may be empty.
            if (fields.size() != 4)
                return wrongCount();
            if (fields.first().isEmpty())
                return empty("instance");
            work->typed << typed(0);
        } else if (kind == "placed") {
            if (fields.size() != 2)
                return wrongCount();
            if (fields.at(0).isEmpty())
                return empty("instance");
            if (fields.at(1).isEmpty())
                return empty("cell");
            work->placed << NamedWork::Placed{fields.at(0), fields.at(1)};
        } else if (kind == "united") {
            // One cell plus four fields a unit, with two units at least: 9 and 13 fields pass,
            // while 5 is too few and 10 leaves a remainder of 1.
            if (fields.size() < 9 || (fields.size() - 1) % 4 != 0)
                return wrongCount();
            if (fields.first().isEmpty())
                return empty("cell");
            NamedWork::United united{fields.first(), {}};
            for (int i = 1; i < fields.size(); i += 4) {
                if (fields.at(i).isEmpty())
                    return empty("instance");
                united.units << typed(i);
            }
            work->united << united;
        } else {
            return refuse(reason, number, QStringLiteral("no record of a placement work"));
        }
    }
    // No line was read, which happens for a text of zero bytes.
    if (number == 0)
        return refuse(reason, 0, QStringLiteral("it is empty"));
    // The lines ran out before an end record; the number given is that of the line where it was
    // expected.
    return refuse(reason, number + 1, QStringLiteral("no end: the text is cut"));
}

// The missing list must not be null, since messages are appended without a check. Names are copied
// unchecked, because the circuit is compared later in restoreWork.
PinPlanner::Work resolve(const NamedWork& work, const ChipModel& chip, const CircuitRegistry& registry,
                         QStringList* missing)
{
    PinPlanner::Work out;
    for (const QString& name : work.names)
        out.names.insert(name);
    auto entry = [&](const NamedWork::Typed& t) -> InstanceLibData* {
        if (t.entry.isEmpty())
            return nullptr;
        // Name and cell type must both match, so entries that share a name but fit different cells
        // are told apart.
        for (InstanceLibData* candidate : registry.pinPlannerLibraries())
            if (candidate->name == t.entry && candidate->destCellType == t.entryType)
                return candidate;
        missing->append(QStringLiteral("%1 keeps its library cell: the libraries have no %2 for %3 cells.")
                            .arg(t.name, t.entry, t.entryType));
        return nullptr;
    };
    auto cell = [&](const QString& name, const QString& instance) -> CellObject* {
        CellObject* found = chip.cellByName(name);
        // A cell's alias finds it too; the copy names cells by their names.
        if (found && found->data && found->data->name == name)
            return found;
        missing->append(QStringLiteral("%1 is not placed on %2: the chip has no such cell.").arg(instance, name));
        return nullptr;
    };
    // A record without an entry is dropped, as it has nothing to set.
    for (const NamedWork::Typed& t : work.typed)
        if (InstanceLibData* e = entry(t))
            out.typed.append({t.name, e, t.port});
    for (const NamedWork::Placed& p : work.placed)
        if (CellObject* c = cell(p.cell, p.name))
            out.placed.append({p.name, c});
    for (const NamedWork::United& u : work.united) {
        QStringList unitNames;
        for (const NamedWork::Typed& unit : u.units)
            unitNames << unit.name;
        // The cell is resolved before the entries, so a group whose cell is gone gives one message
        // naming its units, and none about their library cells.
        CellObject* c = cell(u.cell, unitNames.join(QStringLiteral(" and ")));
        if (!c)
            continue;
        PinPlanner::Work::United group;
        group.cell = c;
        // Unlike a typed record, a unit is kept with a null entry: it still belongs on the cell,
        // and restoreWork skips the entry step for it.
        for (const NamedWork::Typed& unit : u.units)
            group.units.append({unit.name, entry(unit), unit.port});
        out.united.append(group);
    }
    return out;
}

} // namespace workcopy
