#pragma once
// Reader of a core's cell library: the cell-defines file (groups, declared
// cells, work modes, pin options) and the library Tcl files that the
// interpreter evaluates through zk_lib_cell and zk_lib_ip.

#include "foundation/TextLines.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CellGroup;
class CellPin;
class HDLFileData;
class LibCell;

class CellLibraryLoader
{
public:
    // Evaluates a configuration expression; an empty function keeps values
    // as written.
    using Evaluator = std::function<QString(const QString&)>;

    explicit CellLibraryLoader(Evaluator evaluator = Evaluator());

    struct Result {
        QList<CellGroup*> groups;        // the groups the cell-defines file declares
        QList<HDLFileData*> fileDatas;   // one record per evaluated library file
        QStringList cellErrors;          // --"NAME" per declared cell no file defines
        // Damage of the cell-defines file (NUL bytes, a group the file ends
        // inside) and the errors the library files raised, in that order.
        QList<FileProblem> problems;
    };

    // Reads the cell-defines file and evaluates the library files (those
    // that exist, in order) in the process's interpreter. A missing or
    // unreadable cell-defines file gives an empty result and evaluates
    // nothing. The caller owns what the result holds.
    Result load(const QString& cellDefinesPath, const QStringList& libraryFiles);

    // The group blocks of a cell-defines file: each from its "cell_group" or
    // "ip_cell_group" line to the line that balances its braces; comments
    // ("#" to the end of the line) removed. False when it cannot be read.
    // Damaged lines and a block that the file ends inside go to `problems`.
    static bool readGroupBlocks(const QString& path, QList<QStringList>* blocks,
                                QList<FileProblem>* problems = nullptr);

    // The groups of the blocks, completed from the library files.
    QList<CellGroup*> parseCellGroups(const QList<QStringList>& blocks, const QStringList& libraryFiles,
                                      Result* result);

    // Declared cells of a group: shared copies of the cells the library
    // files defined; a cell they did not define adds --"NAME" to `errors`.
    void parseLibCells(const QStringList& lines, CellGroup* group, QStringList* errors) const;
    // Declared cells of the IP group, taken from `ipCells` (those zk_lib_ip
    // made); undefined ones are skipped.
    void parseLibIpCells(const QStringList& lines, CellGroup* group, const QList<LibCell*>& ipCells) const;

    // Pins of one cell from the lines of its zk_lib_cell block: connection
    // lines (directions from the cell's group), then inner-pin lines with
    // evaluated values; lines of the function block are not pins.
    void parseInputsForCell(LibCell* cell, const QStringList& lines) const;

    // Replaces the group's work modes with those of its work-mode text.
    void parseCellWorkModes(const QStringList& lines, CellGroup* group) const;
    // Applies one pin_options sub-block to the cell.
    void parsePinOption(const QStringList& lines, LibCell* cell) const;

    // Stores `value` on a pin, or spreads it over the bits "NAME_i" of a bus:
    // bit i of a sized value (4'b1010) goes to the bit of index i, counted
    // from the lower bound of `range` ("hi:lo", "lo:hi", one index, or empty
    // for the whole bus).
    static void setValueForPin(CellPin* pin, const QString& range, const QString& value);

    // A key line's value evaluated; the raw text when that gives nothing.
    QString evaluate(const QString& raw) const;

private:
    // Declared cells of a group: shared copies of the cells of
    // `definedCells`; with `errors`, a cell not among them is reported.
    void parseDeclaredCells(const QStringList& lines, CellGroup* group, const QList<LibCell*>& definedCells,
                            QStringList* errors) const;

    Evaluator evaluator;
};
