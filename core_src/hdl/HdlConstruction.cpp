/*
 * Maintains a design unit's ties to lists, file records and hierarchy levels. `holders` names the
 * lists containing the unit: the destructor leaves them through it, and definingRecords collects
 * their records from it. The four file links are separate, so unlinkFile changes no list.
 */
#include "hdl/HdlConstruction.h"

#include <QHash>
#include <QVector>

HdlConstruction::HdlConstruction(ModuleType type)
    : level(-1)
    , type(type)
    , definitionFileData(nullptr)
    , descriptionFileData(nullptr)
    , configurationFileData(nullptr)
    , componentFileData(nullptr)
{
}

HdlConstruction::~HdlConstruction()
{
    // Leave every list that still holds this unit.
    const QList<HdlUnitList*> lists = holders;
    holders.clear();
    for (HdlUnitList* list : lists)
        list->items.removeAll(this);
    // The own children list detaches itself from the children when it is
    // destroyed after this body.
}

void HdlConstruction::setLevel(int lvl, QList<HdlConstruction*> predecessors)
{
    // Levels start at -1, so a first call with 0 passes.
    if (level >= lvl)
        return;
    level = lvl;

    // Depth-first descent without recursion: `onPath` counts the units of
    // the given predecessors and of the current path.
    QHash<HdlConstruction*, int> onPath;
    for (HdlConstruction* unit : predecessors)
        ++onPath[unit];
    ++onPath[this];

    struct Frame {
        HdlConstruction* unit;
        int next;
    };
    QVector<Frame> stack;
    stack.append({this, 0});
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        HdlConstruction* unit = frame.unit;
        if (frame.next >= unit->children.size()) {
            // Counted rather than flagged, because a unit may also be among `predecessors` and
            // must stay blocked after its frame ends.
            if (--onPath[unit] == 0)
                onPath.remove(unit);
            stack.removeLast();
            continue;
        }
        // Advance before the append below, which may move the stack's storage and leave `frame`
        // dangling.
        HdlConstruction* child = unit->children.at(frame.next++);
        // Under a unit at level 2, a child at 3 or deeper is skipped; one at 1 rises to 3 and its
        // children are walked again. Skipping units on the path keeps cycles from looping forever.
        if (!child || onPath.contains(child) || child->level >= unit->level + 1)
            continue;
        child->level = unit->level + 1;
        ++onPath[child];
        stack.append({child, 0});
    }
}

bool HdlConstruction::hasFileLink() const
{
    return definitionFileData || descriptionFileData || configurationFileData || componentFileData;
}

void HdlConstruction::unlinkFile(const HDLFileData* record)
{
    if (!record)
        return;
    if (definitionFileData == record)
        definitionFileData = nullptr;
    if (descriptionFileData == record)
        descriptionFileData = nullptr;
    if (configurationFileData == record)
        configurationFileData = nullptr;
    if (componentFileData == record)
        componentFileData = nullptr;
}

QList<HDLFileData*> HdlConstruction::definingRecords() const
{
    QList<HDLFileData*> records;
    // A unit listed twice by one record has two holders, hence the duplicate check.
    for (const HdlUnitList* list : holders) {
        HDLFileData* record = list->definingRecord();
        if (record && !records.contains(record))
            records.append(record);
    }
    return records;
}
