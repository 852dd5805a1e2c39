// Global control signals: port roles, the clock, reset and set lists, and
// the clock order for zkm_setMaxClocksNumber.
#include "MapTestSupport.h"

using ControlSignals = MapTest;

namespace {

// Gives 99 for a port that does not exist, so that a wrong name shows up as a failed comparison
// instead of a null access.
unsigned roleOf(const char* port)
{
    const CellPort* p = io_list_get_by_name(g_api->modulePorts, port);
    return p ? p->role : 99;
}

// Keeps the list order, which the clock tests compare. A null name becomes an empty string, since
// a std::string cannot be built from null.
std::vector<std::string> entries(const clist_io* list)
{
    std::vector<std::string> names;
    for (const CellPort* p = list->head; p; p = p->next)
        names.push_back(p->name ? p->name : "");
    return names;
}

} // namespace

TEST_F(ControlSignals, ClockResetAndData)
{
    // The three roles are those expected for clk, mix and rst. Because mix also feeds a LUT it
    // stays data, even when named by zkm_setAsClock; only zkm_setGlobalToLogicEnabled makes it a
    // clock here. With -r the reset moves from the reset list to the clock list.
    struct Case
    {
        const char* name;
        const char* settings;
        unsigned clk, mix, rst;
    } cases[] = {
        {"plain", "", CellPort::CLOCK, CellPort::DATA, CellPort::RESET},
        {"global to logic", "zkm_setGlobalToLogicEnabled\n", CellPort::CLOCK, CellPort::CLOCK, CellPort::RESET},
        {"resets as clocks", "zkm_addToClockList -r\n", CellPort::CLOCK, CellPort::DATA, CellPort::CLOCK},
        {"user clock", "zkm_setAsClock clk\nzkm_setAsClock mix\n", CellPort::CLOCK, CellPort::DATA, CellPort::RESET},
    };
    // clk feeds two clock pins; mix two clock pins and a LUT input; rst two reset pins.
    const std::string netlist = moduleText(
        "m", {"input clk", "input mix", "input rst", "input d", "output [3:0] q", "output y"},
        dffCell("f0", "clk", "d", "q[0]", "rst") + dffCell("f1", "clk", "d", "q[1]", "rst") +
            dffCell("f2", "mix", "d", "q[2]") + dffCell("f3", "mix", "d", "q[3]") + lutCell("l", "2'h1", "mix", "y"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readOnly(netlist, sketchSettings() + c.settings);
        findGlobalControlSignals(g_api);
        EXPECT_EQ(roleOf("clk"), c.clk);
        EXPECT_EQ(roleOf("mix"), c.mix);
        EXPECT_EQ(roleOf("rst"), c.rst);
        EXPECT_EQ(roleOf("d"), unsigned(CellPort::DATA));
        // The expected lists follow from the roles of the row, so a port with the clock role but
        // no entry in the list fails here.
        std::vector<std::string> clocks = {"clk"};
        if (c.mix == CellPort::CLOCK)
            clocks.push_back("mix");
        if (c.rst == CellPort::CLOCK)
            clocks.push_back("rst");
        EXPECT_EQ(entries(g_api->clocks), clocks);
        EXPECT_EQ(entries(g_api->resets), c.rst == CellPort::RESET ? std::vector<std::string>{"rst"}
                                                                   : std::vector<std::string>{});
        run("zkm_destroy");
    }
}

TEST_F(ControlSignals, IoCellAgainstThePortDirection)
{
    // The output cell u reads n, which the assign ties to input a. The check follows the assign,
    // so the message names port a and not net n.
    readOnly(moduleText("m", {"input a", "output o"}, "  wire n;\n  assign n = a;\n  obuf u ( .I(n), .O(o) );\n"));
    auto [status, out] = expectStop([&] { findGlobalControlSignals(g_api); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: IO cell ('u') and module port ('a') have different directions.\n");
    EXPECT_EQ(g_api, nullptr);
}

TEST_F(ControlSignals, ClockOrderForTheLimit)
{
    // The numbers in loads belong to c1, c2 and so on. Above the limit the clocks are sorted by
    // falling load count: 1, 5, 7 with limit 2 gives c3, c2, c1. A limit of 0 means no limit and
    // leaves the order alone. In the row of eleven, c10 comes after c9, so ties are not in plain
    // character order, which would put c10 right after c1.
    struct Case
    {
        std::initializer_list<int> loads;
        int maxClocks;
        std::vector<std::string> order;
    } cases[] = {
        {{1, 5, 7}, 2, {"c3", "c2", "c1"}}, // a full sort, not the first ordered pair
        {{1, 5, 7}, 1, {"c3", "c2", "c1"}},
        {{1, 5, 7}, 3, {"c1", "c2", "c3"}}, // fits the limit: unchanged
        {{5, 1, 5}, 1, {"c1", "c3", "c2"}}, // ties by name
        {{1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 3}, 2, {"c11", "c2", "c1", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10"}},
        {{1, 5, 7}, 0, {"c1", "c2", "c3"}},
        {{3}, 0, {"c1"}}, // one clock, no limit: ends at once
        {{3}, 1, {"c1"}},
        {{1, 2}, 1, {"c2", "c1"}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxClocks) + " clocks of " + std::to_string(c.loads.size()));
        readOnly(clockedNetlist(c.loads), sketchSettings() + "zkm_setMaxClocksNumber " + std::to_string(c.maxClocks) + "\n");
        findGlobalControlSignals(g_api);
        EXPECT_EQ(entries(g_api->clocks), c.order);
        run("zkm_destroy");
    }
}
