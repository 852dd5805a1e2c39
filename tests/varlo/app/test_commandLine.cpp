// The grammar of Varlo's command line.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Skipping empty parts makes an empty line an empty list and lets repeated spaces count as one.
// The program name is not in the list, unlike in the arrays passed to isVersionQuery below.
CommandLine parse(const QString& line)
{
    return parseCommandLine(line.split(' ', Qt::SkipEmptyParts));
}

// The batch folder comes last with an empty default, so only the rows that expect one have to name
// it.
CommandLine expect(QStringList in, QStringList place, QString chip, QString lib, QString top, bool pp,
                   QString batch = QString())
{
    CommandLine c;
    c.batchFolder = batch;
    c.inputFiles = in;
    c.placementFiles = place;
    c.chipName = chip;
    c.libraryFile = lib;
    c.topModule = top;
    c.pinPlanner = pp;
    return c;
}

} // namespace

TEST(CommandLine, Grammar)
{
    // Repeated -i and -p add to their lists, while a repeated -c, -l, -top or -batch replaces the
    // value. In "-top -pp" the second word becomes the module name and pp stays false, but "-c -i
    // a.v" leaves the chip empty and still reads the file.
    const struct {
        const char* line;
        CommandLine want;
    } cases[] = {
        {"", expect({}, {}, "", "", "", false)},
        {"-i -pp", expect({}, {}, "", "", "", true)},
        {"-i", expect({}, {}, "", "", "", false)},
        {"-i a.v -i b.v", expect({"a.v", "b.v"}, {}, "", "", "", false)},
        {"-top -pp", expect({}, {}, "", "", "-pp", false)},
        {"-top", expect({}, {}, "", "", "", false)},
        {"-c A -c B", expect({}, {}, "B", "", "", false)},
        {"-v -pp", expect({}, {}, "", "", "", true)},
        {"-p x.inout.tcl -p y.macro.tcl -l lib.tcl -l lib2.tcl", expect({}, {"x.inout.tcl", "y.macro.tcl"}, "", "lib2.tcl", "", false)},
        {"-i top.v -top top -l u.tcl -p a.inout.tcl -p a.macro.tcl -c K1C100 -pp",
         expect({"top.v"}, {"a.inout.tcl", "a.macro.tcl"}, "K1C100", "u.tcl", "top", true)},
        {"foo -x -i a.v bar", expect({"a.v"}, {}, "", "", "", false)},
        {"-c -i a.v", expect({"a.v"}, {}, "", "", "", false)},
        {"-top t -top", expect({}, {}, "", "", "", false)},
        {"-I a.v -PP", expect({}, {}, "", "", "", false)},   // case-sensitive
        {"-c K -pp -batch out", expect({}, {}, "K", "", "", true, "out")},
        {"-batch -pp", expect({}, {}, "", "", "", true)},
        {"-batch a -batch b", expect({}, {}, "", "", "", false, "b")},
    };
    // EXPECT_TRUE lets the remaining rows run after a mismatch, and the streamed line tells which
    // row failed.
    for (const auto& k : cases)
        EXPECT_TRUE(parse(k.line) == k.want) << k.line;
}

TEST(CommandLine, VersionQueryOnlyAlone)
{
    // The program name is element 0, so a count of 2 means exactly one argument.
    const char* v[] = {"varlo", "-v"};
    const char* version[] = {"varlo", "--version"};
    const char* two[] = {"varlo", "-v", "-pp"};
    const char* upper[] = {"varlo", "-V"};
    EXPECT_TRUE(isVersionQuery(2, v));
    EXPECT_TRUE(isVersionQuery(2, version));
    EXPECT_FALSE(isVersionQuery(3, two));
    EXPECT_FALSE(isVersionQuery(2, upper));
}
