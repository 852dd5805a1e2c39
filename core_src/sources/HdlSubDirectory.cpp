/*
 * Sorts the records of a source folder into named libraries, with "work" as the default. The
 * folder's list holds the records, a library lists some of the same pointers, and a record's
 * `library` points back to the library it is in. `libraryPaths` counts the library entries per
 * path, so that adding a new path needs no search. Code that adds, moves or removes a record has
 * to keep these in step.
 */
#include "sources/HdlSubDirectory.h"

#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "sources/HdlLibrary.h"

HdlSubDirectory::HdlSubDirectory(SubDirectoryData* data)
    : SubDirectory(data)
    , defaultLibrary(new HdlLibrary(QStringLiteral("work")))
{
    libraries << defaultLibrary;
}

HdlSubDirectory::~HdlSubDirectory()
{
    HdlSubDirectory::clear();
    // clear() keeps the default library alive and lists it again, so it is deleted separately.
    delete defaultLibrary;
}

// Returns 0 when the file was added and 1 when it was refused: already listed, no record made, or
// not read.
int HdlSubDirectory::addFile(const QString& file)
{
    if (containsFile(file))
        return 1;
    // Only readable regular files enter; the parser's read is the check.
    bool read = false;
    HDLFileData* record = makeRecord(file, true, &read);
    if (!record) {
        if (isFileAccessible(file) != 0)
            _lastError.clear();
        return 1;
    }
    if (!read) {
        // No list holds the record yet, so it is deleted here.
        delete record;
        return 1;
    }
    _filesDatas << record;
    _files << file;
    indexAdded(file);
    addFileDataToLibrary(record, defaultLibrary);
    return 0;
}

int HdlSubDirectory::addFile(HDLFileData* data)
{
    return SubDirectory::addFile(data);
}

void HdlSubDirectory::removeFile(const QString& file_path)
{
    // The record leaves its library first, while the path still leads to it.
    const int index = _files.indexOf(file_path);
    if (index >= 0) {
        HDLFileData* record = _filesDatas.at(index);
        if (record->library)
            removeFileDataFromLibrary(record, record->library);
    }
    SubDirectory::removeFile(file_path);
}

void HdlSubDirectory::removeFile(HDLFileData* file_data)
{
    if (!_filesDatas.contains(file_data))
        return;
    if (file_data->library)
        removeFileDataFromLibrary(file_data, file_data->library);
    file_data->library = nullptr;
    SubDirectory::removeFile(file_data);
}

void HdlSubDirectory::recordReplaced(HDLFileData* old, HDLFileData* now)
{
    // The new record inherits the old one's library. The old one is taken out before the new one
    // is added; otherwise, with the same path, it would be handled as a stale entry and might be
    // deleted.
    HdlLibrary* library = old->library ? old->library : defaultLibrary;
    if (old->library)
        removeFileDataFromLibrary(old, old->library);
    old->library = nullptr;
    addFileDataToLibrary(now, library);
}

int HdlSubDirectory::replaceFile(int index, const QString& file)
{
    return SubDirectory::replaceFile(index, file);
}

int HdlSubDirectory::replaceFile(int index, HDLFileData* file_data)
{
    return SubDirectory::replaceFile(index, file_data);
}

void HdlSubDirectory::clear()
{
    // Deleting a library leaves its records alone, since it only points to them.
    for (HdlLibrary* library : libraries)
        if (library != defaultLibrary)
            delete library;
    libraries.clear();
    defaultLibrary->fileDatas.clear();
    libraryPaths.clear();
    defaultLibrary->maxLevel = -1;
    defaultLibrary->topModule = nullptr;
    libraries << defaultLibrary;
    SubDirectory::clear();
}

HdlLibrary* HdlSubDirectory::getLibraryByName(const QString& libName) const
{
    for (HdlLibrary* library : libraries)
        if (library->name == libName)
            return library;
    return nullptr;
}

void HdlSubDirectory::addFileDataToLibrary(HDLFileData* data, HdlLibrary* library)
{
    // Both the back pointer and the list must agree before the call counts as already done.
    if (!data || !library || (data->library == library && library->fileDatas.contains(data)))
        return;
    // One record per path: a stale record of the same path leaves its
    // library; records the folder still lists are never deleted here. A
    // path no library holds needs no search (a project's load adds
    // thousands).
    if (librariesHold(data->absoluteFilePath)) {
        for (HdlLibrary* other : libraries) {
            for (int i = 0; i < other->fileDatas.size(); ++i) {
                HDLFileData* listed = other->fileDatas.at(i);
                if (listed->absoluteFilePath != data->absoluteFilePath)
                    continue;
                other->fileDatas.removeAt(i);
                // The path is read before the record may be deleted below.
                forgetLibraryPath(listed->absoluteFilePath);
                // A stale record that the folder no longer lists is deleted; one it still lists
                // only loses its library.
                if (listed != data && !_filesDatas.contains(listed))
                    delete listed;
                else if (listed != data)
                    listed->library = nullptr;
                break;
            }
        }
    }
    library->fileDatas << data;
    // Moving a record between libraries takes its count from 1 to 0 above and back to 1 here.
    ++libraryPaths[data->absoluteFilePath];
    data->library = library;
}

bool HdlSubDirectory::librariesHold(const QString& path) const
{
    // value() gives 0 for an unknown path and adds no entry.
    return libraryPaths.value(path) > 0;
}

void HdlSubDirectory::forgetLibraryPath(const QString& path)
{
    auto count = libraryPaths.find(path);
    // An entry that reaches 0 is erased, so the hash holds only paths in use.
    if (count != libraryPaths.end() && --count.value() <= 0)
        libraryPaths.erase(count);
}

void HdlSubDirectory::addFileDataToLibrary(HDLFileData* data, const QString& libraryName)
{
    if (!data || libraryName.isEmpty())
        return;
    HdlLibrary* library = getLibraryByName(libraryName);
    // An unknown name creates its library; names are compared with case.
    if (!library) {
        library = new HdlLibrary(libraryName);
        libraries << library;
    }
    addFileDataToLibrary(data, library);
}

void HdlSubDirectory::removeFileDataFromLibrary(HDLFileData* data, HdlLibrary* library)
{
    if (!data || !library)
        return;
    // The count drops once per removed entry. The record's own `library` pointer is not changed
    // here.
    for (int removed = library->fileDatas.removeAll(data); removed > 0; --removed)
        forgetLibraryPath(data->absoluteFilePath);
}

void HdlSubDirectory::removeLibrary(HdlLibrary* library)
{
    if (!library || library == defaultLibrary || !libraries.contains(library))
        return;
    // A copy is walked because each move takes the record out of the library's own list. The moves
    // come before the delete, or the records would point to a deleted library.
    const QList<HDLFileData*> moved = library->fileDatas;
    for (HDLFileData* data : moved)
        addFileDataToLibrary(data, defaultLibrary);
    libraries.removeAll(library);
    delete library;
}
