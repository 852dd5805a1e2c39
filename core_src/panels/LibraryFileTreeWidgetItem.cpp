/*
 * Copies the record's path and name when constructed and keeps no pointer to it, so records
 * replaced later leave nothing dangling here.
 */
#include "panels/LibraryFileTreeWidgetItem.h"

#include "hdl/HDLFileData.h"
#include "sources/HdlSubDirectory.h"

LibraryFileTreeWidgetItem::LibraryFileTreeWidgetItem(ProgramData* data, HDLFileData* record)
    : LibrariesTreeWidgetItem(data, FILE_ITEM)
    , fileData(record ? record->absoluteFilePath : QString())
{
    setText(0, record ? record->filename : QString());
}

HDLFileData* LibraryFileTreeWidgetItem::getData() const
{
    HdlSubDirectory* hdl = hdlFolder();
    return hdl ? hdl->getFileDataByPath(fileData) : nullptr;
}
