// Varlo's inout and macro files: the text is sourced as Tcl and the zk
// array it leaves is applied to a small pin-planner circuit (types, unites
// of nets on one cell, maps). A first byte below 4 is a modes byte: bit 0
// applies the text as a macro file, bit 1 takes the first line for a Tcl
// list of the five nets' names (blanks, braces, quotes, "$" and brackets
// among them; the text reaches them as $net(0) ... $net(4)). What the
// planner made of it is written as Varlo saves a placement (the inout and
// the macro file), sourced again as Tcl, applied to the circuit afresh and
// must come back the same: each net's cell, type and the nets it shares
// its cell with. The placement file written of the cells (in the
// pin-planner mode) must read back as placed (VarloFuzzSupport.h). What the
// reader applied is also held against the zk array as Tcl's own list rules
// split it (checkAgainstTcl), so that a fault of the reader's own reading
// does not go unseen by a round trip through the same reader. A file
// written whose folder could not be synced counts as written.
#include <cstring>
#include <string>
#include <utility>

#include <QDateTime>

#include "config/KelProjectChip.h"
#include "CoreFuzzSupport.h"
#include "tcltext/TclNesting.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "pinplanner/InoutFiles.h"
#include "pinplanner/PinPlanner.h"
#include "pinplanner/PlannerHost.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"
#include "VarloFuzzSupport.h"

namespace {

struct Hosts : SceneHost, PlannerHost {
    Locale english;
    QStringList console;
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString& text) override { console << text; }
};

struct World {
    Hosts hosts;
    KelProjectChip config;
    CircuitRegistry registry;
    ChipModel chip;
    GraphicScene scene{&chip, &hosts};
    PinPlanner planner{&registry, &scene, &hosts};

    World()
    {
        config.chip_io_types = QStringList{QStringLiteral("IO")};
        config.chip_another_types = QStringList{QStringLiteral("RAM")};
        planner.setChip(&config);
        planner.circuitName = QStringLiteral("top");
        const char* names[] = {"io0", "io1", "io2", "ram0"};
        for (int i = 0; i < 4; ++i) {
            auto* data = new CellData();
            data->name = data->displayText = QString::fromLatin1(names[i]);
            data->type = i < 3 ? QStringLiteral("IO") : QStringLiteral("RAM");
            data->row = i;
            auto* cell = new CellObject(new Rect(Point2D(0, i * 3), Point2D(2, i * 3 + 2), 0), 1, data);
            chip.addCell(cell);
            CellsGroup* group = chip.group(data->type);
            const QString oldText = data->displayText;
            data->addAlias(QStringLiteral("P%1").arg(i));
            group->setCellAliases(oldText, {}, data->displayText);
        }
        // Pad pins external, the core side internal.
        library("IBUF", "IO", INPUT_PORT, {{"I", PIN_EXTERNAL, INPUT_PORT}, {"O", PIN_INTERNAL, OUTPUT_PORT}});
        library("OBUF", "IO", OUTPUT_PORT, {{"I", PIN_INTERNAL, INPUT_PORT}, {"O", PIN_EXTERNAL, OUTPUT_PORT}});
        library("DIFF", "IO", INOUT_PORT, {{"P", PIN_EXTERNAL, INPUT_PORT}, {"N", PIN_EXTERNAL, OUTPUT_PORT}});
        library("RAM8", "RAM", NONE_PORT, {});
    }
    struct Pin {
        const char* name;
        PinType pinType;
        PortType io;
    };
    void library(const char* name, const char* dest, PortType type, const QList<Pin>& pins)
    {
        auto* entry = new InstanceLibData();
        entry->name = QString::fromLatin1(name);
        entry->destCellType = QString::fromLatin1(dest);
        entry->type = type;
        entry->dataType = type == NONE_PORT ? CELL_MACRO : CELL_IO;
        for (const Pin& pin : pins)
            entry->pins << new InoutData(QString::fromLatin1(pin.name), QString(), pin.pinType, pin.io);
        registry.setInstanceLibrary(entry->name, entry, true);
    }
    // The nets' names, the defaults or those an input gives.
    QStringList names;

    void circuit()
    {
        scene.resetCells(true);
        registry.clearCircuit();
        const struct {
            PortType type;
            const char* lib;
        } ports[] = {{INPUT_PORT, "DIFF"}, {OUTPUT_PORT, "DIFF"}, {INPUT_PORT, "IBUF"}, {OUTPUT_PORT, "OBUF"},
                     {NONE_PORT, "RAM8"}};
        for (int i = 0; i < 5; ++i) {
            const auto& p = ports[i];
            auto* instance = new InstanceData();
            instance->name = instance->shownName = names.value(i);
            instance->cellType = p.type == NONE_PORT ? CELL_MACRO : CELL_IO;
            instance->bufType = p.type;
            instance->setLibData(registry.libraryByName(QString::fromLatin1(p.lib)), false);
            registry.addInstance(instance);
        }
    }
};

World* world = nullptr;
const QStringList defaultNames{"a", "b", "c", "d[0]", "mem"};

// The nets' names of a names line: five words of a Tcl list, each of
// printable ASCII characters; a missing or unfit one, or one given before,
// keeps its default (a default given before gets "_" added).
QStringList netNames(const std::string& line)
{
    int count = 0;
    const char** words = nullptr;
    if (Tcl_SplitList(nullptr, line.c_str(), &count, &words) != TCL_OK)
        count = 0;
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        QString name = defaultNames[i];
        if (i < count && *words[i] && std::strlen(words[i]) <= 64) {
            bool printable = true;
            for (const char* c = words[i]; *c; ++c)
                printable = printable && *c >= 0x20 && *c <= 0x7e;
            if (printable && !names.contains(QString::fromLatin1(words[i])))
                name = QString::fromLatin1(words[i]);
        }
        while (names.contains(name))
            name += QLatin1Char('_');
        names << name;
    }
    if (words)
        Tcl_Free(reinterpret_cast<char*>(words));
    return names;
}

// Each placed net: its cell, its instance's type and the nets on that
// instance. The files carry a net by a pin of its instance that has the
// net's wire (a macro on a macro cell by its name): a net without one, or
// not placed, comes back as the circuit has it (an output net retyped to an
// input buffer has no such pin, nor a macro that an inout file retyped to
// an IO buffer and placed on an IO cell). A cell of another type than the
// instance's
// library cell counts as none: the inout reader settles such a cell when
// that type has library cells but none of the net's direction, and neither
// file carries it back (the macro reader takes cells of the library's type
// only).
QStringList placements()
{
    QStringList out;
    for (const QString& net : world->names) {
        const InstanceData* instance = world->registry.instanceByName(net);
        const CellObject* cell = instance ? instance->currentCell : nullptr;
        QStringList line{net};
        QStringList pins;
        bool carried = instance && instance->cellType == CELL_MACRO && cell
                       && world->config.chip_another_types.contains(cell->data->type);
        for (const InoutData* pin : instance ? instance->inouts : QList<InoutData*>())
            if (!pin->wire.isEmpty()) {
                pins << pin->name + QLatin1Char('=') + pin->wire;
                carried = carried || pin->wire == line.first();
            }
        if (carried && cell && instance->libData && instance->libData->destCellType == cell->data->type)
            line << cell->data->name << instance->type << pins;
        out << line.join(QLatin1Char(' '));
    }
    return out;
}

// The entries of zk(<element>) as Tcl splits them, apart from the reader's
// list routines: the words of each. False when the value or an entry is no
// Tcl list (the reader then splits at blanks), or the value holds bytes that
// are no UTF-8 (which the input's text, evaluated as it stands, may put
// there; a sourced file never does).
bool tclEntries(Tcl_Interp* interp, const char* element, QList<QStringList>* entries)
{
    const char* value = Tcl_GetVar2(interp, "zk", element, TCL_GLOBAL_ONLY);
    if (!value)
        return true;
    if (QString::fromUtf8(value).toUtf8() != QByteArray(value))
        return false;
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(nullptr, value, &count, &items) != TCL_OK)
        return false;
    bool lists = true;
    for (int i = 0; i < count; ++i) {
        int size = 0;
        const char** words = nullptr;
        if (Tcl_SplitList(nullptr, items[i], &size, &words) != TCL_OK) {
            lists = false;
            continue;
        }
        QStringList entry;
        for (int j = 0; j < size; ++j)
            entry << QString::fromUtf8(words[j]);
        entries->append(entry);
        Tcl_Free(reinterpret_cast<char*>(words));
    }
    Tcl_Free(reinterpret_cast<char*>(items));
    return lists;
}

// The file as Tcl reads it: its placing entries (zk(inout) or zk(macro)) and
// its type entries.
struct TclReading {
    bool clear = true;
    QList<QStringList> places;
    QList<QStringList> types;
};

TclReading readByTcl(Tcl_Interp* interp, bool macro)
{
    TclReading reading;
    reading.clear = tclEntries(interp, macro ? "macro" : "inout", &reading.places)
                    && (macro || tclEntries(interp, "inout_type", &reading.types));
    return reading;
}

[[noreturn]] void failOracle(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

// The cell a word of the file names (its name, shown text or an alias),
// when exactly one cell has it.
const CellObject* cellNamed(const QString& word)
{
    const CellObject* found = nullptr;
    for (const CellsGroup* group : world->chip.groups())
        for (const CellObject* cell : group->cells)
            if (cell->data->name == word || cell->data->displayText == word || cell->data->aliases.contains(word)) {
                if (found && found != cell)
                    return nullptr;
                found = cell;
            }
    return found;
}

// What the reader applied, against the file as Tcl reads it: a port it
// reports missing is an entry's name that the circuit lacks; a net that one
// entry alone places, on a cell that one entry alone names and whose type
// its library cell takes (no type entry for it), is on that cell.
void checkAgainstTcl(const TclReading& reading, bool macro)
{
    if (!reading.clear)
        return;
    const QString head = macro ? QStringLiteral("Error: macro file - no instance ")
                               : QStringLiteral("Error: inout file - no port ");
    for (const QString& line : world->hosts.console) {
        if (!line.startsWith(head))
            continue;
        bool named = false;
        for (const QList<QStringList>* list : {&reading.places, &reading.types})
            for (const QStringList& entry : *list)
                named = named
                        || (!entry.isEmpty() && !world->names.contains(entry.first())
                            && line.startsWith(head + entry.first() + QStringLiteral(" in the circuit (entry {")));
        if (!named)
            failOracle("the reader looked for a port that the file does not name (as Tcl reads it)", line);
    }
    QHash<QString, int> nets;
    QHash<const CellObject*, int> cells;
    for (const QStringList& entry : reading.places)
        if (!entry.isEmpty()) {
            ++nets[entry.first()];
            ++cells[cellNamed(entry.last())];
        }
    for (const QStringList& entry : reading.types)
        if (!entry.isEmpty())
            nets[entry.first()] += 2;
    for (const QStringList& entry : reading.places) {
        if (entry.isEmpty() || nets.value(entry.first()) != 1 || !world->names.contains(entry.first()))
            continue;
        const CellObject* cell = cellNamed(entry.last());
        const InstanceData* instance = world->registry.instanceByName(entry.first());
        if (!cell || cells.value(cell) != 1 || !instance || !instance->libData
            || instance->libData->destCellType != cell->data->type)
            continue;
        if (instance->currentCell != cell)
            failOracle("a port is not on the cell its entry names (as Tcl reads the file)",
                       entry.join(QStringLiteral(" | ")) + QStringLiteral(" -> ")
                           + (instance->currentCell ? instance->currentCell->data->name : QStringLiteral("no cell")));
    }
}

bool apply(Tcl_Interp* interp, bool macro)
{
    return macro ? inoutfiles::applyMacroFile(world->planner, interp) : inoutfiles::applyInoutFile(world->planner, interp);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] { world = new World; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    const unsigned modes = !input.empty() && static_cast<unsigned char>(input[0]) < 4 ? input[0] : 0;
    if (!input.empty() && static_cast<unsigned char>(input[0]) < 4)
        input.erase(0, 1);
    const bool macro = modes & 1;
    world->names = defaultNames;
    if (modes & 2) {
        const std::size_t end = input.find('\n');
        world->names = netNames(input.substr(0, end));
        input.erase(0, end == std::string::npos ? end : end + 1);
    }
    world->circuit();
    Tcl_Interp* interp = fuzz::coreInterp();
    const fuzz::TclRun run(interp);
    Tcl_UnsetVar(interp, "zk", TCL_GLOBAL_ONLY);
    for (int i = 0; i < world->names.size(); ++i)
        Tcl_SetVar2(interp, "net", std::to_string(i).c_str(), world->names[i].toUtf8().constData(), TCL_GLOBAL_ONLY);
    // Varlo refuses a file nested too deep for Tcl's parser before Tcl
    // reads it: nothing is applied.
    if (tcltext::tclTooDeepLine(input.data(), input.size()) > 0)
        return 0;
    fuzz::evaluate(interp, input);
    // The written files must name the nets themselves.
    Tcl_UnsetVar(interp, "net", TCL_GLOBAL_ONLY);
    const TclReading reading = readByTcl(interp, macro);
    world->hosts.console.clear();
    const bool applied = apply(interp, macro);
    world->scene.clearActionStack();
    if (!applied)
        return 0;
    checkAgainstTcl(reading, macro);

    // Written as Varlo saves the placement (both files), applied again to
    // the circuit as it was, the inout file first.
    const QStringList read = placements();
    fuzz::checkPlacementFile(world->chip.groups(), true, world->config.chip_io_types);
    if (std::getenv("FUZZ_VERBOSE"))
        for (const QString& line : read)
            std::fprintf(stderr, "placed: %s\n", qPrintable(line));
    const QString inout = QString::fromStdString(fuzz::scratchPath("top.inout.tcl"));
    const QString macros = QString::fromStdString(fuzz::scratchPath("top.macro.tcl"));
    // A text with the file in place (its folder not synced) is a save with
    // a warning, as Varlo counts it.
    bool inoutWritten = false;
    bool macroWritten = false;
    const QString inoutError = inoutfiles::writeInoutFile(world->planner, inout, "top", QDateTime::currentDateTime(),
                                                          &inoutWritten);
    const QString macroError = inoutfiles::writeMacroFile(world->planner, macros, "top", QDateTime::currentDateTime(),
                                                          &macroWritten);
    for (const auto& [error, written] : {std::pair(inoutError, inoutWritten), std::pair(macroError, macroWritten)})
        if (!written || (!error.isEmpty() && !error.contains(QLatin1String("folder could not be synced")))) {
            std::fprintf(stderr, "a file was not written: %s\n", qPrintable(error));
            std::abort();
        }
    world->circuit();
    for (const bool macroFile : {false, true}) {
        fuzz::renewLimits(interp);
        Tcl_UnsetVar(interp, "zk", TCL_GLOBAL_ONLY);
        if (Tcl_EvalFile(interp, (macroFile ? macros : inout).toUtf8().constData()) != TCL_OK
            || !apply(interp, macroFile)) {
            std::fprintf(stderr, "the written file does not apply: %s\n", Tcl_GetStringResult(interp));
            std::abort();
        }
        world->scene.clearActionStack();
    }
    const QStringList again = placements();
    if (again != read) {
        std::fprintf(stderr, "the written files read back otherwise:\n");
        for (int i = 0; i < read.size(); ++i)
            std::fprintf(stderr, "  %s\n  %s\n", qPrintable(read.value(i)), qPrintable(again.value(i)));
        std::abort();
    }
    return 0;
}
