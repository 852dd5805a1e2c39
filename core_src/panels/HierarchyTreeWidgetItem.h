#pragma once

#include "foundation/Enums.h"

#include <QObject>
#include <QString>
#include <QTreeWidgetItem>

class HdlConstruction;

// What an item of the hierarchy shows of its design unit, copied when the
// item is made: the unit may be destroyed by a later re-parse or removal,
// the item stays valid.
struct HierarchyUnit {
    QString name;
    QString definitionPath;
    QString definitionFileName;
    FileType definitionType = UnknownFileType;
    QString descriptionPath;
    QString descriptionFileName;
    FileType descriptionType = UnknownFileType;
};

// One design unit of the hierarchy tree.
class HierarchyTreeWidgetItem : public QObject, public QTreeWidgetItem
{
public:
    explicit HierarchyTreeWidgetItem(const HdlConstruction* module);

    const HierarchyUnit& getModule() const { return moduleData; }

private:
    HierarchyUnit moduleData;
};
