#pragma once

#include "sources/SubDirectory.h"

#include <QHash>

class HdlLibrary;

// The "hdl" folder: also groups its records into HDL libraries, with the
// default library "work" that new files join.
class HdlSubDirectory : public SubDirectory
{
public:
    explicit HdlSubDirectory(SubDirectoryData* data);
    ~HdlSubDirectory() override;

    int addFile(const QString& file) override;
    int addFile(HDLFileData* data) override;
    void removeFile(const QString& file_path) override;
    void removeFile(HDLFileData* file_data) override;
    int replaceFile(int index, const QString& file) override;
    int replaceFile(int index, HDLFileData* file_data) override;
    void clear() override;

    QList<HdlLibrary*> getLibraries() const { return libraries; }
    HdlLibrary* getDefaultLibrary() const { return defaultLibrary; }
    HdlLibrary* getLibraryByName(const QString& libName) const;
    void addFileDataToLibrary(HDLFileData* data, HdlLibrary* library);
    void addFileDataToLibrary(HDLFileData* data, const QString& libraryName);
    void removeFileDataFromLibrary(HDLFileData* data, HdlLibrary* library);
    // Moves the library's files to "work" and deletes the library; "work"
    // itself stays.
    void removeLibrary(HdlLibrary* library);

    QList<HdlLibrary*> libraries;
    // Owned; "work".
    HdlLibrary* defaultLibrary = nullptr;

protected:
    void recordReplaced(HDLFileData* old, HDLFileData* now) override;

private:
    // Whether a library lists a record of `path`.
    bool librariesHold(const QString& path) const;
    void forgetLibraryPath(const QString& path);

    // How many library entries each path has.
    QHash<QString, int> libraryPaths;
};
