/*
 * Checks the cell model in memory: how cells and groups sort added pins into lists by direction
 * and join indexed names into buses, how names are looked up, and how pin expressions are split
 * and expanded. The table tests feed one input to the code and compare its whole result as text,
 * so they depend on the format of CellLibraryDump::pin. The single tests look at pointers, widths
 * and ownership, which that text doesn't show. No state is shared between tests, since each builds
 * its own cells and groups.
 */
#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellPinNames.h"
#include "celllib/LibCell.h"
#include "CellLibraryDump.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Adds = std::vector<std::pair<const char*, PinDirection>>;

// The order is fixed by direction (input, output, inout, inner) and, within one list, by the list
// itself. An expected string therefore doesn't follow the order of the calls when directions are
// mixed.
QString pinsOf(const LibCell& cell)
{
    QStringList out;
    for (const QList<CellPin*>* list : {&cell.inputPins, &cell.outputPins, &cell.inoutPins, &cell.innerPins})
        for (const CellPin* p : *list)
            out << CellLibraryDump::pin(p);
    return out.join(QStringLiteral("; "));
}

// A group is read through three lists only, so the output has no "inner" entries.
QString pinsOf(const CellGroup& group)
{
    QStringList out;
    for (const QList<CellPin*>* list : {&group.inputPins, &group.outputPins, &group.inoutPins})
        for (const CellPin* p : *list)
            out << CellLibraryDump::pin(p);
    return out.join(QStringLiteral("; "));
}

// Both expected strings come from the same calls, which puts differences between a cell and a
// group side by side. The title is for the reader of the table; the test names are built from the
// row index.
struct AddCase {
    const char* title;
    Adds adds;
    const char* cell;    // the cell's pins afterwards
    const char* group;   // the same calls on a group
};

class AddPin : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddPin, CellAndGroupGatherPinsTheirOwnWay)
{
    const AddCase& c = GetParam();
    LibCell cell(QStringLiteral("X"));
    CellGroup group(QStringLiteral("G"));
    for (const auto& add : c.adds) {
        // The order of the calls is part of each case, because a name can join what earlier names
        // have built: D_1 makes a bus with the D_0 already there.
        cell.addPin(QString::fromUtf8(add.first), add.second);
        group.addPin(QString::fromUtf8(add.first), add.second);
    }
    // With std::string on one side the comparison is by text; two bare character pointers would be
    // compared by address.
    EXPECT_EQ(pinsOf(cell).toStdString(), c.cell);
    EXPECT_EQ(pinsOf(group).toStdString(), c.group);
}

const auto IN = DIRECTION_INPUT;
const auto OUT = DIRECTION_OUTPUT;

// A cell joins a range to pins that share its bus name, while a group keeps each range as a bus of
// its own: D[3:0] then D[7:4] gives one bus of width 8 in the cell and two of width 4 in the
// group. The word "hard" appears for buses that began as a range; D_0, D_1 and then D[3:2] give a
// cell bus of width 4 without it. E[0:4096] would have 4097 bits, one more than the limit, and is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AddPin,
    ::testing::Values(
        AddCase{"underscore bits make one bus",
                {{"D_0", IN}, {"D_1", IN}, {"D_2", IN}},
                "in bus D width=3 [D_0 D_1 D_2]",
                "in bus D width=3 [D_0 D_1 D_2]"},
        AddCase{"bracket bits make a bus in a cell only",
                {{"D[1]", IN}, {"D[2]", IN}},
                "in bus D width=2 [D[1] D[2]]",
                "in D[1]; in D[2]"},
        AddCase{"ranges extend a hard bus to width 8",
                {{"D[3:0]", OUT}, {"D[7:4]", OUT}},
                "out bus D hard width=8 [D[0] D[1] D[2] D[3] D[4] D[5] D[6] D[7]]",
                "out bus D hard width=4 [D[0] D[1] D[2] D[3]]; out bus D hard width=4 [D[4] D[5] D[6] D[7]]"},
        AddCase{"a range is generated upwards whichever way it is written",
                {{"Q[0:2]", OUT}},
                "out bus Q hard width=3 [Q[0] Q[1] Q[2]]",
                "out bus Q hard width=3 [Q[0] Q[1] Q[2]]"},
        AddCase{"a range named like a plain pin adds nothing to a cell",
                {{"D", IN}, {"D[3:0]", IN}},
                "in D",
                "in D; in bus D hard width=4 [D[0] D[1] D[2] D[3]]"},
        AddCase{"the same plain name twice",
                {{"A", IN}, {"A", IN}},
                "in A",
                "in A; in A"},
        AddCase{"an indexed name twice becomes a one-bit bus",
                {{"D_0", IN}, {"D_0", IN}},
                "in bus D width=1 [D_0]",
                "in bus D width=1 [D_0]"},
        AddCase{"a bit of another bus name is not a bit of bus A",
                {{"A_0", IN}, {"A_1", IN}, {"DATA_4", IN}},
                "in bus A width=2 [A_0 A_1]; in DATA_4",
                "in bus A width=2 [A_0 A_1]; in DATA_4"},
        AddCase{"bus names with pattern characters match literally",
                {{"a.b_0", IN}, {"a.b_1", IN}, {"axb_2", IN}},
                "in bus a.b width=2 [a.b_0 a.b_1]; in axb_2",
                "in bus a.b width=2 [a.b_0 a.b_1]; in axb_2"},
        AddCase{"a range joins an underscore bus of its name",
                {{"D_0", IN}, {"D_1", IN}, {"D[3:2]", IN}},
                "in bus D width=4 [D_0 D_1 D[2] D[3]]",
                "in bus D width=2 [D_0 D_1]; in bus D hard width=2 [D[2] D[3]]"},
        AddCase{"a range merges a single indexed pin into a bus",
                {{"D_5", IN}, {"D[1:0]", IN}},
                "in bus D width=3 [D_5 D[0] D[1]]",
                "in D_5; in bus D hard width=2 [D[0] D[1]]"},
        AddCase{"directions keep separate lists",
                {{"A", IN}, {"Y", OUT}, {"P", DIRECTION_INOUT}},
                "in A; out Y; inout P",
                "in A; out Y; inout P"},
        AddCase{"no direction adds nothing",
                {{"A", DIRECTION_NONE}, {"D_0", DIRECTION_NONE}},
                "",
                ""},
        AddCase{"absurd ranges are refused",
                {{"D[100000000:0]", IN}, {"E[0:4096]", IN}},
                "",
                ""},
        AddCase{"negative bounds stay bounded",
                {{"W[-1:0]", IN}},
                "in bus W hard width=2 [W[-1] W[0]]",
                "in bus W hard width=2 [W[-1] W[0]]"}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return "case" + std::to_string(info.index); });

// A cell takes an inner pin only if the name is new to it: the second A is dropped because an
// input has that name, the second INIT because an inner pin has it.
TEST(CellModel, InnerPinsAndGroupInnerDirection)
{
    LibCell cell(QStringLiteral("X"));
    cell.addPin(QStringLiteral("A"), DIRECTION_INPUT);
    cell.addPin(QStringLiteral("A"), DIRECTION_INNER);   // already a pin
    cell.addPin(QStringLiteral("INIT"), DIRECTION_INNER);
    cell.addPin(QStringLiteral("INIT"), DIRECTION_INNER);
    EXPECT_EQ(pinsOf(cell), QStringLiteral("in A; inner INIT"));

    // For a group the inner direction is ignored, so INIT must not turn up in any of the three
    // external lists.
    CellGroup group(QStringLiteral("G"));
    group.addPin(QStringLiteral("INIT"), DIRECTION_INNER);
    EXPECT_EQ(pinsOf(group), QString());
}

// 4095 down to 0 is 4096 bits, exactly the limit. Together with the refused E[0:4096] in the table
// this pins the boundary from both sides.
TEST(CellModel, WidestRangeIsAccepted)
{
    LibCell cell(QStringLiteral("X"));
    cell.addPin(QStringLiteral("M[4095:0]"), DIRECTION_INPUT);
    // This has to stop the test on failure, since first() must not be called on an empty list.
    ASSERT_EQ(cell.inputPins.size(), 1);
    EXPECT_EQ(cell.inputPins.first()->asBus()->width, CellPinNames::maxBusWidth);
}

TEST(CellModel, LookupsByBitAndByBusName)
{
    LibCell cell(QStringLiteral("X"));
    for (const char* name : {"D_0", "D_1", "D_2"})
        cell.addPin(QString::fromUtf8(name), DIRECTION_INPUT);
    cell.addPin(QStringLiteral("Q"), DIRECTION_INNER);
    cell.addPin(QStringLiteral("S_0"), DIRECTION_OUTPUT);
    // S_9 fits two pins: it is an inner pin itself, and by its form it could also be a bit of S
    // beside the output S_0. The lookup below shows which one wins.
    cell.addPin(QStringLiteral("S_9"), DIRECTION_INNER);
    // The three D bits were joined, so the list's first entry is the bus, and both a bit name and
    // the bus name must lead to this pointer.
    CellPin* bus = cell.inputPins.first();

    EXPECT_EQ(cell.getPinByName(QStringLiteral("D_1")), bus);
    EXPECT_EQ(cell.getPinByName(QStringLiteral("D")), bus);
    EXPECT_EQ(cell.getPinByName(QStringLiteral("Q")), cell.innerPins.first());
    EXPECT_EQ(cell.getPinByName(QStringLiteral("nothing")), nullptr);
    // An exact inner pin wins over a sibling bit of an external pin.
    EXPECT_EQ(cell.getPinByName(QStringLiteral("S_9")), cell.innerPins.at(1));
    // A sibling bit is still found when nothing has the exact name.
    EXPECT_EQ(cell.getPinByName(QStringLiteral("S_4")), cell.outputPins.first());
    // Unlike getPinByName, containsPin answers for the bit D_2 but not for the bare bus name D.
    EXPECT_TRUE(cell.containsPin(QStringLiteral("D_2")));
    EXPECT_FALSE(cell.containsPin(QStringLiteral("D")));

    CellGroup group(QStringLiteral("G"));
    group.addPin(QStringLiteral("D[3:0]"), DIRECTION_OUTPUT);
    group.addPin(QStringLiteral("C"), DIRECTION_INOUT);
    // The exact lookup knows the bits of a range, not the name of the bus; getConnectionDirection
    // below is the one that goes by bus name.
    EXPECT_EQ(group.getPinDirection(QStringLiteral("D")), DIRECTION_NONE);
    EXPECT_EQ(group.getPinDirection(QStringLiteral("D[2]")), DIRECTION_OUTPUT);
    EXPECT_EQ(group.getPinDirection(QStringLiteral("C")), DIRECTION_INOUT);
    // Cell pins written as ranges or bits find the group's bus by its name.
    EXPECT_EQ(group.getConnectionDirection(QStringLiteral("D[3:0]")), DIRECTION_OUTPUT);
    // Bit 7 lies outside the group's D[3:0] and still gets its direction, because only the name
    // before the bracket counts. In the same way C[1:0] finds the plain pin C.
    EXPECT_EQ(group.getConnectionDirection(QStringLiteral("D[7]")), DIRECTION_OUTPUT);
    EXPECT_EQ(group.getConnectionDirection(QStringLiteral("C[1:0]")), DIRECTION_INOUT);
    EXPECT_EQ(group.getConnectionDirection(QStringLiteral("E[1:0]")), DIRECTION_NONE);
}

TEST(CellModel, BusAddsEachBitOnce)
{
    CellBus bus(QStringLiteral("D"), DIRECTION_INPUT, false);
    bus.addPin(QStringLiteral("D_0"));
    bus.addPin(QStringLiteral("D_0"));
    // Same name as an existing bit but another direction: the name alone decides the refusal.
    auto* extra = new CellPin(QStringLiteral("D_0"), DIRECTION_OUTPUT);
    EXPECT_FALSE(bus.addPin(extra));   // the caller keeps a refused pin
    delete extra;
    auto* taken = new CellPin(QStringLiteral("D_1"), DIRECTION_OUTPUT);
    EXPECT_TRUE(bus.addPin(taken));
    // A pin that is taken in gets the direction of the bus, here input in place of the output it
    // was created with.
    EXPECT_EQ(taken->direction, DIRECTION_INPUT);
    // Four additions leave two bits, D_0 and D_1, as repeated names don't count.
    EXPECT_EQ(bus.width, 2);
    // matchesPin judges the form of a name, not membership: D[12] was never added. The name must
    // match from its start, and an index is required.
    EXPECT_TRUE(bus.matchesPin(QStringLiteral("D[12]")));
    EXPECT_FALSE(bus.matchesPin(QStringLiteral("aD_4")));
    EXPECT_FALSE(bus.matchesPin(QStringLiteral("D")));
}

TEST(CellModel, SharedCopySeesTheSamePins)
{
    CellGroup group(QStringLiteral("G"));
    auto* defined = new LibCell(QStringLiteral("X"), &group);
    defined->addPin(QStringLiteral("INIT"), DIRECTION_INNER);
    group.libCells << defined;
    LibCell* declared = LibCell::sharedCopy(defined, &group);
    group.definedlibCells << declared;
    // The value is written through the copy and read through the original, which works only if
    // both hold the same pin objects.
    declared->getPinByName(QStringLiteral("INIT"))->value = QStringLiteral("1");
    EXPECT_EQ(defined->innerPins.first()->value, QStringLiteral("1"));
    // Both lists now have a cell named X; the declared one is returned first.
    EXPECT_EQ(group.getCellByName(QStringLiteral("X")), declared);
    EXPECT_TRUE(group.containsLibCell(QStringLiteral("X")));
    // Freed once, by the group (ASan reports a double free otherwise).
}

struct ExpressionCase {
    const char* expression;
    const char* split;
    const char* expanded;
};

class PinExpression : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(PinExpression, SplitAndExpand)
{
    const ExpressionCase& c = GetParam();
    const QString e = QString::fromUtf8(c.expression);
    EXPECT_EQ(CellPinNames::splitPinExpression(e).join(QLatin1Char(' ')).toStdString(), c.split);
    EXPECT_EQ(CellPinNames::expandPinExpression(e).join(QLatin1Char(' ')).toStdString(), c.expanded);
}

// Angle brackets come out as square ones, and a range in front of a name moves behind it.
// Expansion keeps the written direction, so q[3:0] runs from 3 to 0 and a<0:2> from 0 to 2, unlike
// addPin, which generates bits upwards. A name with two indexes is already expanded by the split.
// A range that is too wide drops its own item only: y survives after x[999999999:0].
INSTANTIATE_TEST_SUITE_P(
    Forms, PinExpression,
    ::testing::Values(ExpressionCase{"clk", "clk", "clk"},
                      ExpressionCase{"d[2]", "d[2]", "d[2]"},
                      ExpressionCase{"a<3>", "a[3]", "a[3]"},
                      ExpressionCase{"q[3:0]", "q[3:0]", "q[3] q[2] q[1] q[0]"},
                      ExpressionCase{"a<0:2>", "a[0:2]", "a[0] a[1] a[2]"},
                      ExpressionCase{"a,b", "a b", "a b"},
                      ExpressionCase{"a;b<1:0>", "a b[1:0]", "a b[1] b[0]"},
                      ExpressionCase{"a[1][2:0]", "a[1][2] a[1][1] a[1][0]", "a[1][2] a[1][1] a[1][0]"},
                      ExpressionCase{"[3:0] a", "a[3:0]", "a[3] a[2] a[1] a[0]"},
                      ExpressionCase{"a,7,b", "a 7", "a 7"},
                      ExpressionCase{"3", "3", "3"},
                      ExpressionCase{"", "", ""},
                      ExpressionCase{"x[999999999:0],y", "y", "y"}));

TEST(CellModel, PinExpressionReportsRefusedRanges)
{
    bool tooWide = false;
    CellPinNames::splitPinExpression(QStringLiteral("a[5000:0]"), &tooWide);
    EXPECT_TRUE(tooWide);
    // Each range has just 100 bits, but together they would give 10000 names, so the limit applies
    // to the product.
    CellPinNames::expandPinExpression(QStringLiteral("m[99:0][99:0]"), &tooWide);
    EXPECT_TRUE(tooWide);
    // The flag is still true from the call before, so this also checks that a successful call sets
    // it back to false.
    CellPinNames::splitPinExpression(QStringLiteral("a[7:0]"), &tooWide);
    EXPECT_FALSE(tooWide);
}

} // namespace
