// The next-state functions of the supported flip-flops and latches, checked
// against yosys's own cell models (simcells.v) for every combination of
// present state, data, reset, set and clock event.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NetlistTestSupport.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"

namespace {

// Each entry's position becomes the index that block() puts into signal names and start times. The
// name alone carries everything describe() learns about a cell, so a new entry must keep the
// pattern of letters between the last two underscores.
const char* const types[] = {"_DLATCH_P_",  "_DLATCH_N_",  "_DFF_N_",     "_DFF_P_",     "_DFF_NN0_",
                             "_DFF_NN1_",   "_DFF_NP0_",   "_DFF_NP1_",   "_DFF_PN0_",   "_DFF_PN1_",
                             "_DFF_PP0_",   "_DFF_PP1_",   "_DFFSR_NNN_", "_DFFSR_NNP_", "_DFFSR_NPN_",
                             "_DFFSR_NPP_", "_DFFSR_PNN_", "_DFFSR_PNP_", "_DFFSR_PPN_", "_DFFSR_PPP_"};

struct Cell
{
    std::string type;
    bool latch = false;
    char clock = 'P'; // clock edge, or latch enable level
    // Zero means the cell has no such pin. It is not the character '0', so block() can test the
    // field as a condition before wiring the pin.
    char reset = 0;   // polarity of R, 0 without
    char set = 0;     // polarity of S, 0 without
};

// Splits a type name into polarities. For _DFFSR_NPN_ the search from position 1 skips the leading
// underscore and finds the one at 6, so the letters are "NPN": clock N, set P, reset N. In
// _DFF_PN0_ the last letter is the value taken on reset, which is not stored.
Cell describe(const std::string& type)
{
    Cell c;
    c.type = type;
    const std::size_t at = type.find('_', 1) + 1; // the letters after the name
    const std::string letters = type.substr(at, type.size() - at - 1);
    c.latch = type.rfind("_DLATCH", 0) == 0;
    c.clock = letters[0];
    // This test has to come before the one on length: both families have three letters, but here
    // the second is the polarity of set, not of reset.
    if (type.rfind("_DFFSR", 0) == 0) {
        c.set = letters[1];
        c.reset = letters[2];
    } else if (letters.size() == 3) {
        c.reset = letters[1];
    }
    return c;
}

// The function text as a Verilog expression over the testbench's signals.
std::string expression(const std::string& function)
{
    std::string out;
    // No step in the loop header, because each branch moves i itself. A character that fits no
    // branch leaves the name empty and ends the walk with "UNKNOWN_", so the loop cannot stall.
    for (std::size_t i = 0; i < function.size();) {
        const char c = function[i];
        if (c == '(' || c == ')' || c == '&' || c == '|' || c == ' ') {
            out += c;
            ++i;
        } else if (c == '!') {
            out += '~';
            ++i;
        } else {
            std::string edge;
            // A slash or backslash before a name marks an edge. The name behind it is consumed but
            // not printed, so "/clk & d" becomes "rise & dd".
            if (c == '/' || c == '\\')
                edge = function[i++] == '/' ? "rise" : "fall";
            std::string name;
            while (i < function.size() && (std::isalnum(static_cast<unsigned char>(function[i])) || function[i] == '_'))
                name += function[i++];
            // The edge is tested first: the name that follows it is read as well, and clk would
            // otherwise turn into the level en.
            if (!edge.empty())
                out += edge;
            else if (name == "clk")
                out += "en";
            else if (name == "q")
                out += "q0";
            else if (name == "d")
                out += "dd";
            else if (name == "rst")
                out += "rr";
            else if (name == "set")
                out += "ss";
            else
                return "UNKNOWN_" + name;
        }
    }
    return out;
}

// Any character but 'P' counts as active low, and so would 0 for a missing pin. Callers therefore
// check that the pin exists first.
std::string inactive(char polarity)
{
    return polarity == 'P' ? "1'b0" : "1'b1";
}

std::string active(char polarity)
{
    return polarity == 'P' ? "1'b1" : "1'b0";
}

// A testbench block that walks every combination for one cell.
std::string block(const Cell& cell, const std::string& function, int index)
{
    std::ostringstream v;
    const std::string n = std::to_string(index);
    // All blocks share one module, so the pins and wires of each cell carry its index. The
    // registers q0, dd, rr, ss and ev are shared between blocks.
    const std::string c = "cell_c" + n, d = "cell_d" + n, r = "cell_r" + n, s = "cell_s" + n, q = "cell_q" + n;
    std::ostringstream pins;
    pins << (cell.latch ? ".E(" : ".C(") << c << "), .D(" << d << "), .Q(" << q << ")";
    if (cell.reset)
        pins << ", .R(" << r << ")";
    if (cell.set)
        pins << ", .S(" << s << ")";
    v << "  reg " << c << ", " << d << ", " << r << ", " << s << ";\n  wire " << q << ";\n";
    v << "  \\$" << cell.type << " cell" << n << " (" << pins.str() << ");\n";
    // Blocks start 1000 time units apart because they write the same shared registers. One pass
    // takes at most 8 units, so 32 passes need 256 and are over before the next block starts.
    v << "  initial begin : walk" << n << "\n    integer k;\n    #" << index * 1000 + 1 << ";\n";
    v << "    for (k = 0; k < 32; k = k + 1) begin\n";
    // The five bits of k are one combination, with ev lowest. For k = 19, binary 10011, q0 is 1,
    // dd 0, rr 0, ss 1 and ev 1.
    v << "      {q0, dd, rr, ss, ev} = k;\n";
    // Load the present state with reset and set inactive.
    v << "      " << r << " = " << (cell.reset ? inactive(cell.reset) : "1'b0") << "; " << s << " = "
      << (cell.set ? inactive(cell.set) : "1'b0") << ";\n";
    v << "      " << d << " = q0; #1;\n";
    // A latch takes q0 while enabled and holds it once closed. A flip-flop needs a full pulse from
    // the inactive level. Both end inactive, so that the later event is a real change of the clock
    // pin.
    if (cell.latch) {
        v << "      " << c << " = " << active(cell.clock) << "; #1; " << c << " = " << inactive(cell.clock) << "; #1;\n";
    } else {
        v << "      " << c << " = " << inactive(cell.clock) << "; #1; " << c << " = " << active(cell.clock) << "; #1; "
          << c << " = " << inactive(cell.clock) << "; #1;\n";
    }
    // The operator !== also tells x and z from 0 and 1, so an output that was never loaded counts
    // as an error instead of slipping through an unknown condition.
    v << "      if (" << q << " !== q0) begin errors = errors + 1; $display(\"" << cell.type
      << " cannot load %b\", q0); end\n";
    // Data, then reset and set (only ever asserted here), then the clock event.
    v << "      " << d << " = dd; #1;\n";
    // The pin gets the raw level rr, not "asserted or not". For a reset of polarity N, rr = 0
    // asserts it, so the function's own inversion is tested too.
    if (cell.reset)
        v << "      " << r << " = rr; #1;\n";
    if (cell.set)
        v << "      " << s << " = ss; #1;\n";
    v << "      if (ev) begin " << c << " = " << active(cell.clock) << "; end\n      #1;\n";
    // These must be set before the function is evaluated. Only the edge that the clock letter
    // names can be 1, while en is the pin's level: for _DLATCH_N_ an event gives en = 0, and a
    // function with !clk reads true.
    v << "      rise = ev && " << (cell.clock == 'P' ? "1" : "0") << "; fall = ev && "
      << (cell.clock == 'N' ? "1" : "0") << "; en = ev ? " << active(cell.clock) << " : " << inactive(cell.clock)
      << ";\n";
    // Unused pins read as their inactive level.
    if (!cell.reset)
        v << "      rr = 0;\n";
    if (!cell.set)
        v << "      ss = 0;\n";
    v << "      expected = " << expression(function) << ";\n";
    v << "      checked = checked + 1;\n";
    v << "      if (" << q << " !== expected) begin errors = errors + 1; $display(\"" << cell.type
      << " q0=%b d=%b r=%b s=%b ev=%b: %b, function gives %b\", q0, dd, rr, ss, ev, " << q
      << ", expected); end\n";
    v << "    end\n  end\n";
    return v.str();
}

} // namespace

// Parses a netlist with one instance of each type, takes the function stored with each instance,
// and has iverilog compare it with the cell model in a generated testbench.
TEST(FlipFlops, NextStateFunctionsMatchTheCellModels)
{
    g_workingMode = SKETCH;
    QuildaApi* api = new QuildaApi();
    api->leCells.push_back(String("LE"));
    api->maxLutInputs = 4;
    api->dffTemplate.instanceType = 1;
    // The lower-case names are the ones expression() can translate. A pin under another name that
    // turned up in a function would give UNKNOWN_ and fail the check below.
    api->dffTemplate.pins.push_back(templatePin("clk", "CLK", 1, CellPort::CLOCK));
    api->dffTemplate.pins.push_back(templatePin("d", "D", 1, CellPort::DATA));
    api->dffTemplate.pins.push_back(templatePin("rst", "RST", 1, CellPort::RESET));
    api->dffTemplate.pins.push_back(templatePin("set", "SET", 1, CellPort::SET));
    api->dffTemplate.pins.push_back(templatePin("q", "Q", 2, CellPort::DATA));

    std::string netlist = "module top(c, d, r, s);\n";
    for (const char* type : types) {
        const Cell cell = describe(type);
        // Gives, for example, "\$_DFF_P_ r_DFF_P_ (.C(c), .D(d), .Q(q_DFF_P_));". The blank after
        // the type is needed because it ends a Verilog escaped name, and the instance is later
        // looked up as "r" plus the type.
        netlist += std::string("  \\$") + type + " r" + type + " (" + (cell.latch ? ".E(c)" : ".C(c)") + ", .D(d), .Q(q" +
                   type + ")" + (cell.reset ? ", .R(r)" : "") + (cell.set ? ", .S(s)" : "") + ");\n";
    }
    netlist += "endmodule\n";
    FILE* file = std::tmpfile();
    std::fwrite(netlist.data(), 1, netlist.size(), file);
    // C requires a repositioning between writing and reading the same stream, and the parser has
    // to start at the first byte.
    std::rewind(file);
    parseFile(api, file);
    std::fclose(file);

    std::ostringstream tb;
    tb << "`timescale 1ns/1ps\nmodule tb;\n  reg q0, dd, rr, ss, ev, rise, fall, en, expected;\n"
       << "  integer errors = 0, checked = 0;\n";
    int index = 0;
    for (const char* type : types) {
        const CellInstance* element = api->elements.getByName(String("r") + type);
        ASSERT_NE(element, nullptr) << type;
        ASSERT_EQ(element->type, type);
        ASSERT_EQ(element->functions.size(), 1u);
        const std::string function = element->functions.front().second;
        ASSERT_EQ(expression(function).find("UNKNOWN"), std::string::npos) << function;
        tb << block(describe(type), function, index++);
    }
    // With 20 types this is time 20010. The last block starts at 19001 and is done by 19257, so
    // the totals are printed after all blocks have finished.
    tb << "  initial begin\n    #" << index * 1000 + 10 << ";\n"
       << "    $display(\"checked %0d errors %0d\", checked, errors);\n    $finish;\n  end\nendmodule\n";
    delete api;
    g_api = nullptr;

    const std::string dir = std::string(TERRANT_BINARY_DIR) + "/quilda_flip_flops";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before iverilog opens it.
    std::ofstream(dir + "/tb.v") << tb.str();
    const Outcome run = runCommand("iverilog -g2005 -o '" + dir + "/sim' '" + dir + "/tb.v' /usr/share/yosys/simcells.v" +
                                   " && vvp -n '" + dir + "/sim'");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string& out = run.out;
    // 20 types times 32 combinations. Checking the count as well as the errors catches a block
    // that never ran, and the number must change with the list of types.
    EXPECT_NE(out.find("checked 640 errors 0"), std::string::npos) << out;
}
