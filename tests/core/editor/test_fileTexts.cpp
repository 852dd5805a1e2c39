// Save dialog suffix rule, header banner and code templates.
#include "editor/HeaderBanner.h"
#include "editor/SaveFileDialog.h"
#include "version.h"

#include <gtest/gtest.h>

// Checks the texts the editor works out for files: the name a save dialog ends up with, the split
// list of name filters, the banner lines and the starting code per language. The tests call free
// functions with fixed inputs and compare whole results, so they share no state and can run in any
// order. The banner takes its time as an argument, which keeps its date line the same on each run.
TEST(SaveFileDialog, SelectedFilterSuffix)
{
    // The suffix is added unless the path already ends in it, compared with case: "/p/top.V"
    // becomes "/p/top.V.v". A different suffix is kept, not replaced. Filters without a "*.suffix"
    // pattern, and an unclosed one, leave the path as it is.
    const struct {
        const char* path;
        const char* filter;
        const char* result;
    } cases[] = {
        {"/p/top", "Verilog (*.v)", "/p/top.v"},
        {"/p/top.v", "Verilog (*.v)", "/p/top.v"},
        {"/p/top.V", "Verilog (*.v)", "/p/top.V.v"},
        {"/p/top.sv", "Verilog (*.v)", "/p/top.sv.v"},
        {"/p/top", "All (*)", "/p/top"},
        {"/p/top", "All files (*.*)", "/p/top"},
        {"/p/top", "Anything (*)", "/p/top"},
        {"/p/top", "Makefile (Makefile)", "/p/top"},
        {"/p/top", "Broken (*", "/p/top"},
        {"/p/top", "Empty (*)", "/p/top"},
        {"/p/top", "Text (*.txt)", "/p/top.txt"},
        {"/p/top", "VHDL (*.vhd)", "/p/top.vhd"},
        {"/p/top", "", "/p/top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applySelectedFilterSuffix(c.path, c.filter).toStdString(), c.result) << c.path << " " << c.filter;
}

TEST(SaveFileDialog, FiltersAreSplitAndTrimmed)
{
    EXPECT_EQ(splitNameFilters("All (*);;Verilog (*.v);;System Verilog (*.sv);;VHDL (*.vhd);; Text (*.txt)"),
              QStringList({"All (*)", "Verilog (*.v)", "System Verilog (*.sv)", "VHDL (*.vhd)", "Text (*.txt)"}));
    // Only a full ";;" separates, so four semicolons enclose one empty entry, which is kept.
    EXPECT_EQ(splitNameFilters("a;;;;b"), QStringList({"a", "", "b"}));
}

TEST(HeaderBanner, ExactLinesPerLanguage)
{
    // One-digit day, month, hour, minute and second show that each is padded to two digits.
    const QDateTime clock(QDate(2024, 3, 7), QTime(9, 5, 3));
    // 59 signs here; with the one-character Tcl prefix the line has 60, as checked at the end.
    const QString rule(59, '#');
    const QString blank = "##" + QString(57, ' ');
    // The program's own version: "Terrant --version" prints the same text.
    const QString created = "##   Created       Terrant v" TERRANT_VERSION + QString(29, ' ');
    const QString date = "##   Date/Time     07.03.2024 / 09:05:03" + QString(33, ' ');
    const struct {
        FileType type;
        const char* prefix;
        const char* language;
    } cases[] = {
        {Verilog, "//", "Verilog"},
        {SystemVerilog, "//", "System Verilog"},
        {VHDL, "--", "VHDL"},
        {TCL, "#", "TCL"},
    };
    for (const auto& c : cases) {
        // The language line is padded as written ("%1" counts two).
        const QString language = "##   Language      " + QString(c.language) + QString(38, ' ');
        QStringList expected;
        for (const QString& line : {rule, blank, created, date, language, blank, rule})
            expected << QString(c.prefix) + line + "\n";
        EXPECT_EQ(headerBannerLines(c.type, clock).join("").toStdString(), expected.join("").toStdString());
        EXPECT_EQ(headerBannerLines(c.type, clock).size(), 7);
    }
    EXPECT_EQ(headerBannerLines(TCL, clock).first().toStdString(), std::string(60, '#') + "\n");
    EXPECT_TRUE(headerBannerLines(UnknownFileType, clock).isEmpty());
}

TEST(HeaderBanner, CodeTemplates)
{
    EXPECT_EQ(codeTemplateText(Verilog, "counter"), "\nmodule counter();\n\n\nendmodule\n");
    // An empty name falls back to "Top".
    EXPECT_EQ(codeTemplateText(SystemVerilog, ""), "\nmodule Top();\n\n\nendmodule\n");
    EXPECT_EQ(codeTemplateText(VHDL, ""), "\nentity Top is\nport ();\n\n\nend Top;\n");
    EXPECT_EQ(codeTemplateText(VHDL, "alu"), "\nentity alu is\nport ();\n\n\nend alu;\n");
    EXPECT_TRUE(codeTemplateText(TCL, "x").isEmpty());
    EXPECT_TRUE(codeTemplateText(UnknownFileType, "x").isEmpty());
}
