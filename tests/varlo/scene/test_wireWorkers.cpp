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

    for (int threads : {7, 4, 1, 200}) {
        ws.genLines(threads);
        for (Wire* w : ws.wires) {
            std::vector<Line> centred = w->centeredLines, direct = w->directLines;
            w->computeLines();
            ASSERT_EQ(centred.size(), w->centeredLines.size()) << threads;
            ASSERT_EQ(direct.size(), w->directLines.size()) << threads;
            for (std::size_t i = 0; i < centred.size(); ++i)
                EXPECT_EQ(centred[i].p1, w->centeredLines[i].p1);
            EXPECT_FALSE(w->centeredLines.empty());
        }
    }
    ws.genLines();
}
