// Whether the placement is what its files hold: the digests by kind of file
// against a table of edits, in both work modes.
#include "scene/SavedPlacement.h"

#include <gtest/gtest.h>

#include "SceneFixture.h"

#include <functional>

namespace {

const QStringList ioTypes{"IO"};
const QStringList macroTypes{"RAM"};

struct Chip : SceneFixture {
    CellObject* le1 = cell("le1", 1, 1);
    CellObject* le2 = cell("le2", 5, 1);
    CellObject* io1 = cell("io1", 1, 9, "IO");
    CellObject* io2 = cell("io2", 5, 9, "IO");
    CellObject* ram = cell("ram", 9, 5, "RAM");
    InstanceData* u1 = instance("u1", {"a=n1", "y=n2"});
    InstanceData* u2 = instance("u2", {"a=n2", "y=n3"});
    InstanceData* pad = instance("pad", {"PAD=p", "O=n1"}, "IO");
    InstanceData* mem = instance("mem", {}, "RAM");

    // u1, u2 on the LE cells, the pad on io1, the RAM on its cell.
    Chip()
    {
        for (InoutData* pin : pad->inouts)
            pin->pinType = PIN_EXTERNAL;
        pad->type = "IBUF";
        scene.placeInstance(le1, u1, true);
        scene.placeInstance(le2, u2, true);
        scene.placeInstance(io1, pad, true);
        scene.placeInstance(ram, mem, true);
    }
    SavedPlacement::Digests now(bool pinPlanner) const
    {
        return SavedPlacement::digests(scene.occupiedCells, pinPlanner, ioTypes, macroTypes);
    }
};

} // namespace

// Each edit after every file was noted: whether the default mode's
// placement file, and the pin planner's files, still hold the placement.
TEST(SavedPlacement, EditsAgainstTheFilesOfEachMode)
{
    const struct {
        const char* edit;
        std::function<void(Chip&)> apply;
        bool heldByDefault, heldByPinPlanner;
    } cases[] = {
        {"nothing", [](Chip&) {}, true, true},
        {"the same cells taken in another order",
         [](Chip& c) {
             c.scene.removeInstance(c.le1, true);
             c.scene.placeInstance(c.le1, c.u1, true);
         },
         true, true},
        {"an instance moved",
         [](Chip& c) {
             c.scene.removeInstance(c.le2, true);
             c.scene.placeInstance(c.le2, c.u1, true);
             c.scene.removeInstance(c.le1, true);
             c.scene.placeInstance(c.le1, c.u2, true);
         },
         false, false},
        {"an instance unmapped", [](Chip& c) { c.scene.removeInstance(c.le2, true); }, false, false},
        {"the pad on another IO cell",
         [](Chip& c) {
             c.scene.removeInstance(c.io1, true);
             c.scene.placeInstance(c.io2, c.pad, true);
         },
         false, false},
        {"the RAM unmapped", [](Chip& c) { c.scene.removeInstance(c.ram, true); }, false, false},
        // Only the inout file holds an IO instance's library cell and pins.
        {"the pad's library cell changed", [](Chip& c) { c.pad->type = "IOBUF"; }, true, false},
        {"the pad's net on another pin",
         [](Chip& c) {
             c.pad->inouts[1]->wire.clear();
             c.pad->inouts.append(new InoutData("I", "n1", PIN_EXTERNAL, INPUT_PORT));
         },
         true, false},
        // A circuit read again: new objects of the same names.
        {"the same names on new instances",
         [](Chip& c) {
             InstanceData* again = c.instance("u1", {"a=n1", "y=n2"});
             c.scene.removeInstance(c.le1, true);
             c.scene.placeInstance(c.le1, again, true);
         },
         true, true},
    };
    for (const auto& k : cases) {
        Chip chip;
        SavedPlacement saved;
        saved.markAll(chip.now(false));
        SavedPlacement savedPinPlanner;
        savedPinPlanner.markAll(chip.now(true));
        k.apply(chip);
        EXPECT_EQ(saved.holds(chip.now(false), false), k.heldByDefault) << k.edit;
        EXPECT_EQ(savedPinPlanner.holds(chip.now(true), true), k.heldByPinPlanner) << k.edit;
        // Noting every file again holds it whatever the edit.
        saved.markAll(chip.now(false));
        EXPECT_TRUE(saved.holds(chip.now(false), false)) << k.edit;
    }
}

// The pin planner's files each hold their cells: the work is held when the
// file of every kind that changed was written since.
TEST(SavedPlacement, PinPlannerFilesHoldTheirOwnCells)
{
    Chip chip;
    SavedPlacement saved;
    saved.markAll(chip.now(true));
    const SavedPlacement::Digests before = chip.now(true);
    EXPECT_EQ(before.count[SavedPlacement::InoutFile], 1);
    EXPECT_EQ(before.count[SavedPlacement::MacroFile], 1);
    EXPECT_EQ(before.count[SavedPlacement::IpFile], 2);
    EXPECT_EQ(before.count[SavedPlacement::PlacementFile], 0);

    chip.scene.removeInstance(chip.io1, true);
    chip.scene.placeInstance(chip.io2, chip.pad, true);
    chip.scene.removeInstance(chip.ram, true);
    EXPECT_FALSE(saved.holds(chip.now(true), true));
    // A placement file is no file of the pin planner's.
    saved.mark(SavedPlacement::PlacementFile, chip.now(true));
    EXPECT_FALSE(saved.holds(chip.now(true), true));
    saved.mark(SavedPlacement::InoutFile, chip.now(true));
    EXPECT_TRUE(saved.holds(SavedPlacement::InoutFile, chip.now(true)));
    EXPECT_FALSE(saved.holds(chip.now(true), true));
    saved.mark(SavedPlacement::MacroFile, chip.now(true));
    EXPECT_TRUE(saved.holds(chip.now(true), true));
    EXPECT_EQ(chip.now(true).count[SavedPlacement::MacroFile], 0);
}
