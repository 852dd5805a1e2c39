// Lexer table: choice by file suffix and the keyword sets.
#include "editor/LexersFabric.h"

#include <gtest/gtest.h>

// Checks how a lexer is picked, by file name or by its own name, and which keyword sets it holds.
// Both ways end in the "default" lexer, which has no keywords, when nothing fits, so callers get a
// usable lexer for any of the inputs tried here. Each test builds its own table of lexers and only
// reads from it.
TEST(Lexers, ChosenBySuffixCaseSensitively)
{
    const LexersFabric fabric;
    // Only the last suffix of the file name counts, with case: "cpu.vhd.bak" and "TOP.V" get the
    // default lexer, and the dot in the directory "dir.v" is not taken for a suffix.
    const struct {
        const char* file;
        const char* lexer;
    } cases[] = {
        {"top.v", "verilog"},        {"/p/rtl/top.sv", "verilog"}, {"defs.vh", "verilog"},
        {"pkg.svh", "verilog"},      {"cpu.vhd", "vhdl"},          {"cpu.vhdl", "vhdl"},
        {"run.tcl", "tcl"},          {"TOP.V", "default"},         {"cpu.vhd.bak", "default"},
        {"constraints.sdc", "default"}, {"Makefile", "default"},   {"dir.v/Makefile", "default"},
        {"", "default"},             {"top.", "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fabric.getLexerForFile(c.file).getName().toStdString(), c.lexer) << c.file;
}

TEST(Lexers, ByNameWithDefaultFallback)
{
    const LexersFabric fabric;
    EXPECT_EQ(fabric.getLexer("console").getName(), "console");
    EXPECT_EQ(fabric.getLexer("nope").getName(), "default");
    EXPECT_EQ(fabric.getLexer("").getName(), "default");
    EXPECT_TRUE(fabric.getLexer("default").getKeyWords(0).isEmpty());
    // A set number with no words gives an empty list, also when it lies between filled sets, as
    // set 1 of "vhdl" does.
    EXPECT_TRUE(fabric.getLexer("verilog").getKeyWords(6).isEmpty());
    EXPECT_TRUE(fabric.getLexer("vhdl").getKeyWords(1).isEmpty());
    EXPECT_TRUE(Lexer().getKeyWords(0).isEmpty());
    EXPECT_EQ(Lexer().getName(), "default");
}

// Sizes, first and last words of every set as listed: a typo in the literal
// lists changes one of them.
TEST(Lexers, KeywordSets)
{
    const LexersFabric fabric;
    const struct {
        const char* lexer;
        int set;
        int size;
        const char* first;
        const char* last;
    } sets[] = {
        {"console", 0, 2, "error", "ERROR"},
        {"console", 1, 2, "warning", "WARNING"},
        {"console", 2, 4, "STARTING", "OK"},
        {"verilog", 0, 217, "always", "within"},
        {"verilog", 1, 23, "and", "cmos"},
        {"vhdl", 0, 123, "access", "ror"},
        {"vhdl", 2, 16, "high", "transaction"},
        {"vhdl", 3, 35, "now", "to_01"},
        {"vhdl", 4, 17, "std", "vital_timing"},
        {"vhdl", 5, 32, "boolean", "signed"},
        {"tcl", 0, 238, "Tcl_DumpActiveMemory", "v_"},
    };
    for (const auto& s : sets) {
        const QStringList words = fabric.getLexer(s.lexer).getKeyWords(s.set);
        SCOPED_TRACE(std::string(s.lexer) + " set " + std::to_string(s.set));
        // Must stop the test on a wrong size: first() and last() below may not be called on an
        // empty list.
        ASSERT_EQ(words.size(), s.size);
        EXPECT_EQ(words.first(), s.first);
        EXPECT_EQ(words.last(), s.last);
        // A missing or doubled separator in a list would show up as an empty word or one with a
        // space inside.
        for (const QString& w : words)
            EXPECT_FALSE(w.isEmpty() || w.contains(' ')) << w.toStdString();
    }
    const QStringList verilog = fabric.getLexer("verilog").getKeyWords(0);
    for (const char* w : {"module", "endmodule", "always_ff", "logic", "rtran", "wire"})
        EXPECT_TRUE(verilog.contains(w)) << w;
    EXPECT_TRUE(fabric.getLexer("tcl").getKeyWords(0).contains("pkg::create"));
}
