// Library equivalence, grounding flags, table inversion and the logic
// output of joined logic elements.
#include "MapTestSupport.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"

namespace {

// The port is allocated with new and is meant to be handed to a port list at once. Without a wire
// name it stands for an unconnected pin.
CellPort* pin(const char* name, const char* cellName, const char* wireName = nullptr)
{
    CellPort* p = new CellPort();
    p->name = strCopy(name);
    p->cellName = strCopy(cellName);
    p->wireName = strCopy(wireName);
    return p;
}

// A two-input element (inputs a/A, b/B, output y/Y) with a table or a function.
CellInstance twoInputs(const char* type, const char* table, const char* function = nullptr)
{
    CellInstance e;
    e.name = "e";
    e.type = type;
    e.kind = CellInstance::LE;
    io_list_move_back(e.inputs, pin("a", "A"));
    io_list_move_back(e.inputs, pin("b", "B"));
    io_list_move_back(e.outputs, pin("y", "Y"));
    e.table = table;
    // The function is stored under the port name y, not under the cell pin name Y.
    if (function)
        e.functions.emplace_back(String("y"), String(function));
    return e;
}

} // namespace

// Sets up a two-input LUT template and a library filled by hand. The flag template t# numbers the
// table flags t0, t1 and so on, and the limit of two inputs gives tables of four positions.
class Equivalence : public MapTest
{
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        run("zkm_setWorkingMode\nzkm_setTableFlagTemplate t#\n"
            "zkm_setLutTemplate -c LE -i a=A b=B -o y=Y");
        g_api->maxLutInputs = 2;
    }
    // The order of the arguments matters, because the search returns the first element that fits.
    void library(std::initializer_list<CellInstance> elements)
    {
        for (const CellInstance& e : elements)
            g_api->libraryCells.push_back(e);
    }
    // Takes a copy because the search writes table flags into the element it is given; tests that
    // look at those flags call findEquivalentLibraryElement themselves.
    const char* found(CellInstance e)
    {
        const CellInstance* l = findEquivalentLibraryElement(g_api, e);
        return l ? l->type.c_str() : "none";
    }
};

TEST_F(Equivalence, FirstFittingLibraryElement)
{
    // Has the same table as the element searched for but one input less, so only the pin
    // comparison can rule it out. It stands first, where a missing comparison would show at once.
    CellInstance otherPins = twoInputs("otherPins", "0110");
    io_list_erase(otherPins.inputs, otherPins.inputs->tail);
    CellInstance flagged = twoInputs("flagged", "0110");
    flagged.flags.add(String("c_x"), true);
    library({otherPins, twoInputs("otherTable", "1000"), flagged, twoInputs("xor", "0110"), twoInputs("xor2", "0110"),
             twoInputs("and", "", "a & b"), twoInputs("bare", ""), twoInputs("zero", "", "0")});
    CellInstance e = twoInputs("e", "0110");
    e.flags.add(String("c_x"), false);
    EXPECT_STREQ(found(e), "xor");                   // flags that differ rule out "flagged"
    EXPECT_STREQ(found(twoInputs("e", "", "a & b")), "and");
    EXPECT_STREQ(found(twoInputs("e", "")), "otherTable"); // no logic takes any table
    EXPECT_STREQ(found(twoInputs("e", "0000")), "zero");   // a constant table meets its function
    EXPECT_STREQ(found(twoInputs("e", "1110")), "none");   // never the bare element nor a function
}

TEST_F(Equivalence, InvertedPinsDuringTheSearch)
{
    run("zkm_setLutTemplate -c LE -i a=A b=B -o y=Y -inv b");
    // Inverting b (mask 1) exchanges positions 0/1 and 2/3: 0010 reads 0001.
    library({twoInputs("inverted", "0001")});
    // Kept in a variable because the search changes it. The match is made with the inverted table
    // 0001, but afterwards e has its own table again and the flags follow that one: position 2 of
    // 0010 is 1, so t2 is set and t0 is not.
    CellInstance e = twoInputs("e", "0010");
    const CellInstance* l = findEquivalentLibraryElement(g_api, e);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, String("inverted"));
    EXPECT_EQ(e.table, String("0010"));
    EXPECT_FALSE(e.flags.getByNameC(String("t0"))->value);
    EXPECT_TRUE(e.flags.getByNameC(String("t2"))->value);
}

TEST_F(Equivalence, GroundingFlagsPerMode)
{
    // Inputs on the cell pins A and C (data1 and data3 in the data modes).
    auto make = [](const char* first, const char* second) {
        CellInstance e;
        io_list_move_back(e.inputs, pin("i0", first));
        io_list_move_back(e.inputs, pin("i1", second));
        return e;
    };
    // The flags are listed in the order they must be added. For inputs on A and C, NB sets the
    // flag of the unused B, while NB2 does the opposite and sets those of A and C. ZK writes used
    // and unused pins, NJ5 just the unused ones, and SKETCH adds none.
    struct Case
    {
        int mode;
        const char* first;
        const char* second;
        std::vector<std::pair<const char*, bool>> flags;
    } cases[] = {
        {NB, "A", "C", {{"c_A_g", false}, {"c_B_g", true}, {"c_C_g", false}}},
        {NB2, "A", "C", {{"c_A_g", true}, {"c_B_g", false}, {"c_C_g", true}}},
        {ZK, "data1", "data3", {{"data1", false}, {"data2", true}, {"data3", false}, {"data4", true}}},
        {NJ5, "data1", "data3", {{"data2", true}, {"data4", true}}},
        {WQ, "data1", "data3", {{"c_lutin1", true}}},
        {WQ, "data2", "data3", {}},
        {SKETCH, "A", "C", {}},
    };
    // The mode is a global shared with other tests, so it is put back at the end.
    const int saved = g_workingMode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_workingMode = c.mode;
        CellInstance e = make(c.first, c.second);
        checkLutGroundingFlags(e);
        // Asserted, because the loop below advances the flag iterator once per expected entry and
        // would run past the end of a shorter list.
        ASSERT_EQ(e.flags.size(), c.flags.size());
        auto flag = e.flags.begin();
        for (const auto& [name, value] : c.flags) {
            EXPECT_EQ(flag->name, String(name));
            EXPECT_EQ(flag->value, value) << name;
            ++flag;
        }
    }
    // NJ5 sets the flags of unused pins only; a black box in NB keeps its flags.
    g_workingMode = NJ5;
    // Here data2 is in use, so the flag set beforehand must stay true; clearing it for a used pin
    // would fail the check.
    CellInstance e = make("data1", "data2");
    e.flags.add(String("data2"), true);
    checkLutGroundingFlags(e);
    EXPECT_TRUE(e.flags.getByNameC(String("data2"))->value);
    g_workingMode = NB;
    CellInstance blackBox = make("A", "B");
    blackBox.kind = CellInstance::BLACK_BOX;
    checkLutGroundingFlags(blackBox);
    EXPECT_TRUE(blackBox.flags.empty());
    g_workingMode = saved;
}

// Inverting input i swaps the positions whose numbers differ in bit i. For 0111 and input 1 these
// are 0 with 2 and 1 with 3, giving 1101. In the three-character table position 1 has no partner 3
// and stays, while 0 and 2 are swapped.
TEST(TableInversion, OneInput)
{
    EXPECT_EQ(inverse_table_inp(String("0110"), 2, 0), String("1001"));
    EXPECT_EQ(inverse_table_inp(String("0111"), 2, 1), String("1101"));
    EXPECT_EQ(inverse_table_inp(String("01101001"), 2, 0), String("1001")); // cut to 2^2 characters
    EXPECT_EQ(inverse_table_inp(String("0110"), 2, 2), String("0110"));     // no such input
    EXPECT_EQ(inverse_table_inp(String("011"), 2, 1), String("110"));       // a partner beyond the end stays
    EXPECT_EQ(inverse_table_inp(String("1"), 0, 0), String("1"));
}

using Activation = Equivalence;

TEST_F(Activation, SecondaryOutput)
{
    run("zkm_setSecondaryOutput LO=LOUT");
    g_api->maxLutInputs = 2;
    CellInstance e = twoInputs("lutreg", "0110");
    // The element now has a register function besides its table. Activation turns the table into
    // the function of the new output: 0110 is 1 at positions 1 and 2, with a as the higher bit,
    // hence !a & b or a & !b.
    e.functions.emplace_back(String("q"), String("!/clk & q | /clk & d"));
    ASSERT_TRUE(activateLogicOutputInLE(g_api, &e, "n1"));
    EXPECT_EQ(e.outputs->count, 2u);
    EXPECT_STREQ(e.outputs->tail->name, "LO");
    EXPECT_STREQ(e.outputs->tail->cellName, "LOUT");
    EXPECT_EQ(e.functions.back().first, String("LO"));
    EXPECT_EQ(e.functions.back().second, String("( !a & b ) | ( a & !b )"));
    EXPECT_EQ(net("n1")->driver, &e);
    // A second activation: a second port and function, the driver replaced.
    CellInstance other = twoInputs("x", "0001");
    addLutPortsToWireTable(g_api, &other);
    ASSERT_TRUE(activateLogicOutputInLE(g_api, &e, "n1"));
    // Each activation adds _OL to the type, so two of them give lutreg_OL_OL.
    EXPECT_EQ(e.type, String("lutreg_OL_OL"));
    EXPECT_EQ(e.outputs->count, 3u);
    EXPECT_EQ(e.functions.size(), 3u);
    // The wire table holds the address of e, a local variable, so e must be taken out before it
    // goes out of scope.
    removeLutFromWireTable(g_api, &e);
}

TEST_F(Activation, WithoutSecondaryOutputTheJoinIsRefused)
{
    CellInstance e = twoInputs("lutreg", "0110");
    std::string out;
    testing::internal::CaptureStdout();
    const bool activated = activateLogicOutputInLE(g_api, &e, "n1");
    out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(activated);
    EXPECT_EQ(out, "Warning: Joining: Secondary output not set (zkm_setSecondaryOutput). Logic output of 'e' can't be "
                   "activated; the join is refused.\n");
    // A refusal must leave no trace: no added port, no suffix on the type and no net n1.
    EXPECT_EQ(e.outputs->count, 1u);
    EXPECT_EQ(e.type, String("lutreg"));
    EXPECT_EQ(net("n1"), nullptr);
}

TEST_F(Activation, NbRewrite)
{
    run("zkm_setSecondaryOutput LO=LOUT");
    const int saved = g_workingMode;
    g_workingMode = NB;
    // Only the register function differs between the rounds. With a & d the b in the logic is
    // rewritten to c; with a & b it stays.
    for (const char* first : {"a & d", "a & b"}) {
        SCOPED_TRACE(first);
        CellInstance e = twoInputs("r", "");
        e.flags.add(String("c_CLK"), true);
        e.flags.add(String("c_GCLK"), false);
        e.flags.add(String("c_F"), false);
        e.flags.add(String("c_IN"), true);
        // The element has no table of its own, so the logic for the new output comes from this
        // component.
        e.components.push_back(twoInputs("lut", "", "b | d"));
        e.functions.emplace_back(String("q"), String(first));
        ASSERT_TRUE(activateLogicOutputInLE(g_api, &e, "n"));
        EXPECT_EQ(e.functions.back().second, String(first == std::string("a & d") ? "c | d" : "b | d"));
        removeLutFromWireTable(g_api, &e);
    }
    g_workingMode = saved;
}
