// ProgramData: the cell library of the cores.
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include "celllib/CellLibraryLoader.h"
#include "config/KelProjectData.h"

// Loads a core's cells by handing its Tcl library files and its cell-defines file to a
// CellLibraryLoader, then adds the resulting groups and file data to the core and the error lines
// to cellsErrors. Both loaders built here get a callback into exprs, so that raw values are
// evaluated by the same evaluator as the configuration. The other two methods pass work on a
// single cell or pin to the same loader class.
void ProgramData::readCellLibrary(KelProjectData* core)
{
    QStringList libraryFiles;
    if (!core->core_le_tcl.isEmpty())
        libraryFiles << core->core_le_tcl;
    if (!core->core_io_tcl.isEmpty())
        libraryFiles << core->core_io_tcl;
    libraryFiles << core->core_another_tcls;

    CellLibraryLoader loader([this](const QString& raw) { return exprs->evaluateConfigString(raw); });
    const CellLibraryLoader::Result result = loader.load(core->core_cell_defines, libraryFiles);
    core->core_cell_groups << result.groups;
    core->core_file_datas << result.fileDatas;
    // Each file with its lines: the library files' errors first (they leave
    // cells undefined), then the cell-defines file's damage and its cells.
    QStringList definesLines;
    for (const FileProblem& problem : result.problems) {
        const QString line = lineOfProblem(problem);
        if (problem.file == core->core_cell_defines)
            definesLines << line;
        else if (!cellsErrors.isEmpty() && cellsErrors.last().first == problem.file)
            cellsErrors.last().second << line;
        else
            cellsErrors.append({problem.file, {line}});
    }
    definesLines << result.cellErrors;
    if (!definesLines.isEmpty())
        cellsErrors.append({core->core_cell_defines, definesLines});
}

void ProgramData::parseInputsForCell(LibCell* cell, const QStringList& lines)
{
    CellLibraryLoader loader([this](const QString& raw) { return exprs->evaluateConfigString(raw); });
    loader.parseInputsForCell(cell, lines);
}

void ProgramData::setValueForPin(CellPin* pin, const QString& range, const QString& value)
{
    CellLibraryLoader::setValueForPin(pin, range, value);
}
