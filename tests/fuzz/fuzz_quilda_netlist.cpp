// Quilda's gate-level Verilog reader, alone or followed by the mapping flow.
// The first byte picks the settings: bit 0 runs the whole zkm_read flow,
// bit 1 takes the LUT input count from the netlist, bit 2 turns black boxes
// on, bit 3 reads x as VDD; with bit 4 the next byte picks the modes: bits
// 0-2 the working mode (the default or one of seven), bits 3-4 the mapping
// mode, bit 5 added buffers, bit 6 no joining, bit 7 feedbacks; with bit 5
// a further byte adds settings: bit 0 free joins, bit 1 the NB resynthesis,
// bit 2 no joins with clock drivers, bit 3 global signals into logic. The
// rest is the netlist.
#include <string>

#include "QuildaFuzzSupport.h"

namespace {

Tcl_Interp* interp = nullptr;

// The set-up script, compiled once.
Tcl_Obj* setupScript = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    interp = fuzz::quildaInit(argc, argv);
    // The library, in the current folder (the sandbox takes plain names).
    fuzz::writeFile(fuzz::scratchPath("sketch_lib.tcl"), fuzz::readFile(std::string(TERRANT_SOURCE_DIR) + "/demo/quilda/sketch_lib.tcl"));
    const std::string setup = fuzz::demoSettings() + "zkm_setMacroCells RAMC\nzkm_addLib sketch_lib.tcl\n";
    setupScript = Tcl_NewStringObj(setup.data(), static_cast<int>(setup.size()));
    Tcl_IncrRefCount(setupScript);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    std::size_t skip = 1;
    const unsigned modes = (flags & 16) && size > skip ? data[skip++] : 0;
    const unsigned extras = (flags & 32) && size > skip ? data[skip++] : 0;
    const std::string netlist(reinterpret_cast<const char*>(data) + skip, size - skip);
    static const char* const workingModes[] = {"", "nb", "zk", "nf", "nj5", "nb2", "k47", "wq"};
    const char* const join = (modes & 64) ? "0" : (extras & 1) ? "63" : "31";
    const std::string modeScript = std::string("zkm_setWorkingMode ") + workingModes[modes & 7] + "\n"
                                 + "zkm_setMappingMode " + std::to_string(((modes >> 3) & 3) % 3) + "\n"
                                 + "zkm_addBuffers " + ((modes & 32) ? "1" : "0") + "\n"
                                 + "zkm_setJoinMode " + join + "\n"
                                 + "zkm_setFeedbacksEnabled " + ((modes & 128) ? "1" : "0") + "\n"
                                 + "zkm_nbSetResynthesisEnabled " + ((extras & 2) ? "1" : "0") + "\n"
                                 + "zkm_joinWithClockDriverDisabled " + ((extras & 4) ? "1" : "0") + "\n"
                                 + "zkm_setGlobalToLogicEnabled " + ((extras & 8) ? "1" : "0") + "\n";
    fuzz::quildaRun(interp, [&] {
        if (Tcl_EvalObjEx(interp, setupScript, TCL_EVAL_GLOBAL) != TCL_OK)
            std::abort();
        if ((flags & 48) && fuzz::quildaEval(interp, modeScript) != TCL_OK)
            std::abort();
        QuildaApi* api = ensureApi(&g_api, interp);
        if (flags & 2)
            api->maxLutInputs = 0;
        api->blackBoxMode = (flags & 4) != 0;
        api->unknownBits.x = (flags & 8) ? 1 : 0;
        if (flags & 1) {
            const std::string path = fuzz::scratchPath("netlist.v");
            fuzz::writeFile(path, netlist);
            api->read_data(String(path));
        } else {
            FILE* file = fmemopen(const_cast<char*>(netlist.data()), netlist.size(), "r");
            if (!file)
                return; // fmemopen refuses an empty buffer
            try {
                parseFile(api, file);
            } catch (...) {
                std::fclose(file);
                throw;
            }
            std::fclose(file);
        }
    });
    return 0;
}
