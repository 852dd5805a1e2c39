// Join operations by working mode and input, free joins, the join pass and
// the exchange of LUT inputs, on small in-memory netlists.
#include <sstream>
#include <vector>

#include "passes/JoinOperations.h"
#include "MapTestSupport.h"
#include "text/strUtil.h"

namespace {

// Allocates the port with new and gives it heap copies of the three strings. Callers can therefore
// pass the c_str() of a temporary, and a test can later free() one name and put another strCopy()
// in its place.
CellPort* pin(const char* name, const char* cellName, const char* wireName, unsigned role = CellPort::DATA)
{
    CellPort* p = new CellPort();
    p->name = strCopy(name);
    p->cellName = strCopy(cellName);
    p->wireName = strCopy(wireName);
    p->role = role;
    return p;
}

// Everything of the elements and the wire table that a join may change.
std::string snapshot(QuildaApi* api)
{
    // Two equal snapshots mean that a refused join left things as they were: the tests take one
    // before the call and compare it with one taken afterwards.
    std::ostringstream s;
    for (const CellInstance& e : api->elements) {
        s << e.name << " " << e.type << " " << e.table << " r" << e.usesReg << "l" << e.usesLut << "i" << e.libItem
          << " [" << e.components.size() << "]\n";
        // Pins are written in list order, inputs before outputs, so a pin that merely changes its
        // place also changes the text. A null wire name is printed as nothing, since streaming a
        // null char pointer is undefined.
        for (const clist_io* pins : {e.inputs, e.outputs})
            for (const CellPort* p = pins->head; p; p = p->next)
                s << "  " << p->name << "/" << p->cellName << "=" << (p->wireName ? p->wireName : "") << ":"
                  << p->role << "\n";
        for (const auto& f : e.functions)
            s << "  " << f.first << " = " << f.second << "\n";
        for (const auto& f : e.flags)
            s << "  " << f.name << ":" << f.value << "\n";
    }
    // Collected in a sorted map first, so the text does not depend on the order in which the wire
    // table enumerates its entries.
    std::map<std::string, std::string> wires;
    // The callback captures nothing and gets the map through the data pointer, which it casts back
    // to the type passed below.
    sm_enum(
        api->wireTable,
        [](const char* name, void* value, void* data) {
            const wire* w = static_cast<const wire*>(value);
            // A net without driver shows as "-". The loads follow in their stored order with their
            // port index, for example "L F.0", so a reordered load list or a stale index makes the
            // snapshots differ.
            std::string text = w->driver ? w->driver->name : "-";
            for (std::uint32_t i = 0; i < w->loadCount; ++i)
                text += std::string(" ") + w->loads[i]->name + "." + std::to_string(w->loadPorts[i]);
            (*static_cast<std::map<std::string, std::string>*>(data))[name] = text;
        },
        &wires);
    for (const auto& w : wires)
        s << w.first << ": " << w.second << "\n";
    return s.str();
}

// Without an edge on clk the output holds q, on the edge it takes d, and r forces it low. The pin
// s is not named here, which is why a join through the set input leaves this text unchanged.
const char* const fFunction = "(!/clk & q | /clk & d) & !r";

// A lone flip-flop or a lone LUT in an LE, without pins.
CellInstance logicElement(const std::string& name, const char* type, bool reg)
{
    // The caller adds the pins, functions and table, and must enter the element in the wire table
    // itself once it is stored in the element list.
    CellInstance e;
    e.name = name;
    e.type = type;
    e.cell = "LE";
    e.kind = CellInstance::LE;
    if (reg)
        e.usesReg = 1;
    else
        e.usesLut = 1;
    return e;
}

} // namespace

// Each case puts F and L side by side in an otherwise empty api, calls a join function directly
// and looks at F, which becomes the joined element, and at the wire table.
class JoinTest : public MapTest
{
protected:
    // Not the SetUp() of the test framework: this one configures the api that SetUp() created, so
    // it has to run after it, and again after each manual TearDown() and SetUp().
    void setUp(const std::string& mode, const std::string& lutPins = "a=A b=B c=C x=X")
    {
        // In the flag template the # stands for an index into the LUT table, so "t3" reports table
        // character 3. The -s list gives the flip-flop pins their clock, reset and set roles, and
        // LO is the cell pin for a second output.
        run("zkm_setWorkingMode " + mode + "\nzkm_setTableFlagTemplate t#\n"
            "zkm_setLutTemplate -c LE -i " + lutPins + " -o y=Y\n"
            "zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set\n"
            "zkm_setSecondaryOutput y=LO");
        // Three inputs make a full table of 2^3 = 8 characters, the length of the table addPair()
        // gives to L. Tests with longer or shorter tables set their own value after this call.
        g_api->maxLutInputs = 3;
    }

    // F (inputs d, clk, r, s; output q on "q") and L (inputs a, b, c, x;
    // output y on "n"); F's input of the role reads "n".
    void addPair(unsigned joinedRole, const char* dffType = "DFF", int lutInputs = 4)
    {
        // A joinedRole of 0 matches none of F's pins, so all of them read their own "w_" nets and
        // F and L stay unrelated, as the free joins need.
        CellInstance f;
        f.name = "F";
        f.type = dffType;
        f.cell = "LE";
        f.kind = CellInstance::LE;
        f.usesReg = 1;
        const struct
        {
            const char* name;
            const char* cell;
            unsigned role;
        } pins[] = {{"d", "D", CellPort::DATA}, {"clk", "CLK", CellPort::CLOCK}, {"r", "R", CellPort::RESET},
                    {"s", "S", CellPort::SET}};
        // With joinedRole CLOCK this gives d=w_d, clk=n, r=w_r and s=w_s. The temporary string
        // lives until the end of the statement, long enough for pin() to copy it.
        for (const auto& p : pins)
            io_list_move_back(f.inputs, pin(p.name, p.cell, p.role == joinedRole ? "n" : (std::string("w_") + p.name).c_str(), p.role));
        io_list_move_back(f.outputs, pin("q", "Q", "q"));
        f.functions.emplace_back(String("q"), String(fFunction));
        f.flags.add(String("c_aload"), false);
        CellInstance l;
        l.name = "L";
        l.type = "LT";
        l.cell = "LE";
        l.kind = CellInstance::LE;
        l.usesLut = 1;
        const char* const lutPins[][2] = {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"x", "X"}};
        // Takes the first lutInputs names, so 3 drops x and 0 leaves L without inputs for a test
        // that adds its own. The table and function below are the same for each count.
        for (int k = 0; k < lutInputs; ++k)
            io_list_move_back(l.inputs, pin(lutPins[k][0], lutPins[k][1], (std::string("w_") + lutPins[k][0]).c_str()));
        io_list_move_back(l.outputs, pin("y", "Y", "n"));
        l.table = "00010001";
        l.functions.emplace_back(String("y"), String("( a & b )"));
        // F goes in first, which f() and l() rely on. The ports are entered from the stored copy,
        // not from the local variable, because the wire table keeps the element's address and a
        // pointer to the local would dangle after the return.
        for (CellInstance* e : {&f, &l}) {
            g_api->elements.push_back(*e);
            addLutPortsToWireTable(g_api, &g_api->elements.back());
        }
    }
    // A join called directly leaves L in the element list, so both accessors still work
    // afterwards. Once a test has popped L, l() returns F.
    CellInstance* f() { return &g_api->elements.front(); }
    CellInstance* l() { return &g_api->elements.back(); }
    std::string inputs(const CellInstance* e)
    {
        std::string text;
        for (const CellPort* p = e->inputs->head; p; p = p->next)
            text += std::string(text.empty() ? "" : " ") + p->name;
        return text;
    }
    // Tells a flag that is missing ("-") from one that is present and false ("0"), since some
    // modes are expected not to write a flag at all.
    std::string flag(const CellInstance* e, const char* name)
    {
        const Flag* v = e->flags.getByNameC(String(name));
        return v ? (v->value ? "1" : "0") : "-";
    }
};

TEST_F(JoinTest, ModeByInputTable)
{
    // The four arrays run in parallel: index k picks the input to join by, the role of the pin put
    // on net "n", the word for the trace and the mark in the joined type.
    const JoinInput joinInputs[] = {JoinInput::Data, JoinInput::Clock, JoinInput::Reset, JoinInput::Set};
    const unsigned roles[] = {CellPort::DATA, CellPort::CLOCK, CellPort::RESET, CellPort::SET};
    const char* const words[] = {"data", "clock", "reset", "set"};
    const char* const marks[] = {"_data_", "_clk_", "_rst_", "_set_"};
    // J joins, W refuses with the warning, R refuses silently.
    const struct
    {
        const char* mode;
        const char* cells; // data clock reset set
    } table[] = {{"", "JJJJ"},   {"zk", "JWWW"},  {"nb", "JJJW"},  {"nf", "RRRR"},
                 {"nj5", "JWWW"}, {"nb2", "JRRW"}, {"k47", "JWWW"}, {"wq", "JWWW"}};
    for (const auto& row : table) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(row.mode) + " " + words[k]);
            // The framework calls SetUp() once per test, so each combination gets its fresh api by
            // hand. Tearing down first keeps the calls paired, with the last api left to the
            // framework.
            TearDown();
            SetUp();
            setUp(row.mode);
            addPair(roles[k]);
            const std::string before = snapshot(g_api);
            std::string out;
            // Flushes what is still buffered, otherwise earlier output could end up in the
            // captured text and break the exact comparison.
            std::fflush(stdout);
            testing::internal::CaptureStdout();
            const int result = joinLutAndDffBy(g_api, joinInputs[k], f(), l());
            out = testing::internal::GetCapturedStdout();
            const char cell = row.cells[k];
            // A refusal must return 1 and change nothing. The warning text needs no word for data,
            // because the data column of the table holds J or R but no W.
            if (cell != 'J') {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(snapshot(g_api), before);
                EXPECT_EQ(out, cell == 'W' ? std::string("Warning: Joining: L can't be join to F by ") +
                                                 (k == 1 ? "clock" : k == 2 ? "reset" : "set") + " in.\n"
                                           : std::string());
                continue;
            }
            ASSERT_EQ(result, 0) << out;
            EXPECT_EQ(out, "");
            EXPECT_EQ(f()->name, "F_x_L");
            EXPECT_EQ(f()->type, std::string("DFF") + marks[k] + "LT");
            EXPECT_TRUE(f()->usesReg && f()->usesLut && !f()->libItem);
            // The pin the join goes through is gone; all of L's inputs came.
            const char* const own[] = {"d", "clk", "r", "s"};
            // F's remaining pins keep their order and L's are appended. For the clock join, k = 1,
            // this gives "d r s a b c x".
            std::string expected;
            for (int p = 0; p < 4; ++p)
                if (p != k)
                    expected += std::string(expected.empty() ? "" : " ") + own[p];
            EXPECT_EQ(inputs(f()), expected + " a b c x");
            // The joined element keeps copies of its two parts, the LUT first and the flip-flop
            // last; its own table is the LUT's.
            ASSERT_EQ(f()->components.size(), 2u);
            EXPECT_EQ(f()->components.front().name, "L");
            EXPECT_EQ(f()->components.back().name, "F");
            EXPECT_EQ(f()->table, "00010001");
            // The name of the joined pin is replaced by L's function in an extra pair of
            // parentheses, hence the doubled ones. Edge marks and negations stay in front, and the
            // set join has nothing to replace.
            const std::string folded[] = {"(!/clk & q | /clk & (( a & b ))) & !r", "(!/(( a & b )) & q | /(( a & b )) & d) & !r",
                                          "(!/clk & q | /clk & d) & !(( a & b ))", fFunction};
            EXPECT_EQ(f()->functions.front().second, folded[k]);
            // In the mode with the empty name the join writes no table flags. In the others
            // "00010001" has a 1 at index 3 and a 0 at index 2, so t3 is set and t2 is not.
            const bool sketch = std::string(row.mode).empty();
            EXPECT_EQ(flag(f(), "t3"), sketch ? "-" : "1");
            EXPECT_EQ(flag(f(), "t2"), sketch ? "-" : "0");
            // L left the wire table; F is entered with its new pins.
            g_api->elements.pop_back(); // L has left the wire table
            EXPECT_EQ(wireTableProblems(g_api), "");
            // The net between the two parts stays in the wire table, but with neither driver nor
            // loads.
            const wire* n = net("n");
            EXPECT_TRUE(n && !n->driver && n->loadCount == 0);
        }
    }
}

TEST_F(JoinTest, FlagSettingsOfTheMembers)
{
    // Each character of values belongs to the name at the same position, in the notation of
    // flag(). For zk, "010" means c_RegSel false, c_RegCh true and c_d<0> false.
    const struct
    {
        const char* mode;
        const char* names[3];
        const char* values;
    } rows[] = {{"zk", {"c_RegSel", "c_RegCh", "c_d<0>"}, "010"},
                {"nb", {"c_F", "c_IN", "c_aload"}, "010"},
                {"nb2", {"c_F", "c_IN", "c_aload"}, "100"},
                {"nj5", {"c_aload", "c_lutin3_1", "c_carry_nset"}, "00-"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        TearDown();
        SetUp();
        setUp(row.mode);
        addPair(CellPort::DATA);
        // Starts out true, so the "0" expected in the nj5 row proves that the join overwrites the
        // flag and does not just leave it alone.
        f()->flags.add(String("c_lutin3_1"), true);
        ASSERT_EQ(joinLutAndDffByData(g_api, f(), l()), 0);
        std::string values;
        for (const char* name : row.names)
            values += flag(f(), name);
        EXPECT_EQ(values, row.values);
    }
}

TEST_F(JoinTest, MemberRefusalsChangeNothing)
{
    const struct
    {
        const char* mode;
        const char* dffType;
        const char* lutFlag; // set true on L
        const char* dffFlag; // set true on F
        unsigned role;
    } rows[] = {{"zk", "DFF", "data3", nullptr, CellPort::DATA},     {"nb", "DFFr", nullptr, nullptr, CellPort::DATA},
                {"nb", "DFFr", nullptr, nullptr, CellPort::CLOCK},   {"nb", "DFF", "c_GCLK", nullptr, CellPort::DATA},
                {"nb", "DFF", "c_GCLK", nullptr, CellPort::RESET},   {"nj5", "DFF", nullptr, "c_aload", CellPort::DATA},
                {"wq", "DFF", nullptr, "c_aload", CellPort::DATA}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + row.dffType);
        TearDown();
        SetUp();
        setUp(row.mode);
        addPair(row.role, row.dffType);
        if (row.lutFlag)
            l()->flags.add(String(row.lutFlag), true);
        if (row.dffFlag)
            f()->flags.add(String(row.dffFlag), true);
        // Taken after the flags are set, so the comparison covers just what the join call does.
        const std::string before = snapshot(g_api);
        // The rows use the roles DATA, CLOCK and RESET, so whatever is left at the end means a
        // reset join.
        const JoinInput input = row.role == CellPort::DATA ? JoinInput::Data
                                : row.role == CellPort::CLOCK ? JoinInput::Clock
                                                              : JoinInput::Reset;
        EXPECT_EQ(joinLutAndDffBy(g_api, input, f(), l()), 1);
        EXPECT_EQ(snapshot(g_api), before);
    }
    // The reset join of NB does not look at the type.
    TearDown();
    SetUp();
    setUp("nb");
    addPair(CellPort::RESET, "DFFr");
    EXPECT_EQ(joinLutAndDffByRst(g_api, f(), l()), 0);
}

TEST_F(JoinTest, DataPinOfAnyNameAndWholeWordFolds)
{
    // The template's data pin is "D" and F's function names "dd" too: the
    // pin on L's wire goes, "dd" stays.
    setUp("zk");
    // Replaces the template of setUp(), so that the data pin is called "D" there. r and s are no
    // longer in it, yet they must survive the join as F's own pins.
    run("zkm_setDffTemplate -c LE -i D=D clk=CLK -o q=Q -s clk=clock");
    addPair(CellPort::DATA);
    // The head of the list is the pin addPair() put on net "n". The name is a heap copy from
    // pin(), so it is freed before the new one goes in.
    free(f()->inputs->head->name);
    f()->inputs->head->name = strCopy("D");
    f()->functions.front().second = "!/clk & q | /clk & D & dd";
    ASSERT_EQ(joinLutAndDffByData(g_api, f(), l()), 0);
    EXPECT_EQ(inputs(f()), "clk r s a b c x");
    EXPECT_EQ(f()->functions.front().second, "!/clk & q | /clk & (( a & b )) & dd");
    // L is still in the element list although its ports have left the wire table, so the check
    // looks just for problems that name the joined element.
    EXPECT_EQ(wireTableProblems(g_api).find("F_x_L"), std::string::npos);
}

TEST_F(JoinTest, ClockFoldKeepsTheEdgeAndOtherClockPins)
{
    setUp("");
    addPair(CellPort::CLOCK);
    // Holds three uses of the clock, "!/clk", "/clk" and "\clk" (the backslash is doubled for
    // C++), and the longer name clk2, which starts with the same letters but must not be touched.
    f()->functions.front().second = "!/clk & q | /clk & d | \\clk & clk2";
    ASSERT_EQ(joinLutAndDffByClk(g_api, f(), l()), 0);
    EXPECT_EQ(f()->functions.front().second, "!/(( a & b )) & q | /(( a & b )) & d | \\(( a & b )) & clk2");
}

TEST_F(JoinTest, FreeJoinTypesAndRefusals)
{
    // fourInputsRefused applies to the run with a four-input LUT, and a null type means that the
    // mode refuses both runs. So zk joins L with 3 inputs but not with 4, while nf joins neither.
    const struct
    {
        const char* mode;
        bool fourInputsRefused;
        const char* type;
    } rows[] = {{"", false, "DFF_rand_LT_OL"},    {"zk", true, "DFF_rand_LT_OL"},  {"nb", false, "DFF_OL_rand_LT"},
                {"nb2", false, "DFF_rand_LT_OL"}, {"nj5", true, "DFF_rand_LT_OL"}, {"k47", true, "DFF_rand_LT_OL"},
                {"wq", true, "DFF_rand_LT_OL"},   {"nf", true, nullptr}};
    for (const auto& row : rows) {
        for (int lutInputs = 3; lutInputs <= 4; ++lutInputs) {
            SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(lutInputs));
            TearDown();
            SetUp();
            setUp(row.mode);
            addPair(0, "DFF", lutInputs); // F and L unrelated
            const std::string before = snapshot(g_api);
            const bool refused = !row.type || (lutInputs == 4 && row.fourInputsRefused);
            const int result = joinRandom(g_api, f(), l());
            if (refused) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(snapshot(g_api), before);
                continue;
            }
            ASSERT_EQ(result, 0);
            EXPECT_EQ(f()->type, row.type);
            EXPECT_EQ(f()->functions.front().second, fFunction); // F's own function stays
            // L's output comes along as a second output of F, so L's function is appended behind
            // F's own and net "n", once driven by L, gets F as its driver.
            EXPECT_EQ(f()->functions.back().first, "y");
            EXPECT_EQ(f()->table, "00010001");
            EXPECT_EQ(net("n")->driver, f());
            g_api->elements.pop_back(); // L has left the wire table
            EXPECT_EQ(wireTableProblems(g_api), "");
        }
    }
}

TEST_F(JoinTest, FreeJoinWithoutSecondaryOutputIsRefused)
{
    setUp("");
    // setUp() has configured a secondary output, so it is taken away again. The pointer is cleared
    // as well, so that nothing reaches the deleted object.
    delete g_api->secondaryOutput;
    g_api->secondaryOutput = nullptr;
    addPair(0);
    const std::string before = snapshot(g_api);
    std::string out;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    EXPECT_EQ(joinRandom(g_api, f(), l()), 1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning: Joining: Secondary output not set"), std::string::npos);
    EXPECT_EQ(snapshot(g_api), before);
}

TEST_F(JoinTest, ZkFreeJoinMovesDataThreeToTheFreePin)
{
    // F uses LE pin data3; L reads a on data0 and x on data3 (table of x & !a).
    setUp("zk", "a=data0 b=data1 c=data2 x=data3");
    addPair(0, "DFF", 0);
    // The wire table stores each load with its port index, so both elements are taken out before
    // their pins are edited and entered again when the lists are final.
    removeLutFromWireTable(g_api, f());
    removeLutFromWireTable(g_api, l());
    // Puts F's data pin on the same cell pin as L's x. One LE cannot serve both, which forces the
    // join to move x.
    free(f()->inputs->head->cellName);
    f()->inputs->head->cellName = strCopy("data3");
    io_list_move_back(l()->inputs, pin("a", "data0", "w_a"));
    io_list_move_back(l()->inputs, pin("x", "data3", "w_x"));
    addLutPortsToWireTable(g_api, f());
    addLutPortsToWireTable(g_api, l());
    g_api->maxLutInputs = 4;
    // Index bit 3 is data0, bit 0 is data3: x & !a is true at 1, 3, 5, 7.
    l()->table = "0101010100000000";
    ASSERT_EQ(joinRandom(g_api, f(), l()), 0);
    // x now sits on data1 (the first free pin), bit 2: true at 4..7.
    EXPECT_EQ(l()->table, "0000111100000000");
    EXPECT_EQ(f()->table, "0000111100000000");
    const CellPort* moved = io_list_get_by_wire(l()->inputs, "w_x");
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved->cellName, "data1");
    // The reverse of the data join in this mode, which expects "010" for the same three flags.
    EXPECT_EQ(flag(f(), "c_RegSel") + flag(f(), "c_RegCh") + flag(f(), "c_d<0>"), "100");
    g_api->elements.pop_back(); // L has left the wire table
    EXPECT_EQ(wireTableProblems(g_api), "");
}

TEST_F(JoinTest, SwapPinsByCellPinNames)
{
    setUp("", "p0=data0 p1=data1 p2=data2 p3=data3");
    g_api->maxLutInputs = 4;
    // Puts pin pN on cell pin dataN and net pN. The net names do not change in a swap, so the
    // checks below find a pin by its net even after it was renamed or moved.
    auto element = [](std::initializer_list<const char*> pins) {
        CellInstance e;
        e.name = "E";
        for (const char* p : pins) {
            const std::string cell = std::string("data") + p[1];
            io_list_move_back(e.inputs, pin(p, cell.c_str(), p));
        }
        e.table = "0100000000000000";
        e.functions.emplace_back(String("y"), String("p1 & !p3 | p3"));
        return e;
    };
    // data1 (bit 2) and data3 (bit 0): index 1 moves to index 4. With all
    // template names in use the pins keep their names.
    CellInstance e = element({"p0", "p1", "p2", "p3"});
    EXPECT_TRUE(swapPinsByCellPinNames(g_api, &e, String("data1"), String("data3")));
    EXPECT_EQ(e.table, "0000100000000000");
    EXPECT_EQ(e.functions.front().second, "p1 & !p3 | p3");
    EXPECT_STREQ(io_list_get_by_wire(e.inputs, "p1")->cellName, "data3");
    EXPECT_STREQ(io_list_get_by_wire(e.inputs, "p3")->cellName, "data1");
    // The swap rewrites the table flags even in the mode with the empty name: the 1 now stands at
    // index 4, and index 1 has become 0.
    EXPECT_EQ(flag(&e, "t4"), "1");
    EXPECT_EQ(flag(&e, "t1"), "0");
    // Two pins: p1 takes the first free template name (p0), p3 takes p1;
    // the function is renamed in one pass (p3 does not end up as p0).
    CellInstance two = element({"p1", "p3"});
    EXPECT_TRUE(swapPinsByCellPinNames(g_api, &two, String("data1"), String("data3")));
    // Two renames one after the other could go wrong: p3 to p1 and then p1 to p0 would turn the
    // text into "p0 & !p0 | p0".
    EXPECT_EQ(two.functions.front().second, "p0 & !p1 | p1");
    EXPECT_STREQ(io_list_get_by_wire(two.inputs, "p1")->name, "p0");
    EXPECT_STREQ(io_list_get_by_wire(two.inputs, "p3")->name, "p1");
    // The same pin twice does nothing.
    EXPECT_TRUE(swapPinsByCellPinNames(g_api, &e, String("data2"), String("data2")));
    EXPECT_EQ(e.table, "0000100000000000");
    // A table that is not full: the message, nothing changes.
    e.table = "0100";
    // With four LUT inputs a full table has 16 characters, and this one has 4. The swap must
    // notice that before it touches a pin, so p1 stays on data3, where the first swap put it.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(swapPinsByCellPinNames(g_api, &e, String("data1"), String("data3")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Swapping pins for 'E' element: Table is not full.\n");
    EXPECT_EQ(e.table, "0100");
    EXPECT_STREQ(io_list_get_by_wire(e.inputs, "p1")->cellName, "data3");
}

TEST_F(JoinTest, SwapUndoesTheLibraryInversionOfTheInnerLut)
{
    setUp("", "p0=data0 p1=data1");
    run("zkm_setLutTemplate -c LE -i p0=data0 p1=data1 -o y=Y -inv p0");
    g_api->maxLutInputs = 2;
    CellInstance e;
    e.name = "E";
    io_list_move_back(e.inputs, pin("p0", "data0", "w0"));
    io_list_move_back(e.inputs, pin("p1", "data1", "w1"));
    // Index bit 1 is data0 and bit 0 is data1, so the 1 stands at index 2. Undoing the inversion
    // of p0 flips bit 1 and moves it to index 0, which exchanging the two bits leaves in place.
    e.table = "0010"; // p0 & !p1 as stored for the inverting cell: 1000 logically
    CellInstance inner = e;
    inner.usesLut = 1;
    // The inner copy has the same pins and table as the outer element, but it alone is marked
    // here. The mark has to go once the table is in plain form, or the inversion would be counted
    // twice.
    inner.libItem = 1;
    e.components.push_back(inner);
    EXPECT_TRUE(swapPinsByCellPinNames(g_api, &e, String("data0"), String("data1")));
    EXPECT_FALSE(e.libItem);
    EXPECT_FALSE(e.components.front().libItem);
    EXPECT_EQ(e.components.front().table, "1000"); // compensated, then permuted (symmetric)
}

// A clock and a reset of many flip-flops: each joined flip-flop leaves both
// nets and enters them again at the end, so they list the flip-flops left
// alone in their order, then the joined ones in the order of their joins,
// with no hole left by the removals.
TEST_F(JoinTest, JoinedFlipFlopsMoveToTheEndOfTheirClockAndReset)
{
    setUp("");
    const int count = 150;
    std::vector<std::string> alone, joined;
    for (int i = 0; i < count; ++i) {
        const std::string k = std::to_string(i);
        // Leaves every third flip-flop without a LUT, so 50 stay alone and 100 are joined, and the
        // removals are scattered over the whole load list instead of forming one block.
        const bool fed = i % 3 != 0; // the others read a net without driver
        CellInstance f = logicElement("f" + k, "DFF", true);
        io_list_move_back(f.inputs, pin("d", "D", ((fed ? "n" : "in") + k).c_str()));
        io_list_move_back(f.inputs, pin("clk", "CLK", "clk", CellPort::CLOCK));
        io_list_move_back(f.inputs, pin("r", "R", "rst", CellPort::RESET));
        io_list_move_back(f.outputs, pin("q", "Q", ("q" + k).c_str()));
        f.functions.emplace_back(String("q"), String(fFunction));
        g_api->elements.push_back(f);
        addLutPortsToWireTable(g_api, &g_api->elements.back());
        (fed ? joined : alone).push_back(fed ? "f" + k + "_x_l" + k : "f" + k);
        if (!fed)
            continue;
        CellInstance l = logicElement("l" + k, "LT", false);
        io_list_move_back(l.inputs, pin("a", "A", ("a" + k).c_str()));
        io_list_move_back(l.inputs, pin("b", "B", ("q" + k).c_str()));
        io_list_move_back(l.outputs, pin("y", "Y", ("n" + k).c_str()));
        l.table = "0110";
        l.functions.emplace_back(String("y"), String("( a ^ b )"));
        g_api->elements.push_back(l);
        addLutPortsToWireTable(g_api, &g_api->elements.back());
    }
    g_api->joinMode = 31;
    join(g_api);
    EXPECT_EQ(g_api->loadRemovals, nullptr);
    // The expected order is f0, f3, f6 up to f147, then f1_x_l1, f2_x_l2, f4_x_l4 and so on.
    std::vector<std::string> expected = alone;
    expected.insert(expected.end(), joined.begin(), joined.end());
    for (const char* name : {"clk", "rst"}) {
        SCOPED_TRACE(name);
        const wire* w = net(name);
        ASSERT_NE(w, nullptr);
        std::vector<std::string> loads;
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            ASSERT_NE(w->loads[i], nullptr) << "hole at " << i;
            loads.push_back(w->loads[i]->name.c_str());
            // The stored port index must lead to a pin that reads this very net. Joining removes d
            // in front of clk and r, so their positions shift and an index kept from before the
            // join would point at the wrong pin.
            const CellPort* p = io_list_get_at(w->loads[i]->inputs, static_cast<unsigned>(w->loadPorts[i]));
            ASSERT_NE(p, nullptr);
            EXPECT_STREQ(p->wireName, name) << loads.back();
        }
        EXPECT_EQ(loads, expected);
    }
    EXPECT_EQ(wireTableProblems(g_api), "");
}
