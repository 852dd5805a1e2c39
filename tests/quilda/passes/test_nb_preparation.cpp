// Working modes NB and NB2: flip-flop types, the global reset, clock logic
// and set logic before joining.
#include "MapTestSupport.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"

using NbPreparation = MapTest;

namespace {

// An NB target: 3-input LUTs on A, B, C and flip-flops with d, clk, r, s.
std::string nbSettings(const char* mode = "NB", const char* dataPin = "d")
{
    return std::string("zkm_setWorkingMode ") + mode +
           "\nzkm_setJoinMode 0\nzkm_setMappingMode 0\nzkm_setIoCells IOB\nzkm_setLeCells LE\n"
           "zkm_setTableFlagTemplate c_LUT<#>\n"
           "zkm_setLutTemplate -c LE -i a=A b=B c=C -o y=Y\n"
           "zkm_setDffTemplate -c LE -i " +
           dataPin +
           "=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set\n"
           "zkm_addIoTemplate -lc ibuf -d in -r data\nzkm_addIoTemplate -lc ibuf -d in -r clock\n"
           "zkm_addIoTemplate -lc obuf -d out -r data\n";
}

std::string ioLibrary()
{
    return "set ZkPinInfo(IOB) {I:I O:O}\nset ZkPortInfo(IOB) {PAD:pad}\n"
           "zk_lib_cell ibuf IOB {\n\tI=PAD\n\tO=DIN\n} {\n} {\n\t+f \"O = I\"\n}\n"
           "zk_lib_cell obuf IOB {\n\tI=DOUT\n\tO=PAD\n} {\n} {\n\t+f \"O = I\"\n}\n"
           "set ZkPinInfo(LE) {a:I b:I c:I d:I clk:I r:I s:I y:O q:O I:I O:O}\n";
}

std::string cell(const std::string& type, const std::string& name, const std::string& pins)
{
    return "  \\$" + type + "  " + name + " (\n" + pins + "\n  );\n";
}

bool flag(const CellInstance* e, const char* name)
{
    const Flag* v = e->flags.getByNameC(String(name));
    return v && v->value;
}

std::string functionOf(const CellInstance* e)
{
    return e->functions.empty() ? "<none>" : e->functions.front().second.c_str();
}

} // namespace

class NbRun : public NbPreparation
{
protected:
    // Reads the netlist and runs the passes before the NB preparation.
    void prepare(const std::string& netlist, const std::string& settings = nbSettings(), const std::string& extra = "")
    {
        readOnly(netlist, settings, ioLibrary() + extra);
        quiet([&] {
            findGlobalControlSignals(g_api);
            acceptAssigns(g_api);
        });
    }

    template <typename Body>
    std::string quiet(Body body)
    {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        body();
        return testing::internal::GetCapturedStdout();
    }

    // Lists the net as an input clock (a port that also feeds logic is not
    // found as one).
    void makeClock(const char* name)
    {
        if (io_list_get_by_name(g_api->clocks, name))
            return;
        CellPort clock;
        clock.name = strCopy(name);
        clock.direction = CellPort::INPUT;
        clock.role = CellPort::CLOCK;
        io_list_push_back(g_api->clocks, &clock);
    }

    // The elements, IO cells and ports with their pins' nets.
    std::string netlistDump()
    {
        std::string text;
        for (CellInstanceList* list : {&g_api->elements, &g_api->ioElements, &g_api->macros}) {
            for (const CellInstance& e : *list) {
                text += std::string(e.name.c_str()) + " " + e.type.c_str() + " " + e.table.c_str() + ":";
                for (const clist_io* pins : {e.inputs, e.outputs}) {
                    for (const CellPort* p = pins->head; p; p = p->next)
                        text += std::string(" ") + (p->name ? p->name : "") + "=" + (p->wireName ? p->wireName : "");
                }
                text += "\n";
            }
        }
        for (const CellPort* p = g_api->modulePorts->head; p; p = p->next)
            text += std::string("port ") + p->name + "\n";
        return text;
    }

    std::size_t countType(const char* text)
    {
        std::size_t n = 0;
        for (const CellInstance& e : g_api->elements)
            n += e.type.contains(String(text));
        return n;
    }
};

TEST_F(NbRun, FlipFlopTypes)
{
    // f1: data, clock from the clock port, reset and set; f2: a clock made
    // by logic; f3: data on GND; f4: reset only (data on GND); f5: set only;
    // f6: a reset that loads 1, which is a set.
    const std::string netlist = moduleText(
        "m", {"input clk", "input d", "input r", "input s", "input e", "output [5:0] q"},
        "  wire lc;\n" + lutCell("g", "4'h8", "{ d, e }", "lc") +
            cell("_DFFSR_PPP_", "f1", "    .C(clk),\n    .S(s),\n    .R(r),\n    .D(d),\n    .Q(q[0])") +
            dffCell("f2", "lc", "d", "q[1]") + dffCell("f3", "clk", "1'b0", "q[2]") +
            dffCell("f4", "clk", "1'b0", "q[3]", "r") +
            cell("_DFFSR_PPP_", "f5", "    .C(clk),\n    .S(s),\n    .R(1'b0),\n    .D(d),\n    .Q(q[4])") +
            cell("_DFF_PP1_", "f6", "    .C(clk),\n    .D(d),\n    .Q(q[5]),\n    .R(s)"));
    prepare(netlist);
    // f5's reset input is tied off: it has a set pin only.
    CellInstance* f5 = element("f5");
    removeLutFromWireTable(g_api, f5);
    io_list_erase(f5->inputs, io_list_get_by_name(f5->inputs, "r"));
    addLutPortsToWireTable(g_api, f5);
    io_list_erase(g_api->clocks, io_list_get_by_name(g_api->clocks, "lc"));
    struct Case
    {
        const char* name;
        const char* type;
        const char* function;
        std::vector<const char*> flagsOn;
        std::vector<const char*> flagsOff;
        const char* clockCell;
    } cases[] = {
        {"f1", "nb_dffgclrs", "( !/clk & q & !r) | (/clk & d & !r) | (s & !r)", {"c_CLK", "c_GR", "c_LUT<4>"},
         {"c_GCLK", "c_LUT<0>", "c_LUT<3>", "c_LUT<5>", "c_F", "c_IN"}, "GCLK"},
        {"f2", "nb_dfflc", "!/clk & q | /clk & d", {}, {"c_CLK", "c_GCLK", "c_GR", "c_F"}, "CLK"},
        {"f3", "nb_dffgc_gnd", "!/clk & q", {"c_CLK", "c_F", "c_IN"}, {"c_GR"}, "GCLK"},
        {"f4", "nb_dffgclr_gnd", "( !/clk & q & !r)", {"c_GR", "c_F", "c_IN", "c_LUT<4>"}, {"c_LUT<1>"}, "GCLK"},
        {"f5", "nb_dffgcs", "(!/clk & q) | (/clk & d) | s", {"c_CLK"}, {"c_GR", "c_F"}, "GCLK"},
        {"f6", "nb_dffgcs", "(!/clk & q) | (/clk & d) | s", {"c_CLK"}, {"c_GR", "c_F"}, "GCLK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellInstance* f = element(c.name);
        ASSERT_NE(f, nullptr);
        checkTypeOfDff_NB(g_api, f);
        EXPECT_EQ(f->type, String(c.type));
        EXPECT_EQ(f->functions.size(), 1u);
        EXPECT_EQ(functionOf(f), c.function);
        EXPECT_EQ(f->functions.front().first, String("q"));
        for (const char* on : c.flagsOn)
            EXPECT_TRUE(flag(f, on)) << on;
        for (const char* off : c.flagsOff)
            EXPECT_FALSE(flag(f, off)) << off;
        const CellPort* clk = io_list_get_by_name(f->inputs, "clk");
        ASSERT_NE(clk, nullptr);
        EXPECT_EQ(std::string(clk->cellName), c.clockCell);
    }
    EXPECT_EQ(io_list_get_by_name(element("f3")->inputs, "d"), nullptr);
    EXPECT_EQ(pinWire(element("f6"), "s"), "s");
    EXPECT_EQ(io_list_get_by_name(element("f6")->inputs, "r"), nullptr);
    EXPECT_EQ(net("GND")->loadCount, 0u);
    EXPECT_EQ(wireTableProblems(g_api), "");

    // A flip-flop without inputs stops the run.
    CellInstance* f = element("f2");
    removeLutFromWireTable(g_api, f);
    io_list_clear(f->inputs);
    auto [status, out] = expectStop([&] { checkTypeOfDff_NB(g_api, f); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: Cannot check DFF type: f2\n");
}

// Reset and set pins that act when low get the inverse of their net: one
// LUT per net for all such pins, or the netlist's own inverter; the
// flip-flop is then typed as one of active-high pins.
TEST_F(NbRun, ActiveLowPinsAreInverted)
{
    const std::string netlist = moduleText(
        "m", {"input clk", "input rn", "input sn", "input x", "input d", "output [3:0] q"},
        "  wire nx;\n" + lutCell("inv", "2'h1", "x", "nx") +
            cell("_DFF_PN0_", "f1", "    .C(clk),\n    .D(d),\n    .Q(q[0]),\n    .R(rn)") +
            cell("_DFF_PN1_", "f2", "    .C(clk),\n    .D(d),\n    .Q(q[1]),\n    .R(sn)") +
            cell("_DFFSR_PNN_", "f3", "    .C(clk),\n    .S(sn),\n    .R(rn),\n    .D(d),\n    .Q(q[2])") +
            cell("_DFF_PN0_", "f4", "    .C(clk),\n    .D(d),\n    .Q(q[3]),\n    .R(x)"));
    prepare(netlist);
    const std::size_t before = g_api->elements.size();
    quiet([&] { checkTypeOfDff_NB(g_api); });
    EXPECT_EQ(element("f1")->type, String("nb_dffgclr"));
    EXPECT_EQ(element("f2")->type, String("nb_dffgcs"));
    EXPECT_EQ(element("f3")->type, String("nb_dffgclrs"));
    EXPECT_EQ(element("f4")->type, String("nb_dffgclr"));
    EXPECT_EQ(pinWire(element("f1"), "r"), "rn_INV");
    EXPECT_EQ(pinWire(element("f3"), "r"), "rn_INV");
    EXPECT_EQ(pinWire(element("f2"), "s"), "sn_INV");
    EXPECT_EQ(pinWire(element("f3"), "s"), "sn_INV");
    EXPECT_EQ(pinWire(element("f4"), "r"), "nx");
    // Two LUTs added, each the netlist's inverter on its own net.
    EXPECT_EQ(g_api->elements.size(), before + 2);
    for (const char* name : {"rn", "sn"}) {
        const CellInstance* lut = element((std::string(name) + "_INV_LUT").c_str());
        ASSERT_NE(lut, nullptr) << name;
        EXPECT_EQ(lut->type, element("inv")->type);
        EXPECT_EQ(lut->table, element("inv")->table);
        EXPECT_EQ(functionOf(lut), functionOf(element("inv")));
        EXPECT_EQ(pinWire(lut, "a"), name);
        EXPECT_EQ(net((std::string(name) + "_INV").c_str())->driver, lut);
    }
    EXPECT_EQ(net("rn")->loadCount, 1u);
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// A DFF template that names the data pin D: the flip-flop still has data.
TEST_F(NbRun, DataPinOfAnotherName)
{
    prepare(moduleText("m", {"input clk", "input d", "output q"}, dffCell("f", "clk", "d", "q")), nbSettings("NB", "D"));
    checkTypeOfDff_NB(g_api, element("f"));
    EXPECT_EQ(element("f")->type, String("nb_dffgc"));
    EXPECT_EQ(functionOf(element("f")), "!/clk & q | /clk & d");
}

TEST_F(NbRun, LibraryFlipFlops)
{
    const std::string netlist = moduleText("m", {"input clk", "input d", "input r", "output q"},
                                           dffCell("f", "clk", "d", "q", "r"));
    // The library elements in order; the flip-flop matches when its clock
    // pin is dropped (a clock pin never matches a clock input).
    struct Case
    {
        const char* library;
        bool withClock;
        const char* type;
    } cases[] = {
        {"zk_lib_cell reg1 LE {\n\td=D\n\tclk=CLK\n\tr=R\n\tq=Q\n} {\n} {\n\t+f \"q = d\"\n}\n"
         "set ZkPinInfo(LE) {d:I clk:I r:I q:O}\n",
         true, "nb_dffgclr"},
        {"zk_lib_cell reg2 LE {\n\td=D\n\tr=R\n\tq=Q\n} {\n} {\n\t+f \"q = d\"\n}\n", false, "reg2"},
        {"zk_lib_cell reg3 LE {\n\td=D\n\tr=R\n\tq=Q\n} {\n} {\n\t+f \"q = d\"\n\t+f \"q = r\"\n}\n"
         "zk_lib_cell reg2 LE {\n\td=D\n\tr=R\n\tq=Q\n} {\n} {\n\t+f \"q = d\"\n}\n",
         false, "nb_dfflr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        run("zkm_destroy");
        prepare(netlist, nbSettings(), c.library);
        CellInstance* f = element("f");
        if (!c.withClock) {
            removeLutFromWireTable(g_api, f);
            io_list_erase(f->inputs, io_list_get_by_name(f->inputs, "clk"));
            addLutPortsToWireTable(g_api, f);
        }
        checkTypeOfDff_NB(g_api, f);
        EXPECT_EQ(f->type, String(c.type));
    }
}

// The yosys OR of GRESET and rst lands on inputs a and b: no OR the pass
// knows, so it warns and leaves the netlist as it was.
TEST_F(NbRun, GlobalResetBehindAnUnknownOr)
{
    const std::string netlist =
        moduleText("m", {"input clk", "input GRESET", "input rst", "input d", "output q"},
                   "  wire r;\n" + lutCell("o", "4'hE", "{ rst, GRESET }", "r") + dffCell("f", "clk", "d", "q", "r"));
    prepare(netlist);
    const std::string before = netlistDump();
    const std::string out = quiet([&] { checkForGlobalReset_NB(g_api); });
    EXPECT_EQ(out, "Warning: The circuit has GRESET pin. The name is reserved for global reset pin. Global reset "
                   "resynthesis will be applied.\n"
                   "Warning: GRESET conected to o(" +
                       std::string(element("o")->type.c_str()) +
                       "). It can be connected only to OR2 or OR3 function element or directly to DFF. GRESET "
                       "resynthesis aborted.\n");
    EXPECT_EQ(netlistDump(), before);
    EXPECT_EQ(g_api->globalResetNet, String("GRESET"));
}

// The OR rewrites: the flip-flops' reset comes from the OR's other inputs.
TEST_F(NbRun, GlobalResetOrRewritesKeepTheLogic)
{
    // o reads x, y, z on a, b, c (in this order); f and g reset by its output.
    const std::string netlist = moduleText(
        "m", {"input clk", "input GRESET", "input x", "input y", "input z", "input d", "output [1:0] q"},
        "  wire r;\n" + lutCell("o", "8'hFE", "{ x, y, z }", "r") + dffCell("f", "clk", "d", "q[0]", "r") +
            dffCell("g", "clk", "d", "q[1]", "r"));
    const char* nets[] = {"x", "y", "z"};
    for (int onR = 0; onR < 3; ++onR) {
        for (bool three : {false, true}) {
            SCOPED_TRACE(std::to_string(onR) + (three ? " OR3" : " OR2"));
            run("zkm_destroy");
            prepare(netlist);
            CellInstance* o = element("o");
            ASSERT_EQ(pinWire(o, "a"), "x");
            ASSERT_EQ(pinWire(o, "c"), "z");
            // OR2 on b and c (a unused); OR3 on all three. GRESET replaces
            // one of the inputs the OR reads.
            if (!three && onR == 0)
                continue;
            o->table = three ? "01111111" : "01110111";
            const char* pins[] = {"a", "b", "c"};
            connectPinToWire(g_api, o, io_list_get_by_name(o->inputs, pins[onR]), "GRESET");
            quiet([&] { checkForGlobalReset_NB(g_api); });
            EXPECT_EQ(net("GRESET")->loadCount, 0u);
            EXPECT_EQ(io_list_get_by_name(g_api->modulePorts, "GRESET"), nullptr);
            EXPECT_EQ(wireTableProblems(g_api), "");
            std::vector<std::string> others;
            for (int k = three ? 0 : 1; k < 3; ++k) {
                if (k != onR)
                    others.push_back(nets[k]);
            }
            if (!three) {
                EXPECT_EQ(element("o"), nullptr);
                for (const char* f : {"f", "g"})
                    EXPECT_EQ(pinWire(element(f), "r"), others.front()) << f;
                continue;
            }
            o = element("o");
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->inputs->count, 2u);
            // The table over the remaining pins is the OR of their nets.
            for (int v = 0; v < 8; ++v) {
                bool expected = false;
                for (const CellPort* p = o->inputs->head; p; p = p->next) {
                    const int bit = 2 - (p->cellName[0] - 'A');
                    expected |= (v >> bit) & 1;
                }
                // Inputs no pin stands for must not matter.
                EXPECT_EQ(o->table[v] == '1', expected) << v << " " << o->table.c_str();
            }
            EXPECT_EQ(pinWire(element("f"), "r"), "r");
        }
    }
}

TEST_F(NbRun, GlobalResetOnRegisterPins)
{
    const std::string netlist = moduleText("m", {"input clk", "input GRESET", "input d", "output q"},
                                           dffCell("f", "clk", "d", "q", "GRESET"));
    prepare(netlist);
    CellInstance* f = element("f");
    checkTypeOfDff_NB(g_api, f);
    ASSERT_EQ(f->type, String("nb_dffgclr"));
    quiet([&] { checkForGlobalReset_NB(g_api); });
    EXPECT_EQ(f->type, String("nb_dffgc"));
    EXPECT_EQ(functionOf(f), "( !/clk & q ) | (/clk & d )");
    EXPECT_EQ(io_list_get_by_name(f->inputs, "r"), nullptr);
    EXPECT_FALSE(f->usesLut);
    EXPECT_EQ(wireTableProblems(g_api), "");
    EXPECT_EQ(io_list_get_by_name(g_api->modulePorts, "GRESET"), nullptr);
}

// A reset that acts when low on the global reset would hold its register in
// reset once the net is gone: NB2 (yosys's type) and NB (behind its
// inverter) refuse the rewrite.
TEST_F(NbRun, GlobalResetOnActiveLowResetIsKept)
{
    const std::string netlist =
        moduleText("m", {"input clk", "input GRESET", "input d", "output q"},
                   cell("_DFF_PN0_", "f", "    .C(clk),\n    .D(d),\n    .Q(q),\n    .R(GRESET)"));
    for (const char* mode : {"NB2", "NB"}) {
        SCOPED_TRACE(mode);
        run("zkm_destroy");
        prepare(netlist, nbSettings(mode));
        if (std::string(mode) == "NB")
            quiet([&] { checkTypeOfDff_NB(g_api); });
        const CellInstance* load = net("GRESET")->loads[0];
        const std::string before = netlistDump();
        const std::string out = quiet([&] { checkForGlobalReset_NB(g_api); });
        EXPECT_NE(out.find("Warning: GRESET conected to " + std::string(load->name.c_str()) + "(" +
                           load->type.c_str() + ")."),
                  std::string::npos)
            << out;
        EXPECT_EQ(netlistDump(), before);
    }
}

TEST_F(NbRun, ClockIntoLogicIsResynthesised)
{
    const std::string netlist =
        moduleText("m", {"input clk", "input e", "input d", "output y", "output q"},
                   lutCell("l", "4'h8", "{ clk, e }", "y") + dffCell("f", "clk", "d", "q"));
    prepare(netlist);
    makeClock("clk");
    CellInstance* l = element("l");
    ASSERT_EQ(pinWire(l, "a"), "clk");
    checkForClockLogic_NB(g_api);
    const CellPort* gclk = io_list_get_by_cellName(l->inputs, "GCLK");
    ASSERT_NE(gclk, nullptr);
    EXPECT_EQ(std::string(gclk->wireName), "clk");
    EXPECT_TRUE(flag(l, "c_GCLK"));
    EXPECT_TRUE(l->type.endsWith(String("_gc"))) << l->type.c_str();
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// Clock buffers: the pass ends whatever the library's buffer pins are
// called, with one buffer per clocked input.
TEST_F(NbRun, ClockBuffersEnd)
{
    // l reads the clock on a; f reads it on its data pin.
    const std::string netlist =
        moduleText("m", {"input clk", "input e", "output y", "output q"},
                   lutCell("l", "4'h8", "{ clk, e }", "y") + dffCell("f", "clk", "clk", "q"));
    struct Case
    {
        const char* library;
        bool resynthesis;
        const char* bufferType;
        std::size_t buffers;
    } cases[] = {
        // Without a library buffer: a LUT buffer typed "buf", its input on GCLK.
        {"", true, "bufGCLK", 1},
        {"zk_lib_cell nb_buf_gc LE {\n\tGCLK=GCLK\n\tO=O\n} {\n} {\n}\nset ZkPinInfo(LE) {GCLK:I O:O}\n", false,
         "nb_buf_gc", 2},
        {"zk_lib_cell nb_buf_gc LE {\n\tI=I\n\tO=O\n} {\n} {\n}\n", false, "nb_buf_gc", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        run("zkm_destroy");
        prepare(netlist, nbSettings() + "zkm_nbSetResynthesisEnabled " + (c.resynthesis ? "1" : "0") + "\n",
                c.library);
        makeClock("clk");
        const std::size_t before = g_api->elements.size();
        checkForClockLogic_NB(g_api);
        EXPECT_EQ(g_api->elements.size(), before + c.buffers);
        EXPECT_EQ(countType(c.bufferType), c.buffers);
        const CellPort* data = io_list_get_by_name(element("f")->inputs, "d");
        EXPECT_NE(std::string(data->wireName).find("_CLOCK_WIRE"), std::string::npos) << data->wireName;
        EXPECT_EQ(wireTableProblems(g_api), "");
    }
}

TEST_F(NbRun, Nb2ClockLogic)
{
    // Three clocks into one LUT: no free local clock input.
    const std::string three =
        moduleText("m", {"input c1", "input c2", "input c3", "output y", "output [2:0] q"},
                   lutCell("l", "8'h80", "{ c3, c2, c1 }", "y") + dffCell("f1", "c1", "y", "q[0]") +
                       dffCell("f2", "c2", "y", "q[1]") + dffCell("f3", "c3", "y", "q[2]"));
    prepare(three, nbSettings("NB2"));
    for (const char* c : {"c1", "c2", "c3"})
        makeClock(c);
    auto [status, out] = expectStop([&] { checkForClockLogic_NB(g_api); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: The resynthesis can't be performed. There is no free input of the element (l) to which the "
                   "wire 'c3' can be reconnected.\n");

    // A library local-clock buffer whose type only contains "_buf_ctrc" and
    // whose input is I: the pass ends.
    const std::string netlist = moduleText("m", {"input clk", "input e", "output y", "output q"},
                                           lutCell("l", "4'h8", "{ clk, e }", "y") + dffCell("f", "clk", "clk", "q"));
    for (bool resynthesis : {false, true}) {
        SCOPED_TRACE(resynthesis);
        run("zkm_destroy");
        prepare(netlist, nbSettings("NB2") + "zkm_nbSetResynthesisEnabled " + (resynthesis ? "1" : "0") + "\n",
                "zk_lib_cell nb2_buf_ctrc LE {\n\tI=I\n\tO=O\n} {\n} {\n}\n");
        makeClock("clk");
        checkForClockLogic_NB(g_api);
        EXPECT_EQ(countType("_buf_ctrc"), resynthesis ? 1u : 2u);
        EXPECT_EQ(wireTableProblems(g_api), "");
    }
}

TEST_F(NbRun, SetLogic)
{
    // f0 is set from the port s; f1..f4 share the set net n of LUT l.
    std::string body = "  wire n;\n" + lutCell("l", "4'h8", "{ a, b }", "n");
    body += cell("_DFFSR_PPP_", "f0", "    .C(clk),\n    .S(s),\n    .R(1'b0),\n    .D(d),\n    .Q(q[0])");
    for (int k = 1; k <= 4; ++k) {
        const std::string i = std::to_string(k);
        body += cell("_DFFSR_PPP_", "f" + i, "    .C(clk),\n    .S(n),\n    .R(1'b0),\n    .D(d),\n    .Q(q[" + i + "])");
    }
    prepare(moduleText("m", {"input clk", "input s", "input a", "input b", "input d", "output [4:0] q"}, body));
    checkForSetIO(g_api);
    const std::string setWire = pinWire(element("f0"), "s");
    EXPECT_NE(setWire.find("_SET_WIRE"), std::string::npos) << setWire;
    ASSERT_NE(net(setWire.c_str()), nullptr);
    EXPECT_EQ(pinWire(net(setWire.c_str())->driver, "a"), "s");
    EXPECT_EQ(pinWire(element("f1"), "s"), "n");
    for (int k = 1; k <= 3; ++k) {
        const std::string i = std::to_string(k);
        const CellInstance* copy = element(("l_COPY_" + i).c_str());
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_EQ(pinWire(copy, "y"), "n_COPY_" + i);
        EXPECT_EQ(pinWire(element(("f" + std::to_string(k + 1)).c_str()), "s"), "n_COPY_" + i);
    }
    EXPECT_EQ(element("l_COPY_4"), nullptr);
    EXPECT_EQ(wireTableProblems(g_api), "");
}
