// Varlo's circuit files on the demo chip: netlists, cell libraries and
// placements (parts separated by lines "----") evaluated with Varlo's
// library and instance commands into a circuit registry, the placement's
// zk_map_inst lines mapping instances onto the chip's cells through the
// scene, as the main window loads them. The first byte picks the modes:
// bit 0 the pin-planner mode, bit 1 maps at once (the console's map), bits
// 2-5 run part 0-3 as a placement file; the other parts are loads, all or
// nothing (a failed one lets go of the cells its instances took). After a
// load the pin and port information is applied. At the end every occupied
// cell holds an instance that knows the cell (a freed one is the address
// checker's), and the placement file written of the cells reads back as
// placed (VarloFuzzSupport.h; IO the demo chip's IO type).
#include "commands/CircuitCommandHost.h"
#include "commands/TclFileRunner.h"
#include "commands/VarloCommands.h"
#include "CoreFuzzSupport.h"
#include "tcltext/TclNesting.h"
#include "locale/Locale.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "model/CircuitRegistry.h"
#include "model/PinPortInfo.h"
#include "placement/InstanceData.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"
#include "VarloFuzzSupport.h"

namespace {

struct Host : CircuitCommandHost, ChipReporter, SceneHost {
    Locale english;
    ChipModel model{this};
    CircuitRegistry registry;
    GraphicScene scene{&model, this};
    bool planner = false;
    bool immediate = false;

    Host() : CircuitCommandHost(nullptr, nullptr)
    {
        chip = &model;
        circuit = &registry;
    }
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString&) override {}
    void clearConsole(bool) override {}
    void message(const QString&) override {}
    void loadingText(const QString&) override {}
    bool pinPlannerMode() const override { return planner; }
    void countLoadedElement(const QString&) override {}
    void mapInstance(InstanceData* instance, const QString& cellName) override
    {
        scene.mapInstanceToCellByName(instance, cellName, immediate);
    }
};

Host* host = nullptr;

bool readArray(const QString& array, const QString& element, QString* value)
{
    const char* text = Tcl_GetVar2(fuzz::coreInterp(), array.toUtf8().constData(), element.toUtf8().constData(),
                                   TCL_GLOBAL_ONLY);
    if (!text)
        return false;
    *value = QString::fromUtf8(text);
    return true;
}

// Whether Varlo's `source` runs a file: not one nested too deep for Tcl's
// parser.
bool sourced(const std::string& script)
{
    return tcltext::tclTooDeepLine(script.data(), script.size()) == 0;
}

// A netlist or library file: kept only when it runs to its end.
void load(Tcl_Interp* interp, const std::string& script)
{
    host->registry.beginLoad();
    if (sourced(script) && fuzz::evaluate(interp, script)) {
        host->registry.commitLoad();
    } else {
        bool released = false;
        host->registry.rollbackLoad([&released](InstanceData* held) {
            host->scene.removeInstance(held->currentCell, false);
            released = true;
        });
        if (released)
            host->scene.rebuildWires();
    }
    host->registry.removeDuplicateWireNames();
    if (host->planner)
        pinportinfo::assignIoLibraries(host->registry, readArray);
    pinportinfo::applyToInstances(host->registry, readArray);
}

// The demo chip, opened as the main window opens a chip. Every input gets it
// anew: an input's chip commands (zk_set_param, zk_box, zk_place) change the
// model.
void openDemoChip()
{
    host->scene.clearScene();
    Tcl_Interp* interp = fuzz::coreInterp();
    for (const char* file : {"index", "place"}) {
        fuzz::renewLimits(interp);
        const QString path = (QString::fromUtf8(TERRANT_SOURCE_DIR) + QStringLiteral("/demo/configs/lib/k1c100.%1.tcl")).arg(file);
        if (runTclFile(interp, path, varloDirectCommands(host)) != TCL_OK)
            std::abort();
    }
    host->model.prepareGeometry();
    host->model.takeGeometry(true);
    if (host->model.cellCount() == 0)
        std::abort();
}

void checkPlacements()
{
    for (CellsGroup* group : host->model.groups())
        for (CellObject* cell : group->cells) {
            if (!cell->instance)
                continue;
            if (cell->instance->currentCell != cell) {
                std::fprintf(stderr, "cell %s holds an instance placed elsewhere\n",
                             qPrintable(cell->data->name));
                std::abort();
            }
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        host = new Host;
        registerVarloCommands(host);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tcl_Interp* interp = fuzz::coreInterp();
    const fuzz::TclRun run(interp);
    if (size < 1)
        return 0;
    const unsigned modes = data[0];
    host->planner = modes & 1;
    host->immediate = modes & 2;
    host->scene.resetCells(true);
    host->registry.clearCircuit();
    host->registry.clearLibraries();
    openDemoChip();
    const std::vector<std::string> parts =
        fuzz::splitParts(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "----");
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        if (modes & (4u << i)) {
            if (sourced(parts[i]))
                fuzz::evaluate(interp, parts[i]);
            host->scene.rebuildWires();
        } else {
            load(interp, parts[i]);
        }
    }
    checkPlacements();
    fuzz::checkPlacementFile(host->model.groups(), host->planner, {QStringLiteral("IO")});
    return 0;
}
