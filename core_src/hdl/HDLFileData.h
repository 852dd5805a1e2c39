#pragma once

#include <QList>
#include <QString>

#include "foundation/Enums.h"
#include "foundation/RegularFile.h"
#include "hdl/HdlUnitList.h"

class HdlConstruction;
class HdlLibrary;

// One source file of a project: its names and paths, its HDL library, its
// language, its active flag and the design units found in it. The unit
// lists do not own the units.
class HDLFileData
{
public:
    explicit HDLFileData(const QString& fname);
    // Empties the names and the unit lists and drops the library; `type`
    // and `active` stay, no unit is deleted.
    virtual void clear();
    // Units still listed lose their file links to the record; none is deleted.
    virtual ~HDLFileData();
    // The record's units: `modules` here, more in the subclasses.
    virtual QList<HdlConstruction*> getModuleDatas() const;

    HDLFileData(const HDLFileData&) = delete;
    HDLFileData& operator=(const HDLFileData&) = delete;

    void setActive(bool isActive);
    bool isActive() const;

    QString filename;
    QString absoluteFilePath;
    QString absoluteDirPath;
    HdlLibrary* library; // not owned
    FileType type;
    bool active;
    HdlUnitList modules;
    // The file as the parse that made or refilled the record read it.
    FileStamp readStamp;

protected:
    // Clears the file links to this record of every unit it lists.
    void unlinkListedUnits();
};
