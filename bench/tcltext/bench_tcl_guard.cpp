// The guard's cost (tcltext/TclGuard.h), each case in pairs: the same Tcl
// evaluated in an interpreter without the guard and in a guarded one.
//  - Library: the demo installation's cell libraries (configs/lib/k1_*.tcl)
//    evaluated as Terrant loads them at start, with stand-ins of zk_lib_cell
//    and zk_lib_ip.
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
#include <sstream>
#include <string>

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
    Tcl_CreateObjCommand(interp, "zk_lib_cell", ignoreWords, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "zk_lib_ip", ignoreWords, nullptr, nullptr);
    return interp;
}

void Library(benchmark::State& state)
{
    const bool guarded = state.range(0) != 0;
    const std::string lib = std::string(TERRANT_SOURCE_DIR) + "/demo/configs/lib/";
    std::string texts[3];
    const char* names[3] = {"k1_le.tcl", "k1_io.tcl", "k1_ram.tcl"};
    for (int i = 0; i < 3; ++i)
        texts[i] = fileText(lib + names[i]);
    Tcl_Interp* interp = interpreter(guarded);
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const std::string path = lib + names[i];
            if (guarded)
                tcltext::evalFileText(interp, path.c_str(), texts[i].data(), texts[i].size());
            else
                Tcl_EvalFile(interp, path.c_str());
        }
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
BENCHMARK(Loop)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Dynamic)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Patterns)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CatchWord)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchWord)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExprWord)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Setup)->ArgName("guarded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
