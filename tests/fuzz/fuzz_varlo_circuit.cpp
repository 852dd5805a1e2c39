// Varlo's circuit files: netlists, cell libraries and placements (parts
// separated by lines "----") evaluated with Varlo's library and instance
// commands into a circuit registry, each part all or nothing as a load;
// after each part the pin and port information is applied. A first byte of
// 1 selects the pin-planner mode.
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "commands/CircuitCommandHost.h"
#include "model/CircuitRegistry.h"
#include "CoreFuzzSupport.h"
#include "model/PinPortInfo.h"
#include "commands/VarloCommands.h"
#include "placement/InstanceData.h"

namespace {

struct Host : CircuitCommandHost, ChipReporter {
    ChipModel model{this};
    CircuitRegistry registry;
    bool planner = false;

    Host() : CircuitCommandHost(nullptr, nullptr)
    {
        chip = &model;
        circuit = &registry;
    }
    void messageToConsole(const QString&) override {}
    void clearConsole(bool) override {}
    void message(const QString&) override {}
    void loadingText(const QString&) override {}
    bool pinPlannerMode() const override { return planner; }
    void countLoadedElement(const QString&) override {}
    // Mapping needs the scene; the instance is only looked up.
    void mapInstance(InstanceData* instance, const QString&) override { (void)instance->name.size(); }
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    host = new Host;
    registerVarloCommands(host);
    // A small chip, so that the library commands check their cell types.
    host->model.placeCell(ChipModel::IoCell, QStringLiteral("io0"), 0, 0, 0, 0, 0, QStringLiteral("IO"));
    host->model.placeCell(ChipModel::MacroCell, QStringLiteral("le0"), 0, 0, 0, 1, 0, QStringLiteral("LE"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    host->planner = !input.empty() && input[0] == '\001';
    if (!input.empty() && (input[0] == '\000' || input[0] == '\001'))
        input.erase(0, 1);
    Tcl_Interp* interp = fuzz::coreInterp();
    Tcl_UnsetVar(interp, "ZkPinInfo", TCL_GLOBAL_ONLY);
    Tcl_UnsetVar(interp, "ZkPortInfo", TCL_GLOBAL_ONLY);
    host->registry.clearCircuit();
    host->registry.clearLibraries();
    const std::vector<std::string> parts = fuzz::splitParts(input, "----");
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        fuzz::renewCommandLimit(interp);
        host->registry.beginLoad();
        if (Tcl_EvalEx(interp, parts[i].c_str(), int(parts[i].size()), TCL_EVAL_GLOBAL) == TCL_OK)
            host->registry.commitLoad();
        else
            host->registry.rollbackLoad();
        Tcl_ResetResult(interp);
        host->registry.removeDuplicateWireNames();
        if (host->planner)
            pinportinfo::assignIoLibraries(host->registry, readArray);
        pinportinfo::applyToInstances(host->registry, readArray);
    }
    return 0;
}
