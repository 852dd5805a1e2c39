// Quilda's cell-library files and scripts, evaluated by zkm_addLib,
// zkm_readCDL or zkm_script in Quilda's (safe) interpreter: the library
// readers (zk_lib_cell, zk_lib_ip, the truth-table flags, the IP blocks)
// and, with a netlist, the mapping with that library and the writers of
// the library, the netlist, the Verilog model and the graph. The first byte
// picks the command (bits 0-1: zkm_addLib, zkm_readCDL, zkm_script), bit 2
// reads the netlist after the file, bit 3 writes the outputs. The parts
// (lines "----") are the file ("input.tcl"), the netlist ("netlist.v") and a
// library a script may load ("lib.tcl"); a file runs with the settings of
// the demo's mapping script unless it is a script. Each input runs in an
// empty folder, where the written files go.
#include <string>

#include "QuildaFuzzSupport.h"

namespace {

Tcl_Interp* interp = nullptr;
std::string folder;

std::string setup;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    interp = fuzz::quildaInit(argc, argv);
    folder = fuzz::scratchPath("run");
    setup = fuzz::demoSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned modes = data[0];
    const std::vector<std::string> parts =
        fuzz::splitParts(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "----");
    fuzz::enterEmptyFolder(folder);
    const char* const names[] = {"input.tcl", "netlist.v", "lib.tcl"};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        fuzz::writeFile(folder + "/" + names[i], parts[i]);
    fuzz::quildaRun(interp, [&] {
        switch (modes & 3) {
        case 0:
        case 1:
            if (fuzz::quildaEval(interp, setup) != TCL_OK)
                std::abort();
            fuzz::quildaCall(interp, (modes & 3) == 0 ? zkm_cmd_addLib : zkm_cmd_readCDL,
                             {(modes & 3) == 0 ? "zkm_addLib" : "zkm_readCDL", "input.tcl"});
            break;
        default:
            fuzz::quildaCall(interp, zkm_cmd_script, {"zkm_script", "input.tcl"});
            break;
        }
        // A script may have read the netlist itself.
        if ((modes & 4) && parts.size() > 1 && !(g_api && !g_api->netlistFile.empty()))
            fuzz::quildaCall(interp, zkm_cmd_read, {"zkm_read", "netlist.v"});
        if (modes & 8)
            fuzz::quildaEval(interp, "zkm_genZkFiles\nzkm_genVerilog --mode 15\nzkm_genDot\n");
    });
    return 0;
}
