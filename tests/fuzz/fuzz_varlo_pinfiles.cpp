// Varlo's inout and macro files: the text is sourced as Tcl and the zk
// array it leaves is applied to a small pin-planner circuit (types, unites
// of nets on one cell, maps). A first byte of 1 applies it as a macro file.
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
    CircuitRegistry registry;
    ChipModel chip;
    GraphicScene scene{&chip, &hosts};
    PinPlanner planner{&registry, &scene, &hosts};

    World()
    {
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
        library("IBUF", "IO", INPUT_PORT, {"I"});
        library("OBUF", "IO", OUTPUT_PORT, {"O"});
        library("DIFF", "IO", INOUT_PORT, {"P", "N"});
        library("RAM8", "RAM", NONE_PORT, {});
    }
    void library(const char* name, const char* dest, PortType type, const QStringList& pads)
    {
        auto* entry = new InstanceLibData();
        entry->name = QString::fromLatin1(name);
        entry->destCellType = QString::fromLatin1(dest);
        entry->type = type;
        entry->dataType = type == NONE_PORT ? CELL_MACRO : CELL_IO;
        for (const QString& pad : pads)
            entry->pins << new InoutData(pad, QString(), PIN_EXTERNAL, pad == "N" ? OUTPUT_PORT : INPUT_PORT);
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    world = new World;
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
    Tcl_UnsetVar(interp, "zk", TCL_GLOBAL_ONLY);
    fuzz::renewCommandLimit(interp);
    Tcl_EvalEx(interp, input.c_str(), int(input.size()), TCL_EVAL_GLOBAL);
    Tcl_ResetResult(interp);
    if (macro)
        inoutfiles::applyMacroFile(world->planner, interp);
    else
        inoutfiles::applyInoutFile(world->planner, interp);
    world->scene.clearActionStack();
    return 0;
}
