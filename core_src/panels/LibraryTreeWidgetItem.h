#pragma once

#include "panels/LibrariesTreeWidgetItem.h"

#include <QString>

class HdlLibrary;

// A library of the "hdl" folder, found again by its name on every access.
class LibraryTreeWidgetItem : public LibrariesTreeWidgetItem
{
public:
    LibraryTreeWidgetItem(ProgramData* programData, HdlLibrary* library);

    HdlLibrary* getLibrary() const;

private:
    QString library;
};
