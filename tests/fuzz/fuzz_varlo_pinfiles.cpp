// Varlo's inout and macro files: the text is sourced as Tcl and the zk
// array it leaves is applied to a small pin-planner circuit (types, unites
// of nets on one cell, maps). A first byte of 1 applies it as a macro file.
// What the planner made of it is written as Varlo saves a placement (the
// inout and the macro file), applied to the circuit afresh and must come
// back the same: each net's cell, type and the nets it shares its cell with.
#include "config/KelProjectChip.h"
#include "CoreFuzzSupport.h"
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

namespace {

struct Hosts : SceneHost, PlannerHost {
    Locale english;
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString&) override {}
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
    void circuit()
    {
        scene.resetCells(true);
        registry.clearCircuit();
        const struct {
            const char* name;
            PortType type;
            const char* lib;
        } ports[] = {{"a", INPUT_PORT, "DIFF"}, {"b", OUTPUT_PORT, "DIFF"}, {"c", INPUT_PORT, "IBUF"},
                     {"d[0]", OUTPUT_PORT, "OBUF"}, {"mem", NONE_PORT, "RAM8"}};
        for (const auto& p : ports) {
            auto* instance = new InstanceData();
            instance->name = instance->shownName = QString::fromLatin1(p.name);
            instance->cellType = p.type == NONE_PORT ? CELL_MACRO : CELL_IO;
            instance->bufType = p.type;
            instance->setLibData(registry.libraryByName(QString::fromLatin1(p.lib)), false);
            registry.addInstance(instance);
        }
    }
};

World* world = nullptr;
const char* const netNames[] = {"a", "b", "c", "d[0]", "mem"};

// Each placed net: its cell, its instance's type and the nets on that
// instance. The files carry a net by a pin of its instance that has the
// net's wire (a macro by its name): a net without one, or not placed, comes
// back as the circuit has it (an output net retyped to an input buffer has
// no such pin). A cell of another type than the instance's
// library cell counts as none: the inout reader settles such a cell when
// that type has library cells but none of the net's direction, and neither
// file carries it back (the macro reader takes cells of the library's type
// only).
QStringList placements()
{
    QStringList out;
    for (const char* net : netNames) {
        const InstanceData* instance = world->registry.instanceByName(QString::fromLatin1(net));
        const CellObject* cell = instance ? instance->currentCell : nullptr;
        QStringList line{QString::fromLatin1(net)};
        QStringList pins;
        bool carried = instance && instance->cellType == CELL_MACRO;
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
    const bool macro = !input.empty() && input[0] == '\001';
    if (!input.empty() && (input[0] == '\000' || input[0] == '\001'))
        input.erase(0, 1);
    world->circuit();
    Tcl_Interp* interp = fuzz::coreInterp();
    const fuzz::TclRun run(interp);
    Tcl_UnsetVar(interp, "zk", TCL_GLOBAL_ONLY);
    Tcl_EvalEx(interp, input.c_str(), int(input.size()), TCL_EVAL_GLOBAL);
    Tcl_ResetResult(interp);
    const bool applied = apply(interp, macro);
    world->scene.clearActionStack();
    if (!applied)
        return 0;

    // Written as Varlo saves the placement (both files), applied again to
    // the circuit as it was, the inout file first.
    const QStringList read = placements();
    const QString inout = QString::fromStdString(fuzz::scratchPath("top.inout.tcl"));
    const QString macros = QString::fromStdString(fuzz::scratchPath("top.macro.tcl"));
    for (const QString& error :
         {inoutfiles::writeInoutFile(world->planner, inout), inoutfiles::writeMacroFile(world->planner, macros)})
        if (!error.isEmpty()) {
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
