#pragma once

#include <QObject>
#include <QTreeWidgetItem>

class HdlSubDirectory;
class ProgramData;

// An item of the libraries panel: a library or one of its files.
class LibrariesTreeWidgetItem : public QObject, public QTreeWidgetItem
{
public:
    enum ItemType { LIBRARY_ITEM = 0, FILE_ITEM = 1 };

    LibrariesTreeWidgetItem(ProgramData* programData, ItemType type);

    ItemType itemType() const { return type; }

protected:
    // The open project's "hdl" folder; null without one.
    HdlSubDirectory* hdlFolder() const;

    ProgramData* programData;
    ItemType type;
};
