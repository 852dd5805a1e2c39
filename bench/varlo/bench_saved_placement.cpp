// What noting or checking the saved placement costs on a chip of 200,000
// placed logic elements (a 500 x 400 grid, instance u_i_j on le_i_j),
// paired with the placement file's text over the same cells, which every
// save builds. Digests are taken at the end of an opening, a placement
// load and a save, and before a work-mode switch or the program's end.
#include <benchmark/benchmark.h>

#include "model/CellObject.h"
#include "model/ChipModel.h"
#include "placement/InstanceData.h"
#include "scene/GraphicScene.h"
#include "scene/SavedPlacement.h"
#include "tclfiles/PlacementWriter.h"

#include <memory>
#include <vector>

namespace {

struct PlacedChip {
    ChipModel chip;
    std::vector<std::unique_ptr<InstanceData>> instances;
    std::unique_ptr<GraphicScene> scene;

    PlacedChip()
    {
        chip.addChipBox("LE", 0, 0, 8, 8);
        for (int i = 0; i < 500; ++i)
            for (int j = 0; j < 400; ++j)
                chip.placeCell(ChipModel::LogicCell, QStringLiteral("le_%1_%2").arg(i).arg(j), 10 * i, 10 * j, 0, i, j,
                               QStringLiteral("LE"));
        scene = std::make_unique<GraphicScene>(&chip, nullptr);
        for (int i = 0; i < 500; ++i) {
            for (int j = 0; j < 400; ++j) {
                auto* instance = new InstanceData();
                instance->name = QStringLiteral("u_%1_%2").arg(i).arg(j);
                instances.emplace_back(instance);
                scene->placeInstance(scene->cellAt(i, j, QStringLiteral("LE")), instance, false);
            }
        }
    }
    ~PlacedChip()
    {
        scene->clearScene();
    }
};

PlacedChip& placed()
{
    static PlacedChip* chip = new PlacedChip();
    return *chip;
}

void BM_SavedPlacementDigests(benchmark::State& state)
{
    PlacedChip& c = placed();
    for (auto _ : state) {
        const SavedPlacement::Digests d = SavedPlacement::digests(c.scene->occupiedCells, false, {}, {});
        benchmark::DoNotOptimize(d.of[0]);
    }
    state.counters["cells"] = c.scene->occupiedCells.size();
}
BENCHMARK(BM_SavedPlacementDigests)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlacementFileText(benchmark::State& state)
{
    PlacedChip& c = placed();
    PlacementFileSettings settings;
    settings.circuitName = QStringLiteral("big");
    for (auto _ : state) {
        const QByteArray text = placementFileText(c.chip.groups(), settings);
        benchmark::DoNotOptimize(text.size());
    }
    state.counters["cells"] = c.scene->occupiedCells.size();
}
BENCHMARK(BM_PlacementFileText)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
