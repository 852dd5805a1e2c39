#pragma once

#include <QList>
#include <QMultiHash>
#include <QString>

#include "foundation/RegularFile.h"

class HdlConstruction;
class HDLFileData;

// The parser of one source file. Each parser object reads one file with one
// parseFile call; parsers share no state and run on the caller's thread.
class HdlParser
{
public:
    using ModulesHash = QMultiHash<QString, HdlConstruction*>;

    explicit HdlParser(const QString& filepath);
    virtual ~HdlParser();
    HdlParser(const HdlParser&) = delete;
    HdlParser& operator=(const HdlParser&) = delete;

    // Reads the file and returns the record that describes it, never null.
    // `data` is the caller's record of the file or null. A missing or
    // unreadable file gives a new plain record (the caller owns it) and
    // leaves `data` and the index untouched. Otherwise a record of the
    // parser's kind is refilled in place (its old units are released first,
    // see releaseUnits) or a new one is made, and the units found are entered
    // in `modulesHashMap` (the folder's index). Never throws, never ends the
    // process.
    virtual HDLFileData* parseFile(ModulesHash& modulesHashMap, HDLFileData* data) = 0;

    const QString& path() const { return filepath; }
    // Whether parseFile could read the file (false before it ran), and the
    // file's stamp as it was read (unknown for a Qt resource).
    bool sourceRead() const { return readOk; }
    FileStamp sourceStamp() const { return readStamp; }

    // Drops `record`'s units before it is parsed again or deleted: every unit
    // of its defining lists loses its file links to the record and leaves
    // those lists; a unit left without any file link and defined by no other
    // record leaves `modulesHashMap` (only its own entries, under any name)
    // and is deleted, which also takes it out of every children list.
    // `usedPackages` of a VHDL record is emptied. Other units stay.
    static void releaseUnits(ModulesHash& modulesHashMap, HDLFileData* record);

    // Removes every entry of the index whose unit is one of `units`; a unit
    // is found under its name or its name in lower case, as parsers index it.
    static void removeFromIndex(ModulesHash& modulesHashMap, const QList<HdlConstruction*>& units);

protected:
    // Reads the whole file as UTF-8, up to its first NUL byte. False when it
    // does not exist or does not open for reading.
    bool readSource(QString* text) const;

    const QString filepath;

private:
    mutable bool readOk = false;
    mutable FileStamp readStamp;
};
