#pragma once

#include "foundation/TextLines.h"

#include <QList>
#include <QString>

#include <memory>

class CellGroup;
class CellPin;
class CellWorkMode;
class LibCell;
class WorkModeChoice;
struct Tcl_Interp;

// Turns a cell group and the values chosen for its work modes into a
// configured cell: its derived name, its record with pins and inner pins,
// and the zk_lib_cell command of the project's user-cell file. Builds
// everything in memory; writing is UserCellFiles' job.
class UserCellBuilder
{
public:
    enum class Failure {
        None,
        InnerPinClash,    // `failedText`: the inner pin name
        UnsafeText,       // `failedText`: a name or line that cannot be written safely
        CellExists,       // an existing cell with other inner-pin values
        ScriptRefused     // the function script was not evaluated (too deep): `scriptRefusal`
    };

    UserCellBuilder(CellGroup* group, QList<const WorkModeChoice*> rows);

    // The name from the group's name pattern and the rows' values.
    QString createNameForCell() const;
    // The cell name: the pattern's name, or "<typed>_UC" without pattern.
    QString cellName(const QString& typedName) const;

    // A new description: the record (with its shown names) and the command.
    // `interp` runs the group's function script when it is readable (null:
    // no function text).
    bool buildNew(const QString& name, const QString& typedName, Tcl_Interp* interp);
    // A cell that exists as `existing` (a library or user cell): the record
    // for the wrapper; fails when the inner pins differ.
    bool buildExisting(const QString& name, const LibCell* existing);

    Failure failure() const { return fail; }
    QString failedText() const { return failText; }
    // Why the function script was not evaluated: its file, line and reason.
    const FileProblem& scriptRefusal() const { return refusal; }
    // The record built (owned by the caller from here on).
    std::unique_ptr<LibCell> takeRecord();
    const LibCell* record() const { return cell.get(); }
    // The full zk_lib_cell command, ending with an empty line.
    QString command() const { return commandText; }

private:
    const WorkModeChoice* rowFor(const CellWorkMode* mode) const;
    // The pin rule: the line of a group pin ("" when left out).
    QString pinLine(const CellPin* pin, bool withPriorities) const;
    void addPins(bool withPriorities);
    bool addInnerPins(bool allModes, QString* innerText, QString* noBitsText);
    bool failWith(Failure kind, const QString& text);

    CellGroup* group;
    QList<const WorkModeChoice*> rows;
    std::unique_ptr<LibCell> cell;
    QString commandText;
    QString pinText;
    Failure fail = Failure::None;
    QString failText;
    FileProblem refusal;
};
