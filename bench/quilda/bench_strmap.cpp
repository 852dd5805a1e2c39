// The wire table (a strmap of 500 buckets) as netlists grow: the cost of one
// lookup must stay flat from 1k to 200k nets.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text/strmap.h"

namespace {
// Eight nets share each instance prefix, so i = 9 gives top/u1/net[1]; the names are distinct, and
// neighbours differ only near their end.
std::vector<std::string> netNames(int n)
{
    std::vector<std::string> names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.push_back("top/u" + std::to_string(i / 8) + "/net[" + std::to_string(i % 8) + "]");
    return names;
}

int value;

void BM_WireTableLookup(benchmark::State& state)
{
    const std::vector<std::string> names = netNames(static_cast<int>(state.range(0)));
    strmap* map = sm_new(500);
    // Filled before the timed loop, so each lookup finds its name.
    for (const std::string& n : names)
        sm_put(map, n.c_str(), &value);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sm_get(map, names[i].c_str()));
        // 7919 is prime and shares no factor with the sizes run, so each name is visited once
        // before any repeats; with 1000 names the indices go 0, 919, 838.
        i = (i + 7919) % names.size();
    }
    sm_delete(map);
}

void BM_WireTableFill(benchmark::State& state)
{
    const std::vector<std::string> names = netNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Making and deleting the table are timed along with the puts; building the names is not.
        strmap* map = sm_new(500);
        for (const std::string& n : names)
            sm_put(map, n.c_str(), &value);
        sm_delete(map);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
} // namespace

BENCHMARK(BM_WireTableLookup)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000);
BENCHMARK(BM_WireTableFill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
