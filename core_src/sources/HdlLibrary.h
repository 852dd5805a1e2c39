#pragma once

#include <QList>
#include <QString>

class HDLFileData;
class HdlConstruction;

// An HDL library of the "hdl" folder: a name and the folder's records that
// belong to it (not owned).
class HdlLibrary
{
public:
    explicit HdlLibrary(const QString& libraryName) : name(libraryName) {}

    // Sorts the records by file name (code-unit order).
    void sortByName();

    QString name;
    QList<HDLFileData*> fileDatas;
    HdlConstruction* topModule = nullptr;
    int maxLevel = 0;
};
