// Time to index a generated chip of 200,000 logic elements (a 500 x 400
// grid) and of the point queries a mouse move makes.
#include <benchmark/benchmark.h>

#include "model/CellObject.h"
#include "model/ChipModel.h"
#include "model/CellIndex.h"

namespace {

// The chip is built on the first call and then shared by both benchmarks. Each fetches it before
// its loop, so the 200,000 placements stay out of the timings.
ChipModel* bigChip()
{
    static ChipModel* chip = [] {
        auto* model = new ChipModel();
        model->addChipBox("LE", 0, 0, 8, 8);
        for (int i = 0; i < 500; ++i) {
            for (int j = 0; j < 400; ++j)
                model->placeCell(ChipModel::LogicCell, QStringLiteral("le_%1_%2").arg(i).arg(j), 10 * i, 10 * j, 0,
                                 i, j, QStringLiteral("LE"));
        }
        return model;
    }();
    return chip;
}

void BM_BuildCellIndex(benchmark::State& state)
{
    ChipModel* chip = bigChip();
    for (auto _ : state) {
        chip->buildCellIndex();
        benchmark::DoNotOptimize(chip->cellIndex());
    }
    state.counters["cells"] = chip->cellCount();
}
BENCHMARK(BM_BuildCellIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CellAt(benchmark::State& state)
{
    ChipModel* chip = bigChip();
    chip->buildCellIndex();
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chip->cellAt(x, 2001));
        // The step of 7.3 against the cell pitch of 10 varies where a query lands: 7.3 falls in
        // the first cell, 14.6 in the second, 29.2 in the gap before the fourth. Past 4990 it
        // starts again at 0.
        x = x > 4990 ? 0 : x + 7.3;
    }
}
BENCHMARK(BM_CellAt)->Unit(benchmark::kMicrosecond);

} // namespace
