/*
 * Holds the program data for both kinds of item and looks the folder up anew on each call.
 */
#include "panels/LibrariesTreeWidgetItem.h"

#include "panels/PanelSupport.h"

LibrariesTreeWidgetItem::LibrariesTreeWidgetItem(ProgramData* data, ItemType itemType)
    : QTreeWidgetItem(QTreeWidgetItem::UserType)
    , programData(data)
    , type(itemType)
{
}

HdlSubDirectory* LibrariesTreeWidgetItem::hdlFolder() const
{
    return hdlFolderOf(programData);
}
