/*
 * Keeps the library's name, which is also the item's text, instead of its pointer; without an
 * "hdl" folder the look-up gives null.
 */
#include "panels/LibraryTreeWidgetItem.h"

#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"

LibraryTreeWidgetItem::LibraryTreeWidgetItem(ProgramData* data, HdlLibrary* hdlLibrary)
    : LibrariesTreeWidgetItem(data, LIBRARY_ITEM)
    , library(hdlLibrary ? hdlLibrary->name : QString())
{
    setText(0, library);
}

HdlLibrary* LibraryTreeWidgetItem::getLibrary() const
{
    HdlSubDirectory* hdl = hdlFolder();
    return hdl ? hdl->getLibraryByName(library) : nullptr;
}
