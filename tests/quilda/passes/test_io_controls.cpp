// Control elements of zkm_addIoControl: inserted between an IO cell's
// control pins and their nets, reused, shared in single mode, refused.
#include "MapTestSupport.h"

using IoControls = MapTest;

namespace {

// obuft: a tri-state output cell (I=DOUT, OE=OEN, CE=CEN, O=PAD); ctrlbuf a
// control buffer and ctrl3 a three-pair control element on the control cell
// CTRL.
std::string controlLibrary()
{
    // The pins of obuft have different names on their two sides, such as OE=OEN. The tests connect
    // pins by the left name, while the supply-net commands further down also use the right one.
    return readText(demoFile("sketch_lib.tcl")) +
           "set ZkPinInfo(IOT) {I:I OE:I CE:I O:O}\n"
           "set ZkPortInfo(IOT) {PAD:pad}\n"
           "set ZkPinInfo(CTRL) {I:I O:O I0:I I1:I I2:I O0:O O1:O O2:O}\n"
           "zk_lib_cell obuft IOT {\n\tI=DOUT\n\tOE=OEN\n\tCE=CEN\n\tO=PAD\n} {\n} {\n\t+f \"O = I\"\n}\n"
           "zk_lib_cell ctrlbuf CTRL {\n\tI=I\n\tO=O\n} {\n} {\n\t+f \"O = I\"\n}\n"
           "zk_lib_cell ctrl3 CTRL {\n\tI0=I0\n\tI1=I1\n\tI2=I2\n\tO0=O0\n\tO1=O1\n\tO2=O2\n} {\n} {\n}\n";
}

// The sketch settings with obuft in place of obuf for outputs, so that the output cell has the
// pins OE and CE to put control elements on.
std::string controlSettings()
{
    std::string settings = withJoinMode(sketchSettings("ZK"), 0); // SKETCH drops unconnected IO pins
    const std::string output = "-lc obuf -d out";
    // Throws if the text isn't found, since find() then gives npos; a changed sketch template
    // shows up here and not as a puzzling cell type later.
    settings.replace(settings.find(output), output.size(), "-lc obuft -d out");
    return settings + "zkm_setIoCells IO IOT\nzkm_setControlCells CTRL\n";
}

// Output port `port` (y or the bus bit q[3]) of a LUT of a and en.
std::string tristateNetlist(const char* port = "y")
{
    // For a bus bit the whole bus q[3:0] is declared, but the LUT drives just the bit asked for.
    const bool bus = std::string(port) != "y";
    return moduleText("m", {"input a", "input en", bus ? "output [3:0] q" : "output y"},
                      lutCell("l", "4'h8", "{ a, en }", port));
}

} // namespace

class ControlRun : public IoControls
{
protected:
    // Maps the netlist (no IO controls yet), puts the pins of the output
    // cell on the nets given, then sets the IO control.
    CellInstance* mapped(const std::string& control, const char* port = "y",
                         std::initializer_list<std::pair<const char*, const char*>> pins = {{"OE", "ZK_I_en"}},
                         const std::string& extra = "")
    {
        // No IO control is set yet while the flow runs, so the control elements the tests find
        // later come from their own calls. Settings in extra, on the other hand, are in force
        // during the mapping.
        map(tristateNetlist(port), controlSettings() + extra, controlLibrary());
        // Knows two ports: y, and q[3] for anything else.
        CellInstance* cell = io(std::string(port) == "y" ? "ZK_BUF_y" : "\\ZK_BUF_q[3]");
        // ASSERT_NE can't be used in a function that returns a value, hence the EXPECT with an
        // early return. Callers have to check for null before they use the cell.
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return nullptr;
        EXPECT_EQ(cell->type, String("obuft"));
        // Each pin must be an input of the cell, as it is looked up in that list.
        for (auto [pin, wireName] : pins)
            connectPinToWire(g_api, cell, io_list_get_by_name(cell->inputs, pin), wireName);
        run(control);
        return cell;
    }

    // Runs the pass for one port, keeps its printed text in printed and returns the names of the
    // elements that serve the cell. Cases that end in a stop use expectStop() instead.
    std::vector<std::string> call(CellInstance* cell, const char* port = "y")
    {
        // Flushed first, so that text still buffered from the mapping doesn't end up in the
        // capture.
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        const StringList names = createControlBuffer_fromControlList(g_api, port, cell);
        printed = testing::internal::GetCapturedStdout();
        std::vector<std::string> result;
        for (const String& n : names)
            result.push_back(n.c_str());
        return result;
    }

    // Output of the latest call(). The next one overwrites it, so compare it before calling again.
    std::string printed;
};

TEST_F(ControlRun, NewInputSideElement)
{
    struct Case
    {
        const char* port;
        const char* controlNet;
        // For a bus bit the suffix goes before the index, which stays last:
        // \ZK_BUF_q_OUT_CONTROL[3].
        const char* element;
        const char* newWire;
    } cases[] = {
        // The far wire (the port wire) holds the port name: the control wire's name.
        {"y", "ZK_I_en", "ZK_BUF_y_OUT_CONTROL", "ZK_I_en_OUT_CONTROL"},
        // A supply net: the name comes from the port.
        {"y", "VDD", "ZK_BUF_y_OUT_CONTROL", "ZK_O_y_OUT_CONTROL"},
        {"q[3]", "ZK_I_en", "\\ZK_BUF_q_OUT_CONTROL[3]", "ZK_I_en_OUT_CONTROL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.controlNet);
        run("zkm_destroy");
        CellInstance* cell =
            mapped("zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.O -m OE=I", c.port, {{"OE", c.controlNet}});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(call(cell, c.port), std::vector<std::string>{c.element}) << printed;
        const CellInstance* control = g_api->macros.getByName(String(c.element));
        ASSERT_NE(control, nullptr);
        // The old control net must now end at the element, and its new wire at the IO pin.
        EXPECT_EQ(pinWire(control, "I"), c.controlNet);
        EXPECT_EQ(pinWire(control, "O"), c.newWire);
        EXPECT_EQ(pinWire(cell, "OE"), c.newWire);
        EXPECT_EQ(net(c.newWire)->driver, control);
        // The element takes the direction of the output port, although it feeds an input pin of
        // the IO cell.
        EXPECT_EQ(control->direction, unsigned(CellPort::OUTPUT));
        EXPECT_TRUE(control->marked);
        EXPECT_EQ(wireTableProblems(g_api), "");
    }
}

// Two entries of one side: each its own element and its own wire, and an
// IO pin that shares the control net with the entry's pin stays on it.
TEST_F(ControlRun, EachEntryItsOwnElementAndWire)
{
    // Both pins are on supply nets, so both wire names are made from the port and would be the
    // same. The second entry therefore gets a 1 after the port name, in the element and in the
    // wire.
    CellInstance* cell = mapped("zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.O CE=ctrlbuf.O -m OE=I CE=I",
                                "y", {{"OE", "VDD"}, {"CE", "GND"}});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(call(cell), (std::vector<std::string>{"ZK_BUF_y_OUT_CONTROL", "ZK_BUF_y1_OUT_CONTROL"})) << printed;
    EXPECT_EQ(pinWire(cell, "OE"), "ZK_O_y_OUT_CONTROL");
    EXPECT_EQ(pinWire(cell, "CE"), "ZK_O_y1_OUT_CONTROL");
    EXPECT_EQ(net("ZK_O_y_OUT_CONTROL")->driver, g_api->macros.getByName(String("ZK_BUF_y_OUT_CONTROL")));
    EXPECT_EQ(net("ZK_O_y1_OUT_CONTROL")->driver, g_api->macros.getByName(String("ZK_BUF_y1_OUT_CONTROL")));
    // Two entries without --single make two elements, even though both name ctrlbuf.
    EXPECT_EQ(g_api->macros.size(), 2u);
    EXPECT_EQ(wireTableProblems(g_api), "");

    run("zkm_destroy");
    // OE and CE now share ZK_I_en, but the control covers OE alone.
    cell = mapped("zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.O -m OE=I", "y",
                  {{"OE", "ZK_I_en"}, {"CE", "ZK_I_en"}});
    call(cell);
    // Moving the whole net instead of the one pin would have put CE behind the buffer as well.
    EXPECT_EQ(pinWire(cell, "CE"), "ZK_I_en");
    EXPECT_EQ(wireTableProblems(g_api), "");
}

TEST_F(ControlRun, SingleMode)
{
    CellInstance* cell = mapped("zkm_addIoControl -c IOT -lc obuft -r data --single -i I=ctrl3.O0 OE=ctrl3.O1 "
                                "CE=ctrl3.O2 -m I=I0 OE=I1 CE=I2",
                                "y", {{"OE", "ZK_I_en"}, {"CE", "ZK_I_a"}});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(call(cell), std::vector<std::string>{"ZK_BUF_y_OUT_CONTROL"}) << printed;
    const CellInstance* control = g_api->macros.getByName(String("ZK_BUF_y_OUT_CONTROL"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(g_api->macros.size(), 1u);
    // No net was given for I, so it still has the wire from the LUT, and that is what the element
    // now reads.
    EXPECT_EQ(pinWire(control, "I0"), "ZK_O_y");
    EXPECT_EQ(pinWire(control, "I1"), "ZK_I_en");
    EXPECT_EQ(pinWire(control, "I2"), "ZK_I_a");
    // Starts from the IO cell: whatever wire a pin is on, its driver must be the one shared
    // element.
    for (const char* pin : {"I", "OE", "CE"})
        EXPECT_EQ(net(pinWire(cell, pin).c_str())->driver, control) << pin;
    EXPECT_EQ(pinWire(cell, "OE"), "ZK_I_en_OUT_CONTROL");
    EXPECT_EQ(pinWire(cell, "CE"), "ZK_I_a_OUT_CONTROL");
    EXPECT_EQ(wireTableProblems(g_api), "");

    run("zkm_destroy");
    // CE=ctrl3 names no output pin. A shared element has several, so the entry can't be resolved
    // and the call stops.
    cell = mapped("zkm_addIoControl -c IOT -lc obuft -r data --single -i OE=ctrl3.O1 CE=ctrl3 -m OE=I1");
    auto [status, out] = expectStop([&] { createControlBuffer_fromControlList(g_api, "y", cell); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: IO control creating: Pin was not specified for ctrl3 control for obuft IO.\n");
}

// The netlist already holds a ctrlbuf from en to g. With OE on g the requested element is there,
// so its name is returned and nothing is built.
TEST_F(ControlRun, ExistingControlElementIsReused)
{
    const std::string netlist = moduleText(
        "m", {"input a", "input en", "output y"},
        "  wire g;\n  ctrlbuf c0 (\n    .I(en),\n    .O(g)\n  );\n" + lutCell("l", "4'h8", "{ a, en }", "y"));
    map(netlist, controlSettings(), controlLibrary());
    CellInstance* cell = io("ZK_BUF_y");
    // Done after the mapping and before the control is set, in the same order as in mapped().
    connectPinToWire(g_api, cell, io_list_get_by_name(cell->inputs, "OE"), "g");
    run("zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.O -m OE=I");
    // Counted before the call, because c0 may already be among the macros; what matters is that
    // the number doesn't grow.
    const std::size_t macros = g_api->macros.size();
    EXPECT_EQ(call(cell), std::vector<std::string>{"c0"}) << printed;
    EXPECT_EQ(g_api->macros.size(), macros);
    EXPECT_EQ(pinWire(cell, "OE"), "g");
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// A wrong IO pin or an unknown control cell is skipped with a warning; a wrong pin of a known
// control cell stops the program.
TEST_F(ControlRun, WarningsAndStops)
{
    struct Warned
    {
        const char* control;
        const char* message;
    } warned[] = {
        {"zkm_addIoControl -c IOT -lc obuft -r data -i XX=ctrlbuf.O",
         "Warning: IO control buffer creating: Can't find IO pin. Control buffer - 'obuft', pin - 'XX'. Check the "
         "zkm_addIoControl command is set in right way.\n"},
        {"zkm_addIoControl -c IOT -lc obuft -r data -i OE=nobuf.O",
         "Warning: IO control buffer creating: Can't find the 'nobuf' in the library. IO control buffer element can't "
         "be created.\n"},
    };
    for (const Warned& w : warned) {
        SCOPED_TRACE(w.control);
        run("zkm_destroy");
        CellInstance* cell = mapped(w.control);
        EXPECT_TRUE(call(cell).empty());
        // An exact comparison: one message and nothing after it.
        EXPECT_EQ(printed, w.message);
    }
    // Another role: no IO control serves the cell.
    run("zkm_destroy");
    // The cell was made for data and the control asks for clock, so there is no match. That is no
    // mistake in the settings, and nothing is printed.
    EXPECT_TRUE(call(mapped("zkm_addIoControl -c IOT -lc obuft -r clock -i OE=ctrlbuf.O")).empty());
    EXPECT_EQ(printed, "");

    // The first case names an input that ctrlbuf doesn't have, in -m; the second an output it
    // doesn't have, in -i.
    struct Stop
    {
        const char* control;
        std::initializer_list<std::pair<const char*, const char*>> pins;
        const char* message;
    } stops[] = {
        {"zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.O -m OE=NOPE", {{"OE", "ZK_I_en"}},
         "Error: IO control creating for port 'y': Can't find suitable input IO control pin 'ctrlbuf'. Please check "
         "the library and script.\n"},
        {"zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.X -m OE=I", {{"OE", "ZK_I_en"}},
         "Error: IO control creating for port 'y': Can't find suitable output IO control pin 'ctrlbuf'. Please check "
         "the library and script.\n"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.control);
        run("zkm_destroy");
        CellInstance* cell = mapped(s.control, "y", s.pins);
        auto [status, out] = expectStop([&] { createControlBuffer_fromControlList(g_api, "y", cell); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out, s.message);
        // The stop takes the session with it, so cell must not be used from here on.
        EXPECT_EQ(g_api, nullptr);
    }
    // The IO cell's output pin is not on the port wire.
    run("zkm_destroy");
    CellInstance* cell = mapped("zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.O -m OE=I");
    // Takes the output pin O off the port wire y. The pass then can't find the cell's output on
    // the port it was asked about and stops, although the control itself is correct.
    connectPinToWire(g_api, cell, cell->outputs->head, "elsewhere");
    auto [status, out] = expectStop([&] { createControlBuffer_fromControlList(g_api, "y", cell); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: IO control creating for port 'y': Can't find suitable output IO pin 'ctrlbuf'. Please check "
                   "the library and script.\n");
}

// Supply-net pin sets keep a control pin on GND or VDD without a buffer.
TEST_F(ControlRun, SupplyNetPinsNeedNoBuffer)
{
    // The With command allows pins to stay on the supply net, the Without command takes pins out
    // of that permission; with no -i, either one covers the whole cell. So Without for CEN still
    // lets OE stay on VDD, while Without for OE makes a buffer necessary. The row with vdd and GND
    // shows that the permission holds for the named net alone.
    struct Case
    {
        const char* set;
        const char* net;
        bool buffered;
    } cases[] = {
        {"zkm_setPinsWithSupplyNet -c IOT -r gnd", "GND", false},
        {"zkm_setPinsWithSupplyNet -c IOT -r gnd -i OEN", "GND", false},
        {"zkm_setPinsWithSupplyNet -c IOT -r gnd -i CEN", "GND", true},
        {"zkm_setPinsWithSupplyNet -c IOT -r vdd", "GND", true},
        {"zkm_setPinsWithoutSupplyNet -c IOT -r vdd -i CEN", "VDD", false},
        {"zkm_setPinsWithoutSupplyNet -c IOT -r vdd", "VDD", true},
        {"zkm_setPinsWithoutSupplyNet -c IOT -r vdd -i OE", "VDD", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.net);
        run("zkm_destroy");
        // The set goes in through extra and is therefore known before the IO control is.
        CellInstance* cell = mapped("zkm_addIoControl -c IOT -lc obuft -r data -i OE=ctrlbuf.O -m OE=I", "y",
                                    {{"OE", c.net}}, std::string(c.set) + "\n");
        EXPECT_EQ(call(cell).size(), c.buffered ? 1u : 0u) << printed;
        // Checks both ways: without a buffer OE stays on its supply net, and with one it must have
        // left it.
        EXPECT_EQ(pinWire(cell, "OE") == c.net, !c.buffered);
    }
}
