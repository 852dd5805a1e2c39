/*
 * Saves the placement of ports and macros as Tcl scripts and applies the lists such a script left
 * in the interpreter's zk array. Writing walks the chip model's groups and cells; reading splits
 * each row into words, finds instance and cell by name and hands both to the planner. For the
 * inout file the order matters: united instances are taken apart, library entries assigned, ports
 * sharing a cell united, and only then are instances placed, since each step relies on library
 * data or names left by the one before. Bad rows are reported or skipped and the rest still apply.
 */
#include "InoutFiles.h"

#include "PinPlanner.h"
#include "PlannerHost.h"
#include "tclfiles/AtomicFile.h"
#include "tclfiles/FileHeader.h"
#include "config/KelProjectChip.h"
#include "foundation/RegularFile.h"
#include "foundation/TclDepth.h"
#include "foundation/TclList.h"
#include "hdl/HdlInstance.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "model/PinPortInfo.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/UnitedInstanceData.h"
#include "scene/GraphicScene.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace inoutfiles {

namespace {

// Merging as a Tcl list keeps a name with special characters one word when the row is read back;
// the words clk and P12 give a tab, "{ clk P12 }" and a newline.
QString entry(const QStringList& words)
{
    return QStringLiteral("\t{ ") + mergeTclList(words) + QStringLiteral(" }\n");
}

QString unmatchedWarning(const char* list, const CellData* cell, const QStringList& names)
{
    return QStringLiteral("Warning: Couldn't find one of cell names '{%1}' in '%2' list from config file. The '%3' "
                          "name will be used. The list content is: {%4}\n")
        .arg(cell->aliases.join(QLatin1Char(',')), QString::fromLatin1(list), cell->aliases.first(),
             names.join(QLatin1Char(',')));
}

// The words of one list entry (a Tcl list; a text that is none is split at
// white space).
QStringList entryWords(const QString& text)
{
    QStringList words;
    if (splitTclList(text, &words))
        return words;
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool readList(Tcl_Interp* interp, const char* element, bool* exists, QStringList* items)
{
    // A missing element is no failure: the result is true with *exists false. False means that the
    // value is no well-formed list.
    Tcl_Obj* value = Tcl_GetVar2Ex(interp, "zk", element, TCL_GLOBAL_ONLY);
    *exists = value != nullptr;
    if (!value)
        return true;
    return splitTclList(QString::fromUtf8(Tcl_GetString(value)), items);
}

void unsetAll(Tcl_Interp* interp, std::initializer_list<const char*> elements)
{
    for (const char* element : elements)
        Tcl_UnsetVar2(interp, "zk", element, TCL_GLOBAL_ONLY);
    // Without an element name this removes the whole array, so other elements of zk that a script
    // set are gone too.
    Tcl_UnsetVar2(interp, "zk", nullptr, TCL_GLOBAL_ONLY);
}

// The first cell named `name` (display text, alias, then name) in the
// groups by ascending type that passes `test`.
CellObject* findCell(const PinPlanner& planner, const QString& name, const std::function<bool(CellObject*)>& test)
{
    // `groups` is a copy, so sorting it leaves the model's order alone; the stable sort keeps
    // groups of equal type in their model order.
    QList<CellsGroup*> groups = planner.scene()->chipModel()->groups();
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CellsGroup* a, const CellsGroup* b) { return a->type < b->type; });
    for (CellsGroup* group : groups) {
        CellObject* cell = group->cellByText(name);
        if (!cell)
            cell = group->byAlias.value(name);
        if (!cell)
            cell = group->byName.value(name);
        // One cell per group is tested: if the display text finds a cell that fails, the same
        // group's alias and name are not tried and the search moves to the next group.
        if (cell && test(cell))
            return cell;
    }
    return nullptr;
}

// A cell of the instance's library type, or one whose type has a library
// cell of the instance's direction (which the instance then takes).
CellObject* retypingSearch(PinPlanner& planner, InstanceData* instance, const QString& name)
{
    // The test has a side effect: it may give the instance new library data. That happens only for
    // a cell it then accepts, so a failed search leaves the instance as it was.
    return findCell(planner, name, [&](CellObject* cell) {
        const QString& type = cell->data->type;
        if (instance->libData && instance->libData->destCellType == type)
            return true;
        const QList<InstanceLibData*> entries = planner.librariesForCellType(type);
        if (entries.isEmpty())
            return false;
        // The first entry sharing a direction bit wins. When none does, the cell is still accepted
        // and the instance keeps its library data.
        for (InstanceLibData* lib : entries) {
            if (lib->type & instance->bufType) {
                instance->setLibData(lib, false);
                break;
            }
        }
        return true;
    });
}

InstanceData* findNet(const PinPlanner& planner, const QString& name)
{
    if (InstanceData* instance = planner.circuit()->instanceByName(name))
        return instance;
    // A name the circuit lacks may still belong to an HDL record, whose instance is then used;
    // outside pin-planner mode such a name counts as unknown.
    if (planner.pinPlannerMode()) {
        if (HdlInstance* record = planner.hdlRecord(name))
            return record->instance;
    }
    return nullptr;
}

void entryError(const PinPlanner& planner, const char* file, const QString& what, const QString& text)
{
    planner.plannerHost()->messageToConsole(
        QStringLiteral("Error: %1 file - %2 (entry {%3}).").arg(QString::fromLatin1(file), what, text.simplified()));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The byte offsets at which the elements of a well-formed Tcl list start.
QVector<int> elementOffsets(const char* text, int size)
{
    QVector<int> starts;
    int i = 0;
    while (true) {
        // A backslash before a newline separates elements in Tcl like a blank, so both bytes are
        // skipped together.
        while (i < size && (isBlank(text[i]) || (text[i] == '\\' && i + 1 < size && text[i + 1] == '\n')))
            i += isBlank(text[i]) ? 1 : 2;
        if (i >= size)
            break;
        starts.append(i);
        // Braces are counted so that nested ones do not end the element; a byte behind a backslash
        // does not count. "{ a } {b}" gives offsets 0 and 6.
        if (text[i] == '{') {
            int depth = 0;
            for (; i < size; ++i) {
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '{')
                    ++depth;
                else if (text[i] == '}' && --depth == 0)
                    break;
            }
            ++i;
        } else if (text[i] == '"') {
            for (++i; i < size && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            ++i;
        } else {
            for (; i < size && !isBlank(text[i]); ++i) {
                if (text[i] == '\\')
                    ++i;
            }
        }
    }
    return starts;
}

// The text of a word made of one literal piece, else null.
const Tcl_Token* literal(const Tcl_Token* word)
{
    // A simple word has exactly one text token right behind it, which covers the text without
    // surrounding braces or quotes.
    return word->type == TCL_TOKEN_SIMPLE_WORD ? word + 1 : nullptr;
}

// The line of `path` each of the `count` elements of zk(<element>) starts
// on, when the file gives the list in one literal "set zk(<element>) {...}"
// at its top level (the last one); empty otherwise.
QVector<int> elementLines(const QString& path, const char* element, int count)
{
    QByteArray text;
    QString reason;
    // A file that cannot be read costs only the line numbers: the warning then names the file
    // alone.
    if (path.isEmpty() || !readRegularFile(path, std::numeric_limits<int>::max(), &text, &reason))
        return {};
    // Tcl's source ends a file at ^Z.
    const int end = text.indexOf('\x1a');
    if (end >= 0)
        text.truncate(end);
    // The file may have changed since it ran; Tcl's parser takes no text
    // nested too deep.
    if (tclTextTooDeepLine(text) > 0)
        return {};
    const QByteArray name = QByteArray("zk(") + element + ')';
    const char* from = text.constData();
    const char* const last = from + text.size();
    const char* list = nullptr;
    int listSize = 0;
    // Commands are parsed one after another but not run, so a set inside another command's body is
    // not seen. A parse error ends the walk and keeps what was found before it.
    while (from < last) {
        Tcl_Parse parse;
        if (Tcl_ParseCommand(nullptr, from, int(last - from), 0, &parse) != TCL_OK)
            break;
        if (parse.numWords == 3) {
            const Tcl_Token* words[3];
            // The tokens lie flat: each word token is followed by its numComponents parts, so the
            // next word starts 1 + numComponents further on.
            words[0] = parse.tokenPtr;
            words[1] = words[0] + 1 + words[0]->numComponents;
            words[2] = words[1] + 1 + words[1]->numComponents;
            const Tcl_Token* command = literal(words[0]);
            const Tcl_Token* variable = literal(words[1]);
            const Tcl_Token* value = literal(words[2]);
            if (command && variable && value && QByteArray(command->start, command->size) == "set"
                && QByteArray(variable->start, variable->size) == name) {
                // Points into `text`, not into the parse result, so it stays valid after
                // Tcl_FreeParse; a later set of the same element overwrites it.
                list = value->start;
                listSize = value->size;
            }
        }
        const char* next = parse.commandStart + parse.commandSize;
        Tcl_FreeParse(&parse);
        // Guards against an endless loop when the parser makes no progress.
        if (next <= from)
            break;
        from = next;
    }
    if (!list)
        return {};
    const QVector<int> offsets = elementOffsets(list, listSize);
    // A different number of elements means the list in the file is not the one the interpreter
    // holds, so its lines would mislead.
    if (offsets.size() != count)
        return {};
    QVector<int> lines;
    lines.reserve(count);
    int line = 1;
    const char* counted = text.constData();
    for (int offset : offsets) {
        const char* at = list + offset;
        line += int(std::count(counted, at, '\n'));
        counted = at;
        lines.append(line);
    }
    return lines;
}

QString directionWord(PortType type)
{
    switch (type) {
    case INPUT_PORT: return QStringLiteral("input");
    case OUTPUT_PORT: return QStringLiteral("output");
    default: return QStringLiteral("inout");
    }
}

// The pad pin of `entry` that would carry a port of `direction`: one of
// all its directions, else one sharing a bit with it (`whole` tells
// which); null when none.
const InoutData* padPinFor(const InstanceLibData* entry, PortType direction, bool* whole)
{
    const InoutData* part = nullptr;
    for (const InoutData* pin : entry->pins) {
        if (pin->pinType != PIN_EXTERNAL)
            continue;
        // With direction bits 3, a pin with bits 1 shares 1 and is only remembered as a part
        // match, while a pin with bits 3 is returned at once, even behind an earlier part match.
        const int shared = int(pin->ioType) & int(direction);
        if (shared == int(direction)) {
            *whole = true;
            return pin;
        }
        if (shared && !part)
            part = pin;
    }
    *whole = false;
    return part;
}

// The library entry a type entry gives `instance`: `entry` when its pad
// pin takes the port's net; otherwise a warning (with the entry's place)
// and the entry the port's direction needs among those of the same cell
// type, or null (the port keeps its own).
InstanceLibData* padEntryFor(const PinPlanner& planner, InstanceData* instance, InstanceLibData* entry,
                             const std::function<QString()>& where)
{
    const PortType direction = instance->bufType;
    bool whole = false;
    const InoutData* pad = direction == NONE_PORT ? nullptr : padPinFor(entry, direction, &whole);
    if (direction == NONE_PORT || whole)
        return entry;
    const QString port = directionWord(direction);
    QString text;
    InstanceLibData* chosen = entry;
    // A pad pin that covers part of the port's directions is still used, with a warning.
    if (pad) {
        text = QStringLiteral("Port %1 is an %2 port, but the pad pin %3 of %4 is an %5 pin: the port can only %6 "
                              "its pad.")
                   .arg(instance->name, port, pad->name, entry->name, directionWord(pad->ioType),
                        pad->ioType == INPUT_PORT ? QStringLiteral("read") : QStringLiteral("drive"));
    } else {
        // ioLibraryFor goes by the entry's own direction, so the entry found must still prove to
        // have a fitting pad pin; a part match is enough here, and `fits` is not read.
        chosen = pinportinfo::ioLibraryFor(planner.librariesForCellType(entry->destCellType), direction);
        bool fits = false;
        if (chosen && !padPinFor(chosen, direction, &fits))
            chosen = nullptr;
        text = QStringLiteral("Port %1 is an %2 port, but %3 has no pad pin for an %2, which would leave the port "
                              "without its net: ")
                   .arg(instance->name, port, entry->name);
        if (chosen)
            text += QStringLiteral("%1 is used instead.").arg(chosen->name);
        else
            text += QStringLiteral("no library cell of cell type %1 has one; the port keeps %2.")
                        .arg(entry->destCellType,
                             instance->libData ? instance->libData->name : QStringLiteral("no library cell"));
    }
    planner.plannerHost()->messageToConsole(QStringLiteral("Warning: ") + text + where());
    return chosen;
}

// Each port of the HDL circuit that no written entry carries, named with
// why it is left out.
void reportLeftOutPorts(const PinPlanner& planner, const QSet<QString>& written, const QString& path)
{
    const KelProjectChip* chip = planner.chip();
    for (const PinPlanner::TreeRecord& record : planner.treeRecords()) {
        // `written` holds net names, so a port counts as carried when its own name is one of them.
        if (record.portType == NONE_PORT || written.contains(record.name))
            continue;
        const InstanceData* instance = planner.circuit()->instanceByName(record.name);
        if (!instance)
            instance = record.instance;
        // A netlist's own IO cell may spell the port's net its own way.
        bool carried = false;
        if (record.instance) {
            for (const InoutData* pin : record.instance->inouts)
                carried = carried || (!pin->wire.isEmpty() && written.contains(pin->wire));
        }
        if (carried)
            continue;
        const CellObject* cell = instance ? instance->currentCell : nullptr;
        QString why;
        // The cases mirror the conditions under which writeInoutFile passes over a cell or a pin;
        // change them together.
        if (!instance || !cell)
            why = QStringLiteral("it is not placed on a pad");
        else if (!chip || !cell->data || !chip->chip_io_types.contains(cell->data->type))
            why = QStringLiteral("its cell %1 is no IO cell").arg(cell->data ? cell->data->name : QString());
        else if (cell->data->aliases.isEmpty())
            why = QStringLiteral("its cell %1 has no pad name").arg(cell->data->name);
        else if (instance->libData)
            why = QStringLiteral("no pad pin of its library cell %1 carries its net").arg(instance->libData->name);
        else
            why = QStringLiteral("it has no library cell");
        planner.plannerHost()->messageToConsole(
            QStringLiteral("Warning: Port %1 is left out of %2: %3.").arg(record.name, path, why));
    }
}

} // namespace

QString writeInoutFile(const PinPlanner& planner, const QString& path, const QString& circuitName,
                       const QDateTime& when, bool* fileWritten, QByteArray* content)
{
    const LocaleMessages& texts = planner.plannerHost()->locale()->messages;
    const KelProjectChip* chip = planner.chip();
    // This return touches neither fileWritten nor content, so a caller must set them beforehand.
    if (!chip)
        return texts.Error_NotEnoughInformationAboutChip;
    QString text = fileHeader(HEADER_INOUT, circuitName, when);
    text += QStringLiteral("\nset zk(inout) {\n");
    const QRegularExpression inputs(PinPlanner::namePattern(chip->chip_io_input_names));
    const QRegularExpression outputs(PinPlanner::namePattern(chip->chip_io_output_names));
    QList<const InstanceData*> typed;
    QSet<QString> written;
    for (const CellsGroup* group : planner.scene()->chipModel()->groups()) {
        if (!chip->chip_io_types.contains(group->type))
            continue;
        for (const CellObject* cell : group->cells) {
            if (!cell->instance || !cell->data || cell->data->aliases.isEmpty())
                continue;
            const QStringList& aliases = cell->data->aliases;
            for (const InoutData* pin : cell->instance->inouts) {
                if (pin->pinType == PIN_INTERNAL || pin->wire.isEmpty())
                    continue;
                written.insert(pin->wire);
                // The alias filter applies to pure inputs and outputs, and only when the chip
                // names aliases for that direction; other pins get one row with the first alias.
                const bool input = pin->ioType == INPUT_PORT && !chip->chip_io_input_names.isEmpty();
                const bool output = pin->ioType == OUTPUT_PORT && !chip->chip_io_output_names.isEmpty();
                if (!input && !output) {
                    text += entry({pin->wire, aliases.first()});
                    continue;
                }
                const QRegularExpression& pattern = input ? inputs : outputs;
                int written = 0;
                // Each matching alias gives its own row, so two matches put the net in the list
                // twice.
                for (const QString& alias : aliases) {
                    if (pattern.match(alias).hasMatch()) {
                        text += entry({pin->wire, alias});
                        ++written;
                    }
                }
                if (written == 0) {
                    planner.plannerHost()->messageToConsole(
                        input ? unmatchedWarning("chip_io_input_names", cell->data, chip->chip_io_input_names)
                              : unmatchedWarning("chip_io_output_names", cell->data, chip->chip_io_output_names));
                    text += entry({pin->wire, aliases.first()});
                }
            }
            // Remembered so that the type list below covers the same instances in the same order.
            typed.append(cell->instance);
        }
    }
    text += QStringLiteral("}\nset zk(inout_type) {\n");
    for (const InstanceData* instance : typed) {
        if (instance->type.isEmpty())
            continue;
        for (const InoutData* pin : instance->inouts) {
            // The third word is the pad pin's name, which applyInoutFile passes on to setLibData.
            if (pin->pinType != PIN_INTERNAL && !pin->wire.isEmpty())
                text += entry({pin->wire, instance->type, pin->name});
        }
    }
    text += QStringLiteral("}\n###END\n");
    bool inPlace = false;
    const QByteArray bytes = text.toUtf8();
    const QString error = saveForBox(texts, path, bytes, &inPlace);
    if (fileWritten)
        *fileWritten = inPlace;
    if (content)
        *content = bytes;
    // inPlace, not the error text, decides: left-out ports are named only for a file that was
    // written.
    if (inPlace)
        reportLeftOutPorts(planner, written, path);
    return error;
}

QString writeMacroFile(const PinPlanner& planner, const QString& path, const QString& circuitName,
                       const QDateTime& when, bool* fileWritten, QByteArray* content)
{
    const LocaleMessages& texts = planner.plannerHost()->locale()->messages;
    QString text = fileHeader(HEADER_MACRO, circuitName, when);
    text += QStringLiteral("\nset zk(macro) {\n");
    const KelProjectChip* chip = planner.chip();
    for (const CellsGroup* group : planner.scene()->chipModel()->groups()) {
        // Without chip data the groups are all skipped and an empty list is written, where
        // writeInoutFile returns an error.
        if (!chip || !chip->chip_another_types.contains(group->type))
            continue;
        for (const CellObject* cell : group->cells) {
            if (!cell->instance || !cell->data)
                continue;
            // The cell's name stands in for a missing alias; findCell looks names up too, so the
            // row can be read back.
            const QString where = cell->data->aliases.isEmpty() ? cell->data->name : cell->data->aliases.first();
            text += entry({cell->instance->name, where});
        }
    }
    text += QStringLiteral("}\n###END\n");
    const QByteArray bytes = text.toUtf8();
    if (content)
        *content = bytes;
    return saveForBox(texts, path, bytes, fileWritten);
}

// Returns false when a list is malformed or neither is set, and zk then keeps its values. Bad rows
// do not make it fail.
bool applyInoutFile(PinPlanner& planner, Tcl_Interp* interp, const QString& path)
{
    CircuitRegistry* registry = planner.circuit();
    // United instances are taken apart first; the file unites again.
    QList<UnitedInstanceData*> united;
    // Gathered before any is taken apart, because disunite may change the instance tables this
    // loop walks.
    for (InstanceData* instance : registry->instances()) {
        InstanceData* listed = registry->instanceByName(instance->name);
        if (listed && listed->instType == INSTANCE_UNITED && !united.contains(static_cast<UnitedInstanceData*>(listed)))
            united.append(static_cast<UnitedInstanceData*>(listed));
    }
    for (UnitedInstanceData* u : united) {
        // `u` is read again after each call, so disunite must take at least one instance out and
        // leave `u` itself alive.
        while (!u->instances.isEmpty())
            planner.disunite(u);
    }

    bool hasPairs = false;
    bool hasTypes = false;
    QStringList pairs;
    QStringList types;
    if (!readList(interp, "inout", &hasPairs, &pairs) || !readList(interp, "inout_type", &hasTypes, &types)
        || (!hasPairs && !hasTypes))
        return false;

    // The rows' lines are looked up in the file only for a warning.
    std::optional<QVector<int>> typeLines;
    const auto where = [&](int index) {
        if (!typeLines)
            typeLines = elementLines(path, "inout_type", types.size());
        if (index < typeLines->size())
            return QStringLiteral("\n    (file \"%1\" line %2)").arg(path, QString::number(typeLines->at(index)));
        return path.isEmpty() ? QString() : QStringLiteral("\n    (file \"%1\")").arg(path);
    };
    for (int index = 0; index < types.size(); ++index) {
        const QString& item = types[index];
        const QStringList words = entryWords(item);
        if (words.size() != 2 && words.size() != 3)
            continue;
        InstanceData* instance = findNet(planner, words[0]);
        if (!instance) {
            entryError(planner, "inout", QStringLiteral("no port %1 in the circuit").arg(words[0]), item);
            continue;
        }
        InstanceLibData* lib = registry->libraryByName(words[1]);
        if (!lib) {
            entryError(planner, "inout", QStringLiteral("no library cell %1").arg(words[1]), item);
            continue;
        }
        if (!instance->typeCanBeChanged)
            continue;
        InstanceLibData* taken = padEntryFor(planner, instance, lib, [&] { return where(index); });
        if (!taken)
            continue;
        // The pin name in the third word belongs to `lib`, so it is dropped when padEntryFor chose
        // another entry.
        if (words.size() == 2 || taken != lib)
            instance->setLibData(taken, false);
        else
            instance->setLibData(lib, words[2]);
    }

    struct Pair {
        QString net;
        QString cell;
        QString text;
    };
    QList<Pair> entries;
    for (const QString& item : pairs) {
        const QStringList words = entryWords(item);
        if (words.isEmpty())
            continue;
        // First and last word count: a row "clk x P12" pairs net clk with cell P12, and a one-word
        // row uses the word as both.
        entries.append(Pair{words.first(), words.last(), item});
    }

    if (planner.pinPlannerMode() && entries.size() >= 2) {
        for (int i = 0; i < entries.size(); ++i) {
            for (int j = i + 1; j < entries.size(); ++j) {
                // Looked up afresh for each pair, since uniting can change what a name leads to:
                // two nets united earlier give a == b and are passed over, and a third on the same
                // cell can still join them.
                InstanceData* a = findNet(planner, entries[i].net);
                InstanceData* b = findNet(planner, entries[j].net);
                if (!a || !b || a == b)
                    continue;
                CellObject* cellA = retypingSearch(planner, a, entries[i].cell);
                CellObject* cellB = retypingSearch(planner, b, entries[j].cell);
                // Tested after both searches, as these may change libData: the ports are united
                // only on one cell and with one shared library entry.
                if (!cellA || cellA != cellB || !a->libData || a->libData != b->libData)
                    continue;
                if (a->cellType == CELL_MACRO || b->cellType == CELL_MACRO)
                    continue;
                // An instance can join a united one, but two united ones are not merged.
                if ((a->instType == INSTANCE_UNITED && b->instType == INSTANCE_UNITED) || PinPlanner::wiredInBoth(a, b))
                    continue;
                planner.uniteInstances(a, b, nullptr);
            }
        }
    }

    // Placement comes after uniting, so that a net's name leads to the united instance where there
    // is one.
    for (const Pair& pair : entries) {
        InstanceData* instance = findNet(planner, pair.net);
        if (!instance) {
            entryError(planner, "inout", QStringLiteral("no port %1 in the circuit").arg(pair.net), pair.text);
            continue;
        }
        // Searched again with the library data set by now, which helps decide among cells of the
        // same name in different groups.
        CellObject* cell = retypingSearch(planner, instance, pair.cell);
        if (!cell) {
            entryError(planner, "inout", QStringLiteral("no cell %1 for port %2").arg(pair.cell, pair.net),
                       pair.text);
            continue;
        }
        planner.mapInstToCell(instance, cell);
    }
    unsetAll(interp, {"inout", "inout_type"});
    return true;
}

bool applyMacroFile(PinPlanner& planner, Tcl_Interp* interp)
{
    bool exists = false;
    QStringList items;
    if (!readList(interp, "macro", &exists, &items) || !exists)
        return false;
    for (const QString& item : items) {
        const QStringList words = entryWords(item);
        if (words.isEmpty())
            continue;
        // Looked up in the circuit alone; the HDL records that findNet also asks are not used for
        // macros.
        InstanceData* instance = planner.circuit()->instanceByName(words.first());
        if (!instance) {
            entryError(planner, "macro", QStringLiteral("no instance %1 in the circuit").arg(words.first()), item);
            continue;
        }
        // Unlike retypingSearch this never changes the instance: it needs library data already,
        // and the cell's type must match exactly.
        CellObject* cell = findCell(planner, words.last(), [&](CellObject* c) {
            return instance->libData && instance->libData->destCellType == c->data->type;
        });
        if (!cell) {
            entryError(planner, "macro", QStringLiteral("no cell %1 for instance %2").arg(words.last(), words.first()),
                       item);
            continue;
        }
        planner.mapInstToCell(instance, cell);
    }
    unsetAll(interp, {"macro"});
    return true;
}

} // namespace inoutfiles
