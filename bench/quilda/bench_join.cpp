// Joins as netlists grow: n lone flip-flops on one clock, each feeding a
// free LUT, joined with join mode 0x20 (free joins), or each fed by its LUT,
// joined with join mode 0x01 (data joins: every joined flip-flop leaves the
// clock net and enters it again). The pass must stay near linear: 10^5
// pairs in well under 10 times the time of 10^4.
#include <benchmark/benchmark.h>

#include <string>

#include "netlist/CellInstance.h"
#include "passes/mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/wire.h"

namespace {

CellPort* pin(const char* name, const char* cellName, const std::string& wireName, unsigned role)
{
    CellPort* p = new CellPort();
    p->name = strCopy(name);
    p->cellName = strCopy(cellName);
    p->wireName = strCopy(wireName.c_str());
    p->role = role;
    return p;
}

// q_i = DFF(d_i) on clk, y_i = LUT(q_i, e_i); with `fed`, d_i = LUT(a_i, e_i).
void buildDesign(QuildaApi& api, int n, bool fed)
{
    api.set_workingMode(SKETCH);
    api.joinMode = fed ? 0x01 : 0x20;
    api.setSecondaryOutput(String("O=LO"));
    api.tableFlagTemplate = "INIT<#>";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        CellInstance f;
        f.name = "f" + k;
        f.type = "_DFF_P_";
        f.cell = "LE";
        f.kind = CellInstance::LE;
        f.usesReg = 1;
        io_list_move_back(f.inputs, pin("clk", "CLK", "clk", CellPort::CLOCK));
        io_list_move_back(f.inputs, pin("d", "D", "d" + k, CellPort::DATA));
        io_list_move_back(f.outputs, pin("q", "Q", "q" + k, CellPort::DATA));
        f.functions.emplace_back(String("q"), String("!/clk & q | /clk & d"));
        CellInstance l;
        l.name = "l" + k;
        l.type = "cell_in2I1I0_6";
        l.cell = "LE";
        l.kind = CellInstance::LE;
        l.usesLut = 1;
        io_list_move_back(l.inputs, pin("I0", "I0", (fed ? "a" : "q") + k, CellPort::DATA));
        io_list_move_back(l.inputs, pin("I1", "I1", "e" + k, CellPort::DATA));
        io_list_move_back(l.outputs, pin("O", "O", (fed ? "d" : "y") + k, CellPort::DATA));
        l.table = "0110000000000000";
        l.functions.emplace_back(String("O"), String("I0 & !I1 | !I0 & I1"));
        api.elements.push_back(f);
        api.elements.push_back(l);
    }
    for (CellInstance& e : api.elements) {
        for (CellPort* p = e.inputs->head; p; p = p->next) {
            wire* w = wireNamed(&api, p->wireName);
            w->connectLoad(w, &e, p);
        }
        for (CellPort* p = e.outputs->head; p; p = p->next) {
            wire* w = wireNamed(&api, p->wireName);
            w->setDriver(w, &e);
        }
    }
}

void runJoins(benchmark::State& state, bool fed)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QuildaApi* api = new QuildaApi();
        g_api = api;
        buildDesign(*api, n, fed);
        state.ResumeTiming();
        join(api);
        state.PauseTiming();
        if ((fed ? api->lutRegCount : api->lutRegFreeCount) != static_cast<std::uint32_t>(n))
            state.SkipWithError("not every pair was joined");
        g_api = nullptr;
        delete api;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_FreeJoins(benchmark::State& state)
{
    runJoins(state, false);
}
BENCHMARK(BM_FreeJoins)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

void BM_DataJoins(benchmark::State& state)
{
    runJoins(state, true);
}
BENCHMARK(BM_DataJoins)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

} // namespace
