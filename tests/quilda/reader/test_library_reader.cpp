// The cell-library readers: pin expressions, flag items, library elements
// and IP blocks.
#include <cstdlib>
#include <string>
#include <vector>

#include "netlist/CellInstance.h"
#include "text/QuildaAlloc.h"
#include "../shell/QuildaShellFixture.h"
#include "reader/TclLibraryFormat.h"
#include "text/strUtil.h"

namespace {

std::vector<std::string> names(const StringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

using Strings = std::vector<std::string>;

// A comparable copy of a pin. The expected lists below fill it by position, and the last three
// fields are all unsigned, so swapping direction, role and pinKind would still compile.
struct PinView
{
    std::string name, cellName, busName, wire;
    unsigned direction, role, pinKind;
    bool operator==(const PinView& o) const
    {
        return name == o.name && cellName == o.cellName && busName == o.busName && wire == o.wire &&
               direction == o.direction && role == o.role && pinKind == o.pinKind;
    }
};

// Found by gtest through the argument's namespace, so that a failed comparison prints the pins in
// readable form.
std::ostream& operator<<(std::ostream& os, const PinView& p)
{
    return os << "{" << p.name << "," << p.cellName << "," << p.busName << "," << p.wire << "," << p.direction << ","
              << p.role << "," << p.pinKind << "}";
}

// Reads the list without taking it over. Null texts become "", so a test using this view cannot
// tell a missing bus name or wire from an empty one.
std::vector<PinView> pins(const clist_io* list)
{
    std::vector<PinView> out;
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    for (const CellPort* p = list->head; p; p = p->next)
        out.push_back({text(p->name), text(p->cellName), text(p->busName), text(p->wireName), p->direction, p->role,
                       p->pinKind});
    return out;
}

// Keeps the order of the element's list, so comparisons also check where a flag was inserted.
std::vector<std::pair<std::string, bool>> flags(const CellInstance& e)
{
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& f : e.flags)
        out.push_back({f.name, f.value});
    return out;
}

// Writes the flags base<hi> down to base<0>, highest index first, with '-' where no flag of that
// name exists. A range <3:1> holding 5 therefore reads "101-" for hi = 3.
std::string bits(const CellInstance& e, const std::string& base, int hi)
{
    std::string out;
    for (int i = hi; i >= 0; --i) {
        const Flag* f = e.flags.getByNameC(base + "<" + std::to_string(i) + ">");
        out += f ? (f->value ? '1' : '0') : '-';
    }
    return out;
}

} // namespace

using LibraryReader = QuildaShellTest;

TEST_F(LibraryReader, PinExpressions)
{
    // A bus with bounds 1 and 0, built by hand, for the case "bus", which must expand to bus[1]
    // and bus[0] although the expression has no range.
    CellPort* bus = new CellPort();
    bus->name = strCopy("bus");
    bus->isBus = 1;
    bus->dimensionCount = 1;
    bus->arrayDims = static_cast<std::int32_t**>(quildaAlloc(sizeof(std::int32_t*)));
    bus->arrayDims[0] = static_cast<std::int32_t*>(quildaAlloc(2 * sizeof(std::int32_t)));
    bus->arrayDims[0][0] = 1;
    bus->arrayDims[0][1] = 0;
    // The list takes the pin over, so the test does not delete it.
    io_list_move_back(api().declaredBuses, bus);

    // Several rows fix less obvious results: mixing both bracket forms gives angle brackets for
    // all bits, a number inside a list ends it, so "a,7,b" loses b, and an unknown base, a bound
    // that is no number or a huge range gives an empty list.
    struct Case
    {
        const char* expression;
        Strings expected;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a[3]", {"a[3]"}},
        {"a<3>", {"a<3>"}},
        {"a[3:0]", {"a[3]", "a[2]", "a[1]", "a[0]"}},
        {"a<0:2>", {"a<0>", "a<1>", "a<2>"}},
        {"a[1][2:0]", {"a[1][2]", "a[1][1]", "a[1][0]"}},
        {"[3:0] a", {"a[3]", "a[2]", "a[1]", "a[0]"}},
        {"a[1:0],b<1>", {"a<1>", "a<0>", "b<1>"}},
        {"4'b10x1", {"VDD", "GND", "GND", "VDD"}},
        {"3'd5", {"VDD", "GND", "VDD"}},
        {"4'hA", {"VDD", "GND", "VDD", "GND"}},
        {"4'q1", {}},
        {"3", {"3"}},
        {"a,7,b", {"a", "7"}},
        {"a;b", {"a", "b"}},
        {"bus", {"bus[1]", "bus[0]"}},
        {"\\esc [1:0]", {"\\esc [1]", "\\esc [0]"}},
        {"\\e:x", {"\\e:x"}},
        {"a[x:0]", {}},
        {"a[70000:0]", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(convertVariableToWiresTcl(g_api, c.expression)), c.expected) << c.expression;
    // An x digit reads as GND in the table above and as VDD once this global is 1, which changes
    // the third bit of 4'b10x1.
    xValue = 1;
    EXPECT_EQ(names(convertVariableToWiresTcl(g_api, "4'b10x1")), (Strings{"VDD", "GND", "VDD", "VDD"}));
    // Starts as true so that the check proves the call cleared it. The form without this argument
    // shows the same failure only as an empty list.
    bool ok = true;
    convertVariableToWiresTcl(g_api, "a[70000:0]", ok);
    EXPECT_FALSE(ok);
}

TEST_F(LibraryReader, FlagItems)
{
    // Values are expected as hexadecimal unless they have as many digits as the range and only 0
    // and 1. So "100" on <2:0> is binary 100, while "10" on <3:0> is hex 10, whose low four bits
    // are 0000. Surplus high bits are dropped: 1FF on eight bits gives all ones.
    struct Case
    {
        const char* name;
        const char* value;
        const char* base; // bus flags: base and width; plain flags: the name
        int hi;
        const char* expected;
    } cases[] = {
        {"init<7:0>", "3", "init", 7, "00000011"},
        {"init<7:0>", "F_F", "init", 7, "11111111"},
        {"init<2:0>", "3", "init", 2, "011"},
        {"init<7:0>", "1FF", "init", 7, "11111111"},
        {"c_d<2:0>", "4", "c_d", 2, "100"},
        {"c_d<2:0>", "100", "c_d", 2, "100"},
        {"c_d<3:0>", "1010", "c_d", 3, "1010"},
        {"c_d<3:0>", "10", "c_d", 3, "0000"},
        {"c_d<1:0>", "2", "c_d", 1, "10"},
        {"one<0:0>", "1", "one", 0, "1"},
        {"x<3:1>", "zz5", "x", 3, "101-"},
    };
    for (const Case& c : cases) {
        CellInstance e;
        StringList set = parseTclConfigFlags(e, c.name, c.value);
        EXPECT_EQ(bits(e, c.base, c.hi), c.expected) << c.name << "=" << c.value;
        // The element is new in each round, so the returned names must match the flags just
        // created, one for one.
        EXPECT_EQ(set.size(), e.flags.size());
    }
    // One element takes all five calls. The second "mode" changes the existing flag in its first
    // place instead of adding another, and values count as true when they are not zero, even when
    // negative or too large for an integer.
    CellInstance e;
    parseTclConfigFlags(e, "mode", "1");
    parseTclConfigFlags(e, "off", "0");
    parseTclConfigFlags(e, "neg", " -2");
    parseTclConfigFlags(e, "mode", "0");
    parseTclConfigFlags(e, "big", "99999999999999999999999");
    EXPECT_EQ(flags(e), (std::vector<std::pair<std::string, bool>>{
                            {"mode", false}, {"off", false}, {"neg", true}, {"big", true}}));
    // These malformed names are passed over: the result is empty, no flag is added and the program
    // goes on, unlike the cases that follow.
    CellInstance unusable;
    EXPECT_TRUE(parseTclConfigFlags(unusable, "a:b", "1").empty());
    EXPECT_TRUE(parseTclConfigFlags(unusable, "a<x:0>", "1").empty());
    EXPECT_TRUE(parseTclConfigFlags(unusable, "a<3:0:1>", "1").empty());
    EXPECT_TRUE(unusable.flags.empty());

    // Input that ends the program with status 1. The text is compared whole, including whether it
    // ends in a newline: the message about index order does not.
    struct Fatal
    {
        const char* name;
        const char* value;
        const char* message;
    } fatal[] = {
        {"a", "", "Error: Incorrect flags format.\n"},
        {"", "1", "Error: Incorrect flags format.\n"},
        {"a", "on", "Error: Incorrect flags format.\n"},
        {"i<0:7>", "1",
         "Error: Tcl flags parsing: Incorrect flags indices format. First value should be greater then second."},
        {"i<100000:0>", "1", "Error: Tcl flags parsing: Flag 'i<100000:0>' is too wide.\n"},
    };
    for (const Fatal& f : fatal) {
        CellInstance element;
        auto [status, out] = expectStop([&] { parseTclConfigFlags(element, f.name, f.value); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out, f.message);
    }
}

TEST_F(LibraryReader, SampleLibrary)
{
    run("zkm_setLeCells LE; zkm_setIoCells IO; zkm_setWorkingMode zk; zkm_setTableFlagTemplate {c_LUT<#>}");
    run("zkm_hideWarnings; zkm_addLib " + std::string(TEST_DATA_DIR) + "/../shell/libraries/cells.tcl");
    CellInstanceList& lib = api().libraryCells;
    ASSERT_EQ(lib.size(), 6u);

    CellInstance* lut = lib.getByType("LUT2");
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(lut->kind, 1u);
    EXPECT_TRUE(lut->libItem);
    EXPECT_TRUE(lut->usesLut);
    EXPECT_FALSE(lut->usesReg);
    // Index 0 is leftmost. The ones stand at 1 and 2, the patterns where exactly one of two inputs
    // is set, which agrees with the function checked below.
    EXPECT_EQ(lut->table, "0110000000000000");
    EXPECT_EQ(pins(lut->inputs), (std::vector<PinView>{{"a", "A", "", "", 1, 1, 1}, {"b", "B", "", "", 1, 1, 1}}));
    EXPECT_EQ(pins(lut->outputs), (std::vector<PinView>{{"y", "Y", "", "", 2, 1, 1}}));
    ASSERT_EQ(lut->functions.size(), 1u);
    EXPECT_EQ(lut->functions.front().first, "y");
    EXPECT_EQ(lut->functions.front().second, "a & !b | !a & b");
    EXPECT_EQ(bits(*lut, "init", 7), "00000011");
    // Eight of these are init<7:0>, and the last twelve are the table entries 4 to 15 that
    // complete sixteen. They come after the others, which is why back() is c_LUT<15>.
    EXPECT_EQ(lut->flags.size(), 4u + 1u + 8u + 12u);
    EXPECT_EQ(lut->flags.front().name, "c_LUT<3>");
    EXPECT_EQ(lut->flags.back().name, "c_LUT<15>");

    CellInstance* dff = lib.getByType("DFF");
    ASSERT_NE(dff, nullptr);
    // Bits are paired by position and not by index, so q[3] goes with DO[0] and q[0] with DO[3].
    EXPECT_EQ(pins(dff->outputs), (std::vector<PinView>{{"q[3]", "DO[0]", "q", "", 2, 1, 1},
                                                         {"q[2]", "DO[1]", "q", "", 2, 1, 1},
                                                         {"q[1]", "DO[2]", "q", "", 2, 1, 1},
                                                         {"q[0]", "DO[3]", "q", "", 2, 1, 1}}));
    EXPECT_EQ(dff->outputs->head->brackets[0], '[');
    EXPECT_EQ(bits(*dff, "c_d", 2), "100");
    EXPECT_EQ(bits(*dff, "c_e", 2), "100");
    EXPECT_TRUE(dff->table.empty());

    EXPECT_EQ(lib.getByType("GND")->role, 6u);

    CellInstance* io = lib.getByType("BIBUF");
    EXPECT_EQ(io->kind, 2u);
    EXPECT_EQ(io->direction, 3u);
    // The pad has direction 3, both ways, and is listed among the inputs only.
    EXPECT_EQ(pins(io->inputs), (std::vector<PinView>{{"pad", "PAD", "", "", 3, 1, 2}, {"i", "I", "", "", 1, 1, 1}}));

    CellInstance* ip = lib.getByType("PAIR");
    EXPECT_EQ(ip->kind, 3u);
    // For a block's own pin, cellName holds the inner net. The instance pin u1.clk below has the
    // same nx as its wireName, and this shared net name is what ties the port to the instance.
    EXPECT_EQ(pins(ip->inputs), (std::vector<PinView>{{"x", "nx", "", "", 1, 1, 2}}));
    EXPECT_EQ(pins(ip->outputs), (std::vector<PinView>{{"z", "nz", "", "", 2, 1, 2}}));
    ASSERT_EQ(ip->subInstances.size(), 2u);
    const CellInstance& u1 = ip->subInstances.back();
    EXPECT_EQ(u1.name, "u1");
    EXPECT_EQ(u1.type, "DFF");
    EXPECT_STREQ(io_list_get_by_name(u1.inputs, "clk")->wireName, "nx");
    EXPECT_STREQ(io_list_get_by_name(u1.outputs, "q[0]")->wireName, "nz");
    // A flat list to be read in twos, an instance and then its pin.
    EXPECT_EQ(names(ip->ipItems), (Strings{"u0", "y", "u1", "d", "u0", "a", "u1", "clk"}));

    CellInstance* late = lib.getByType("LATE1");
    EXPECT_EQ(late->kind, 0u);
    EXPECT_EQ(pins(late->inputs), (std::vector<PinView>{{"a", "A", "", "", 1, 0, 0}}));
}

TEST_F(LibraryReader, TruthTableFromFlags)
{
    // Two inputs make a table of four entries, indices 0 to 3.
    run("zkm_setLeCells LE; zkm_setTableFlagTemplate {INIT[#]}; zkm_setMaxLutInputs 2; zkm_hideWarnings");
    run("zk_lib_cell L LE {a=A} {INIT[1]=1 INIT[3]=1}");
    const CellInstance& e = api().libraryCells.back();
    EXPECT_EQ(e.table, "0101");
    // The flags that the item did not name are added as false after the given ones, so all four
    // entries exist.
    EXPECT_EQ(flags(e), (std::vector<std::pair<std::string, bool>>{
                            {"INIT[1]", true}, {"INIT[3]", true}, {"INIT[0]", false}, {"INIT[2]", false}}));

    // Bus-form table flags set every bit they name.
    run("zkm_setTableFlagTemplate {c<#>}; zkm_setMaxLutInputs 3; zk_lib_cell M LE {a=A} {c<7:0>=96}");
    EXPECT_EQ(api().libraryCells.back().table, "01101001");

    // Indices outside the table stop the reading.
    for (const char* item : {"c<4>=1", "c<-1>=1"}) {
        // The settings are given again in each round because the stop below destroys the mapper
        // object together with them. With two inputs, 4 is the first index past the table.
        run("zkm_setLeCells LE; zkm_setTableFlagTemplate {c<#>}; zkm_setMaxLutInputs 2");
        auto [status, out] = expectStop([&] {
            const char* argv[] = {"zk_lib_cell", "X", "LE", "a=A", item};
            g_api->add_lib_item(interp, 5, argv);
        });
        EXPECT_EQ(status, 1);
        // Only the start of the message is compared, since the rest depends on the item.
        EXPECT_EQ(out.rfind("Error: Library reading: Element 'X': Flag 'c<", 0), 0u) << out;
        EXPECT_EQ(g_api, nullptr);
    }
}

TEST_F(LibraryReader, DirectionsRolesAndFunctions)
{
    run("zkm_setLeCells LE; zkm_setIoCells IO; zkm_setControlCells CT; zkm_setTableFlagTemplate T#; zkm_hideWarnings");
    run("zkm_setLutTemplate -c LE -i i0=I0 -o o=O");
    run("zkm_setDffTemplate -c LE -i d=D clk=CLK -o q=Q -s CLK=clock");
    run("zkm_addIoTemplate -lc IBX -d in -r clock -i p=PAD");
    run("zkm_addIoControlTemplate -lc CTX -d out");
    // This entry and the one for LE compete for pin s of R1. The result below is role 3, from rst
    // of the LE entry; R1B, on a cell without such an entry, gets 4 from set.
    run("zkm_setPinRole -lc R1 -r s=set");
    run("zkm_setPinRole -c LE -r s=rst");
    // The order of the inputs expected below shows where each pin was settled: first those with a
    // usable entry here, then CLK from the template, then the rest as inputs. The letter Q is no
    // direction, so bad ends up in the last group.
    run("set ZkPinInfo(LE) {data:I x[1:0]:I bad:Q}");
    run("zk_lib_cell R1 LE {data[1:0]=D[1:0] x[1:0]=X[1:0] s=S CLK=CLK o=O bad=B} {} {+f {o = 0}}");
    CellInstance* r1 = api().libraryCells.getByType("R1");
    // data:I reaches the first bit of the bus; the rest come from the templates or become inputs.
    EXPECT_EQ(pins(r1->inputs), (std::vector<PinView>{{"data[1]", "D[1]", "data", "", 1, 1, 1},
                                                       {"x[1]", "X[1]", "x", "", 1, 1, 1},
                                                       {"x[0]", "X[0]", "x", "", 1, 1, 1},
                                                       {"CLK", "CLK", "", "", 1, 2, 0},
                                                       {"data[0]", "D[0]", "data", "", 1, 0, 0},
                                                       {"s", "S", "", "", 1, 3, 0},
                                                       {"bad", "B", "", "", 1, 1, 1}}));
    EXPECT_EQ(pins(r1->outputs), (std::vector<PinView>{{"o", "O", "", "", 2, 0, 0}}));
    EXPECT_TRUE(r1->usesReg);
    EXPECT_EQ(r1->role, 0u); // a function of an element with inputs is no constant source

    run("zkm_setPinRole -lc R1B -r s=set; zk_lib_cell R1B OTHER {s=S} {}");
    EXPECT_EQ(api().libraryCells.getByType("R1B")->inputs->head->role, 4u); // the type's entry

    // Direction and role come from the templates set at the top of the test: "in" is 1 and "out"
    // is 2, and the clock role also reaches the IO element itself.
    run("zk_lib_cell IBX IO {p=PAD} {}; zk_lib_cell CTX CT {a=A} {}");
    EXPECT_EQ(api().libraryCells.getByType("IBX")->direction, 1u);
    EXPECT_EQ(api().libraryCells.getByType("IBX")->role, 2u);
    EXPECT_EQ(api().libraryCells.getByType("IBX")->inputs->head->direction, 1u);
    EXPECT_EQ(api().libraryCells.getByType("CTX")->kind, 4u);
    EXPECT_EQ(api().libraryCells.getByType("CTX")->direction, 2u);

    // An element without inputs whose one function is the constant 1 gets role 7. A second
    // function, as in V2, takes that away even though the first is unchanged.
    run("set ZkPinInfo(K) {y:O}; zk_lib_cell V K {y=Y} {} {+f {y = 1}}");
    EXPECT_EQ(api().libraryCells.getByType("V")->role, 7u);
    run("zk_lib_cell V2 K {y=Y} {} {+f {y = 1} +f {z = 0}}");
    EXPECT_EQ(api().libraryCells.getByType("V2")->role, 0u);
    // Here +f is the last word and has no text after it, so no function is made.
    run("zk_lib_cell V3 LE {y=Y} {} {x +f}");
    EXPECT_TRUE(api().libraryCells.getByType("V3")->functions.empty());
    // Quotes are dropped and runs of blanks shrink to one. The empty text and the lone "==" add no
    // function, which leaves exactly one.
    run("zk_lib_cell V4 LE {y=Y} {} {+f {\"y\" = \"a   &  b\"} +f {} +f ==}");
    const CellInstance* v4 = api().libraryCells.getByType("V4");
    ASSERT_EQ(v4->functions.size(), 1u);
    EXPECT_EQ(v4->functions.front().second, "a & b");
    // "a,b=A,B" pairs names with cells in order and makes two pins. With y that is three, all
    // counted as inputs because nothing gives them a direction.
    run("zk_lib_cell V5 LE {y=Y a,b=A,B} {} {}");
    EXPECT_EQ(api().libraryCells.getByType("V5")->inputs->count, 3u);
    // Both arguments are malformed as Tcl lists. The element is still added, but with no pins.
    run("zk_lib_cell V6 LE {\"unbalanced} \\{");
    EXPECT_EQ(api().libraryCells.getByType("V6")->inputs->count, 0u);
}

TEST_F(LibraryReader, IpBlocks)
{
    run("zkm_setLeCells LE; zkm_setTableFlagTemplate T#; zkm_hideWarnings");
    run("set ZkPinInfo(LE) {a:I b:I y:O}");
    run("zk_lib_cell BUF LE {a=A b=B y=Y} {}");
    // Both a comma and a blank may separate pins, and the last instance may omit its pin list. Net
    // n1 meets u0.a before u1.y, so i is an input; n2 meets u0.y first, so o is an output.
    run("zk_lib_ip IP1 {i=n1 o=n2} {zk_inst u0 BUF {a=n1,y=n2} zk_inst u1 BUF {y=n1 a=n2} zk_inst u2 BUF} "
        "{a b c d e f}");
    const CellInstance* ip = api().libraryCells.getByType("IP1");
    // The first instance pin on the inner net decides the direction.
    EXPECT_EQ(pins(ip->inputs), (std::vector<PinView>{{"i", "n1", "", "", 1, 1, 2}}));
    EXPECT_EQ(pins(ip->outputs), (std::vector<PinView>{{"o", "n2", "", "", 2, 1, 2}}));
    EXPECT_EQ(ip->subInstances.size(), 3u);
    EXPECT_TRUE(ip->ipItems.empty());
    EXPECT_EQ(ip->width, 0u);

    // The net sits on the input pin a, but with a bare b in the same list the expected outcome is
    // that x has no direction and reading ends.
    auto [status, out] = expectStop([&] {
        const char* argv[] = {"zk_lib_ip", "IP2", "x=netA", "zk_inst u0 BUF {a=netA b}", "{}"};
        g_api->add_ip_item(interp, 5, argv);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: Library reading: IP 'IP2': Can't resolve 'x' port direction.\n");
}
