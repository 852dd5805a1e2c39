#include "InoutFiles.h"

#include "PinPlanner.h"
#include "PlannerHost.h"
#include "tclfiles/AtomicFile.h"
#include "tclfiles/FileHeader.h"
#include "config/KelProjectChip.h"
#include "foundation/TclList.h"
#include "hdl/HdlInstance.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/UnitedInstanceData.h"
#include "scene/GraphicScene.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace inoutfiles {

namespace {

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
    Tcl_UnsetVar2(interp, "zk", nullptr, TCL_GLOBAL_ONLY);
}

// The first cell named `name` (display text, alias, then name) in the
// groups by ascending type that passes `test`.
CellObject* findCell(const PinPlanner& planner, const QString& name, const std::function<bool(CellObject*)>& test)
{
    QList<CellsGroup*> groups = planner.scene()->chipModel()->groups();
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CellsGroup* a, const CellsGroup* b) { return a->type < b->type; });
    for (CellsGroup* group : groups) {
        CellObject* cell = group->cellByText(name);
        if (!cell)
            cell = group->byAlias.value(name);
        if (!cell)
            cell = group->byName.value(name);
        if (cell && test(cell))
            return cell;
    }
    return nullptr;
}

// A cell of the instance's library type, or one whose type has a library
// cell of the instance's direction (which the instance then takes).
CellObject* retypingSearch(PinPlanner& planner, InstanceData* instance, const QString& name)
{
    return findCell(planner, name, [&](CellObject* cell) {
        const QString& type = cell->data->type;
        if (instance->libData && instance->libData->destCellType == type)
            return true;
        const QList<InstanceLibData*> entries = planner.librariesForCellType(type);
        if (entries.isEmpty())
            return false;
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

QString saved(const LocaleMessages& texts, const QString& path, const QString& text)
{
    QString reason;
    if (writeFileAtomically(path, text.toUtf8(), &reason))
        return QString();
    return texts.CannotOpenFile1.arg(path.toHtmlEscaped()) + QStringLiteral("<br>") + reason.toHtmlEscaped();
}

} // namespace

QString writeInoutFile(const PinPlanner& planner, const QString& path, const QDateTime& when)
{
    const LocaleMessages& texts = planner.plannerHost()->locale()->messages;
    const KelProjectChip* chip = planner.chip();
    if (!chip)
        return texts.Error_NotEnoughInformationAboutChip;
    QString text = fileHeader(HEADER_INOUT, planner.circuitName, when);
    text += QStringLiteral("\nset zk(inout) {\n");
    const QRegularExpression inputs(PinPlanner::namePattern(chip->chip_io_input_names));
    const QRegularExpression outputs(PinPlanner::namePattern(chip->chip_io_output_names));
    QList<const InstanceData*> typed;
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
                const bool input = pin->ioType == INPUT_PORT && !chip->chip_io_input_names.isEmpty();
                const bool output = pin->ioType == OUTPUT_PORT && !chip->chip_io_output_names.isEmpty();
                if (!input && !output) {
                    text += entry({pin->wire, aliases.first()});
                    continue;
                }
                const QRegularExpression& pattern = input ? inputs : outputs;
                int written = 0;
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
            typed.append(cell->instance);
        }
    }
    text += QStringLiteral("}\nset zk(inout_type) {\n");
    for (const InstanceData* instance : typed) {
        if (instance->type.isEmpty())
            continue;
        for (const InoutData* pin : instance->inouts) {
            if (pin->pinType != PIN_INTERNAL && !pin->wire.isEmpty())
                text += entry({pin->wire, instance->type, pin->name});
        }
    }
    text += QStringLiteral("}\n###END\n");
    return saved(texts, path, text);
}

QString writeMacroFile(const PinPlanner& planner, const QString& path, const QDateTime& when)
{
    const LocaleMessages& texts = planner.plannerHost()->locale()->messages;
    QString text = fileHeader(HEADER_MACRO, planner.circuitName, when);
    text += QStringLiteral("\nset zk(macro) {\n");
    const KelProjectChip* chip = planner.chip();
    for (const CellsGroup* group : planner.scene()->chipModel()->groups()) {
        if (!chip || !chip->chip_another_types.contains(group->type))
            continue;
        for (const CellObject* cell : group->cells) {
            if (!cell->instance || !cell->data)
                continue;
            const QString where = cell->data->aliases.isEmpty() ? cell->data->name : cell->data->aliases.first();
            text += entry({cell->instance->name, where});
        }
    }
    text += QStringLiteral("}\n###END\n");
    return saved(texts, path, text);
}

bool applyInoutFile(PinPlanner& planner, Tcl_Interp* interp)
{
    CircuitRegistry* registry = planner.circuit();
    // United instances are taken apart first; the file unites again.
    QList<UnitedInstanceData*> united;
    for (InstanceData* instance : registry->instances()) {
        InstanceData* listed = registry->instanceByName(instance->name);
        if (listed && listed->instType == INSTANCE_UNITED && !united.contains(static_cast<UnitedInstanceData*>(listed)))
            united.append(static_cast<UnitedInstanceData*>(listed));
    }
    for (UnitedInstanceData* u : united) {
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

    for (const QString& item : types) {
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
        if (words.size() == 2)
            instance->setLibData(lib, false);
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
        entries.append(Pair{words.first(), words.last(), item});
    }

    if (planner.pinPlannerMode() && entries.size() >= 2) {
        for (int i = 0; i < entries.size(); ++i) {
            for (int j = i + 1; j < entries.size(); ++j) {
                InstanceData* a = findNet(planner, entries[i].net);
                InstanceData* b = findNet(planner, entries[j].net);
                if (!a || !b || a == b)
                    continue;
                CellObject* cellA = retypingSearch(planner, a, entries[i].cell);
                CellObject* cellB = retypingSearch(planner, b, entries[j].cell);
                if (!cellA || cellA != cellB || !a->libData || a->libData != b->libData)
                    continue;
                if (a->cellType == CELL_MACRO || b->cellType == CELL_MACRO)
                    continue;
                if ((a->instType == INSTANCE_UNITED && b->instType == INSTANCE_UNITED) || PinPlanner::wiredInBoth(a, b))
                    continue;
                planner.uniteInstances(a, b, nullptr);
            }
        }
    }

    for (const Pair& pair : entries) {
        InstanceData* instance = findNet(planner, pair.net);
        if (!instance) {
            entryError(planner, "inout", QStringLiteral("no port %1 in the circuit").arg(pair.net), pair.text);
            continue;
        }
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
        InstanceData* instance = planner.circuit()->instanceByName(words.first());
        if (!instance) {
            entryError(planner, "macro", QStringLiteral("no instance %1 in the circuit").arg(words.first()), item);
            continue;
        }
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
