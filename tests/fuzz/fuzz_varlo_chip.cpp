// Varlo's chip files: the index, place and ext-map files of a chip (parts
// separated by lines "----") evaluated with Varlo's commands into a chip
// model and a circuit registry, as opening a chip does (index and place
// files through the chip file runner, which calls the cell commands on
// their words; a zk_map_inst line of an instance or cell that is not there
// is reported with its file line); then the cell index and geometry are
// built, the external names applied and the cells looked up.
#include <cstdio>
#include <cstdlib>

#include "commands/CircuitCommandHost.h"
#include "commands/TclFileRunner.h"
#include "commands/VarloCommands.h"
#include "CoreFuzzSupport.h"
#include "foundation/Rect.h"
#include "model/CellObject.h"
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "model/CircuitRegistry.h"

namespace {

struct Host : CircuitCommandHost, ChipReporter {
    ChipModel model{this};
    CircuitRegistry registry;

    Host() : CircuitCommandHost(nullptr, nullptr)
    {
        chip = &model;
        circuit = &registry;
    }
    void messageToConsole(const QString& text) override
    {
        if (std::getenv("FUZZ_VERBOSE"))
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    void clearConsole(bool) override {}
    void message(const QString&) override {}
    void loadingText(const QString&) override {}
    bool pinPlannerMode() const override { return false; }
    void countLoadedElement(const QString&) override {}
    void mapInstance(InstanceData*, const QString&) override {}
};

Host* host = nullptr;

// A chip file written out and run as the main window runs it.
bool runFile(Tcl_Interp* interp, const std::string& script)
{
    static const QString path = QString::fromStdString(fuzz::scratchPath("chip.tcl"));
    std::FILE* file = std::fopen(path.toUtf8().constData(), "wb");
    if (!file)
        return fuzz::evaluate(interp, script);
    const bool written = std::fwrite(script.data(), 1, script.size(), file) == script.size();
    if (std::fclose(file) != 0 || !written)
        return fuzz::evaluate(interp, script);
    fuzz::renewLimits(interp);
    const bool ok = runTclFile(interp, path, varloDirectCommands(host)) == TCL_OK;
    Tcl_ResetResult(interp);
    std::remove(path.toUtf8().constData());
    return ok;
}

void applyExtMap(Tcl_Interp* interp)
{
    if (Tcl_Eval(interp, "array get ZkExtMap") != TCL_OK)
        return;
    Tcl_Obj* pairs = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(pairs);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    if (Tcl_ListObjGetElements(interp, pairs, &count, &elements) == TCL_OK)
        for (int i = 0; i + 1 < count; i += 2)
            host->model.addExternalName(QString::fromUtf8(Tcl_GetString(elements[i])),
                                        QString::fromUtf8(Tcl_GetString(elements[i + 1])));
    Tcl_DecrRefCount(pairs);
    Tcl_ResetResult(interp);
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
    const std::string input(reinterpret_cast<const char*>(data), size);
    Tcl_Interp* interp = fuzz::coreInterp();
    const fuzz::TclRun run(interp);
    ChipModel& model = host->model;
    model.reset();
    host->registry.clearCircuit();
    host->registry.clearLibraries();
    const std::vector<std::string> parts = fuzz::splitParts(input, "----");
    // The index file, then (when it loaded) the place file; the ext map
    // also after a failed place file.
    if (!runFile(interp, parts[0]))
        return 0;
    if (parts.size() > 1 && runFile(interp, parts[1]))
        model.prepareGeometry();
    if (parts.size() > 2) {
        fuzz::evaluate(interp, parts[2]);
        applyExtMap(interp);
    }
    model.takeGeometry(true);
    // Lookups over the chip and around it, and every grid position.
    const Rect& rect = model.chipRect();
    for (int i = 0; i <= 4; ++i) {
        const double x = rect.getBottomLeft().x + rect.width() * i / 4.0;
        const double y = rect.getBottomLeft().y + rect.height() * i / 4.0;
        if (CellObject* cell = model.cellAt(x, y))
            (void)cell->data;
    }
    const int found = model.cellsIn(rect).size();
    if (std::getenv("FUZZ_VERBOSE"))
        std::fprintf(stderr, "%d cells, %d in the chip rectangle\n", model.cellCount(), found);
    return 0;
}
