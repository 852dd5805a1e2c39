/*
 * Runs small Tcl scripts with zk_lib_cell and zk_lib_ip and checks the groups and IP cells they
 * build. The commands write to whichever lists the current CellLibraryLoadScope names, so the
 * fixture opens a scope on its own lists before each test and closes it before freeing them. The
 * interpreter, its ZkPinInfo array and parsedCellGroups outlive a single test, so the last two are
 * reset each time. A script sets ZkPinInfo for a group first, as the cell commands take pin
 * directions from it.
 */
#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryCommands.h"
#include "celllib/LibCell.h"
#include "CellLibraryDump.h"
#include "foundation/commandsHandler.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The same interpreter is handed out each time, so commands and variables set by one script are
// still there for the next.
Tcl_Interp* interp()
{
    return CommandsHandler::getInstance()->tclInterp();
}

// A loading context as the loader sets it, with the commands registered.
class Commands : public ::testing::Test
{
protected:
    QList<CellGroup*> groups;
    QList<LibCell*> ipCells;
    // Held by pointer so that the scope can start in SetUp and end in TearDown at a chosen moment.
    std::unique_ptr<CellLibraryLoadScope> scope;

    void SetUp() override
    {
        registerCellLibraryCommands();
        // A group name left here by an earlier test would keep the commands from reading this
        // test's ZkPinInfo entry for it.
        parsedCellGroups.clear();
        Tcl_UnsetVar(interp(), "ZkPinInfo", TCL_GLOBAL_ONLY);
        scope.reset(new CellLibraryLoadScope(&groups, &ipCells));
    }
    void TearDown() override
    {
        // The scope goes first, so the global list pointers no longer refer to these lists when
        // their contents are deleted.
        scope.reset();
        qDeleteAll(groups);
        qDeleteAll(ipCells);
    }
    int eval(const char* script) { return Tcl_Eval(interp(), script); }
    std::string result() const { return Tcl_GetStringResult(interp()); }
    std::string dump() const { return CellLibraryDump::groups(groups).toStdString(); }
    // Returns the first group of that name, whereas zk_lib_cell adds to the last one, so tests
    // with duplicate names use the index instead.
    CellGroup* group(const char* name) const
    {
        for (CellGroup* g : groups)
            if (g->name == QLatin1String(name))
                return g;
        return nullptr;
    }
    // Dumps one cell without the lines of its group, which keeps the expected text short.
    std::string cellPins(const LibCell* cell) const
    {
        QStringList out;
        CellLibraryDump::cell(out, QStringLiteral("cell"), cell);
        return out.join(QLatin1Char('\n')).toStdString();
    }
};

// The directions come from ZkPinInfo(LE), not from the command itself. INIT isn't among the
// connected pins, so it becomes an inner pin that carries the value 8'h96.
TEST_F(Commands, Lut3Example)
{
    ASSERT_EQ(eval("set ZkPinInfo(LE) {A:I B:I C:I Y:O}\n"
                   "zk_lib_cell LUT3 LE {A=a B=b C=c Y=y} {INIT=8'h96}"),
              TCL_OK);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(dump(),
              "group \"LE\" eng=\"\" rus=\"\" shown=\"\" output=\"\" script=\"\" func_script=\"\" image=\"\"\n"
              "  pin in A\n"
              "  pin in B\n"
              "  pin in C\n"
              "  pin out Y\n"
              "  defined LUT3 eng=\"\" rus=\"\"\n"
              "    in A\n"
              "    in B\n"
              "    in C\n"
              "    out Y\n"
              "    inner INIT value=8'h96\n");
}

TEST_F(Commands, ItemsAndInnerPins)
{
    // A plus sign separates items just as a space does, and spaces around the equals sign are
    // accepted. X has the unknown direction Q and Y has none, so neither becomes a pin. D_1=7 ends
    // up as the value of the whole bus, because D_1 has been joined into D. Items without an
    // equals sign, such as noequals and FLAG, leave nothing behind.
    ASSERT_EQ(eval("set ZkPinInfo(G) {A:I B:I D_0:O D_1:O P:B X:Q Y}\n"
                   "zk_lib_cell X G {A=a+B=b {D_0 = q0} D_1=q1 P=p X=x Y=y noequals} "
                   "{A=1 D_1=7 INIT=0 FLAG} {+f \"Y = A\"}"),
              TCL_OK);
    EXPECT_EQ(cellPins(group("G")->libCells.first()),
              "  cell X eng=\"\" rus=\"\"\n"
              "    in A value=1\n"
              "    in B\n"
              "    out bus D width=2 [D_0 D_1] value=7\n"
              "    inout P\n"
              "    inner INIT value=0");
}

TEST_F(Commands, PinListOfAGroupIsReadOnce)
{
    ASSERT_EQ(eval("set ZkPinInfo(LE) {A:I}\n"
                   "zk_lib_cell C1 LE {A=a B=b} {}\n"
                   "set ZkPinInfo(LE) {A:I B:I}\n"
                   "zk_lib_cell C2 LE {A=a B=b} {}"),
              TCL_OK);
    CellGroup* le = group("LE");
    ASSERT_EQ(le->libCells.size(), 2);
    // C2 connects B, but the group's pin list was read for C1, when it held only A; the later
    // change to ZkPinInfo has no effect.
    EXPECT_EQ(le->libCells.at(1)->inputPins.size(), 1);
    // The loader empties the list for every core: the element is read again.
    parsedCellGroups.clear();
    ASSERT_EQ(eval("zk_lib_cell C3 LE {A=a B=b} {}"), TCL_OK);
    EXPECT_EQ(le->libCells.at(2)->inputPins.size(), 2);
}

TEST_F(Commands, BusesFromPinListsAndRanges)
{
    // G declares a plain D and H the range D[3:0], yet the same connection gives both cells the
    // same hard bus. In K the entry c,e:B gives one direction to two pins, while d[1] matches
    // nothing declared and is dropped. Cell W connects a single bit, which stays a plain pin named
    // D[2].
    ASSERT_EQ(eval("set ZkPinInfo(G) {D:O}\n"
                   "set ZkPinInfo(H) {D\\[3:0\\]:O}\n"
                   "set ZkPinInfo(K) {data<1:0>:I c,e:B}\n"
                   "zk_lib_cell X G {D[3:0]=q} {}\n"
                   "zk_lib_cell Y H {D[3:0]=q} {}\n"
                   "zk_lib_cell Z K {data<1:0>=DI<1:0> c=C e=E d[1]=n} {}\n"
                   "zk_lib_cell W G {D[2]=q2} {}"),
              TCL_OK)
        << result();
    const char* bus = "    out bus D hard width=4 [D[0] D[1] D[2] D[3]]";
    EXPECT_EQ(cellPins(group("G")->libCells.at(0)), std::string("  cell X eng=\"\" rus=\"\"\n") + bus);
    EXPECT_EQ(cellPins(group("H")->libCells.at(0)), std::string("  cell Y eng=\"\" rus=\"\"\n") + bus);
    EXPECT_EQ(cellPins(group("K")->libCells.at(0)),
              "  cell Z eng=\"\" rus=\"\"\n"
              "    in bus data hard width=2 [data[0] data[1]]\n"
              "    inout c\n"
              "    inout e");
    EXPECT_EQ(cellPins(group("G")->libCells.at(1)), "  cell W eng=\"\" rus=\"\"\n    out D[2]");
}

TEST_F(Commands, GroupsByName)
{
    // With two groups of one name the cell must go to the later one, and an unknown name must add
    // a group at the end.
    groups << new CellGroup(QStringLiteral("LE")) << new CellGroup(QStringLiteral("LE"));
    ASSERT_EQ(eval("zk_lib_cell X LE {} {}\nzk_lib_cell Y NEW {} {}"), TCL_OK);
    EXPECT_TRUE(groups.at(0)->libCells.isEmpty());
    ASSERT_EQ(groups.at(1)->libCells.size(), 1);
    EXPECT_EQ(groups.at(1)->libCells.first()->cellGroup, groups.at(1));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(2)->name, QStringLiteral("NEW"));
    EXPECT_FALSE(groups.at(2)->ipCellGroup);
}

TEST_F(Commands, WordCounts)
{
    // zk_lib_cell takes four arguments or five, as the last line of this test shows. zk_lib_ip
    // fails with three and with five.
    const char* wrong[] = {"zk_lib_cell X LE {}", "zk_lib_cell X LE {} {} {} {}", "zk_lib_ip ADD {} {}",
                           "zk_lib_ip ADD {} {} {} {}", "zk_lib_cell", "zk_lib_ip"};
    for (const char* script : wrong) {
        EXPECT_EQ(eval(script), TCL_ERROR) << script;
        // A wrong number of words gives an error code with no message.
        EXPECT_EQ(result(), "") << script;
    }
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_TRUE(ipCells.isEmpty());
    EXPECT_EQ(eval("zk_lib_cell X LE {} {} {}"), TCL_OK);
}

TEST_F(Commands, AbsurdRangesAreRefused)
{
    EXPECT_EQ(eval("zk_lib_cell X LE {D[100000000:0]=q} {}"), TCL_ERROR);
    EXPECT_EQ(result(), "zk_lib_cell: range wider than 4096 bits: D[100000000:0]");
    // The same limit holds for ranges in the group's pin list and, in the next line, for IP pins.
    EXPECT_EQ(eval("set ZkPinInfo(LE) {{D[0:99999999]:I}}\nzk_lib_cell X LE {} {}"), TCL_ERROR);
    EXPECT_EQ(eval("zk_lib_ip X {s<0:99999999>=S} {} {}"), TCL_ERROR);
    // The refusal comes before anything is created, so not even an empty group LE is left.
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_TRUE(ipCells.isEmpty());
}

TEST_F(Commands, IpBlocks)
{
    // An IP pin has no declared direction; it is found through the instances inside. S is wired to
    // Y of LUT3, an output in LE, so S is an output, while A and B reach inputs. U leads only to
    // Z, which LUT3 doesn't have, and is left out. In the second block x gets its direction from
    // the nets X<0> and X<1> on the bits of D, and p and q are paired with P and Q by position.
    ASSERT_EQ(eval("set ZkPinInfo(LE) {A:I B:I C:I Y:O D\\[1:0\\]:I}\n"
                   "zk_lib_cell LUT3 LE {A=a B=b C=c Y=y D[1:0]=d} {}\n"
                   "zk_lib_ip ADD {A=a B=b S=s U=u} {\n"
                   "  zk_inst u0 LUT3 { A=a B=b Y=s Z=u }\n"
                   "} {}\n"
                   "zk_lib_ip ANGLES {x<1:0>=X<1:0> p,q=P,Q} {\n"
                   "  zk_inst u0 LUT3 {D[0]=X<0>,D[1]=X<1>}\n"
                   "  zk_inst u1 LUT3 {Y = P C=Q}\n"
                   "  zk_inst u2 LUT3 {A=a B}\n"
                   "  zk_inst u3 LUT3\n"
                   "} {}"),
              TCL_OK)
        << result();
    ASSERT_EQ(ipCells.size(), 2);
    EXPECT_EQ(cellPins(ipCells.at(0)),
              "  cell ADD eng=\"\" rus=\"\" no-group\n"
              "    in A\n"
              "    in B\n"
              "    out S");
    EXPECT_EQ(cellPins(ipCells.at(1)),
              "  cell ANGLES eng=\"\" rus=\"\" no-group\n"
              "    in bus x width=2 [x[0] x[1]]\n"
              "    in q\n"
              "    out p");
}

TEST_F(Commands, IpBlockOfAnUnknownCellIsSkippedAndTheFileGoesOn)
{
    // The unknown cell must not give TCL_ERROR, because Tcl would then stop the script and ADD
    // would never be read.
    EXPECT_EQ(eval("set ZkPinInfo(LE) {A:I B:I Y:O}\n"
                   "zk_lib_cell LUT2 LE {A=a B=b Y=y} {}\n"
                   "zk_lib_ip BAD {A=a} {zk_inst u0 NOWHERE {A=a}} {}\n"
                   "zk_lib_ip ADD {A=a B=b S=s} {zk_inst u0 LUT2 {A=a B=b Y=s}} {}"), TCL_OK);
    ASSERT_EQ(ipCells.size(), 1);
    EXPECT_EQ(ipCells.first()->name, QStringLiteral("ADD"));
}

TEST_F(Commands, MalformedListsDoNotCrash)
{
    // The quotes make each argument a valid Tcl word whose content has an unclosed brace, so the
    // failure can only arise when the command reads it as a list.
    EXPECT_EQ(eval("zk_lib_cell X LE \"{A=a\" \"{B=1\""), TCL_OK);
    EXPECT_EQ(eval("zk_lib_ip Y \"{A=a\" \"{zk_inst\" {}"), TCL_OK);
    EXPECT_EQ(eval("zk_lib_ip Z {=} {zk_inst u0} {}"), TCL_OK);
}

// Doesn't use the fixture, so no scope is open and the commands have no lists to write to.
TEST(CommandsOutsideLoading, FailCleanly)
{
    registerCellLibraryCommands();
    // Also proves that the scopes of earlier tests have put the global pointer back.
    ASSERT_EQ(currentCellGroupsList, nullptr);
    EXPECT_EQ(Tcl_Eval(interp(), "zk_lib_cell X LE {A=a} {}"), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp()), "zk_lib_cell: no cell library is being loaded");
    EXPECT_EQ(Tcl_Eval(interp(), "zk_lib_ip X {A=a} {} {}"), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp()), "zk_lib_ip: no cell library is being loaded");
    {
        // The lists are declared before the scope and so outlive it; the inner block ends the
        // scope before the null checks.
        QList<CellGroup*> groups;
        QList<LibCell*> ips;
        CellLibraryLoadScope scope(&groups, &ips);
        EXPECT_EQ(currentCellGroupsList, &groups);
    }
    EXPECT_EQ(currentCellGroupsList, nullptr);
    EXPECT_EQ(currentIpCells, nullptr);
    EXPECT_EQ(currentCellFileData, nullptr);
}

} // namespace
