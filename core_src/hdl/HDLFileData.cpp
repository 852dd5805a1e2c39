/*
 * Splits a file's path into the names its record keeps, and takes the record down again. Listed
 * units are unlinked before the lists empty, so none keeps a pointer to the destroyed record.
 */
#include "hdl/HDLFileData.h"

#include <QStringList>

#include "hdl/HdlConstruction.h"

HDLFileData::HDLFileData(const QString& fname)
    : library(nullptr)
    , type(UnknownFileType)
    , active(true)
    , modules(this)
{
    if (fname.isEmpty())
        return;
    absoluteFilePath = fname;
    // Without a slash the index is -1, so the whole text becomes the name and the folder stays
    // empty.
    const int slash = fname.lastIndexOf(QLatin1Char('/'));
    filename = fname.mid(slash + 1);
    absoluteDirPath = slash < 0 ? QString() : fname.left(slash);
}

void HDLFileData::clear()
{
    filename.clear();
    absoluteFilePath.clear();
    absoluteDirPath.clear();
    library = nullptr;
    modules.clear();
}

HDLFileData::~HDLFileData()
{
    // Virtual calls stop at this class here, so only units in `modules` are reached.
    unlinkListedUnits();
    HDLFileData::clear();
}

QList<HdlConstruction*> HDLFileData::getModuleDatas() const
{
    return modules.toList();
}

void HDLFileData::setActive(bool isActive)
{
    active = isActive;
}

bool HDLFileData::isActive() const
{
    return active;
}

void HDLFileData::unlinkListedUnits()
{
    for (HdlConstruction* unit : getModuleDatas())
        if (unit)
            unit->unlinkFile(this);
}
