// Parallel line generation gives what one thread gives; built on its own
// under ThreadSanitizer by scripts/tsan-wire-workers.sh.
#include "SceneFixture.h"
#include "scene/WireSystem.h"

#include <gtest/gtest.h>

TEST(WireWorkers, ParallelEqualsSerial)
{
    SceneFixture f;
    // 400 cells on 97 nets; deferred joins leave every wire without lines.
    for (int i = 0; i < 400; ++i) {
        CellObject* c = f.cell(QStringLiteral("c%1").arg(i), i % 20 * 3, i / 20 * 3);
        const QString net = QStringLiteral("n%1").arg(i % 97);
        InstanceData* inst = f.instance(QStringLiteral("i%1").arg(i), {(i < 97 ? "x=" : "a=") + net});
        f.scene.placeInstance(c, inst, false);
    }
    WireSystem& ws = *f.scene.wireSystem();
    ASSERT_EQ(ws.wires.size(), 97);
    for (Wire* w : ws.wires)
        EXPECT_TRUE(w->centeredLines.empty());

    // Each run starts from empty layouts, so that every thread count, fewer
    // or more threads than wires, has to compute all of them itself.
    std::vector<std::vector<Line>> centred, direct;
    for (Wire* w : ws.wires) {
        w->computeLines();
        centred.push_back(w->centeredLines);
        direct.push_back(w->directLines);
    }
    for (int threads : {7, 4, 1, 97, 200}) {
        SCOPED_TRACE(threads);
        for (Wire* w : ws.wires) {
            w->centeredLines.clear();
            w->directLines.clear();
            w->box.reset();
        }
        ws.genLines(threads);
        for (int k = 0; k < ws.wires.size(); ++k) {
            const Wire* w = ws.wires[k];
            ASSERT_EQ(w->centeredLines.size(), centred[std::size_t(k)].size());
            ASSERT_EQ(w->directLines.size(), direct[std::size_t(k)].size());
            ASSERT_TRUE(w->box.has_value());
            for (std::size_t i = 0; i < w->centeredLines.size(); ++i)
                EXPECT_EQ(w->centeredLines[i].p2, centred[std::size_t(k)][i].p2);
            for (std::size_t i = 0; i < w->directLines.size(); ++i)
                EXPECT_EQ(w->directLines[i].p1, direct[std::size_t(k)][i].p1);
            EXPECT_FALSE(w->centeredLines.empty());
        }
    }
    ws.genLines();
}
