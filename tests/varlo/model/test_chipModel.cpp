// The chip description state and placing cells.
#include "model/BoxOrientation.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "foundation/Rect.h"

#include <gtest/gtest.h>

namespace {

// Checks how a chip description turns placement calls into cells: offset boxes are rotated or
// mirrored about an anchor, grid indexes are divided into tile and block positions, and cells are
// stored in groups by type name. Boxes and grid parameters are set before placeCell, because a
// placement uses what the model holds at that moment. Results are then read back through groups,
// the description bounds and look-ups by index. The recorder keeps reported messages apart from
// loading texts, so warnings can be counted exactly.
struct Reporter : ChipReporter {
    QStringList messages;
    QStringList texts;
    void message(const QString& text) override { messages << text; }
    void loadingText(const QString& text) override { texts << text; }
};

} // namespace

// The orientation table with offsets that tell every term apart.
TEST(BoxOrientation, Table)
{
    // Four different offsets make a swapped or wrongly signed term visible. Orientation 0 adds
    // them directly, giving 30+1, 40+2, 30+10 and 40+8; orientation 1 takes x from the negated y
    // offsets and y from the x offsets, giving 30-2, 40+1, 30-8 and 40+10.
    const BoxOffsets box {1, 2, 10, 8};
    // Rows 3 and 5 describe the same rectangle with its corners exchanged, so corner order is part
    // of the expected result. Row 8 leaves both points at the anchor.
    const int expected[9][4] = {
        {31, 42, 40, 48}, {28, 41, 22, 50}, {29, 38, 20, 32}, {28, 39, 22, 30}, {20, 42, 29, 48},
        {22, 30, 28, 39}, {31, 32, 40, 38}, {32, 41, 38, 50}, {30, 40, 30, 40},
    };
    for (int o = 0; o <= 8; ++o) {
        // Both corners start at the anchor and are changed in place, so they must be set again for
        // each orientation.
        int x1 = 30, y1 = 40, x2 = 30, y2 = 40;
        boxOffsetByOrientation(x1, y1, x2, y2, box, o);
        EXPECT_EQ(x1, expected[o][0]) << o;
        EXPECT_EQ(y1, expected[o][1]) << o;
        EXPECT_EQ(x2, expected[o][2]) << o;
        EXPECT_EQ(y2, expected[o][3]) << o;
    }
    // 2147483600 + 1000 does not fit an int; the result must stop at the largest int rather than
    // wrap to a negative coordinate.
    int x1 = 2147483600, y1 = 0, x2 = 0, y2 = 0;
    boxOffsetByOrientation(x1, y1, x2, y2, BoxOffsets {1000, 0, 0, 0}, 0);
    EXPECT_EQ(x1, 2147483647);
}

// The same 10 by 8 box is placed upright and turned, so width and height trade places. Orientation
// 1 puts the second corner at 30-8=22 and 40+10=50, left of the anchor; the stored rectangle is
// therefore sorted to run from 22,40 to 30,50.
TEST(ChipModel, CellRectanglesOfBothOrientations)
{
    ChipModel chip;
    chip.addChipBox("T", 0, 0, 10, 8);
    chip.placeCell(ChipModel::LogicCell, "a", 30, 40, 0, 0, 0, "T");
    chip.placeCell(ChipModel::LogicCell, "b", 30, 40, 1, 0, 0, "T");
    CellsGroup* group = chip.group("T");
    ASSERT_TRUE(group);
    const Rect* a = group->byName.value("a")->rect;
    EXPECT_EQ(a->bottomLeft.x, 30);
    EXPECT_EQ(a->bottomLeft.y, 40);
    EXPECT_EQ(a->topRight.x, 40);
    EXPECT_EQ(a->topRight.y, 48);
    const CellObject* b = group->byName.value("b");
    EXPECT_EQ(b->rect->bottomLeft.x, 22);
    EXPECT_EQ(b->rect->bottomLeft.y, 40);
    EXPECT_EQ(b->rect->topRight.x, 30);
    EXPECT_EQ(b->rect->topRight.y, 50);
    // The unsorted corners still show which one was the anchor, which the sorted rectangle no
    // longer tells.
    const CellObject::Corners placed = b->placedCorners();   // before normalisation
    EXPECT_EQ(placed.x1, 30);
    EXPECT_EQ(placed.y1, 40);
    EXPECT_EQ(placed.x2, 22);
    EXPECT_EQ(placed.y2, 50);
    const CellObject::Corners aPlaced = group->byName.value("a")->placedCorners();
    EXPECT_EQ(aPlaced.x1, 30);
    EXPECT_EQ(aPlaced.x2, 40);
    // The hit rectangle has to follow the turn too: its right edge is the anchor's x, not 40.
    EXPECT_EQ(b->hitRect->topRight.x, 30);
}

TEST(ChipModel, GridValuesAndNegativeDivision)
{
    ChipModel chip;
    chip.setChipParameter("max_le_size", "2");
    chip.setChipParameter("labMaxI", "4");
    chip.setChipParameter("labMaxJ", "3");
    chip.setChipParameter("maxi", "99");   // case-sensitive: nothing
    EXPECT_EQ(chip.description().maxI, 0);
    chip.placeCell(ChipModel::LogicCell, "le", 0, 0, 0, 9, 7, "LE");
    chip.placeCell(ChipModel::LogicCell, "neg", 0, 0, 0, -9, -7, "LE");
    chip.placeCell(ChipModel::IoCell, "io", 0, 0, 0, 9, 7, "IO");
    const CellData* le = chip.group("LE")->byName.value("le")->data;
    // Column 9 with 2 cells per tile gives tile 4, and 4 tiles per block give block 1. Row 7 / 3
    // gives block row 2, while the tile row keeps the undivided 7.
    EXPECT_EQ(le->tileColumn, 4);
    EXPECT_EQ(le->blockColumn, 1);
    EXPECT_EQ(le->blockRow, 2);
    EXPECT_EQ(le->tileRow, 7);
    const CellData* neg = chip.group("LE")->byName.value("neg")->data;
    // Division truncates towards zero: -9/2 is -4 and -7/3 is -2, where rounding down would give
    // -5 and -3.
    EXPECT_EQ(neg->tileColumn, -4);
    EXPECT_EQ(neg->blockColumn, -1);
    EXPECT_EQ(neg->blockRow, -2);
    const CellData* io = chip.group("IO")->byName.value("io")->data;
    // An IO cell with the same indexes as the logic cell keeps all four grid values at zero.
    EXPECT_EQ(io->tileColumn + io->blockColumn + io->blockRow + io->tileRow, 0);
}

// A divisor of 0 (set as 0 or as text) refuses the logic cell with a message
// instead of dividing by zero; other cells do not divide and still go in.
TEST(ChipModel, ZeroGridParameterIsAnErrorNotADivision)
{
    for (const char* value : {"0", "abc"}) {
        for (const char* parameter : {"max_le_size", "labMaxI", "labMaxJ"}) {
            // Declared before the chip, so it is destroyed after the model that reports to it.
            Reporter reporter;
            ChipModel chip(&reporter);
            // Only one parameter is zeroed per pass; the other two keep their defaults, so each
            // divisor is shown to cause the refusal alone.
            chip.setChipParameter(parameter, value);
            EXPECT_EQ(chip.placeCell(ChipModel::LogicCell, "le", 0, 0, 0, 5, 5, "LE"), ChipModel::GridParameterZero);
            EXPECT_EQ(chip.cellCount(), 0);
            ASSERT_EQ(reporter.messages.size(), 1);
            EXPECT_TRUE(reporter.messages.first().startsWith("Error: zk_place - cell \"le\" not placed"));
            EXPECT_EQ(chip.placeCell(ChipModel::IoCell, "io", 0, 0, 0, 5, 5, "IO"), 0);
        }
    }
    ChipModel chip;
    // The product of these two parameters exceeds an int and would wrap to -2 in 32-bit
    // arithmetic. Placing the smallest int as column and row must still succeed.
    chip.setChipParameter("max_le_size", "2147483647");
    chip.setChipParameter("labMaxI", "2");
    EXPECT_EQ(chip.placeCell(ChipModel::LogicCell, "big", 0, 0, 0, -2147483647 - 1, -2147483647 - 1, "LE"), 0);
}

TEST(ChipModel, MissingBoxWarnsOncePerTypeAndFirstBoxWins)
{
    Reporter reporter;
    ChipModel chip(&reporter);
    chip.placeCell(ChipModel::LogicCell, "a", 5, 6, 0, 0, 0, "XX");
    chip.placeCell(ChipModel::LogicCell, "b", 7, 8, 0, 1, 0, "XX");
    chip.placeCell(ChipModel::IoCell, "c", 0, 0, 0, 0, 0, "XX");
    chip.placeCell(ChipModel::MacroCell, "d", 0, 0, 0, 0, 0, "YY");
    // Three cells of XX give one warning even though the last is of another kind. The wording
    // follows the kind of cell that met the gap first: "cell type" for a logic cell, "data type"
    // for a macro.
    EXPECT_EQ(reporter.messages, QStringList({"[WARNING]: Box for cell type \"XX\" not found.",
                                              "[WARNING]: Box for data type \"YY\" not found."}));
    const Rect* a = chip.group("XX")->byName.value("a")->rect;
    // Without a box the cell is still placed, as an empty rectangle at its anchor.
    EXPECT_EQ(a->width(), 0);
    EXPECT_EQ(a->bottomLeft.x, 5);

    chip.addChipBox("B", 0, 0, 4, 4);
    chip.addChipBox("B", 0, 0, 9, 9);
    chip.placeCell(ChipModel::MacroCell, "m", 0, 0, 0, 0, 0, "B");
    // The right edge is 4 from the first box; 9 would mean the second call had replaced it.
    EXPECT_EQ(chip.group("B")->byName.value("m")->rect->topRight.x, 4);
    EXPECT_EQ(reporter.texts.last(), "\n(m)");

    chip.reset();
    reporter.messages.clear();
    chip.placeCell(ChipModel::LogicCell, "a", 5, 6, 0, 0, 0, "XX");
    EXPECT_EQ(reporter.messages.size(), 1);   // warned again after a reset
}

TEST(ChipModel, BoundsDuplicatesInterchangeableAndNotEditable)
{
    ChipModel chip;
    chip.setNotEditableCells({"locked"});
    // The rectangle covers 2 to 4 while the anchor stays at 0, so bounds taken from rectangles
    // alone would differ from those that include anchors.
    chip.addChipBox("LE", 2, 2, 4, 4);   // box entirely beside its anchor
    chip.placeCell(ChipModel::LogicCell, "le", 0, 0, 0, 0, 0, "LE");
    chip.placeCell(ChipModel::LogicCell, "le", 100, 100, 0, 0, 0, "LE");   // repeated name: dropped
    chip.placeCell(ChipModel::IoCell, "locked", -3, 0, 0, 0, 0, "IO");
    chip.placeCell(ChipModel::MacroCell, "m", 0, 0, 0, 0, 0, "RAM");
    chip.placeCell(ChipModel::InternalMacroCell, "im", 0, 0, 0, 0, 0, "DSP");
    EXPECT_EQ(chip.group("LE")->cells.size(), 1);
    EXPECT_EQ(chip.group("LE")->cells.first()->rect->bottomLeft.x, 2);
    EXPECT_EQ(chip.description().minX, -3);
    EXPECT_EQ(chip.description().minY, 0);       // the anchor counts
    // The repeated cell is anchored at 100 and its box reaches 100+4, widening the bounds although
    // no second cell is stored.
    EXPECT_EQ(chip.description().maxX, 104);     // so does the dropped cell
    EXPECT_FALSE(chip.group("IO")->byName.value("locked")->editable);
    // Logic and internal macro types are listed, in order of placement; the IO and plain macro
    // types are not.
    EXPECT_EQ(chip.interchangeableTypes(), QStringList({"LE", "DSP"}));
    EXPECT_EQ(chip.cellCount(), 4);
}

// Cells by grid index: every cell at the index, the latest added first,
// negative indexes kept apart from large ones, and cells added after a
// look-up found by the next one.
TEST(ChipModel, CellsAtIndexLatestFirst)
{
    ChipModel chip;
    chip.addChipBox("LE", 0, 0, 8, 8);
    chip.addChipBox("IO", 0, 0, 8, 8);
    auto names = [&](int column, int row) {
        QStringList out;
        for (const CellObject* cell : chip.cellsAtIndex(column, row))
            out << cell->data->name;
        return out;
    };
    chip.placeCell(ChipModel::LogicCell, "b", 10, 0, 0, 5, 2, "LE");
    chip.placeCell(ChipModel::LogicCell, "a", 0, 0, 0, 1, 2, "LE");
    chip.placeCell(ChipModel::IoCell, "io", 0, 0, 0, 5, 2, "IO");
    chip.placeCell(ChipModel::IoCell, "neg", 0, 0, 0, -1, -1, "IO");
    // As 32-bit values, 2147483647 and -1 differ only in the sign bit, so a look-up key that loses
    // that bit would mix this cell with "neg".
    chip.placeCell(ChipModel::IoCell, "big", 0, 0, 0, 2147483647, -1, "IO");
    const struct {
        int column, row;
        QStringList names;
    } cases[] = {
        {5, 2, {"io", "b"}}, {1, 2, {"a"}}, {-1, -1, {"neg"}}, {2147483647, -1, {"big"}}, {2, 5, {}}, {0, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(c.column, c.row), c.names) << c.column << ' ' << c.row;
    // The look-ups above have already run, so this placement must reach the index they used; "c"
    // then comes ahead of the older "io" and "b".
    chip.placeCell(ChipModel::LogicCell, "c", 20, 0, 0, 5, 2, "LE");
    chip.placeCell(ChipModel::LogicCell, "d", 30, 0, 0, 0, 0, "LE");
    EXPECT_EQ(names(5, 2), QStringList({"c", "io", "b"}));
    EXPECT_EQ(names(0, 0), QStringList({"d"}));
    chip.reset();
    EXPECT_TRUE(chip.cellsAtIndex(5, 2).isEmpty());
}

// Tables sized for a file's cells: the first cell of a name still wins,
// and a group that got far more room than it used gives it back.
TEST(ChipModel, ReservedCellsKeepTheFirstOfANameAndGiveBackRoom)
{
    ChipModel chip;
    chip.setChipParameter("max_le_size", "1");
    chip.setChipParameter("labMaxI", "1");
    chip.setChipParameter("labMaxJ", "1");
    // Room is asked for before any type is known, and the groups then fill very unevenly: one IO
    // cell against 300 logic cells.
    chip.reserveCells(5000);
    chip.placeCell(ChipModel::IoCell, "io", 0, 0, 0, 0, 0, "IO");
    for (int i = 0; i < 300; ++i)
        chip.placeCell(ChipModel::LogicCell, QStringLiteral("le%1").arg(i), i, 0, 0, i, 0, "LE");
    chip.placeCell(ChipModel::LogicCell, "le7", 999, 999, 0, 0, 0, "LE");
    // Called after the last placement; the capacity limits below hold once this has run.
    chip.reserveCells(0);
    ASSERT_EQ(chip.groups().size(), 2);
    const CellsGroup* io = chip.group("IO");
    const CellsGroup* le = chip.group("LE");
    EXPECT_EQ(chip.cellCount(), 301);
    // The repeated le7 came with x 999; finding 7 shows that the original entry was neither
    // replaced nor moved.
    EXPECT_EQ(le->byName.value("le7")->data->x, 7);
    EXPECT_EQ(le->cells.size(), 300);
    EXPECT_LT(io->byName.capacity(), 100);
    EXPECT_LT(le->byName.capacity(), 700);
}
