#pragma once

#include <QString>
#include <QTreeWidgetItem>

class HDLFileData;
class HdlConstruction;
class ProgramData;
class SubDirectory;

enum ProjectTreeItemType { NoItemType = 0, ProjectItem = 1, DirItem = 2, FileItem = 3, ModuleItem = 4 };

// One item of the project tree: the project, a source folder, a file or a
// design unit. The item keeps what names its object (folder kind, file path,
// unit name and position) and looks the object up in the open project on
// every access, so an item never hands out a record that a removal or a
// re-parse has destroyed.
class ProjectTreeItem : public QTreeWidgetItem
{
public:
    explicit ProjectTreeItem(ProgramData* programData, ProjectTreeItemType type = NoItemType);

    ProjectTreeItemType type() const { return _type; }
    SubDirectory* dirData() const;
    HDLFileData* fileData() const;
    HdlConstruction* moduleData() const;

    void setObjType(ProjectTreeItemType type) { _type = type; }
    void setObjData(SubDirectory* dir);
    void setObjData(HDLFileData* file);
    // `position`: the unit's place in its file's list, when the caller
    // knows it (a file may hold thousands of units).
    void setObjData(HdlConstruction* unit, int position = -1);

    // The folder kind's name of a folder item, or of the folder of a file
    // or unit item.
    QString dirName() const { return _dirName; }
    QString filePath() const { return _filePath; }

private:
    ProgramData* programData;
    ProjectTreeItemType _type;
    QString _dirName;
    QString _filePath;
    QString _unitName;
    int _unitIndex = -1;
};
