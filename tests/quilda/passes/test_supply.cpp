// Drivers of the constant nets and buffers before LUT inputs.
#include "MapTestSupport.h"
#include "netlist/tableFlags.h"

using Supply = MapTest;

namespace {

// The element's input pins on that net; -1 for a missing element.
int pinsOn(const CellInstance* e, const char* wireName)
{
    if (!e)
        return -1;
    int n = 0;
    for (const CellPort* p = e->inputs->head; p; p = p->next)
        n += p->wireName && std::string(p->wireName) == wireName;
    return n;
}

std::string constantLuts()
{
    // l1 reads GND on one input; l2 reads VDD on two inputs.
    return moduleText("m", {"input a", "output y1", "output y2"},
                      lutCell("l1", "4'h6", "{ 1'b0, a }", "y1") + lutCell("l2", "8'h96", "{ 1'b1, 1'b1, a }", "y2"));
}

} // namespace

TEST_F(Supply, ConstantLutsOnLocalNets)
{
    const std::string out = map(constantLuts());
    EXPECT_NE(out.find("Warning: Creating GND instance: GND instance not found in library. Custom element has been "
                       "created.\n"),
              std::string::npos);
    EXPECT_EQ(pinsOn(element("l1"), "GND_local"), 1);
    EXPECT_EQ(pinsOn(element("l2"), "VDD_local"), 2);
    for (const char* supply : {"GND", "VDD"}) {
        const wire* n = net(supply);
        ASSERT_NE(n, nullptr) << supply;
        EXPECT_EQ(n->loadCount, 0u) << supply;
    }
    for (const char* name : {"GND_buf", "VDD_buf"}) {
        SCOPED_TRACE(name);
        const CellInstance* driver = element(name);
        ASSERT_NE(driver, nullptr);
        const bool vdd = name[0] == 'V';
        EXPECT_EQ(driver->table, String(std::string(16, vdd ? '1' : '0')));
        EXPECT_EQ(driver->flags.size(), 16u);
        for (int k = 0; k < 16; ++k) {
            const auto* flag = driver->flags.getByNameC(getTableFlag(String("INIT<#>"), k));
            ASSERT_NE(flag, nullptr) << "INIT" << k;
            EXPECT_EQ(flag->value, vdd);
        }
        EXPECT_TRUE(driver->usesLut);
        EXPECT_TRUE(driver->marked);
        EXPECT_FALSE(driver->libItem);
        const wire* local = net(vdd ? "VDD_local" : "GND_local");
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->driver, driver);
        ASSERT_EQ(driver->functions.size(), 1u);
        EXPECT_EQ(driver->functions.front().second, String(vdd ? "1" : "0"));
    }
    ASSERT_NE(net("VDD_local"), nullptr);
    EXPECT_EQ(net("VDD_local")->loadCount, 2u);
}

TEST_F(Supply, LibraryConstantAndSupplyNetPins)
{
    // The library's ground element drives GND_local; the supply-net pin set
    // of LE keeps VDD pins on VDD, so no VDD driver is made.
    const std::string library =
        readText(demoFile("sketch_lib.tcl")) + "zk_lib_cell gnd LE {\n\tO=O\n} {\n} {\n\t+f \"O = 0\"\n}\n";
    map(constantLuts(), sketchSettings() + "zkm_setPinsWithSupplyNet -c LE -r vdd\n", library);
    const CellInstance* ground = element("GND_buf");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->type, String("gnd"));
    ASSERT_NE(net("GND_local"), nullptr);
    EXPECT_EQ(net("GND_local")->driver, ground);
    EXPECT_EQ(pinsOn(element("l2"), "VDD"), 2);
    EXPECT_EQ(net("VDD_local"), nullptr);
    EXPECT_EQ(element("VDD_buf"), nullptr);
}

TEST_F(Supply, ConstantOutputPort)
{
    const std::string netlist = moduleText("m", {"input a", "output o", "output y"},
                                           "  assign o = 1'b1;\n" + lutCell("l", "2'h1", "a", "y"));
    // The IO cell of o takes the supply net; the supply pass moves it to the
    // local net unless the IO cell's pins keep the supply net.
    map(netlist);
    EXPECT_EQ(pinWire(io("ZK_BUF_o"), "I"), "VDD_local");
    EXPECT_NE(element("VDD_buf"), nullptr);
    run("zkm_destroy");
    map(netlist, sketchSettings() + "zkm_setPinsWithSupplyNet -c IO -r vdd\n");
    EXPECT_EQ(pinWire(io("ZK_BUF_o"), "I"), "VDD");
    EXPECT_EQ(element("VDD_buf"), nullptr);
}

TEST_F(Supply, MappingModeTwoWithoutALibraryConstant)
{
    // The flip-flop maps to the library; its data input is tied to 0.
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell dffp LE {\n\td=D\n\tclk=CLK\n\tq=Q\n} {\n} {\n\t+f \"q = !/clk & q | /clk & d\"\n}\n";
    const std::string netlist = write("n.v", moduleText("m", {"input clk", "output q"}, dffCell("f", "clk", "1'b0", "q")));
    write("lib.tcl", library);
    run(sketchSettings() + "zkm_setMappingMode 2\nzkm_addLib {" + path("lib.tcl") + "}");
    auto [status, out] = expectStop([&] { g_api->read_data(String(netlist)); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: Creating GND instance: GND instance not found in library.\n");
}

TEST_F(Supply, ConstantDeliveredByIoCells)
{
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell gndio IO {\n\tI=PAD\n\tO=DIN\n} {\n} {\n}\n";
    map(constantLuts(), sketchSettings() + "zkm_addIoTemplate -lc gndio -d in -r gnd\n", library);
    EXPECT_EQ(pinsOn(element("l1"), "GND"), 1);
    EXPECT_EQ(element("GND_buf"), nullptr);
    EXPECT_NE(element("VDD_buf"), nullptr);
}

TEST_F(Supply, BufferBeforeALutInput)
{
    // Without a library element of the kind: a generated one-input LUT,
    // typed "bfb" when the library has both "buf" and "buffer".
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell buf LE {\n\tI0=I0\n\tO=O\n} {\n} {\n}\n"
                                "zk_lib_cell buffer LE {\n\tI0=I0\n\tO=O\n} {\n} {\n}\n";
    map(moduleText("m", {"input a", "output y"}, lutCell("l", "2'h1", "a", "y")), sketchSettings(), library);
    CellInstance* lut = element("l");
    ASSERT_NE(lut, nullptr);
    CellPort* pin = io_list_get_by_name(lut->inputs, "I0");
    ASSERT_NE(pin, nullptr);
    const std::uint32_t luts = g_api->lutCount;
    CellInstance* buffer = createBufferBeforeLUT(g_api, lut, pin, String("nb_buf"), String("_SET_WIRE"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->type, String("bfb"));
    EXPECT_EQ(buffer->name, String("lZK_I_a_SET_WIRE_BUF"));
    EXPECT_EQ(pinWire(buffer, "I0"), "ZK_I_a");
    EXPECT_EQ(pinWire(buffer, "O"), "lZK_I_a_SET_WIRE");
    EXPECT_EQ(pinWire(lut, "I0"), "lZK_I_a_SET_WIRE");
    EXPECT_EQ(buffer->table, String("01000000"));
    EXPECT_EQ(g_api->lutCount, luts + 1);
    // A library element of the kind is copied.
    pin = io_list_get_by_name(lut->inputs, "I0");
    ASSERT_NE(pin, nullptr);
    buffer = createBufferBeforeLUT(g_api, lut, pin, String("buffer"), String("_X"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->type, String("buffer"));
    const wire* lutInput = net(pinWire(lut, "I0").c_str());
    ASSERT_NE(lutInput, nullptr);
    EXPECT_EQ(lutInput->driver, buffer);
}
