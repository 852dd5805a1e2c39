#pragma once

#include "foundation/ProblemReporter.h"

#include <QList>
#include <QString>

#include <functional>

class CellGroup;
class LibCell;
class ProjectData;
class WorkModeChoice;
struct Tcl_Interp;

// What the block wizard writes into the project: the HDL wrapper of a
// library or user cell, the stub library "<proj>.ulib.v" and the user-cell
// description appended to "<proj>.ulib.tcl". Every name is checked before
// anything is written; problems go to the reporter as message boxes. A file
// written whose folder could not be synced counts as written: a warning
// box says so, after the cell is complete.
class BlockCellWriter
{
public:
    enum Hdl { Verilog, Vhdl };

    BlockCellWriter(ProjectData* project, ProblemReporter* reporter);

    // Names the HDL reserves (keywords); a typed name it accepts is refused.
    using NameTest = std::function<bool(const QString&)>;
    void setReservedNames(NameTest test) { reserved = std::move(test); }

    // The wrapper "<dir>/<name>.v" or ".vhd" of `cell`; for Verilog the stub
    // library is rewritten unless `cell` is one of `group`'s library cells
    // and no user cell. True when written; `file` is its path. A stub
    // library that is not the stubs of the project's cells (changed outside
    // the program) is replaced only when the user agrees; nothing is written
    // otherwise.
    bool createCellWrapper(const LibCell* cell, const QString& typedName, Hdl hdl, const CellGroup* group,
                           QString* file = nullptr);
    // Rewrites the stub library from the project's user cells, asking as
    // above; always 1.
    int createVerilogModulesLib();
    // A configured cell of `group`: its description is appended (unless a
    // cell of its name exists), then its wrapper is written. `interp` runs
    // the group's function script (null: none). A user-cell file changed on
    // disk since the project read or wrote it is read again first, when the
    // user agrees; nothing is written otherwise.
    bool createCell(const QString& typedName, CellGroup* group, const QList<const WorkModeChoice*>& rows, Hdl hdl,
                    Tcl_Interp* interp, QString* file = nullptr);

    QString wrapperPath(const QString& typedName, Hdl hdl) const;
    QString stubLibraryPath() const;
    // The project's user-cell file, or the path the first cell will get.
    QString userCellFilePath() const;

private:
    void critical(const QString& text);
    // A warning that `path` was written but its folder not synced, reported
    // by reportWarnings (and dropped when what it belongs to is undone).
    void unsynced(const QString& path, const QString& reason);
    void reportWarnings();
    // `stubAsked`: the stub library's question was asked for this cell.
    bool writeWrapper(const LibCell* cell, const QString& typedName, Hdl hdl, const CellGroup* group, QString* file,
                      bool stubAsked = false);
    void writeStubLibrary();
    // The stub library is missing or holds the stubs of the project's cells.
    bool stubLibraryIsCellStubs() const;
    // The question before the stub library is written over something else:
    // true on Save over it; Cancel (the default, Escape's) writes nothing.
    bool mayReplaceStubLibrary();
    bool stubLibraryMayBeReplaced();
    bool checkTypedName(const QString& typedName);
    // The user-cell file changed on disk since the project read or wrote
    // it: asked, its cells are read again (Reload); false when the user
    // cancels or the file cannot be read again.
    bool userCellsAsOnDisk();
    bool wrapperText(const LibCell* cell, const QString& typedName, Hdl hdl, QString* text);

    ProjectData* project;
    ProblemReporter* reporter;
    NameTest reserved;
    QList<Problem> warnings;
};
