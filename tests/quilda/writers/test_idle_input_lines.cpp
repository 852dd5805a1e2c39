// Input bus bits nothing reads stay indexes through the Verilog model, its
// testbench and the graph: the files written from them are the files
// written after the bits are made ports, nets and IO cells again.
#include "../passes/MapTestSupport.h"

namespace {

// Buses of at least 64 bits are held as indexes. Several buses whose IO
// cells sort among each other and among the other IO cells (clk, s, y),
// descending and ascending ranges, a range not starting at 0.
std::string severalBuses()
{
    return "module wide(clk, a, b, c, s, y, q);\n"
           "  input clk;\n  input [99:7] a;\n  input [0:70] b;\n  input [63:0] c;\n  input s;\n"
           "  output [1:0] y;\n  output q;\n" +
           lutCell("l0", "4'h6", "{a[50], a[7]}", "y[0]") + lutCell("l1", "4'h8", "{b[3], s}", "y[1]") +
           dffCell("r0", "clk", "a[99]", "q") + "endmodule\n";
}

// One bus (its bits are taken in runs between the other IO cells, longer
// than one run of the writers): its IO cells sort between those of l and ma.
std::string oneBus()
{
    return "module one(l, m, ma, y);\n  input l;\n  input [4999:0] m;\n  input ma;\n  output [1:0] y;\n" +
           lutCell("l0", "4'h6", "{m[150], l}", "y[0]") + lutCell("l1", "4'h8", "{m[0], ma}", "y[1]") + "endmodule\n";
}

std::string withoutDates(const std::string& text)
{
    std::string kept;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(from, end - from);
        if (line.find("Date/Time") == std::string::npos)
            kept += line;
        from = end;
    }
    return kept;
}

} // namespace

class IdleInputLines : public MapTest
{
protected:
    // Maps the netlist and writes every file with the suffix; `change` runs
    // on the mapped design first. Returns the files' texts.
    std::vector<std::string> files(const std::string& netlist, const std::string& suffix, bool materialize,
                                   void (*change)(QuildaApi*))
    {
        map(netlist);
        run("zkm_genZkFiles -n {" + path("t" + suffix) + "} -l {" + path("l" + suffix) + "}");
        EXPECT_FALSE(g_api->idleInputs.empty());
        if (change)
            change(g_api);
        if (materialize)
            materializeIdleInputs(g_api);
        run("zkm_genVerilog -n {" + path("m" + suffix) + "} -g {" + path("g" + suffix) + "} -t {" + path("tb" + suffix) +
            "} --mode 15");
        run("zkm_genDot {" + path("d" + suffix) + "}");
        // The Tcl netlist again, after the model and the graph.
        run("zkm_genZkFiles -n {" + path("t2" + suffix) + "} -l {" + path("l" + suffix) + "}");
        std::vector<std::string> texts;
        for (const char* name : {"t", "m", "g", "tb", "d", "t2"})
            texts.push_back(withoutDates(readText(path(name + suffix))));
        run("zkm_destroy");
        return texts;
    }
};

TEST_F(IdleInputLines, FilesAreThoseOfTheBitsAsObjects)
{
    const struct
    {
        const char* name;
        std::string netlist;
        void (*change)(QuildaApi*);
    } cases[] = {
        {"several buses", severalBuses(), nullptr},
        {"one bus", oneBus(), nullptr},
        // A prototype whose type holds its own index: its lines cannot
        // stand for the other bits', which are written from objects.
        {"type holding the index", oneBus(),
         [](QuildaApi* api) {
             for (const CellInstance* io : idleInputPrototypes(api)) {
                 const std::string index = std::to_string(api->idleInputs.buses[0].prototype);
                 const_cast<CellInstance*>(io)->type = String("ibuf_" + index + "_[" + index + "]");
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> held = files(c.netlist, ".held", false, c.change);
        const std::vector<std::string> objects = files(c.netlist, ".objects", true, c.change);
        ASSERT_EQ(held.size(), objects.size());
        const char* names[] = {"Tcl netlist", "model", "generated library", "testbench", "graph", "Tcl netlist after"};
        for (std::size_t k = 0; k < held.size(); ++k)
            EXPECT_EQ(held[k], objects[k]) << names[k];
        if (!c.change)
            EXPECT_EQ(held[0], held[5]) << "the Tcl netlist after the model is the one before";
    }
    // Every bit is listed: 2 of the 5000 bits of m are read, the 4998 others
    // have their IO cell in the model and a node in the graph.
    map(oneBus());
    run("zkm_genVerilog -n {" + path("one.v") + "} --mode 1");
    run("zkm_genDot {" + path("one.gv") + "}");
    const std::string model = readText(path("one.v")), graph = readText(path("one.gv"));
    const auto lines = [](const std::string& text, const std::string& start, const std::string& holding) {
        std::size_t n = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            n += line.rfind(start, 0) == 0 && line.find(holding) != std::string::npos ? 1 : 0;
        return n;
    };
    EXPECT_EQ(lines(model, "\tibuf \\ZK_BUF_m[", "(.I(m["), 5000u);
    EXPECT_EQ(lines(graph, "\t\"m[", "shape=cds"), 5000u);
    EXPECT_FALSE(g_api->idleInputs.empty()) << "the bits stay indexes";
}
