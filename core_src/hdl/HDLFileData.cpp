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
    QStringList parts = fname.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    filename = parts.takeLast();
    absoluteDirPath = parts.join(QLatin1Char('/'));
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
