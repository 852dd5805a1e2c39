// The dot graph: Graphviz as the judge of the syntax, the rank order of a
// chain, hostile names, repeated calls and a chain too long for a
// recursive walk.
#include <chrono>

#include "../passes/MapTestSupport.h"
#include "writers/DotGraphWriter.h"
#include "ShiftRegisterModel.h"

namespace {

// Runs the command; its exit status, its output in `out`.
int shell(const std::string& command, std::string* out = nullptr)
{
    std::string text;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    const int status = pclose(p);
    if (out)
        *out = text;
    return status;
}

} // namespace

class DotGraph : public MapTest
{
protected:
    std::string generate(const std::string& name, int expected = TCL_OK)
    {
        std::string out;
        EXPECT_EQ(eval("zkm_genDot {" + path(name) + "}", &out), expected) << out;
        return out;
    }
    // nop parses the graph, dot lays it out, both without a word.
    void accepted(const std::string& name)
    {
        std::string out;
        EXPECT_EQ(shell("nop '" + path(name) + "' > /dev/null", &out), 0) << out;
        EXPECT_EQ(out, "");
        EXPECT_EQ(shell("dot -Tsvg '" + path(name) + "' > /dev/null", &out), 0) << out;
        EXPECT_EQ(out, "");
    }
};

TEST_F(DotGraph, ChainRanksByLevel)
{
    map(moduleText("chain", {"input in1", "output out1"},
                   "  wire n1;\n  wire n2;\n" + lutCell("l1", "2'h1", "in1", "n1") + lutCell("l2", "2'h1", "n1", "n2") +
                       lutCell("l3", "2'h1", "n2", "out1")));
    EXPECT_EQ(generate("c.gv"), "  Dot     ---> [OK] : " + path("c.gv") + "\n");
    accepted("c.gv");
    const std::string text = readText(path("c.gv"));
    const std::string ranks = text.substr(text.find("\t{ rank"));
    EXPECT_EQ(ranks, "\t{ rank = same; \"in1\";}\n"
                     "\t{ rank = same; \"ZK_BUF_in1\"; } \n"
                     "\t{ rank = same; \"l1\"; } \n"
                     "\t{ rank = same; \"l2\"; } \n"
                     "\t{ rank = same; \"l3\"; } \n"
                     "\t{ rank = same; \"ZK_BUF_out1\"; } \n"
                     "\t{ rank = same; \"out1\";}\n}\n");
    // The levels stay on the elements, which stay sorted by level; a second
    // call writes the same graph.
    std::string order;
    for (const CellInstance& e : g_api->elements)
        order += std::string(e.name) + ":" + std::to_string(e.markGlobalIndex) + " ";
    EXPECT_EQ(order, "l1:1 l2:2 l3:3 ");
    generate("c2.gv");
    EXPECT_EQ(readText(path("c2.gv")).substr(text.find("digraph")), text.substr(text.find("digraph")));
}

TEST_F(DotGraph, NamesAreQuoted)
{
    // A module named like a DOT keyword, pins and names with brackets,
    // quotes, braces and dollars (black-box mode keeps the hostile type).
    std::string netlist = readText(demoFile("cnt.gate.v"));
    netlist.replace(netlist.find("module cnt("), 11, "module node(");
    map(netlist);
    generate("node.gv");
    accepted("node.gv");
    EXPECT_NE(readText(path("node.gv")).find("digraph \"node\" {"), std::string::npos);
    run("zkm_destroy");

    map(readText(std::string(TERRANT_SOURCE_DIR) + "/tests/quilda/passes/data/adversarial.v"),
        "zkm_setBlackBoxMode 1\n" + sketchSettings("ZK"));
    generate("adv.gv");
    accepted("adv.gv");
    const std::string text = readText(path("adv.gv"));
    EXPECT_NE(text.find("\"\\\\q\\\"uo]te{\"[ label=\"{ {<I0>I0}|\\\\q\\\"uo]te\\{|{<O>O} }\" ]"), std::string::npos)
        << text;
    // Port bits keep their brackets: p$q[exit] and a node of that name.
    EXPECT_NE(text.find("\t\"\\\\p$q[exit]\" [label=\"\\\\p$q[exit]\" shape=cds]\n"), std::string::npos) << text;
}

TEST_F(DotGraph, Failures)
{
    map(readText(demoFile("cnt.gate.v")));
    EXPECT_EQ(generate("missing/c.gv", TCL_ERROR), "Unable to open file\n  Dot ---> [FAILED]\n");
}

// A shift register of 200000 flip-flops: the walk from the first input is
// as deep as the chain, which a recursive walk does not survive under the
// sanitizer.
TEST_F(DotGraph, LongShiftRegister)
{
    const int stages = 200000;
    QuildaApi& a = api();
    buildShiftRegister(a, stages);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(a.gen_dot(String(path("sr.gv"))), 0u);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string counts;
    ASSERT_EQ(shell("gc -n -e '" + path("sr.gv") + "'", &counts), 0) << counts;
    // Nodes: the 3 port bits and the flip-flops; edges: the chain from d to
    // q and the clock of each stage.
    long nodes = 0, edges = 0;
    ASSERT_EQ(std::sscanf(counts.c_str(), "%ld %ld", &nodes, &edges), 2) << counts;
    EXPECT_EQ(nodes, 3L + stages);
    EXPECT_EQ(edges, 2L * stages + 1);
    // The first walk ran down the whole chain from r0; the port pass then
    // set every further load of the clock net back to level 1.
    EXPECT_EQ(a.elements.back().markGlobalIndex, 1u);
    std::printf("dot graph of %d stages: %.2f s\n", stages, seconds);
}
