#pragma once

#include "panels/LibrariesTreeWidgetItem.h"

#include <QString>

class HDLFileData;

// A file of a library, found again by its path on every access.
class LibraryFileTreeWidgetItem : public LibrariesTreeWidgetItem
{
public:
    LibraryFileTreeWidgetItem(ProgramData* programData, HDLFileData* fileData);

    HDLFileData* getData() const;

private:
    QString fileData;
};
