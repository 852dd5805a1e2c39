/*
 * Implements Tcl commands that query the open project, plus one that adds a Liberty file to it.
 * Each command describes itself with a Query and hands a Lookup to run(), which checks the word
 * count, finds the project through zk_gui, calls the lookup and turns the collected strings into a
 * Tcl list. Errors are printed to the host's console and reported to Tcl as TCL_ERROR.
 * Registration does not touch zk_gui, but the commands need it set, with a project open, by the
 * time they are called.
 */
#include "programdata/QueryCommands.h"

#include "celllib/CellGroup.h"
#include "celllib/CellPin.h"
#include "celllib/LibCell.h"
#include "config/ChipPvt.h"
#include "config/KelProjectChip.h"
#include "foundation/commandsHandler.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/QueryCommandsHost.h"

#include <QStringList>

#include <functional>

// Null until a host is installed. Until then messages are dropped, and a command with the right
// word count fails because no project can be found.
QueryCommandsHost* zk_gui = nullptr;

namespace {

// Fills `result` from the project and the argument (empty for one-word
// commands); false when the lookup finds nothing.
using Lookup = std::function<bool(ProjectBase* project, const QString& argument, QStringList* result)>;

struct Query {
    const char* name;
    int words;        // including the command's own name
    int shownWords;   // the count the argument-count message names
    QString failName; // the name the execution-code message names
};

void print(const QString& text)
{
    if (zk_gui)
        zk_gui->slotPrintToConsole(text);
}

ProjectBase* openProject()
{
    // Each link may be missing: no host, no program data or no project all come back as null, and
    // run() treats that like a failed lookup.
    ProgramData* data = zk_gui ? zk_gui->getProgramData() : nullptr;
    return data ? data->getProjectData() : nullptr;
}

// Common path of the commands. The lookup writes to a local list and the interpreter is touched
// only after it succeeds, so a failing command leaves no partial list behind.
int run(const Query& query, Tcl_Interp* interp, int argc, const char** argv, const Lookup& lookup)
{
    QString call;
    // Rebuilds the typed command, with a space after each word, so that either error message can
    // show what was called.
    for (int i = 0; i < argc; ++i)
        call += QString::fromUtf8(argv[i]) + QLatin1Char(' ');
    const QString name = QString::fromUtf8(query.name);

    // argc counts the command's own name, as Tcl passes it in argv[0]. "zk_get_project_dir x"
    // therefore has argc 2 against the expected 1 and is rejected before the project is looked up.
    if (argc != query.words) {
        print(QStringLiteral("Error: ") + name + QStringLiteral(" - wrong command arguments number. Should be ")
              + QString::number(query.shownWords) + QStringLiteral(".\n") + call);
        return TCL_ERROR;
    }
    QStringList result;
    ProjectBase* project = openProject();
    // One-word commands get an empty argument, which their lookups ignore.
    const QString argument = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    // The order of the tests matters: lookups dereference the project without checking it, so the
    // null test has to come first.
    if (!project || !lookup(project, argument, &result)) {
        print(QStringLiteral("Error: ") + (query.failName.isEmpty() ? name : query.failName)
              + QStringLiteral(" - execution code: 1\n") + call);
        return TCL_ERROR;
    }
    // Tcl_AppendElement adds list quoting where needed, so a name with spaces remains one element.
    // It copies the text, so the temporary byte array may go away after the call.
    for (const QString& element : result)
        Tcl_AppendElement(interp, element.toLocal8Bit().constData());
    return TCL_OK;
}

// Linear search by exact, case-sensitive name. The first match is returned and remains owned by
// the project, so callers must not delete it.
LibCell* userCell(ProjectBase* project, const QString& name)
{
    for (LibCell* cell : project->userCells) {
        if (cell->name == name)
            return cell;
    }
    return nullptr;
}

// One element per input pin, then per output pin of the user cell named by
// the argument; fails when there is no such cell.
Lookup cellPins(const std::function<QString(const CellPin* pin, const QString& direction)>& element)
{
    // The callback is captured by value, because the returned lookup outlives the reference
    // parameter. Inputs are listed before outputs whatever the callback returns, which keeps the
    // lists of different pin commands aligned.
    return [element](ProjectBase* project, const QString& cellName, QStringList* result) {
        const LibCell* cell = userCell(project, cellName);
        if (!cell)
            return false;
        for (const CellPin* pin : cell->inputPins)
            *result << element(pin, QStringLiteral("input"));
        for (const CellPin* pin : cell->outputPins)
            *result << element(pin, QStringLiteral("output"));
        return true;
    };
}

// One field of every PVT corner of the chip; fails without corners.
Lookup everyCorner(QString ChipPvt::*field)
{
    return [field](ProjectBase* project, const QString&, QStringList* result) {
        // A chip without corners is an error, not an empty list, so a script can tell the two
        // apart by the return code.
        if (!project->kelProjectChip || project->kelProjectChip->chip_pvts.isEmpty())
            return false;
        // Corners are visited in the chip's own order, so element n of the names, voltages and
        // temperatures refers to the same corner.
        for (const ChipPvt* pvt : project->kelProjectChip->chip_pvts)
            *result << pvt->*field;
        return true;
    };
}

// One field of the selected PVT corner; fails when none is selected.
Lookup selectedCorner(QString ChipPvt::*field)
{
    return [field](ProjectBase* project, const QString&, QStringList* result) {
        // The selection is empty until a chip with at least one corner is chosen, and again after
        // the project is cleared.
        if (!project->pvt)
            return false;
        *result << project->pvt->*field;
        return true;
    };
}

} // namespace

int cmd_zk_get_cells(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    // A project without user cells succeeds with an empty result.
    return run({"zk_get_cells", 1, 1, QString()}, interp, argc, argv,
               [](ProjectBase* project, const QString&, QStringList* result) {
                   for (const LibCell* cell : project->userCells)
                       *result << cell->name;
                   return true;
               });
}

int cmd_zk_get_cells_by_group(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_cells_by_group", 2, 2, QString()}, interp, argc, argv,
               [](ProjectBase* project, const QString& groupName, QStringList* result) {
                   if (!project->kelProjectChip)
                       return false;
                   CellGroup* group = nullptr;
                   // The name is resolved to a group object first, and cells are then matched by
                   // pointer. This separates two cases: an unknown group name fails, while a known
                   // group that no user cell belongs to succeeds with an empty list.
                   for (CellGroup* candidate : project->kelProjectChip->chip_cell_groups) {
                       if (candidate->name == groupName) {
                           group = candidate;
                           break;
                       }
                   }
                   if (!group)
                       return false;
                   for (const LibCell* cell : project->userCells) {
                       if (cell->cellGroup == group)
                           *result << cell->name;
                   }
                   return true;
               });
}

int cmd_zk_get_cell_pin_names(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_cell_pin_names", 2, 2, QString()}, interp, argc, argv,
               cellPins([](const CellPin* pin, const QString&) { return pin->name; }));
}

int cmd_zk_get_cell_pin_dirs(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    // Pairs by position with zk_get_cell_pin_names: for a cell with inputs A and B and output Y,
    // that command gives "A B Y" and this one gives "input input output".
    return run({"zk_get_cell_pin_dirs", 2, 2, QString()}, interp, argc, argv,
               cellPins([](const CellPin*, const QString& direction) { return direction; }));
}

int cmd_zk_get_project_dir(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    // The folder is empty when the project was loaded from a path without a slash or has been
    // cleared; the command still succeeds, returning one empty element.
    return run({"zk_get_project_dir", 1, 1, QString()}, interp, argc, argv,
               [](ProjectBase* project, const QString&, QStringList* result) {
                   *result << project->workingDirectory;
                   return true;
               });
}

int cmd_zk_get_project_name(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_project_name", 1, 1, QString()}, interp, argc, argv,
               [](ProjectBase* project, const QString&, QStringList* result) {
                   *result << project->projectName;
                   return true;
               });
}

int cmd_zk_add_cells_liberty(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_add_cells_liberty", 2, 1, QString()}, interp, argc, argv,
               [](ProjectBase* project, const QString& file, QStringList*) {
                   // Adding a file twice succeeds without adding it again or marking the project
                   // changed. The comparison is on the exact text, so "a.lib" and "./a.lib" count
                   // as different files.
                   if (!project->cellsLibertyFiles.contains(file))
                       project->addCellsLibertyFile(file);
                   return true;
               });
}

int cmd_zk_get_pvt_name(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    // Reads the corner chosen in the project, whereas the plural form lists the corners of the
    // chip. The voltage and temperature pairs below work the same way.
    return run({"zk_get_pvt_name", 1, 1, QString()}, interp, argc, argv, selectedCorner(&ChipPvt::name));
}

int cmd_zk_get_pvt_names(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_pvt_names", 1, 1, QStringLiteral("cmd_zk_get_pvt_names")}, interp, argc, argv,
               everyCorner(&ChipPvt::name));
}

int cmd_zk_get_pvt_volt(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_pvt_volt", 1, 1, QString()}, interp, argc, argv, selectedCorner(&ChipPvt::voltage));
}

int cmd_zk_get_pvt_volts(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_pvt_volts", 1, 1, QStringLiteral("cmd_zk_get_pvt_volts")}, interp, argc, argv,
               everyCorner(&ChipPvt::voltage));
}

int cmd_zk_get_pvt_temp(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_pvt_temp", 1, 1, QString()}, interp, argc, argv, selectedCorner(&ChipPvt::temperature));
}

int cmd_zk_get_pvt_temps(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run({"zk_get_pvt_temps", 1, 1, QStringLiteral("cmd_zk_get_pvt_temps")}, interp, argc, argv,
               everyCorner(&ChipPvt::temperature));
}

void registerQueryCommands()
{
    struct Entry {
        const char* name;
        CommandsHandler::commandType procedure;
        const char* help;
    };
    // A new command needs a row here as well as its procedure. The name is also written in the
    // procedure's Query, where it is used for error messages, so the two have to be kept the same.
    static const Entry entries[] = {
        {"zk_get_cells", cmd_zk_get_cells, "get all cells"},
        {"zk_get_cells_by_group", cmd_zk_get_cells_by_group, "get cells by parent group"},
        {"zk_get_cell_pin_names", cmd_zk_get_cell_pin_names, "get pins of the cell"},
        {"zk_get_cell_pin_dirs", cmd_zk_get_cell_pin_dirs, "get pin direction of the cell"},
        {"zk_get_project_dir", cmd_zk_get_project_dir, "get project directory"},
        {"zk_get_project_name", cmd_zk_get_project_name, "get project name"},
        {"zk_add_cells_liberty", cmd_zk_add_cells_liberty, "add cells liberty file to the project"},
        {"zk_get_pvt_name", cmd_zk_get_pvt_name, "get project PVT name"},
        {"zk_get_pvt_names", cmd_zk_get_pvt_names, "get List PVT names"},
        {"zk_get_pvt_volt", cmd_zk_get_pvt_volt, "get project PVT voltage"},
        {"zk_get_pvt_volts", cmd_zk_get_pvt_volts, "get List PVT voltage"},
        {"zk_get_pvt_temp", cmd_zk_get_pvt_temp, "get project PVT temperature"},
        {"zk_get_pvt_temps", cmd_zk_get_pvt_temps, "get List PVT temperature"},
    };
    // Registration goes through the process-wide handler and follows the table's order.
    CommandsHandler* registry = CommandsHandler::getInstance(nullptr);
    for (const Entry& entry : entries)
        registry->regFunc(entry.name, entry.procedure, entry.help, nullptr);
}
