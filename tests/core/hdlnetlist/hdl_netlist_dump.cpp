// Command-line dump of what the HDL netlist reader makes of a circuit:
//   hdl_netlist_dump FILE... [-top NAME] [-chip CONFIG CHIP] [-list] [-tree] [-each]
// With -chip, the chip's cell groups give the library cells (IO, macro and
// IP cells); with -list, each file is only scanned for its module names;
// with -tree, the hierarchy is written instance by instance from the top
// ("node PATH MODULE", its ports and parameters, and the connections of
// the instance in its parent); with -each, every file is read as a circuit
// of its own, one dump after the other (each ends with its "end" line).
#include "celllib/CellGroup.h"
#include "celllib/CellPin.h"
#include "celllib/LibCell.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "hdl/MacroBlock.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/HdlCircuitReader.h"
#include "hdlnetlist/NetlistModule.h"
#include "locale/Locale.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "programdata/ProgramData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <tcl.h>

#include <algorithm>

#include <memory>

namespace {

// One stream serves the whole dump, so lines from the tree, the module records and main keep their
// order. It buffers its text; main flushes it after the listing and after each circuit.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

const char* direction(PortType type)
{
    switch (type) {
    case INPUT_PORT:
        return "input";
    case OUTPUT_PORT:
        return "output";
    case INOUT_PORT:
        return "inout";
    default:
        return "none";
    }
}

// "CELL.PIN" of every library pin wired to a package pin, read from the
// core's Tcl libraries as Varlo reads them: ZkPortInfo(<cell type>) names the
// cell's package pins, a cell's "PIN=cellpin" items wire library pins to them.
QSet<QString> padPinsOf(const KelProjectData* core)
{
    QSet<QString> pads;
    // A new interpreter for each call keeps ::wired and ::ZkPortInfo of one core out of the next.
    // It has to live until the result string has been split, since that string belongs to it.
    Tcl_Interp* interp = Tcl_CreateInterp();
    // The stubs must exist before the libraries are sourced, because the files call these
    // commands. zk_lib_cell appends a type and a pin text under the cell's name, so a name given
    // twice holds two such pairs. zk_lib_ip takes any arguments and records nothing.
    const char* stubs =
        "proc zk_lib_cell {name type pins args} { lappend ::wired($name) $type $pins }\n"
        "proc zk_lib_ip args {}\n";
    Tcl_Eval(interp, stubs);
    for (const QString& file : QStringList{core->core_le_tcl, core->core_io_tcl} + core->core_another_tcls) {
        if (file.isEmpty())
            continue;
        // Building the command as a list keeps the path a single word, even with spaces, brackets
        // or dollar signs in it; a command pasted together as a string would have them parsed as
        // Tcl.
        Tcl_Obj* command = Tcl_NewListObj(0, nullptr);
        Tcl_ListObjAppendElement(interp, command, Tcl_NewStringObj("source", -1));
        Tcl_ListObjAppendElement(interp, command, Tcl_NewStringObj(file.toUtf8().constData(), -1));
        // A new Tcl object starts with a reference count of zero, so this holds it through the
        // evaluation and the decrement afterwards frees it.
        Tcl_IncrRefCount(command);
        Tcl_EvalObjEx(interp, command, TCL_EVAL_DIRECT);
        Tcl_DecrRefCount(command);
    }
    // Walks the recorded pairs and skips a type without a ZkPortInfo entry. A port entry "PAD:x"
    // is cut to "PAD"; with it, the item "p = PAD" of a cell named IOB yields "IOB.p", while "q =
    // N1" yields nothing because N1 is not among the ports. Items without "=" are passed over.
    const char* collect =
        "set out {}\n"
        "foreach name [array names ::wired] {\n"
        "  foreach {type pins} $::wired($name) {\n"
        "    if {![info exists ::ZkPortInfo($type)]} continue\n"
        "    set ports {}\n"
        "    foreach p $::ZkPortInfo($type) { lappend ports [lindex [split $p :] 0] }\n"
        "    foreach item [split $pins \"\\n\"] {\n"
        "      set item [string trim $item]\n"
        "      set eq [string first = $item]\n"
        "      if {$eq < 0} continue\n"
        "      if {[string trim [string range $item [expr {$eq + 1}] end]] in $ports} {\n"
        "        lappend out $name.[string trim [string range $item 0 [expr {$eq - 1}]]]\n"
        "      }\n"
        "    }\n"
        "  }\n"
        "}\n"
        "set out";
    if (Tcl_Eval(interp, collect) == TCL_OK) {
        int count = 0;
        const char** items = nullptr;
        // Tcl_SplitList puts the pointer array and its strings into one block, so a single
        // Tcl_Free releases both; the names are copied into QStrings before that.
        if (Tcl_SplitList(interp, Tcl_GetStringResult(interp), &count, &items) == TCL_OK) {
            for (int i = 0; i < count; ++i)
                pads.insert(QString::fromUtf8(items[i]));
            Tcl_Free(reinterpret_cast<char*>(items));
        }
    }
    Tcl_DeleteInterp(interp);
    return pads;
}

// Library records of the chip's cell groups; the caller owns them. An IO
// cell's pins on the package pins are external (its inout pins where the
// libraries wire none).
QList<InstanceLibData*> libraryOf(const KelProjectChip* chip, const QSet<QString>& padPins)
{
    QList<InstanceLibData*> cells;
    // The first cell of a name wins, across groups as well as within one. As definedlibCells is
    // walked before libCells, a defined cell hides a later one of the same name.
    QSet<QString> names;
    for (const CellGroup* group : chip->chip_cell_groups) {
        // The IP flag is tested first and so outranks the chip's type lists. A group that matches
        // none of the tests stays CELL_LE.
        CellType kind = CELL_LE;
        if (group->ipCellGroup)
            kind = CELL_IP;
        else if (chip->chip_io_types.contains(group->name))
            kind = CELL_IO;
        else if (chip->chip_another_types.contains(group->name))
            kind = CELL_MACRO;
        for (const QList<LibCell*>* list : {&group->definedlibCells, &group->libCells}) {
            for (const LibCell* cell : *list) {
                if (names.contains(cell->name))
                    continue;
                names.insert(cell->name);
                auto* data = new InstanceLibData();
                data->name = cell->name;
                // IP cells go to the chip's first LE type, and fall back to their group's name
                // when the chip lists no LE type.
                data->destCellType = group->ipCellGroup && !chip->chip_le_types.isEmpty()
                                         ? chip->chip_le_types.first() : group->name;
                data->dataType = kind;
                // True once one pin of this cell is in padPins. The dot in the compared prefix
                // keeps a cell IOB from matching "IOBUF.p".
                bool wired = false;
                for (const QString& pad : padPins)
                    wired = wired || pad.startsWith(cell->name + QLatin1Char('.'));
                auto addPins = [&](const QList<CellPin*>& pins, PortType io) {
                    for (const CellPin* pin : pins) {
                        // For a wired IO cell the libraries decide pin by pin, whatever the
                        // direction: with "IOB.p" in padPins, p is external and an inout pin q of
                        // the same cell is internal. Without wiring, direction alone decides.
                        // Cells of other kinds get external pins throughout.
                        const bool onPad = wired ? padPins.contains(cell->name + QLatin1Char('.') + pin->name)
                                                 : io == INOUT_PORT;
                        const PinType pinType = kind != CELL_IO || onPad ? PIN_EXTERNAL : PIN_INTERNAL;
                        data->pins << new InoutData(pin->name, QString(), pinType, io);
                    }
                };
                addPins(cell->inputPins, INPUT_PORT);
                addPins(cell->outputPins, OUTPUT_PORT);
                addPins(cell->inoutPins, INOUT_PORT);
                const bool in = !cell->inputPins.isEmpty();
                const bool outPins = !cell->outputPins.isEmpty();
                // The type is the direction seen from the design, hence the reversal: a cell with
                // outputs and no inputs brings a signal in and is INPUT_PORT, one with inputs and
                // no outputs is OUTPUT_PORT. Having both or neither gives INOUT_PORT; inout pins
                // play no part in the choice.
                data->type = outPins && !in ? INPUT_PORT : in && !outPins ? OUTPUT_PORT : INOUT_PORT;
                cells << data;
            }
        }
    }
    return cells;
}

// Counts the single-bit records that belong to a port, as the module's direction lists hold one
// entry per bit. A port "a" with a[3] to a[0] in the list gives 4, a scalar matches by its exact
// name and gives 1, and a port without bits gives 0.
int portWidth(const NetlistModule* module, const ModulePort* port)
{
    const QList<ModulePort*>& list = port->type == INPUT_PORT    ? module->inputs
                                     : port->type == OUTPUT_PORT ? module->outputs
                                                                 : module->inouts;
    int width = 0;
    // The bracket belongs to the prefix so that port "a" does not also count the bits of "ab[1]".
    const QString prefix = port->name + QLatin1Char('[');
    for (const ModulePort* bit : list)
        if (bit->name == port->name || bit->name.startsWith(prefix))
            ++width;
    return width;
}

QString pinsOf(const InstanceData* instance)
{
    QStringList pins;
    for (const InoutData* pin : instance->inouts)
        pins << pin->name + QLatin1Char('=') + pin->wire;
    return pins.join(QLatin1Char(' '));
}

void dumpModule(const NetlistModule* module)
{
    out() << "module " << module->name << " " << QFileInfo(module->filePath).fileName() << "\n";
    for (const ModulePort* port : module->ports)
        out() << "  port " << port->name << " " << direction(port->type) << " " << portWidth(module, port) << "\n";
    for (const HdlParam& param : module->params)
        out() << "  param " << param.name << " " << param.value << "\n";
    // The key is the instantiated module and the value describes the instance, so the line names
    // the child module first and the instance second.
    for (auto it = module->childInstances.cbegin(); it != module->childInstances.cend(); ++it) {
        out() << "  inst " << it.key()->name << " " << it.value().instanceName << "\n";
        for (const auto& pair : it.value().connections)
            out() << "    conn " << pair.first << " " << pair.second << "\n";
    }
}

// The module records under `module`, instance by instance.
void dumpTree(const NetlistModule* module, const QString& path, const ModuleInstantiation* made, int depth)
{
    out() << "node " << path << " " << module->name << "\n";
    for (const ModulePort* port : module->ports)
        out() << "  port " << port->name << " " << direction(port->type) << " " << portWidth(module, port) << "\n";
    for (const HdlParam& param : module->params)
        out() << "  param " << param.name << " " << param.value << "\n";
    // The top has no instantiation and comes with a null pointer, so its node shows no
    // connections.
    if (made)
        for (const auto& pair : made->connections)
            out() << "  conn " << pair.first << " " << pair.second << "\n";
    // Bounds the recursion: a node at depth 65 is still written, but its children are not.
    if (depth > 64)
        return;
    // The container is keyed by module pointers, whose order can differ between runs, so the
    // children are sorted by instance name before they are written. The stored addresses point
    // into the container, which must not change during the walk.
    QList<QPair<QString, QPair<const NetlistModule*, const ModuleInstantiation*>>> children;
    for (auto it = module->childInstances.cbegin(); it != module->childInstances.cend(); ++it)
        children.append({it.value().instanceName, {it.key(), &it.value()}});
    // Names compare as plain text, so u10 comes before u2.
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& child : children)
        dumpTree(child.second.first, path + QLatin1Char('.') + child.first, child.second.second, depth + 1);
}

} // namespace

// Returns 2 for a missing file argument or an unknown chip, and 0 after a dump, even if the log
// holds errors; callers have to look at the "log" lines.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList files;
    QString topName, configPath, chipName;
    bool listOnly = false;
    bool tree = false;
    bool each = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // An option with values counts as one only when enough arguments follow it; otherwise its
        // text goes to the file list like any other word. The increments step over the values
        // consumed.
        if (args.at(i) == QLatin1String("-top") && i + 1 < args.size())
            topName = args.at(++i);
        else if (args.at(i) == QLatin1String("-chip") && i + 2 < args.size()) {
            configPath = args.at(++i);
            chipName = args.at(++i);
        } else if (args.at(i) == QLatin1String("-list"))
            listOnly = true;
        else if (args.at(i) == QLatin1String("-tree"))
            tree = true;
        else if (args.at(i) == QLatin1String("-each"))
            each = true;
        else
            files << args.at(i);
    }
    if (files.isEmpty()) {
        QTextStream(stderr) << "usage: hdl_netlist_dump FILE... [-top NAME] [-chip CONFIG CHIP] [-list] [-tree] [-each]\n";
        return 2;
    }

    ProgramData data(QDir(app.applicationDirPath()).absolutePath());
    KelProjectChip* chip = nullptr;
    if (!configPath.isEmpty()) {
        data.readConfiguration(QFileInfo(configPath).absoluteFilePath());
        // The search does not stop at a match, so of several chips with the same name the last one
        // is taken.
        for (KelProjectData* core : data.getKelProjectDataList())
            for (KelProjectChip* candidate : core->core_chips)
                if (candidate->chip_name == chipName)
                    chip = candidate;
        if (!chip) {
            QTextStream(stderr) << "no chip " << chipName << " in " << configPath << "\n";
            return 2;
        }
    }
    // The pad wiring comes from the Tcl files of the core that owns the chip, so the core is
    // looked up again from the chip found above. Without a chip it stays null and the library is
    // empty.
    KelProjectData* chipCore = nullptr;
    for (KelProjectData* core : data.getKelProjectDataList())
        if (chip && core->core_chips.contains(chip))
            chipCore = core;
    const QList<InstanceLibData*> library =
        chip ? libraryOf(chip, chipCore ? padPinsOf(chipCore) : QSet<QString>()) : QList<InstanceLibData*>();

    if (listOnly) {
        for (const QString& file : files) {
            // A reader of its own for every file keeps the module list and the log from carrying
            // over to the next file.
            HdlCircuitReader lister(chip, library, &data);
            lister.readFile(file);
            for (const NetlistModule* module : lister.modules)
                out() << "listed " << module->name << " " << QFileInfo(file).fileName() << "\n";
            for (const LogMessage& message : lister.log.entries)
                out() << "log " << MessageLog::line(message, data.getLocale()->messages) << "\n";
        }
        out().flush();
        qDeleteAll(library);
        return 0;
    }

    // Each inner list is read as one circuit: three files make three circuits of one file with
    // -each, and one circuit of three files without it.
    QList<QStringList> circuits;
    if (each)
        for (const QString& file : files)
            circuits << QStringList{file};
    else
        circuits << files;
    for (const QStringList& circuitFiles : qAsConst(circuits)) {
        // Declared outside the inner block because the reader is destroyed at that block's end,
        // while the "end" line below still reads the circuit's top.
        std::unique_ptr<HdlCircuit> circuit;
        {
            HdlCircuitReader reader(chip, library, &data);
            reader.read(circuitFiles, topName);
            // Without a top there is no tree to walk, so -tree then falls back to the flat module
            // records.
            if (tree && reader.top)
                dumpTree(reader.top, reader.top->name, nullptr, 0);
            else
                for (const NetlistModule* module : reader.modules)
                    dumpModule(module);
            if (reader.top) {
                const NetlistModule* top = reader.top;
                out() << "top " << top->name << "\n";
                for (const MacroBlock* block : top->macroBlocks)
                    out() << "flat macro " << block->name << " " << (block->libData ? block->libData->name : QString()) << "\n";
                for (const MacroBlock* block : top->ipBlocks)
                    out() << "flat ip " << block->name << " " << (block->libData ? block->libData->name : QString()) << "\n";
                // These lists hold single bits, so a four-bit port gives four lines; a bit with an
                // instance also shows that instance's name, type and pin wires.
                for (const QList<ModulePort*>* list : {&top->inputs, &top->outputs, &top->inouts})
                    for (const ModulePort* bit : *list) {
                        out() << "flat port " << bit->name << " " << direction(bit->type);
                        if (bit->instance)
                            out() << " io " << bit->instance->name << " " << bit->instance->type << " "
                                  << pinsOf(bit->instance);
                        out() << "\n";
                    }
            }
            // Line breaks inside a message become blanks, which keeps every log entry on one line
            // of the dump.
            for (const LogMessage& message : reader.log.entries)
                out() << "log " << MessageLog::line(message, data.getLocale()->messages).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
            // The records outlive the reader, as a scene built from them would.
            circuit = reader.takeCircuit();
        }
        out() << "end " << (circuit->top ? circuit->top->name : QStringLiteral("-")) << "\n";
        // Flushed before the circuit is destroyed, so its dump is already written when the
        // destructors run.
        out().flush();
        circuit.reset();
    }
    // The library was handed to every reader, so it is freed only after the last circuit has gone.
    qDeleteAll(library);
    return 0;
}
