/*
 * Feeds work-mode and pin-option text to CellLibraryLoader and checks the modes, links, functions
 * and pin values it stores. The Group fixture offers a cell group with a plain pin and a bus,
 * OptionCell a cell with a four-bit bus, and both own a loader that uses evaluateDollar to resolve
 * values. Text is split into lines and parsed into the fixture's object, and the test then reads
 * that object directly. State stays in the fixture, so a second read on the same Group works on
 * the modes and links left by the first.
 */
#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryLoader.h"
#include "celllib/CellWorkMode.h"
#include "celllib/FuncWorkMode.h"
#include "celllib/LibCell.h"
#include "celllib/LinkWorkMode.h"

#include <gtest/gtest.h>

namespace {

// A text that ends in a newline yields one more, empty, line. Texts without it put their closing
// brace on the very last line.
QStringList lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// Only the exact text "$answer" has a value. Other text with a "$" gives a null string, which lets
// the tests see how the loader treats an evaluation without result, and text without "$" passes
// through unchanged.
QString evaluateDollar(const QString& raw)
{
    return raw == QLatin1String("$answer") ? QStringLiteral("42") : raw.contains('$') ? QString() : raw;
}

// Group G with input A, input bus D (D_0, D_1) and configuration pins.
struct Group {
    CellGroup group{QStringLiteral("G")};
    CellLibraryLoader loader{evaluateDollar};
    Group()
    {
        group.addPin(QStringLiteral("A"), DIRECTION_INPUT);
        group.addPin(QStringLiteral("D_0"), DIRECTION_INPUT);
        group.addPin(QStringLiteral("D_1"), DIRECTION_INPUT);
        // The configuration pins carry the bus name "D", not the bit names D_0 and D_1, and "P"
        // matches no input pin. Their first port name is the lower-case pin name, so a new_name
        // that arrives shows up as a second entry.
        for (const char* name : {"A", "D", "P"}) {
            auto* pin = new CellPin(QString::fromLatin1(name), DIRECTION_NONE);
            pin->portname << QString::fromLatin1(name).toLower();
            group.configPins << pin;
        }
    }
    void read(const char* text) { loader.parseCellWorkModes(lines(text), &group); }
    CellWorkMode* mode(int i) const { return group.workModes.at(i); }
    // Gives nullptr for an unknown name. The bits D_0 and D_1 are reached through their bus, which
    // is found under "D".
    CellPin* pin(const char* name) const
    {
        for (CellPin* p : group.inputPins)
            if (p->name == QLatin1String(name))
                return p;
        return nullptr;
    }
};

TEST(WorkModes, MuxExample)
{
    Group g;
    g.read("work_mode MUX {\n"
           "    mode_type = dynamic\n"
           "    width = 2\n"
           "    values = [0, 1, 2, 3]\n"
           "    default_value = 1\n"
           "    default_bin_value = 10\n"
           "    bits = <0:1>\n"
           "}");
    ASSERT_EQ(g.group.workModes.size(), 1);
    const CellWorkMode* m = g.mode(0);
    EXPECT_EQ(m->name, QStringLiteral("MUX"));
    EXPECT_EQ(m->tcl_name, QStringLiteral("MUX"));
    EXPECT_EQ(m->modeType, WORK_MODE_DYNAMIC);
    EXPECT_EQ(m->width, 2);
    // The list is cut at the commas without trimming, so every value after the first keeps its
    // leading blank.
    EXPECT_EQ(m->values, (QStringList{"0", " 1", " 2", " 3"}));
    EXPECT_EQ(m->default_value, 1);
    // This key is read in base 2: the text 10 becomes 2, while default_value is read as a decimal
    // number.
    EXPECT_EQ(m->default_bin_value, 2);
    // A range is stored from its high end to its low end, so <0:1> gives 1, 0.
    EXPECT_EQ(m->indices, (QList<int>{1, 0}));
}

TEST(WorkModes, KeysAndDefaults)
{
    Group g;
    g.read("work_mode A {\n"
           "  no_bits = false\n"
           "  tcl_name = a_tcl\n"
           "  shown_name_eng = Mode $answer\n"
           "  shown_name_rus = $answer\n"
           "  type = enum\n"
           "  shown_values_eng = [one, two]\n"
           "  unknown_key = 1\n"
           "}\n"
           "work_mode B {\n"
           "  mode_type = Static\n"
           "}\n"
           "work_mode C { }\n"
           "work_mode D {\n"
           "}");
    ASSERT_EQ(g.group.workModes.size(), 4);
    const CellWorkMode* a = g.mode(0);
    // Without a mode_type key a mode is static. The separate key "type" goes to valueType and
    // leaves modeType alone.
    EXPECT_EQ(a->modeType, WORK_MODE_STATIC);
    // The text sets no_bits to false, yet the flag is on: the key's presence counts here, not its
    // value.
    EXPECT_TRUE(a->no_bits);
    EXPECT_EQ(a->tcl_name, QStringLiteral("a_tcl"));
    EXPECT_EQ(a->shown_name_eng, QStringLiteral("Mode $answer"));   // evaluates to nothing: kept
    EXPECT_EQ(a->shown_name_rus, QStringLiteral("42"));
    EXPECT_EQ(a->valueType, QStringLiteral("enum"));
    EXPECT_EQ(a->shown_values_eng, (QStringList{"one", " two"}));
    EXPECT_EQ(a->width, 1);
    EXPECT_EQ(a->default_value, -1);
    EXPECT_EQ(a->default_bin_value, -1);
    // The names of the mode types are case-sensitive: "Static" is not recognised and gives NONE,
    // not the static default of a mode without the key.
    EXPECT_EQ(g.mode(1)->modeType, WORK_MODE_NONE);
    EXPECT_EQ(g.mode(2)->name, QStringLiteral("C"));
    EXPECT_EQ(g.mode(3)->name, QStringLiteral("D"));
}

TEST(WorkModes, BitListTable)
{
    // A range a:b:step runs from a to b and is stored backwards, so <0:6:2> gives 6, 4, 2, 0. A
    // step of 0 counts as 1 and -2 as 2. A range whose end lies below its start, or one as huge as
    // <0:2147483647>, gives nothing. Items separated by commas keep their written order, so <7,
    // 0:1, 9:9> gives 7, then 1, 0, then 9. Text that is no number reads as 0.
    const std::pair<const char*, QList<int>> cases[] = {
        {"<0:3>", {3, 2, 1, 0}},
        {"<0:6:2>", {6, 4, 2, 0}},
        {"<5, 1>", {5, 1}},
        {"<3:0>", {}},
        {"<0:4:0>", {4, 3, 2, 1, 0}},
        {"<0:4:-2>", {4, 2, 0}},
        {"<0:2147483647>", {}},
        {"<7, 0:1, 9:9>", {7, 1, 0, 9}},
        {"<>", {}},
        {"<x>", {0}},
    };
    for (const auto& c : cases) {
        Group g;
        const QString text = QStringLiteral("work_mode M {\n  bits = %1\n}").arg(QString::fromUtf8(c.first));
        g.loader.parseCellWorkModes(text.split('\n'), &g.group);
        ASSERT_EQ(g.group.workModes.size(), 1);
        EXPECT_EQ(g.mode(0)->indices, c.second) << c.first;
    }
}

TEST(WorkModes, GroupsOfModes)
{
    Group g;
    g.read("work_mode_group G1 {\n"
           "  work_mode A {\n"
           "  }\n"
           "  work_mode B {\n"
           "    wm_group = Other\n"
           "  }\n"
           "}\n"
           "work_mode C {\n"
           "}\n"
           "work_mode_group G2 { }\n"
           "work_mode E {\n"
           "}");
    ASSERT_EQ(g.group.workModes.size(), 4);
    // A takes the name of the enclosing group, while the wm_group key inside B wins over it. C
    // stands after the group's closing brace, and G2 closes on its own line, so neither C nor E
    // belongs to a group.
    EXPECT_EQ(g.mode(0)->group, QStringLiteral("G1"));
    EXPECT_EQ(g.mode(1)->group, QStringLiteral("Other"));
    EXPECT_EQ(g.mode(2)->group, QString());
    EXPECT_EQ(g.mode(3)->group, QString());
}

TEST(WorkModes, LinksAndFunctions)
{
    Group g;
    g.read("work_mode M {\n"
           "  link D_0 {\n"
           "    on_values = [1, 2]\n"
           "    on_indices = [0, 1]\n"
           "    new_name = d_new\n"
           "    priority = 3\n"
           "  }\n"
           "  link A { }\n"
           "  width = 4\n"
           "  link NOPE {\n"
           "    on_values = [9]\n"
           "    width = 2\n"
           "  }\n"
           "  func \"f1\" {\n"
           "    on_values = [0]\n"
           "    on_indices = [ 3 ]\n"
           "  }\n"
           "  func \"f2\" { }\n"
           "}");
    ASSERT_EQ(g.group.workModes.size(), 1);
    CellWorkMode* m = g.mode(0);
    // The later width = 2, although written inside the block of the unknown pin NOPE, replaces the
    // 4 of the mode.
    EXPECT_EQ(m->width, 2);
    // The link names the bit D_0 but is stored on the bus D, so the test looks for it there.
    CellPin* bus = g.pin("D");
    ASSERT_TRUE(bus && bus->asBus());
    ASSERT_EQ(bus->links.size(), 1);
    const LinkWorkMode* link = bus->links.first();
    EXPECT_EQ(link->workMode, m);
    // Unlike the mode's own values list, on_values entries are trimmed: "2" has no leading blank.
    // The indices of a link also keep their written order and are not reversed as bits ranges are.
    EXPECT_EQ(link->values, (QStringList{"1", "2"}));
    EXPECT_EQ(link->indices, (QList<int>{0, 1}));
    EXPECT_EQ(link->priority, 3);
    // new_name goes to the configuration pins named like the link's pin.
    EXPECT_EQ(g.group.configPins.at(1)->portname, QStringList{"d"});
    ASSERT_EQ(g.pin("A")->links.size(), 1);   // one-line link, closed on its line
    ASSERT_EQ(m->funcs.size(), 2);
    EXPECT_EQ(m->funcs.at(0)->name, QStringLiteral("f1"));
    EXPECT_EQ(m->funcs.at(0)->values, QStringList{"0"});
    EXPECT_EQ(m->funcs.at(0)->indices, QList<int>{3});
    EXPECT_EQ(m->funcs.at(1)->name, QStringLiteral("f2"));
}

TEST(WorkModes, NewNameForConfigurationPin)
{
    Group g;
    g.read("work_mode M {\n"
           "  link A {\n"
           "    new_name = a_alt\n"
           "  }\n"
           "}");
    // The new name is added behind the existing port name and does not replace it.
    EXPECT_EQ(g.group.configPins.at(0)->portname, (QStringList{"a", "a_alt"}));
}

// Dropped and replaced modes take their links off the pins (ASan checks the
// pins hold no freed links).
TEST(WorkModes, DroppedModesLeaveNoLinks)
{
    Group g;
    g.read("work_mode OLD {\n"
           "  link A {\n"
           "  }\n"
           "}\n");
    // Makes sure that OLD really put a link on A; otherwise the empty list checked further down
    // would prove nothing.
    ASSERT_EQ(g.pin("A")->links.size(), 1);
    // The second read replaces OLD. OPEN is still open when NEXT starts and NEVER_CLOSED is open
    // when the text ends, so both are dropped after their links were parsed, and NEXT alone
    // remains.
    g.read("work_mode OPEN {\n"
           "  link A {\n"
           "  }\n"
           "work_mode NEXT {\n"
           "  link D {\n"
           "  }\n"
           "}\n"
           "work_mode NEVER_CLOSED {\n"
           "  link A {\n"
           "  }\n"
           "  func \"x\" {\n");
    ASSERT_EQ(g.group.workModes.size(), 1);
    EXPECT_EQ(g.mode(0)->name, QStringLiteral("NEXT"));
    EXPECT_TRUE(g.pin("A")->links.isEmpty());
    ASSERT_EQ(g.pin("D")->links.size(), 1);
    EXPECT_EQ(g.pin("D")->links.first()->workMode->name, QStringLiteral("NEXT"));
}

TEST(WorkModes, LinesWithoutNamesDoNotCrash)
{
    Group g;
    g.read("work_mode {\n"
           "  link {\n"
           "  }\n"
           "  func {\n"
           "  }\n"
           "  func\n"
           "  =\n"
           "}\n"
           "work_mode_group\n"
           "}}}}\n"
           "bits = <0:3>\n");
    // The nameless mode is still stored, with an empty name. The stray closing braces and the bits
    // line after it belong to no mode and add none.
    ASSERT_EQ(g.group.workModes.size(), 1);
    EXPECT_EQ(g.mode(0)->name, QString());
}

// Pin options of a declared cell.
struct OptionCell {
    LibCell cell{QStringLiteral("X")};
    CellLibraryLoader loader{evaluateDollar};
    OptionCell()
    {
        // The four D_ pins form one bus, which becomes the first input pin; CLK is therefore the
        // second. bus() and the checks by index rely on this order.
        for (int i = 0; i < 4; ++i)
            cell.addPin(QStringLiteral("D_%1").arg(i), DIRECTION_INPUT);
        cell.addPin(QStringLiteral("CLK"), DIRECTION_INPUT);
        cell.addPin(QStringLiteral("INIT"), DIRECTION_INNER);
    }
    CellBus* bus() const { return cell.inputPins.first()->asBus(); }
    // Writes the value of the whole bus, a "|" and then the bit values from D_0 up. "|,,0," thus
    // means that the bus itself has no value and only D_2 is set, to 0.
    QString bits() const
    {
        QStringList out;
        for (const CellPin* b : bus()->usedPins)
            out << b->value;
        return bus()->value + QLatin1Char('|') + out.join(QLatin1Char(','));
    }
    void apply(const char* text) { loader.parsePinOption(lines(text), &cell); }
};

TEST(PinOptions, Table)
{
    // Without a range the digits are dealt out from D_0 up, so 4'b1010 gives D_0 the leading 1.
    // With [3:0] the leading digit goes to D_3, so 4'b0011 leaves 1 in D_0 and D_1. A single bit
    // given 5 holds 1. An unknown pin, a header without a name, a key other than value, or a value
    // in the header line changes nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"pin_options D {\n value = 4'b1010\n}", "4'b1010|1,0,1,0"},
        {"pin_options D[3:0] {\n value = 4'b0011\n}", "4'b0011|1,1,0,0"},
        {"pin_options D[2] {\n value = 0\n}", "|,,0,"},
        {"pin_options D[2] {\n value = 5\n}", "|,,1,"},
        {"pin_options D_3 {\n value = 1\n}", "1|0,0,0,0"},
        {"pin_options D value = 1 {\n}", "|,,,"},
        {"pin_options Q {\n value = 1\n}", "|,,,"},
        {"pin_options {\n value = 1\n}", "|,,,"},
        {"pin_options D {\n other = 1\n}", "|,,,"},
    };
    for (const auto& c : cases) {
        // A new cell for every case keeps values set by one row from showing up in the next.
        OptionCell o;
        o.apply(c.first);
        EXPECT_EQ(o.bits().toStdString(), c.second) << c.first;
    }
}

TEST(PinOptions, PlainPinsTakeTheEvaluatedValue)
{
    OptionCell o;
    o.apply("pin_options INIT {\n value = $answer\n}");
    EXPECT_EQ(o.cell.innerPins.first()->value, QStringLiteral("42"));
    o.apply("pin_options CLK {\n value = 16'h8000\n}");
    // A pin that is no bus keeps the literal as text; it is not taken apart into bits.
    EXPECT_EQ(o.cell.inputPins.at(1)->value, QStringLiteral("16'h8000"));
}

} // namespace
