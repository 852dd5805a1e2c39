// The guard's cost (tcltext/TclGuard.h), each case in pairs: the same Tcl
// evaluated in an interpreter without the guard and in a guarded one.
//  - Library: the demo installation's cell libraries (configs/lib/k1_*.tcl)
//    evaluated as Terrant loads them at start, with stand-ins of zk_lib_cell
//    and zk_lib_ip.
//  - Chip: the demo chip's files (configs/lib/k1c100.*.tcl) as Varlo loads
//    them, with stand-ins of zk_set_param, zk_box and the zk_place commands.
//  - Map: Quilda's demo map (demo/quilda/map_sketch.tcl, its library
//    sketch_lib.tcl) with stand-ins of the zkm_ commands.
//  - Flow: a tool's script-generating procedure (flow_gen.tcl) called with
//    the words the flow gives it.
//  - Loop: a procedure of the commands the guard takes over, with literal
//    words (compiled inline, as without the guard), run 20,000 times.
//  - Dynamic: the same commands given values built at run time (invoked,
//    each value scanned once: what the guard costs at most).
//  - Patterns: the commands whose glob patterns and regular expressions the
//    guard checks, given patterns made at run time (each scanned as it is
//    used).
//  - CatchWord, MatchWord, ExprWord: `catch $scr`, `regexp $re ..; string
//    match $re ..` and `expr $e`, 300,000 times each.
//  - Setup: an interpreter made, its library loaded, guarded (or not) and
//    deleted.
#include "tcltext/TclGuard.h"
#include "tcltext/TclSource.h"

#include <benchmark/benchmark.h>

#include <tcl.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

int ignoreWords(ClientData, Tcl_Interp*, int, Tcl_Obj* const*)
{
    return TCL_OK;
}

Tcl_Interp* interpreter(bool guarded)
{
    static const bool found = (Tcl_FindExecutable(nullptr), true);
    (void)found;
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_Init(interp);
    if (guarded)
        tcltext::guardInterp(interp);
    for (const char* name : {"zk_lib_cell", "zk_lib_ip", "zk_place", "zk_place_io", "zk_place_macro", "zk_set_param",
                             "zk_box", "zkm_setWorkingMode", "zkm_setJoinMode", "zkm_setMaxClocksNumber",
                             "zkm_setMappingMode", "zkm_setIoCells", "zkm_setLeCells", "zkm_setTableFlagTemplate",
                             "zkm_setLutTemplate", "zkm_setDffTemplate", "zkm_setSecondaryOutput",
                             "zkm_addIoTemplate", "zkm_addLib", "zkm_read", "zkm_genZkFiles", "zkm_genVerilog",
                             "zkm_genDot", "zkm_destroy"})
        Tcl_CreateObjCommand(interp, name, ignoreWords, nullptr, nullptr);
    return interp;
}

// Loads demo/<dir>/<names> as the programs load them: unguarded Tcl's
// source of each file, guarded the file's text read and evaluated.
void Files(benchmark::State& state, std::initializer_list<const char*> names, const char* dir = "configs/lib")
{
    const bool guarded = state.range(0) != 0;
    const std::string lib = std::string(TERRANT_SOURCE_DIR) + "/demo/" + dir + "/";
    std::vector<std::string> paths;
    for (const char* name : names)
        paths.push_back(lib + name);
    Tcl_Interp* interp = interpreter(guarded);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            int code = TCL_OK;
            if (guarded) {
                const std::string text = fileText(path);
                code = tcltext::evalFileText(interp, path.c_str(), text.data(), text.size());
            } else {
                code = Tcl_EvalFile(interp, path.c_str());
            }
            if (code != TCL_OK)
                state.SkipWithError(Tcl_GetStringResult(interp));
        }
    }
    Tcl_DeleteInterp(interp);
}

void Library(benchmark::State& state) { Files(state, {"k1_le.tcl", "k1_io.tcl", "k1_ram.tcl"}); }
void Chip(benchmark::State& state) { Files(state, {"k1c100.index.tcl", "k1c100.place.tcl", "k1c100.ext.tcl"}); }
void Map(benchmark::State& state) { Files(state, {"map_sketch.tcl", "sketch_lib.tcl"}, "quilda"); }

// The flow's call of a tool's script-generating procedure (flow_gen.tcl),
// with the words the flow gives it.
void Flow(benchmark::State& state)
{
    static const std::string path = std::string(TERRANT_SOURCE_DIR) + "/bench/tcltext/flow_gen.tcl";
    static const std::string text = fileText(path);
    const bool guarded = state.range(0) != 0;
    Tcl_Interp* interp = interpreter(guarded);
    const int loaded = guarded ? tcltext::evalFileText(interp, path.c_str(), text.data(), text.size())
                               : Tcl_EvalFile(interp, path.c_str());
    if (loaded != TCL_OK) {
        state.SkipWithError(Tcl_GetStringResult(interp));
        Tcl_DeleteInterp(interp);
        return;
    }
    const std::vector<std::string> words = {
        "gen_yosys_script", "-compiler", "yosys", "-out_script", "/p/synth_out/yosys_auto_script.sc",
        "-v", "/p/src/top.v /p/src/counter.v {/p/src/with space.v}", "-sv", "", "-vhdl", "/p/src/parity.vhd",
        "-ghdl_lib", "/p/ghdl", "-ghdl", " --work=work /p/src/parity.vhd -e top ", "-lib", "k1_le.lib",
        "-top", "top", "-lib_dir", "/opt/demo/configs/lib", "-chip_project", "K1", "-pvt", "typ", "-pvt_dir",
        "pvt/typ", "-out_file", "/p/top.yosys.v", "-lib_flow", "-keep=1", "-note=\"a b\""};
    for (auto _ : state) {
        std::vector<Tcl_Obj*> objects;
        for (const std::string& word : words) {
            objects.push_back(Tcl_NewStringObj(word.data(), int(word.size())));
            Tcl_IncrRefCount(objects.back());
        }
        if (Tcl_EvalObjv(interp, int(objects.size()), objects.data(), TCL_EVAL_GLOBAL) != TCL_OK)
            state.SkipWithError(Tcl_GetStringResult(interp));
        for (Tcl_Obj* object : objects)
            Tcl_DecrRefCount(object);
    }
    Tcl_DeleteInterp(interp);
}

// Runs a procedure of guard_work.tcl (the workload a program runs whole),
// its file sourced as the programs source theirs.
void Run(benchmark::State& state, const char* command)
{
    static const std::string path = std::string(TERRANT_SOURCE_DIR) + "/bench/tcltext/guard_work.tcl";
    static const std::string work = fileText(path);
    const bool guarded = state.range(0) != 0;
    Tcl_Interp* interp = interpreter(guarded);
    const int loaded = guarded ? tcltext::evalFileText(interp, path.c_str(), work.data(), work.size())
                               : Tcl_EvalFile(interp, path.c_str());
    if (loaded != TCL_OK) {
        state.SkipWithError(Tcl_GetStringResult(interp));
        Tcl_DeleteInterp(interp);
        return;
    }
    for (auto _ : state)
        if (Tcl_Eval(interp, command) != TCL_OK)
            state.SkipWithError(Tcl_GetStringResult(interp));
    Tcl_DeleteInterp(interp);
}

void Loop(benchmark::State& state) { Run(state, "literal 20000"); }
void Dynamic(benchmark::State& state) { Run(state, "dynamic 20000"); }
void Patterns(benchmark::State& state) { Run(state, "patterns 20000"); }
void CatchWord(benchmark::State& state) { Run(state, "catchv 300000"); }
void MatchWord(benchmark::State& state) { Run(state, "matchv 300000"); }
void ExprWord(benchmark::State& state) { Run(state, "exprv 300000"); }

void Setup(benchmark::State& state)
{
    for (auto _ : state)
        Tcl_DeleteInterp(interpreter(state.range(0) != 0));
}

} // namespace

BENCHMARK(Library)->ArgName("guarded")->Arg(0)->Arg(1);
BENCHMARK(Chip)->ArgName("guarded")->Arg(0)->Arg(1);
BENCHMARK(Map)->ArgName("guarded")->Arg(0)->Arg(1);
BENCHMARK(Flow)->ArgName("guarded")->Arg(0)->Arg(1);
BENCHMARK(Loop)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Dynamic)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Patterns)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CatchWord)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchWord)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExprWord)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Setup)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
