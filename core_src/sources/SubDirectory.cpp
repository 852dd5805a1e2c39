/*
 * Keeps a folder's paths and records in two parallel lists, where index i of `_files` belongs to
 * index i of `_filesDatas`. Additions and replacements obtain the record before touching the
 * lists, so a refusal leaves the folder as it was. The top pointers refer to a listed record and
 * one of its units, so they are reset or carried over before that record leaves or dies. A lazily
 * built path set answers the duplicate checks and goes stale when the list changes by more than an
 * append.
 */
#include "sources/SubDirectory.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HdlParser.h"
#include "hdl/HdlParserFactory.h"
#include "sources/SubDirectoryData.h"
#include "sources/TopModuleSearch.h"

#include <stdexcept>

SubDirectory::SubDirectory(SubDirectoryData* data)
    : _data(data)
{
}

SubDirectory::~SubDirectory()
{
    // Virtual dispatch no longer reaches a subclass here, so a subclass has to release its own
    // state in its own destructor.
    SubDirectory::clear();
}

bool SubDirectory::parses() const
{
    return _data && _data->parse_enabled;
}

HDLFileData* SubDirectory::makeRecord(const QString& file, bool parse, bool* read)
{
    // Cleared first, so a reason found afterwards belongs to this call.
    _lastError.clear();
    if (read)
        *read = false;
    if (!parse)
        return new HDLFileData(file);
    std::unique_ptr<HdlParser> parser;
    // Only the choice of parser is caught and turned into a refusal; an exception from parseFile
    // would pass on to the caller.
    try {
        parser = HdlParserFactory::getFactory(file);
    } catch (const std::exception& e) {
        _lastError = QString::fromUtf8(e.what());
        return nullptr;
    }
    HDLFileData* record = parser->parseFile(modulesHashMap, nullptr);
    record->readStamp = parser->sourceStamp();
    if (read)
        *read = parser->sourceRead();
    return record;
}

void SubDirectory::destroyRecord(HDLFileData* record)
{
    if (!record)
        return;
    // After a successful carryTop the top already points to the new record, so this does not undo
    // the carry-over.
    if (record == _topFile)
        resetTop();
    // Must come before the delete, because the record is what identifies the units to take out of
    // the index.
    HdlParser::releaseUnits(modulesHashMap, record);
    delete record;
}

bool SubDirectory::containsFile(const QString& file) const
{
    // The size also catches changes made to the public list directly; a
    // reordering keeps the set.
    if (!fileIndexValid || fileIndex.size() != _files.size()) {
        fileIndex = QSet<QString>(_files.cbegin(), _files.cend());
        fileIndexValid = true;
    }
    return fileIndex.contains(file);
}

void SubDirectory::indexAdded(const QString& file)
{
    // Expects the path to be in `_files` already: with 3 paths indexed and 4 listed, only this one
    // is missing and it is inserted. Any other difference drops the index, and the next
    // containsFile rebuilds it.
    if (fileIndexValid && fileIndex.size() + 1 == _files.size())
        fileIndex.insert(file);
    else
        fileIndexValid = false;
}

void SubDirectory::indexChanged()
{
    fileIndexValid = false;
}

int SubDirectory::addFile(const QString& file)
{
    if (containsFile(file))
        return 1;
    HDLFileData* record = makeRecord(file, parses());
    if (!record)
        return 1;
    _filesDatas << record;
    _files << file;
    indexAdded(file);
    return 0;
}

int SubDirectory::addFile(HDLFileData* data)
{
    // A listed record is listed under its own path.
    if (!data || containsFile(data->absoluteFilePath))
        return 1;
    _filesDatas << data;
    _files << data->absoluteFilePath;
    indexAdded(data->absoluteFilePath);
    return 0;
}

void SubDirectory::removeFile(const QString& file_path)
{
    const int index = _files.indexOf(file_path);
    if (topFilePath() == file_path)
        resetTop();
    if (index < 0)
        return;
    // Both lists lose the same index, which keeps paths and records paired.
    _files.removeAt(index);
    indexChanged();
    destroyRecord(_filesDatas.takeAt(index));
}

void SubDirectory::removeFile(HDLFileData* file_data)
{
    const int index = _filesDatas.indexOf(file_data);
    if (index < 0)
        return;
    if (file_data == _topFile)
        resetTop();
    _filesDatas.removeAt(index);
    _files.removeAt(index);
    indexChanged();
}

// Has to run while `_filesDatas` still holds the old record at `index`, since that is how it
// recognises the top file. The top survives only if the new record has the same type and a unit
// with the top module's name; otherwise it is cleared, so it never points into the record about to
// be deleted.
void SubDirectory::carryTop(int index, HDLFileData* record)
{
    if (!_topFile || _filesDatas.at(index) != _topFile)
        return;
    HdlConstruction* carried = nullptr;
    if (record->type == _topFile->type && _topModule) {
        for (HdlConstruction* unit : record->modules)
            if (unit->name == _topModule->name) {
                carried = unit;
                break;
            }
    }
    if (carried) {
        _topFile = record;
        _topModule = carried;
    } else {
        resetTop();
    }
}

int SubDirectory::replaceFile(int index, const QString& file)
{
    // An index outside the list is a no-op that returns 0; a path conflict or a refused parser
    // returns 1.
    if (index < 0 || index >= _files.size())
        return 0;
    const int listed = _files.indexOf(file);
    // Replacing entry 2 by its own path passes (listed is 2), while a path already listed at 0 is
    // refused, so no path gets listed twice.
    if (listed >= 0 && listed != index)
        return 1;
    HDLFileData* record = makeRecord(file, parses());
    if (!record)
        return 1;
    HDLFileData* old = _filesDatas.at(index);
    carryTop(index, record);
    _filesDatas[index] = record;
    _files[index] = file;
    // The list keeps its length here, so the size test in containsFile would not notice the new
    // path.
    indexChanged();
    recordReplaced(old, record);
    destroyRecord(old);
    return 0;
}

int SubDirectory::replaceFile(int index, HDLFileData* file_data)
{
    if (!file_data || index < 0 || index >= _files.size())
        return 0;
    const int listed = _files.indexOf(file_data->absoluteFilePath);
    // A record that is already listed is refused even at its own index: old and new would be the
    // same object, and destroyRecord would delete the one just stored.
    if (_filesDatas.contains(file_data) || (listed >= 0 && listed != index))
        return 1;
    HDLFileData* old = _filesDatas.at(index);
    carryTop(index, file_data);
    _filesDatas[index] = file_data;
    _files[index] = file_data->absoluteFilePath;
    indexChanged();
    recordReplaced(old, file_data);
    destroyRecord(old);
    return 0;
}

void SubDirectory::clear()
{
    resetTop();
    // The members are emptied before the deletions, so the lists never hold a deleted record.
    const QList<HDLFileData*> records = _filesDatas;
    _filesDatas.clear();
    _files.clear();
    indexChanged();
    for (HDLFileData* record : records) {
        HdlParser::releaseUnits(modulesHashMap, record);
        delete record;
    }
    modulesHashMap.clear();
}

HDLFileData* SubDirectory::getFileDataByPath(const QString& path) const
{
    for (HDLFileData* record : _filesDatas)
        if (record->absoluteFilePath == path)
            return record;
    return nullptr;
}

HDLFileData* SubDirectory::getFileDataByName(const QString& name) const
{
    for (HDLFileData* record : _filesDatas)
        if (record->filename == name)
            return record;
    return nullptr;
}

// Walks the records instead of `modulesHashMap`, so among units of the same name the first in
// project order is returned.
HdlConstruction* SubDirectory::getModuleDataByName(const QString& name) const
{
    for (HDLFileData* record : _filesDatas)
        for (HdlConstruction* unit : record->modules)
            if (unit->name == name)
                return unit;
    return nullptr;
}

QStringList SubDirectory::getActiveFiles() const
{
    QStringList active;
    for (HDLFileData* record : _filesDatas)
        if (record->active)
            active << record->absoluteFilePath;
    return active;
}

// The old top is dropped even when nothing matches. An empty `module` selects the first unit of
// the file.
void SubDirectory::setTopModule(const QString& file_path, const QString& module)
{
    resetTop();
    for (HDLFileData* record : _filesDatas) {
        if (record->absoluteFilePath != file_path)
            continue;
        if (module.isEmpty()) {
            if (!record->modules.isEmpty()) {
                _topFile = record;
                _topModule = record->modules.first();
                return;
            }
            continue;
        }
        for (HdlConstruction* unit : record->modules)
            if (unit->name == module) {
                _topFile = record;
                _topModule = unit;
                return;
            }
    }
}

void SubDirectory::setTop(HDLFileData* file, HdlConstruction* module)
{
    // Unlike setTopModule, an argument that does not fit leaves the current top in place.
    if (!file || !module || !_filesDatas.contains(file) || !file->modules.contains(module))
        return;
    _topFile = file;
    _topModule = module;
}

void SubDirectory::setAutoTop()
{
    const QList<HdlConstruction*> candidates = findTopModuleCandidates(_filesDatas);
    // Without a candidate the previous top stays.
    if (candidates.isEmpty())
        return;
    setTop(candidates.first()->definitionFileData, candidates.first());
}

void SubDirectory::resetTop()
{
    _topFile = nullptr;
    _topModule = nullptr;
}

QString SubDirectory::topFilePath() const
{
    return _topFile ? _topFile->absoluteFilePath : QString();
}

QString SubDirectory::topModuleName() const
{
    return _topModule ? _topModule->name : QString();
}

int SubDirectory::reparseFile(const QString& file)
{
    _lastError.clear();
    if (!parses())
        return 0;
    HDLFileData* record = getFileDataByPath(file);
    if (!record)
        return 0;
    std::unique_ptr<HdlParser> parser;
    try {
        parser = HdlParserFactory::getFactory(file);
    } catch (const std::exception& e) {
        _lastError = QString::fromUtf8(e.what());
        return 1;
    }
    // The top is remembered by path and name, not by pointer, because the units may differ after
    // the parse. If the name is gone afterwards, setTopModule leaves the folder without a top.
    const bool wasTop = record == _topFile;
    const QString topPath = topFilePath();
    const QString topName = topModuleName();
    if (wasTop)
        resetTop();
    HDLFileData* parsed = parser->parseFile(modulesHashMap, record);
    parsed->readStamp = parser->sourceStamp();
    if (parsed != record) {
        // The file vanished or changed kind: the new record takes its place.
        const int index = _filesDatas.indexOf(record);
        // Only the record's slot changes; `_files` keeps its entry, so the path index stays valid.
        _filesDatas[index] = parsed;
        recordReplaced(record, parsed);
        destroyRecord(record);
    }
    if (wasTop)
        setTopModule(topPath, topName);
    return 0;
}
