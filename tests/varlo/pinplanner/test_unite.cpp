// Uniting two IO instances into one cell and taking them apart again, with
// the records that undo and redo replay.

#include "PlannerFixture.h"

#include "placement/UnitedInstanceData.h"

namespace {

// Checks that two placed instances can be merged into one united instance on a single cell, split
// again, and replayed both ways through the scene's action stack. The fixture builds two ports
// that share a two-pin library cell and maps each to its own cell. The tests then compare four
// views that have to agree after a step: the cell's and the instance's pointers to each other, the
// registry's name lookups, the host's tree item map, and the pin wires. Undo counts depend on how
// many records each planner call pushes, so a change to that recording shifts the expected states
// here.
class UniteTest : public PlannerTest
{
protected:
    UniteTest()
    {
        ioLibraries();
        // A differential pair's library cell: two pad pins.
        pair = library("DIFF", "IO", INOUT_PORT,
                       {{"P", PIN_EXTERNAL, INPUT_PORT}, {"N", PIN_EXTERNAL, OUTPUT_PORT}});
        c1 = cell("c1", "IO", 0, 0, {"A1"});
        c2 = cell("c2", "IO", 0, 1, {"A2"});
        a = port("a", INPUT_PORT);
        b = port("b", OUTPUT_PORT);
        // Binding the library puts the port's wire on the pin of its own direction: input a gets
        // P=a, output b gets N=b. The two therefore fill different pins, which is what lets them
        // unite.
        a->setLibData(pair, false);
        b->setLibData(pair, false);
        // These made-up addresses serve only as distinct keys into host.items; no object lies
        // behind them, so they must not be dereferenced.
        a->treeWidgetItem = reinterpret_cast<CircuitTreeItem*>(0x10);
        b->treeWidgetItem = reinterpret_cast<CircuitTreeItem*>(0x20);
        planner.mapInstToCell(a, c1);
        planner.mapInstToCell(b, c2);
        // Drops whatever the two mappings recorded, so the tests count records from zero.
        scene.clearActionStack();
    }
    QStringList wires(const InstanceData* instance) const
    {
        QStringList out;
        for (const InoutData* pin : instance->inouts)
            out << pin->name + QLatin1Char('=') + pin->wire;
        return out;
    }
    QList<int> kinds() const
    {
        QList<int> out;
        // Oldest record first, so the list reads in the order the planner acted.
        for (int i = 0; i < scene.actionStack()->size(); ++i)
            out << scene.actionStack()->record(i)->kind;
        return out;
    }

    InstanceLibData* pair = nullptr;
    CellObject* c1 = nullptr;
    CellObject* c2 = nullptr;
    InstanceData* a = nullptr;
    InstanceData* b = nullptr;
};

TEST_F(UniteTest, InputAndOutputBecomeOneInoutInstanceOnTheTargetCell)
{
    EXPECT_EQ(wires(a), (QStringList{"P=a", "N="}));
    EXPECT_EQ(wires(b), (QStringList{"P=", "N=b"}));
    ASSERT_TRUE(planner.canUnite(a, b));
    planner.uniteInstances(a, b, c1);

    auto* u = static_cast<UnitedInstanceData*>(registry.instanceByName("a"));
    ASSERT_EQ(u->instType, INSTANCE_UNITED);
    EXPECT_EQ(u->name, QStringLiteral("a_b_unite"));
    EXPECT_EQ(u->bufType, INOUT_PORT);
    // Order matters: the units stand in the order they were passed, and disunite takes from the
    // front.
    EXPECT_EQ(u->instances, (QList<InstanceData*>{a, b}));
    EXPECT_EQ(wires(u), (QStringList{"P=a", "N=b"}));
    EXPECT_EQ(u->currentCell, c1);
    EXPECT_EQ(c2->instance, nullptr);
    EXPECT_EQ(registry.instanceByName("b"), u);
    EXPECT_EQ(registry.instanceByShownName("a_b_unite"), u);
    EXPECT_EQ(host.items.value(a->treeWidgetItem), u);
    EXPECT_EQ(host.items.value(b->treeWidgetItem), u);
    // Each unit first leaves its own cell, then the united instance is mapped to c1 and the union
    // itself is recorded last. That makes four records, hence four undos below.
    EXPECT_EQ(kinds(), (QList<int>{ActionRecord::Unmap, ActionRecord::Unmap, ActionRecord::PasteMap,
                                   ActionRecord::Unite}));

    // Undo of all four records puts both back on their cells and in the maps.
    for (int i = 0; i < 4; ++i)
        scene.undo();
    EXPECT_EQ(a->currentCell, c1);
    EXPECT_EQ(b->currentCell, c2);
    EXPECT_EQ(registry.instanceByName("a"), a);
    EXPECT_EQ(registry.instanceByName("b"), b);
    EXPECT_FALSE(registry.instanceByName("a_b_unite"));
    // The emptied united instance must stay alive after undo, because redo fills this same object
    // again.
    EXPECT_TRUE(u->instances.isEmpty());
    EXPECT_EQ(host.items.value(a->treeWidgetItem), a);

    // Redo repeats it with the same united instance.
    for (int i = 0; i < 4; ++i)
        scene.redo();
    EXPECT_EQ(registry.instanceByName("a"), u);
    EXPECT_EQ(u->instances, (QList<InstanceData*>{a, b}));
    EXPECT_EQ(u->currentCell, c1);
    EXPECT_FALSE(a->currentCell);
    EXPECT_EQ(wires(u), (QStringList{"P=a", "N=b"}));
}

TEST_F(UniteTest, RefusedForDifferentLibrariesOrCrossedWires)
{
    InstanceData* other = port("other", INPUT_PORT);
    other->setLibData(ibuf, false);
    EXPECT_FALSE(planner.canUnite(a, other));
    planner.uniteInstances(a, other, c1);
    EXPECT_EQ(registry.instanceByName("a"), a);
    // A refused call must leave no record, or a later undo would replay a step that never
    // happened.
    EXPECT_EQ(scene.actionStack()->size(), 0);

    // Both wire P: no unite offered.
    InstanceData* a2 = port("a2", INPUT_PORT);
    a2->setLibData(pair, false);
    EXPECT_FALSE(planner.canUnite(a, a2));

    // This pair was accepted in the first test, so only the mode can cause the refusal here.
    planner.setPinPlannerMode(false);
    EXPECT_FALSE(planner.canUnite(a, b));
    planner.uniteInstances(a, b, c1);
    EXPECT_EQ(registry.instanceByName("a"), a);
}

TEST_F(UniteTest, DisuniteDissolvesATwoUnitInstanceAndUndoUnitesAgain)
{
    planner.uniteInstances(a, b, c1);
    auto* u = static_cast<UnitedInstanceData*>(registry.instanceByName("a"));
    const int before = scene.actionStack()->size();
    planner.disunite(u);
    EXPECT_TRUE(u->instances.isEmpty());
    EXPECT_FALSE(u->currentCell);
    EXPECT_EQ(c1->instance, nullptr);
    EXPECT_EQ(registry.instanceByName("a"), a);
    EXPECT_EQ(registry.instanceByShownName("b"), b);
    EXPECT_FALSE(registry.instanceByName("a_b_unite"));
    EXPECT_EQ(host.items.value(b->treeWidgetItem), b);
    // Uniting left 4 records, so the stack now holds 6 and the Disunite record is the last, at
    // index 5.
    EXPECT_EQ(scene.actionStack()->size(), before + 2);
    EXPECT_EQ(scene.actionStack()->record(before + 1)->kind, ActionRecord::Disunite);

    scene.undo();
    scene.undo();
    EXPECT_EQ(u->instances, (QList<InstanceData*>{a, b}));
    EXPECT_EQ(u->currentCell, c1);
    EXPECT_EQ(registry.instanceByName("b"), u);
    scene.redo();
    scene.redo();
    EXPECT_TRUE(u->instances.isEmpty());
    EXPECT_EQ(registry.instanceByName("a"), a);
}

TEST_F(UniteTest, AJoiningInstanceIsUndoneToo)
{
    planner.uniteInstances(a, b, c1);
    auto* u = static_cast<UnitedInstanceData*>(registry.instanceByName("a"));
    InstanceData* c = port("c", INPUT_PORT);
    c->setLibData(pair, false);
    // As an input, c was given P on binding; its wire moves to N so that it doesn't compete with
    // a.
    c->inouts.first()->wire.clear(); // P is taken by a
    c->inouts.last()->wire = QStringLiteral("cn");
    c->treeWidgetItem = reinterpret_cast<CircuitTreeItem*>(0x30);
    CellObject* c3 = cell("c3", "IO", 0, 2, {"A3"});
    planner.mapInstToCell(c, c3);
    // The united instance has N=b already, so c's N stays out of it, but the
    // unit joins and the maps follow it.
    planner.uniteInstances(u, c, c1);
    EXPECT_EQ(u->instances, (QList<InstanceData*>{a, b, c}));
    EXPECT_EQ(registry.instanceByName("c"), u);
    EXPECT_EQ(host.items.value(c->treeWidgetItem), u);
    EXPECT_FALSE(c->currentCell);
    EXPECT_EQ(u->currentCell, c1);

    // Undo of the join's record takes c out again and leaves a and b united.
    scene.undo();
    EXPECT_EQ(u->instances, (QList<InstanceData*>{a, b}));
    EXPECT_EQ(registry.instanceByName("c"), c);
    EXPECT_EQ(host.items.value(c->treeWidgetItem), c);
    scene.undo(); // the unmap of c's cell
    EXPECT_EQ(c->currentCell, c3);
    scene.redo();
    scene.redo();
    EXPECT_EQ(u->instances, (QList<InstanceData*>{a, b, c}));
    EXPECT_EQ(registry.instanceByName("c"), u);

    // Disuniting three units takes out the first only.
    planner.disunite(u);
    EXPECT_EQ(u->instances, (QList<InstanceData*>{b, c}));
    // P empties because its wire came from a, while N stays with b. With two units left the united
    // instance lives on and keeps its cell.
    EXPECT_EQ(wires(u), (QStringList{"P=", "N=b"}));
    EXPECT_EQ(registry.instanceByName("a"), a);
    EXPECT_EQ(u->currentCell, c1);
}

} // namespace
