// Placement instance records: pins, library assignment, copies and the
// rectangle tests.
#include "QtPrinters.h"

#include "foundation/Rect.h"
#include "hdl/MacroBlock.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/UnitedInstanceData.h"

#include <gtest/gtest.h>

namespace {

// Renders each pin as "name/wire", so one comparison covers the order, the names and the nets of a
// whole list. An unwired pin ends in a bare slash, such as "O/".
QStringList pinsOf(const QList<InoutData*>& pins)
{
    QStringList list;
    for (const InoutData* pin : pins)
        list << pin->name + QLatin1Char('/') + pin->wire;
    return list;
}

// I (input), O (output), IO (inout) exposed; INT internal.
InstanceLibData* makeLibrary()
{
    // The caller takes ownership of the returned record; the tests hold it in a unique_ptr
    // declared before the instances, so that it outlives them.
    auto* lib = new InstanceLibData();
    lib->name = "BUF";
    // The order matters, since the expected lists below follow it. INT is an input as well, so
    // only its internal pin type keeps it out of an instance's pins.
    lib->pins << new InoutData("I", "", PIN_EXTERNAL, INPUT_PORT) << new InoutData("INT", "", PIN_INTERNAL, INPUT_PORT)
              << new InoutData("O", "", PIN_EXTERNAL, OUTPUT_PORT) << new InoutData("IO", "", PIN_EXTERNAL, INOUT_PORT);
    return lib;
}

// Arguments of one libDataChanged emission, kept in order; the pointers are borrowed and serve
// only for comparison.
struct LibChange {
    InstanceData* instance;
    InstanceLibData* previous;
    InstanceLibData* current;
    bool fromActionStack;
};

class Recorder
{
public:
    QList<LibChange> changes;
    int cellChanges = 0;

    // Both lambdas capture this and the connections last as long as the instance, so a Recorder
    // must stay at its address and be alive whenever the instance emits.
    explicit Recorder(InstanceData& instance)
    {
        QObject::connect(&instance, &InstanceData::libDataChanged,
                         [this](InstanceData* i, InstanceLibData* p, InstanceLibData* c, bool f) {
                             changes << LibChange{i, p, c, f};
                         });
        QObject::connect(&instance, &InstanceData::cellChanged, [this] { ++cellChanges; });
    }
};

TEST(InoutData, DirectionFromTheName)
{
    // The two-argument constructor derives the direction from the whole name, case included: "q"
    // is an output, while "Q" and "qq" are inputs.
    for (const char* output : {"x", "y", "q", "qn", "nq"})
        EXPECT_EQ(InoutData(output, "w").ioType, OUTPUT_PORT) << output;
    for (const char* input : {"X", "Q", "a", "qq", "clk"})
        EXPECT_EQ(InoutData(input, "w").ioType, INPUT_PORT) << input;
    // Guessing a direction does not expose the pin: it stays internal until a pin type is passed.
    // A default-constructed pin has neither type nor direction.
    EXPECT_EQ(InoutData("x", "w").pinType, PIN_INTERNAL);
    const InoutData none;
    EXPECT_EQ(none.pinType, PIN_NONE);
    EXPECT_EQ(none.ioType, NONE_PORT);
}

TEST(InoutData, BusPinsSplitIntoBits)
{
    struct Case {
        const char* name;
        const char* wire;
        bool bus;
        QStringList bits;
    };
    // Bits pair up by position in the two ranges and come out in ascending pin index. For D[3:0]
    // on n<0:3>, D[3] meets n<0> and D[0] meets n<3>. Both name and wire need a range to count as
    // a bus. Unequal widths, 8 against 4, still count as one but give no bits, as do the
    // four-million-bit range and the bounds too large for a 64-bit integer.
    const Case cases[] = {
        {"D[3:0]", "n<3:0>", true, {"D[0]/n<0>", "D[1]/n<1>", "D[2]/n<2>", "D[3]/n<3>"}},
        {"D[3:0]", "n<0:3>", true, {"D[0]/n<3>", "D[1]/n<2>", "D[2]/n<1>", "D[3]/n<0>"}},
        {"D[0:3]", "n<3:0>", true, {"D[0]/n<3>", "D[1]/n<2>", "D[2]/n<1>", "D[3]/n<0>"}},
        {"D[0:3]", "n<0:3>", true, {"D[0]/n<0>", "D[1]/n<1>", "D[2]/n<2>", "D[3]/n<3>"}},
        {"D[2:2]", "n<2:2>", true, {"D[2]/n<2>"}},
        {"A[7:0]", "w<3:0>", true, {}},
        {"A[7:0]", "w", false, {}},
        {"A", "w<3:0>", false, {}},
        {"x.A[1:0]", "top/w<1:0>", true, {"A[0]/w<0>", "A[1]/w<1>"}},
        {"H[4000000:0]", "h<4000000:0>", true, {}},
        {"H[99999999999999999999:0]", "h<99999999999999999999:0>", true, {}},
    };
    for (const Case& c : cases) {
        const InoutData pin(c.name, c.wire, PIN_EXTERNAL, INOUT_PORT);
        EXPECT_EQ(pin.isBus(), c.bus) << c.name << " " << c.wire;
        const QList<InoutData*> bits = pin.convertBusToIndividualPins();
        EXPECT_EQ(pinsOf(bits), c.bits) << c.name << " " << c.wire;
        // Each bit inherits the pin type and direction of the bus, rather than having the
        // direction guessed again from its name.
        for (const InoutData* bit : bits) {
            EXPECT_EQ(bit->pinType, PIN_EXTERNAL);
            EXPECT_EQ(bit->ioType, INOUT_PORT);
        }
        // The split pins are fresh heap objects that belong to the caller, even though the bus pin
        // itself is const.
        qDeleteAll(bits);
    }
}

TEST(InstanceData, NewCopyAndUnited)
{
    const InstanceData fresh;
    EXPECT_EQ(fresh.instType, INSTANCE_DEFAULT);
    EXPECT_TRUE(fresh.typeCanBeChanged);
    EXPECT_EQ(fresh.cellType, CELL_NONE);
    EXPECT_EQ(fresh.bufType, NONE_PORT);
    EXPECT_EQ(fresh.libData, nullptr);
    EXPECT_EQ(fresh.currentCell, nullptr);
    EXPECT_EQ(fresh.treeWidgetItem, nullptr);

    std::unique_ptr<InstanceLibData> lib(makeLibrary());
    InstanceData source;
    source.name = "u1";
    source.shownName = "U1";
    source.cellType = CELL_IO;
    source.bufType = INPUT_PORT;
    source.typeCanBeChanged = false;
    source.setLibData(lib.get(), QStringLiteral("I"));
    // Any non-null address will do here and for the tree item, as the test only needs to see that
    // the copy does not take it over.
    source.setCell(reinterpret_cast<CellObject*>(&source));
    source.treeWidgetItem = reinterpret_cast<CircuitTreeItem*>(&source);

    InstanceData copy(source);
    EXPECT_EQ(copy.name, "u1");
    EXPECT_EQ(copy.shownName, "U1");
    EXPECT_EQ(copy.type, "BUF");
    EXPECT_EQ(copy.cellType, CELL_IO);
    EXPECT_EQ(copy.bufType, INPUT_PORT);
    EXPECT_FALSE(copy.typeCanBeChanged);
    // The library record is shared between source and copy, whereas the links to the cell and the
    // tree item start out null in the copy.
    EXPECT_EQ(copy.libData, lib.get());
    EXPECT_EQ(copy.currentCell, nullptr);
    EXPECT_EQ(copy.treeWidgetItem, nullptr);
    EXPECT_EQ(pinsOf(copy.inouts), pinsOf(source.inouts));
    // Pins are copied deeply: rewiring the copy's first pin must leave the source's on "u1".
    copy.inouts.first()->wire = "other";
    EXPECT_EQ(source.inouts.first()->wire, "u1");

    const UnitedInstanceData united;
    EXPECT_EQ(united.instType, INSTANCE_UNITED);
    EXPECT_FALSE(united.typeCanBeChanged);
    EXPECT_TRUE(united.instances.isEmpty());

    const MacroBlock block;
    EXPECT_TRUE(block.name.isEmpty());
    EXPECT_EQ(block.cellType, CELL_NONE);
    EXPECT_EQ(block.instance, nullptr);
    EXPECT_EQ(block.libData, nullptr);

    const InstanceLibData record;
    EXPECT_EQ(record.type, NONE_PORT);
    EXPECT_EQ(record.dataType, CELL_NONE);
}

TEST(InstanceData, LibraryByPinName)
{
    std::unique_ptr<InstanceLibData> lib(makeLibrary());
    struct Case {
        PortType bufType;
        const char* pinName;
        QStringList pins;
    };
    // With a name that matches no pin, the direction alone decides, so INOUT_PORT still wires IO.
    // OUTPUT_PORT skips IO in the fallback because the match there is exact. NONE_PORT wires
    // nothing, even when the named pin exists.
    const Case cases[] = {
        // The named pin shares a bit with the port direction.
        {INPUT_PORT, "IO", {"I/", "O/", "IO/u"}},
        {INPUT_PORT, "I", {"I/u", "O/", "IO/"}},
        // It does not: the first pin of exactly that direction.
        {INPUT_PORT, "O", {"I/u", "O/", "IO/"}},
        {OUTPUT_PORT, "I", {"I/", "O/u", "IO/"}},
        {INOUT_PORT, "none", {"I/", "O/", "IO/u"}},
        {NONE_PORT, "I", {"I/", "O/", "IO/"}},
    };
    for (const Case& c : cases) {
        InstanceData instance;
        instance.name = "u";
        instance.bufType = c.bufType;
        Recorder recorder(instance);
        // The explicit QString matters: a bare const char* would convert to bool before QString
        // and select the overload taking the action stack flag.
        instance.setLibData(lib.get(), QString::fromUtf8(c.pinName));
        EXPECT_EQ(pinsOf(instance.inouts), c.pins) << c.pinName;
        EXPECT_EQ(instance.type, "BUF");
        // Must be an ASSERT, as at(0) below is invalid on an empty list.
        ASSERT_EQ(recorder.changes.size(), 1);
        EXPECT_EQ(recorder.changes.at(0).instance, &instance);
        EXPECT_EQ(recorder.changes.at(0).previous, nullptr);
        EXPECT_EQ(recorder.changes.at(0).current, lib.get());
        EXPECT_FALSE(recorder.changes.at(0).fromActionStack);
    }
}

TEST(InstanceData, LibraryFromTheActionStackAndOtherKinds)
{
    std::unique_ptr<InstanceLibData> lib(makeLibrary());
    std::unique_ptr<InstanceLibData> bare(new InstanceLibData());
    bare->name = "EMPTY";
    bare->pins << new InoutData("X", "", PIN_INTERNAL, OUTPUT_PORT);

    InstanceData instance;
    instance.name = "u";
    instance.bufType = OUTPUT_PORT;
    Recorder recorder(instance);
    // This overload has no pin name, so the first pin of exactly the instance's direction gets the
    // wire; the flag is passed on to the signal.
    instance.setLibData(lib.get(), true);
    EXPECT_EQ(pinsOf(instance.inouts), QStringList({"I/", "O/u", "IO/"}));
    instance.bufType = INPUT_PORT;
    instance.setLibData(lib.get(), false);
    EXPECT_EQ(pinsOf(instance.inouts), QStringList({"I/u", "O/", "IO/"}));
    // The only pin of this library is internal, so the list must end up empty rather than keep
    // pins of the former library.
    instance.setLibData(bare.get(), QStringLiteral("X"));
    EXPECT_TRUE(instance.inouts.isEmpty());
    EXPECT_EQ(instance.type, "EMPTY");
    ASSERT_EQ(recorder.changes.size(), 3);
    EXPECT_TRUE(recorder.changes.at(0).fromActionStack);
    EXPECT_FALSE(recorder.changes.at(1).fromActionStack);
    EXPECT_EQ(recorder.changes.at(1).previous, lib.get());
    EXPECT_EQ(recorder.changes.at(2).previous, lib.get());
    EXPECT_EQ(recorder.changes.at(2).current, bare.get());

    UnitedInstanceData united;
    united.name = "u";
    united.bufType = INOUT_PORT;
    // A united instance takes over the exposed pins but wires none of them, although a plain
    // instance with this direction and pin name would get IO/u.
    united.setLibData(lib.get(), QStringLiteral("IO"));
    EXPECT_EQ(pinsOf(united.inouts), QStringList({"I/", "O/", "IO/"}));
    united.setLibData(lib.get(), true);
    EXPECT_EQ(pinsOf(united.inouts), QStringList({"I/", "O/", "IO/"}));

    // Mapping and unmapping are announced every time.
    instance.setCell(nullptr);
    // The null call on an unmapped instance and the repeated cell both count, which makes three
    // signals for one real change.
    instance.setCell(reinterpret_cast<CellObject*>(&instance));
    instance.setCell(reinterpret_cast<CellObject*>(&instance));
    EXPECT_EQ(recorder.cellChanges, 3);
    EXPECT_EQ(instance.currentCell, reinterpret_cast<CellObject*>(&instance));
}

TEST(Rect, CornersAndCentre)
{
    // Corners may come in any order, and the margin moves every side outwards: x runs from 1 - 0.5
    // to 3 + 0.5, y from 2 - 0.5 to 5 + 0.5. The centre stays at (2, 3.5).
    const Rect fromPoints(Point2D(1, 5), Point2D(3, 2), 0.5f);
    const Rect fromQt(QPointF(3, 2), QPointF(1, 5), 0.5f);
    const Rect fromFloats(1, 5, 3, 2, 0.5f);
    for (const Rect* r : {&fromPoints, &fromQt, &fromFloats}) {
        EXPECT_DOUBLE_EQ(r->bottomLeft.x, 0.5);
        EXPECT_DOUBLE_EQ(r->bottomLeft.y, 1.5);
        EXPECT_DOUBLE_EQ(r->topRight.x, 3.5);
        EXPECT_DOUBLE_EQ(r->topRight.y, 5.5);
        EXPECT_DOUBLE_EQ(r->center.x, 2);
        EXPECT_DOUBLE_EQ(r->center.y, 3.5);
    }
    // A negative margin shrinks the rectangle on both sides, so 10 becomes 8 and 4 becomes 2.
    const Rect shrunk(0, 0, 10, 4, -1);
    EXPECT_DOUBLE_EQ(shrunk.width(), 8);
    EXPECT_DOUBLE_EQ(shrunk.height(), 2);
    const Rect none;
    EXPECT_DOUBLE_EQ(none.topRight.x, 0);
    EXPECT_DOUBLE_EQ(none.center.y, 0);
}

TEST(Rect, Containment)
{
    const Rect big(0, 0, 10, 10);
    // Edges and corners belong to the rectangle.
    EXPECT_EQ(big.hasInside(Point2D(10, 10)), 1u);
    EXPECT_EQ(big.hasInside(Point2D(0, 5)), 1u);
    EXPECT_EQ(big.hasInside(Point2D(10.01, 5)), 0u);

    // hasInside gives 1 for a rectangle wholly inside, 2 if only some of its corners are, and 0 if
    // none is. In these cases insideRect gives 1 when the rectangle lies wholly in the argument or
    // holds one of its corners, and 2 when only its own corners reach in.
    struct Case {
        Rect other;
        unsigned bigHasInside;     // big.hasInside(&other)
        unsigned otherInsideBig;   // other.insideRect(&big)
    };
    // Zero does not mean disjoint: the strip from (-5, 4) to (20, 6) cuts right across big, yet
    // neither holds a corner of the other.
    const Case cases[] = {
        {Rect(2, 2, 4, 4), 1, 1},       // wholly inside
        {Rect(5, 5, 20, 20), 2, 1},     // overlapping corners both ways
        {Rect(-5, 4, 20, 6), 0, 0},     // crossing without corners
        {Rect(-5, 4, 5, 6), 2, 2},      // two of its corners in big, none of big's in it
        {Rect(-5, -5, 20, 20), 0, 1},   // encloses big
        {Rect(20, 20, 30, 30), 0, 0},   // apart
        {Rect(10, 10, 12, 12), 2, 1},   // touching at a corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(big.hasInside(&c.other), c.bigHasInside) << c.other.bottomLeft.x << "," << c.other.bottomLeft.y;
        EXPECT_EQ(c.other.insideRect(&big), c.otherInsideBig) << c.other.bottomLeft.x << "," << c.other.bottomLeft.y;
    }
    // Roles swapped: big encloses the small rectangle and so holds its corners, which also gives
    // 1.
    EXPECT_EQ(big.insideRect(&cases[0].other), 1u);
}

} // namespace
