#pragma once

#include <QList>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>

class HDLFileData;
class HdlConstruction;
class SubDirectoryData;

// One source folder of a project: its files in project order with their
// records (owned), its top file and top module and the module index the
// parsers fill. Files enter through the parser of their suffix when the
// folder's kind parses, else as plain records. Nothing here ends the
// process: a refused file returns 1 and leaves its reason in lastError().
class SubDirectory
{
public:
    using ModulesHash = QMultiHash<QString, HdlConstruction*>;

    explicit SubDirectory(SubDirectoryData* data);
    // Deletes the folder's records.
    virtual ~SubDirectory();
    SubDirectory(const SubDirectory&) = delete;
    SubDirectory& operator=(const SubDirectory&) = delete;

    // 0 when added, 1 when nothing was done.
    virtual int addFile(const QString& file);
    virtual int addFile(HDLFileData* data);
    // Takes the file out and deletes its record (its units leave the index).
    virtual void removeFile(const QString& file_path);
    // Takes the record out; the caller owns it from now on.
    virtual void removeFile(HDLFileData* file_data);
    // Replaces entry `index` by a new record of `file`; the old record is
    // deleted. A path listed at another index is refused (1).
    virtual int replaceFile(int index, const QString& file);
    // Replaces record `index` by `file_data` (owned from now on); the old
    // record is deleted.
    virtual int replaceFile(int index, HDLFileData* file_data);
    virtual void clear();

    HDLFileData* getFileDataByPath(const QString& path) const;
    HDLFileData* getFileDataByName(const QString& name) const;
    HdlConstruction* getModuleDataByName(const QString& name) const;
    QStringList getActiveFiles() const;

    void setTopModule(const QString& file_path, const QString& module);
    void setTop(HDLFileData* file, HdlConstruction* module);
    // The first candidate of the top-module search over the folder's records.
    void setAutoTop();
    void resetTop();
    HDLFileData* topFile() const { return _topFile; }
    HdlConstruction* topModule() const { return _topModule; }
    QString topFilePath() const;
    QString topModuleName() const;

    // Parses the record of `file` again; the top follows a module of the
    // same name. 1 when the parser refused the file (record kept).
    int reparseFile(const QString& file);

    QStringList files() const { return _files; }
    // Whether the folder lists `file`, without walking the list.
    bool containsFile(const QString& file) const;
    QList<HDLFileData*> filesDatas() const { return _filesDatas; }
    SubDirectoryData* data() const { return _data; }
    ModulesHash getModulesHashMap() const { return modulesHashMap; }
    ModulesHash& modulesIndex() { return modulesHashMap; }
    void setData(SubDirectoryData* data) { _data = data; }

    // Why the last addition, replacement or re-parse was refused (empty when
    // it was not refused by a parser).
    QString lastError() const { return _lastError; }

    SubDirectoryData* _data = nullptr;
    QStringList _files;
    QList<HDLFileData*> _filesDatas;
    HDLFileData* _topFile = nullptr;
    HdlConstruction* _topModule = nullptr;
    ModulesHash modulesHashMap;

protected:
    // Keeps the path index of containsFile in step with `_files`.
    void indexAdded(const QString& file);
    void indexChanged();

    // A new record of `file`: parsed when `parse`, else plain. Null (and
    // lastError set) when no parser takes the suffix or none gives a record.
    // `*read` tells whether the parser could read the file.
    HDLFileData* makeRecord(const QString& file, bool parse, bool* read = nullptr);
    // Releases the record's units and deletes it.
    void destroyRecord(HDLFileData* record);
    // A record that took the place of `old` (re-parse or replacement);
    // `old` is deleted afterwards.
    virtual void recordReplaced(HDLFileData* old, HDLFileData* now) { (void)old; (void)now; }
    // Top carry-over of a replacement at `index` by `record`.
    void carryTop(int index, HDLFileData* record);
    bool parses() const;

    QString _lastError;

private:
    mutable QSet<QString> fileIndex;
    mutable bool fileIndexValid = false;
};
