// Assign resolution: the walks over the assign graph and acceptAssigns.
#include "passes/AssignGraph.h"
#include "MapTestSupport.h"
#include "text/strUtil.h"

namespace {

// An assign list of (destination, source) pairs.
struct Assigns
{
    explicit Assigns(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        for (const auto& [name, source] : pairs) {
            CellPort* p = new CellPort();
            p->name = strCopy(name);
            p->wireName = strCopy(source);
            io_list_move_back(list, p);
        }
    }
    ~Assigns() { io_list_delete(&list); }
    clist_io* list = create_clist_io();
};

} // namespace

TEST(AssignGraph, Walks)
{
    Assigns a{{"y", "a"}, {"z", "y"}, {"w", "a"}, {"n", "VDD"}, {"m", "VDD"}, {"n2", "n"}, {"p", "q"}, {"q", "p"}};
    const AssignGraph g(a.list);
    EXPECT_EQ(g.forward(String("a")), (StringList{"y", "w", "z"}));
    EXPECT_EQ(g.backward(String("z")), (StringList{"y", "a"}));
    EXPECT_EQ(g.group(String("z")), (StringList{"y", "a", "w"}));
    // A supply net is a member where it is met, but not walked through.
    EXPECT_EQ(g.group(String("n")), (StringList{"VDD", "n2"}));
    EXPECT_EQ(g.group(String("VDD")), (StringList{"n", "m"}));
    // A cycle ends: each walk gives the other name once.
    EXPECT_EQ(g.forward(String("p")), (StringList{"q"}));
    EXPECT_EQ(g.backward(String("p")), (StringList{"q"}));
    EXPECT_EQ(g.group(String("p")), (StringList{"q"}));
    EXPECT_TRUE(g.group(String("nothing")).empty());
    // The quick supply test agrees with the walk for every name.
    for (const char* n : {"a", "y", "z", "w", "n", "m", "n2", "p", "q", "VDD", "GND", "nothing"}) {
        for (const char* supply : {"VDD", "GND"}) {
            const StringList group = g.group(String(n));
            const bool walked = std::find(group.begin(), group.end(), String(supply)) != group.end();
            EXPECT_EQ(g.groupHas(String(n), String(supply)), walked) << n << " " << supply;
        }
    }
}

using Assign = MapTest;

TEST_F(Assign, InputAliasesGiveTheirLoadsToThePort)
{
    readOnly(moduleText("m", {"input a", "output y1", "output y2"},
                        "  wire y;\n  assign y = a;\n" + lutCell("l1", "2'h1", "y", "y1") +
                            lutCell("l2", "2'h2", "y", "y2")));
    acceptAssigns(g_api);
    EXPECT_EQ(pinWire(element("l1"), "I0"), "a");
    EXPECT_EQ(pinWire(element("l2"), "I0"), "a");
    EXPECT_EQ(net("y")->loadCount, 0u);
    EXPECT_EQ(net("a")->loadCount, 2u);
}

TEST_F(Assign, ConstantsTakeTheLoads)
{
    readOnly(moduleText("m", {"input a", "output o", "output y1", "output y2", "output y3"},
                        "  wire n;\n  assign o = 1'b1;\n  assign n = 1'b0;\n" + lutCell("l1", "2'h1", "n", "y1") +
                            lutCell("l2", "2'h1", "n", "y2") + lutCell("l3", "2'h1", "n", "y3")));
    EXPECT_TRUE(getAllAssignedWires(g_api, "o").hasPart(String("VDD")));
    acceptAssigns(g_api);
    for (const char* lut : {"l1", "l2", "l3"})
        EXPECT_EQ(pinWire(element(lut), "I0"), "GND") << lut;
    EXPECT_EQ(net("n")->loadCount, 0u);
    EXPECT_EQ(net("GND")->loadCount, 3u);
}

TEST_F(Assign, DriverLookupsTryTheNetItselfLast)
{
    // o is assigned from n, which a LUT drives; a pass gives o a driver of
    // its own (a netlist with both is refused).
    readOnly(moduleText("m", {"input a", "output o"},
                        "  wire n;\n  wire m;\n  assign o = n;\n" + lutCell("l1", "2'h1", "a", "n") +
                            lutCell("l2", "2'h1", "n", "m")));
    connectWireToPinByName(g_api, element("l2"), "O", "o");
    ASSERT_NE(net("o")->driver, nullptr);
    EXPECT_EQ(net("o")->driver->name, String("l2"));
    EXPECT_EQ(getWireAssignedDriver(g_api, "o"), element("l1"));
    ASSERT_NE(getWireAssignedDriverOutputIo(g_api, "o"), nullptr);
    EXPECT_STREQ(getWireAssignedDriverOutputIo(g_api, "o")->wireName, "n");
    EXPECT_TRUE(checkWireHasAssignedDriver(g_api, "o"));
    EXPECT_TRUE(checkWireHasAssignedLoads(g_api, "n"));
    EXPECT_FALSE(checkWireHasAssignedDriver(g_api, "a"));
}

TEST_F(Assign, SupplyNetsInTheChecks)
{
    readOnly(moduleText("m", {"input a", "output y"}, "  wire t;\n  assign t = 1'b1;\n" + lutCell("l1", "2'h1", "t", "y")));
    EXPECT_FALSE(checkWireHasAssignedDriver(g_api, "t"));
    // Give VDD a driver: a net tied to it now has one; VDD itself does not
    // count its own driver.
    connectWireToPinByName(g_api, element("l1"), "O", "VDD");
    EXPECT_TRUE(checkWireHasAssignedDriver(g_api, "t"));
    EXPECT_FALSE(checkWireHasAssignedDriver(g_api, "VDD"));
    // The loads of VDD count only when VDD itself is asked about.
    EXPECT_TRUE(checkWireHasAssignedLoads(g_api, "t"));
    connectWireToPinByName(g_api, element("l1"), "I0", "VDD");
    EXPECT_FALSE(checkWireHasAssignedLoads(g_api, "t"));
    EXPECT_TRUE(checkWireHasAssignedLoads(g_api, "VDD"));
}

TEST_F(Assign, RunGraphSeesWiresMadeAndDrivenLater)
{
    // During a run the graph keeps the wires it found; a net looked up
    // before it had a wire or a driver must still be seen once it has.
    readOnly(moduleText("m", {"input a", "output y"}, "  wire q;\n  assign y = q;\n" + lutCell("l1", "2'h1", "a", "t")));
    g_api->assignGraph = QuildaApi::AssignGraphHolder(new AssignGraph(g_api->assigns), [](AssignGraph* g) { delete g; });
    EXPECT_FALSE(checkWireHasAssignedDriver(g_api, "y"));
    connectWireToPinByName(g_api, element("l1"), "O", "q");
    EXPECT_TRUE(checkWireHasAssignedDriver(g_api, "y"));
    EXPECT_EQ(getWireAssignedDriver(g_api, "y"), element("l1"));
    g_api->assignGraph.reset();
}
