// The join pass and the feedback pass inside the mapping flow: simple,
// multiple and free joins, the global-wire limits, the netlist header and
// feedbacks moved into joined elements.
#include "MapTestSupport.h"

namespace {

// Counts the elements that hold both a register and a LUT, whichever kind of join made them; the
// condition adds 1 or 0.
int joinedCount(QuildaApi* api)
{
    int count = 0;
    for (const CellInstance& e : api->elements)
        count += e.usesReg && e.usesLut;
    return count;
}

// Finds a joined element by its LUT, whatever the flip-flop is called, because a join names the
// result "<flip-flop>_x_<LUT>". If the LUT was joined to several flip-flops the first in the list
// is returned, and null if it was joined to none.
const CellInstance* joinedWith(QuildaApi* api, const std::string& lut)
{
    for (const CellInstance& e : api->elements) {
        if (e.usesReg && e.usesLut && e.name.endsWith(String("_x_" + lut)))
            return &e;
    }
    return nullptr;
}

// q1 and q2 clocked by clk; the LUT "a & b" drives `lutOut`.
std::string twoFlipFlops(const std::string& lutOut, bool outputPort)
{
    // One LUT feeds the data pins of both flip-flops, so it has two loads and cannot simply
    // disappear into one of them. The mask 4'h8 has just bit 3 set, which is "a & b".
    const std::string body = lutCell("l1", "4'h8", "{ b, a }", lutOut) + dffCell("f1", "clk", lutOut, "q1") +
                             dffCell("f2", "clk", lutOut, "q2");
    // As a port, t needs its value outside the flip-flops even after both are joined. As an inner
    // wire it has no other reader.
    if (outputPort)
        return moduleText("mj", {"input a", "input b", "input clk", "output q1", "output q2", "output t"}, body);
    return moduleText("mj", {"input a", "input b", "input clk", "output q1", "output q2"}, "  wire t;\n" + body);
}

// The extra commands come after the common settings, so they can add to them or replace a value
// set there.
std::string settings(int joinMode, const std::string& mode = "", const std::string& extra = "")
{
    return withJoinMode(sketchSettings(mode), joinMode) + extra;
}

} // namespace

class JoinPass : public MapTest
{
};

TEST_F(JoinPass, CounterInSketchGivesFourSimpleJoins)
{
    map(readText(demoFile("cnt.gate.v")));
    // The eight elements are four lone LUTs and four joined ones. Each of the four flip-flops has
    // taken in the LUT at its data pin, so none is left alone.
    EXPECT_EQ(g_api->elements.size(), 8u);
    EXPECT_EQ(joinedCount(g_api), 4);
    for (const char* lut : {"_09_", "_10_", "_12_", "_14_"}) {
        const CellInstance* e = joinedWith(g_api, lut);
        ASSERT_NE(e, nullptr) << lut;
        EXPECT_TRUE(e->type.startsWith(String("_DFF_PP0__data_"))) << e->type;
        ASSERT_EQ(e->components.size(), 2u);
        EXPECT_EQ(e->components.front().name, lut);
        EXPECT_TRUE(e->components.back().usesReg && !e->components.back().usesLut);
        // The inner copies followed the periphery's rewiring: their inputs
        // read the element's nets or the one net between LUT and register.
        for (const CellInstance& inner : e->components) {
            for (const CellPort* p = inner.inputs->head; p; p = p->next) {
                // A net of an inner pin that the element does not show outside must be the one
                // between LUT and register. After the join that net is either gone from the wire
                // table or has no loads left.
                const bool outer = io_list_get_by_wire(e->inputs, p->wireName) ||
                                   io_list_get_by_wire(e->outputs, p->wireName);
                EXPECT_TRUE(outer || !net(p->wireName) || net(p->wireName)->loadCount == 0) << p->wireName;
            }
        }
    }
    EXPECT_EQ(wireTableProblems(g_api), "");
    const std::string netlist = writeFiles();
    // The header must agree with the counts above: 4 LUT-only and 4 LUT+REG make 8 logic elements.
    // The blank after each number keeps a 4 from matching 40, and a kind with no elements gets no
    // line, so REG-Only must be missing.
    EXPECT_NE(netlist.find("+ - LUT-Only        4 "), std::string::npos) << netlist.substr(0, 2000);
    EXPECT_NE(netlist.find("+ - LUT+REG         4 "), std::string::npos);
    EXPECT_NE(netlist.find("+ - simple      4 "), std::string::npos);
    EXPECT_EQ(netlist.find("REG-Only"), std::string::npos);
    EXPECT_NE(netlist.find("+ - Logic               8 "), std::string::npos);
}

TEST_F(JoinPass, MultipleJoins)
{
    // The LUT's output is also a module port: without MULTIPLE_JOIN no join.
    map(twoFlipFlops("t", true), settings(0x0F));
    // 0x0F lacks the bit 0x10 that 0x1F adds below. With several readers of the LUT's output,
    // nothing may be joined without it.
    EXPECT_EQ(joinedCount(g_api), 0);
    TearDown();
    SetUp();
    map(twoFlipFlops("t", true), settings(0x1F));
    EXPECT_EQ(joinedCount(g_api), 2);
    // Both joins count as advanced ones. Each flip-flop has its own copy of the LUT, so neither a
    // lone LUT nor a lone register remains.
    EXPECT_EQ(g_api->lutRegAdvancedCount, 2u);
    EXPECT_EQ(g_api->lutCount, 0u);
    EXPECT_EQ(g_api->regCount, 0u);
    const CellInstance* first = element("f1_x_l1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->type.endsWith(String("_OL"))); // the port still reads t
    // The first joined element takes over the port: its second output drives t in place of the LUT
    // that is gone.
    ASSERT_EQ(first->outputs->count, 2u);
    EXPECT_EQ(net(first->outputs->tail->wireName)->driver, first);
    EXPECT_EQ(wireTableProblems(g_api), "");
    // Only flip-flops read t: the logic output goes again.
    TearDown();
    SetUp();
    map(twoFlipFlops("t", false), settings(0x1F));
    EXPECT_EQ(joinedCount(g_api), 2);
    first = element("f1_x_l1");
    ASSERT_NE(first, nullptr);
    // With both flip-flops joined nobody reads t any more, so the second output goes together with
    // its function and the "_OL" mark in the type.
    EXPECT_FALSE(first->type.contains(String("_OL")));
    EXPECT_EQ(first->outputs->count, 1u);
    EXPECT_EQ(first->functions.size(), 1u);
    EXPECT_EQ(wireTableProblems(g_api), "");
}

TEST_F(JoinPass, FreeJoinTakesALutFedByTheFlipFlop)
{
    // f1's output feeds l2 (a free partner); l1 only drives f2's data pin
    // and is never f2's partner.
    const std::string body = dffCell("f1", "clk", "d", "q1") + lutCell("l2", "4'h6", "{ q1, a }", "y") +
                             lutCell("l1", "4'h8", "{ b, a }", "t") + dffCell("f2", "clk", "t", "q2");
    map(moduleText("fj", {"input a", "input b", "input d", "input clk", "output q1", "output q2", "output y"},
                   "  wire t;\n" + body),
        settings(0x20));
    // Just the bit for free joins is set. f1 therefore takes l2 although l2 does not feed it,
    // while l1 and f2, a fitting pair for a simple join, stay separate.
    EXPECT_EQ(joinedCount(g_api), 1);
    const CellInstance* joined = element("f1_x_l2");
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->type.contains(String("_rand_")));
    EXPECT_TRUE(joined->type.endsWith(String("_OL")));
    // The first output is still the register's; the second carries the function of l2, and its net
    // must name the joined element as driver.
    ASSERT_EQ(joined->outputs->count, 2u);
    EXPECT_EQ(net(joined->outputs->tail->wireName)->driver, joined);
    EXPECT_NE(element("l1"), nullptr);
    EXPECT_EQ(g_api->lutRegFreeCount, 1u);
    EXPECT_EQ(wireTableProblems(g_api), "");
}

TEST_F(JoinPass, GlobalWireLimits)
{
    // The first limit counts connections, the second different signals. One clock that reaches
    // both the LUT and the register makes two connections but one signal, so each row needs its
    // own netlist to reach the value 2 in its warning.
    const struct
    {
        const char* limit;
        const char* netlist;
        const char* warning;
    } rows[] = {
        {"zkm_setMaxLEGlobalWireConnections 1\n",
         "  wire g;\n  assign g = 1'b0;\n",
         "Warning: Joining: Can't join 'l1' and 'f1'. Too much global signal connections (2). Should be 1 or less.\n"},
        {"zkm_setMaxLEGlobalWires 1\n", "",
         "Warning: Joining: Can't join 'l1' and 'f1'. Too much global signals (2). Should be 1 or less.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.limit);
        TearDown();
        SetUp();
        // l1 reads a clock and drives f1's data pin; clk2 clocks f2.
        const bool twoClocks = std::string(row.warning).find("global signals") != std::string::npos;
        // f2 is there to make clk2 a clock in both cases; its data comes straight from a, so it
        // has no LUT to join with.
        const std::string body = lutCell("l1", "4'h8", twoClocks ? "{ clk2, a }" : "{ clk, a }", "t") +
                                 dffCell("f1", "clk", "t", "q1") + dffCell("f2", "clk2", "a", "q2");
        const std::string out = map(moduleText("lim", {"input a", "input clk", "input clk2", "output q1", "output q2"},
                                               "  wire t;\n" + body),
                                    settings(31, "", std::string(row.limit) + "zkm_setGlobalToLogicEnabled 1\n"));
        EXPECT_NE(out.find(row.warning), std::string::npos) << out;
        EXPECT_EQ(joinedCount(g_api), 0);
    }
}

TEST_F(JoinPass, NfJoinsNothing)
{
    // NF's LUTs have at most 3 inputs.
    map(twoFlipFlops("t", false), settings(63, "nf"));
    // Even with all join bits set, l1, f1 and f2 stay three separate elements.
    EXPECT_EQ(joinedCount(g_api), 0);
    EXPECT_EQ(g_api->elements.size(), 3u);
    EXPECT_EQ(wireTableProblems(g_api), "");
}

TEST_F(JoinPass, JoinModesOverTheDemoDesignsKeepTheWireTable)
{
    const std::string cnt = readText(demoFile("cnt.gate.v"));
    for (const char* mode : {"", "zk", "nj5", "k47", "wq"}) {
        // Tries single bits as well as combinations: 31 holds the bits below the free join's 32,
        // and 63 adds that one.
        for (int joinMode : {1, 2, 8, 16, 17, 31, 32, 63}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(joinMode));
            TearDown();
            SetUp();
            map(cnt, settings(joinMode, mode));
            EXPECT_EQ(wireTableProblems(g_api), "");
            for (const CellInstance& e : g_api->elements) {
                if (e.usesReg && e.usesLut)
                    EXPECT_EQ(e.components.size(), 2u) << e.name;
            }
        }
    }
}

// Unlike the sketch settings, these name the cell pins data0 to data3, because a feedback can move
// into the element just through data3.
class Feedbacks : public MapTest
{
protected:
    // `lutPins`: the LUT template's inputs, data3 first by default.
    std::string nj5Settings(const char* mode = "nj5", bool feedbacks = true,
                            const char* lutPins = "I0=data3 I1=data2 I2=data1 I3=data0")
    {
        // The order of lutPins decides which cell pin each LUT input gets. With data3 first the
        // counter's feedbacks already sit there; with data0 first some have to be exchanged onto
        // it.
        return std::string("zkm_setWorkingMode ") + mode + "\n"
               "zkm_setJoinMode 31\nzkm_setMappingMode 0\nzkm_setIoCells IO\nzkm_setLeCells LE\n"
               "zkm_setTableFlagTemplate \"INIT<#>\"\n"
               "zkm_setLutTemplate -c LE -i " + lutPins + " -o O=dataout\n"
               "zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set\n"
               "zkm_setSecondaryOutput O=LO\n"
               "zkm_addIoTemplate -lc ibuf -d in -r data\nzkm_addIoTemplate -lc ibuf -d in -r clock\n"
               "zkm_addIoTemplate -lc obuf -d out -r data\n"
               "zkm_setFeedbacksEnabled " + (feedbacks ? "1" : "0") + "\n";
    }
};

TEST_F(Feedbacks, CounterBitsReadTheirRegisterInside)
{
    for (const char* mode : {"nj5", "zk"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        // The first run leaves the feedbacks outside and serves as the baseline for the input
        // counts of the second run. The api is created afresh in between, so just the map of
        // counts carries over.
        map(readText(demoFile("cnt.gate.v")), nj5Settings(mode, false));
        EXPECT_EQ(g_api->feedbackCount, 4u);
        std::map<std::string, unsigned> inputsBefore;
        // The key is the flip-flop's name for a joined element, taken from the last component, and
        // the element's own name otherwise, so that the second run can look up the same register.
        for (const CellInstance& e : g_api->elements)
            inputsBefore[e.components.empty() ? e.name : e.components.back().name] = e.inputs->count;
        TearDown();
        SetUp();
        map(readText(demoFile("cnt.gate.v")), nj5Settings(mode, true));
        EXPECT_EQ(g_api->feedbackCount, 0u);
        int moved = 0;
        for (const CellInstance& e : g_api->elements) {
            if (!e.type.endsWith(String("_FB")))
                continue;
            ++moved;
            // The register output no longer enters from outside, so exactly one input is missing
            // compared with the baseline.
            EXPECT_EQ(e.inputs->count + 1, inputsBefore[e.components.back().name]) << e.name;
            EXPECT_TRUE(e.flags.getByNameC(String("c_lutin3_0"))->value);
            EXPECT_TRUE(e.flags.getByNameC(String("c_lutin3_1"))->value);
            // The inner LUT reads the register output on data3.
            const CellInstance* lut = nullptr;
            for (const CellInstance& inner : e.components)
                if (inner.usesLut)
                    lut = &inner;
            ASSERT_NE(lut, nullptr);
            const CellPort* fixed = io_list_get_by_cellName(lut->inputs, "data3");
            ASSERT_NE(fixed, nullptr);
            // The first output of the element is the register's. The LUT copy inside still lists
            // that net on data3, although the element has no such input any more.
            EXPECT_STREQ(fixed->wireName, e.outputs->head->wireName);
        }
        EXPECT_EQ(moved, 4);
        EXPECT_EQ(wireTableProblems(g_api), "");
    }
}

TEST_F(Feedbacks, ExchangeMovesTheFeedbackOntoDataThree)
{
    // With data0 first, the 4-input LUTs of bits 1 and 3 read their register
    // on data0 and data1: the exchange moves it to data3. The 3-input LUTs
    // have no data3 pin and keep their feedback outside.
    map(readText(demoFile("cnt.gate.v")), nj5Settings("nj5", true, "I0=data0 I1=data1 I2=data2 I3=data3"));
    // The counter has four feedbacks. Two move inside, and the two on LUTs without a data3 pin are
    // still counted.
    EXPECT_EQ(g_api->feedbackCount, 2u);
    for (const char* name : {"_10_", "_14_"}) {
        const CellInstance* e = joinedWith(g_api, name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_TRUE(e->type.endsWith(String("_FB")));
        EXPECT_EQ(e->inputs->count, 5u); // 4 LUT inputs, reset and clock, less the feedback
        const CellInstance& lut = e->components.front();
        // Shows that the exchange reached the inner LUT too: its data3 pin now reads the net of
        // the register's output.
        EXPECT_STREQ(io_list_get_by_cellName(lut.inputs, "data3")->wireName, e->outputs->head->wireName);
    }
    EXPECT_FALSE(joinedWith(g_api, "_09_")->type.endsWith(String("_FB")));
    EXPECT_EQ(wireTableProblems(g_api), "");
}

TEST_F(Feedbacks, CountOfAnEmptyDesign)
{
    run("zkm_setWorkingMode");
    // Starts from 7 so that a zero proves the function resets all three counters, even if there is
    // nothing to count.
    g_api->wireCount = g_api->connectionCount = g_api->feedbackCount = 7;
    countFeedbacks(g_api);
    EXPECT_EQ(g_api->wireCount + g_api->connectionCount + g_api->feedbackCount, 0u);
}
