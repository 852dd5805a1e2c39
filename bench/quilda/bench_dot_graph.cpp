// The dot graph of a shift register as it grows (one clock net loads every
// stage): the level walk, the sort by level and the writing of the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ShiftRegisterModel.h"

namespace {

void BM_DotGraphShiftRegister(benchmark::State& state)
{
    const std::string path = "bench_dot_graph.gv";
    for (auto _ : state) {
        state.PauseTiming();
        QuildaApi* api = new QuildaApi();
        buildShiftRegister(*api, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(api->gen_dot(String(path)));
        state.PauseTiming();
        delete api;
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_DotGraphShiftRegister)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
