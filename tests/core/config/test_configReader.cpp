// The installation configuration reader: lines, blocks, includes,
// assignments and the messages of broken configurations.

#include "ConfigFixture.h"
#include "QtPrinters.h"
#include "SmallStack.h"
#include "programdata/ConfigExpressions.h"

#include "celllib/CellGroup.h"
#include "config/ChipPvt.h"
#include "config/CompilerData.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/OptionsGroup.h"
#include "config/OptionTreeGroup.h"
#include "config/ProgramToolsData.h"
#include "sources/SubDirectoryData.h"
#include "config/ToolOption.h"

#include <gtest/gtest.h>


#include <tcl.h>

#include <sys/stat.h>

namespace {

// `text` with each "@" a NUL byte.
QByteArray withNul(const char* text)
{
    // The marker is needed because a real NUL in the literal would end the C string there and cut
    // off the rest. An "@" can therefore not stand for itself in these texts.
    return QByteArray(text).replace('@', '\0');
}

QStringList toolNames(ProgramData& data)
{
    QStringList names;
    for (ExternalToolData* tool : data.__getToolsData())
        names << tool->name;
    return names;
}

QStringList chipNames(ProgramData& data)
{
    QStringList names;
    // Chips are reached through their cores, so a chip whose core was not found does not appear in
    // this list. The order is by core first and then by chip within the core.
    for (KelProjectData* core : data.getKelProjectDataList()) {
        for (KelProjectChip* chip : core->core_chips)
            names << chip->chip_name;
    }
    return names;
}

struct ClassificationCase {
    // Becomes the last part of the test's name, for which GoogleTest takes letters, digits and
    // underscores, so it can hold no blanks or hyphens.
    const char* name;
    const char* body;
    const char* tools;   // tool names read, joined with ","
    const char* chips;   // chip names read
    int unclosedAt = 0;  // line of a block the file ends inside, named in a warning
};

// Holds no state of its own: each case builds its own installation tree in the test body.
class BlockClassification : public ::testing::TestWithParam<ClassificationCase> {};

TEST_P(BlockClassification, ReadsTheExpectedBlocks)
{
    const ClassificationCase& c = GetParam();
    ConfigTree tree;
    auto data = tree.loadWithCore(QString::fromUtf8(c.body));
    EXPECT_EQ(toolNames(*data).join(QLatin1Char(',')).toStdString(), c.tools);
    EXPECT_EQ(chipNames(*data).join(QLatin1Char(',')).toStdString(), c.chips);
    // Zero means that every block is closed, and then the reader must not report anything at all,
    // not even for the rows from which no block is read.
    if (!c.unclosedAt) {
        EXPECT_TRUE(tree.reports.problems.isEmpty()) << tree.reports.texts().join(QLatin1Char('\n')).toStdString();
        return;
    }
    // A file that ends inside a block was cut short: read as it is, and named.
    ASSERT_EQ(tree.reports.problems.size(), 1);
    const Problem& box = tree.reports.problems.at(0);
    EXPECT_EQ(box.severity, Problem::Warning);
    EXPECT_EQ(box.text, "The installation configuration has damaged lines; the program uses what it could read.");
    // The quoted header is fixed text, so a new case with unclosedAt set must leave a block open
    // that starts with "tool t {".
    EXPECT_EQ(box.details, QStringLiteral("%1, line %2: the block \"tool t {\" that starts here is not closed: the "
                                          "file ends first (cut short?)")
                               .arg(tree.path("configs/config.ini")).arg(c.unclosedAt));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BlockClassification,
    ::testing::Values(
        ClassificationCase{"underscoreIsPartOfTheWord", "tool_x {\n    exec = a\n}\n", "", ""},
        ClassificationCase{"hyphenIsAWordBoundary", "my-tool gtk {\n    exec = a\n}\n", "gtk", ""},
        ClassificationCase{"assignmentWithChipWord", "label = chip K1 {\n", "", ""},
        ClassificationCase{"chipPvtIsNotChip", "chip_pvt x {\n}\n", "", ""},
        ClassificationCase{"toolClosedOnLastLine", "tool t {\n    exec = e\n}", "t", ""},
        ClassificationCase{"oneLineToolOnLastLine", "tool t { }", "t", ""},
        ClassificationCase{"oneLineBlocksKeepNextLine",
                           "tool a { }\ntool b {\n}\nsub_directory s { }\ntool c {\n}\n", "a,b,c", ""},
        ClassificationCase{"unclosedBlockRunsToTheEnd", "tool t {\n    exec = e\n    tool u {\n", "t", "", 3}),
    [](const ::testing::TestParamInfo<ClassificationCase>& info) { return std::string(info.param.name); });

TEST(ConfigReader, OneLineChipWithoutCoreIsReportedByName)
{
    ConfigTree tree;
    // The chip opens and closes on one line and has no chip_project, so it cannot find a core. The
    // tool right behind it shows that the one-line block does not take in the lines that follow.
    auto data = tree.loadWithCore(QStringLiteral("chip X { }\ntool t {\n}\n"));
    EXPECT_EQ(tree.reports.texts(), QStringList{QStringLiteral("There is no project for chip <b>X</b>.")});
    EXPECT_EQ(toolNames(*data), QStringList{QStringLiteral("t")});
}

TEST(ConfigReader, ChipBlockExcludesItsClosingLine)
{
    // A key on the line that closes a chip is not part of the chip; a tool
    // keeps its closing line.
    ConfigTree tree;
    // chip_project stands on a line of its own, so the chip still finds its core C and can be
    // looked up, although its last key is lost with the closing line.
    auto data = tree.loadWithCore(QStringLiteral(
        "chip X {\n    chip_project = C\n    chip_family = F }\n"
        "tool t {\n    exec = e }\n"));
    KelProjectChip* chip = data->getKelProjectChipByName(QStringLiteral("X"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->chip_family, QString());
    ASSERT_EQ(data->__getToolsData().size(), 1);
    EXPECT_EQ(data->__getToolsData().at(0)->exec, QStringLiteral("e }"));
}

TEST(ConfigReader, Assignments)
{
    ConfigTree tree;
    auto data = tree.loadWithCore(QStringLiteral(
        "tool t {\n}\n"
        "$tool(t).call_string = a=b\n"
        "$tool(t).description = \"x#y\"\n"
        "$tool(t).exec = /opt/ghdl_exec/ghdl   # comment\n"
        "variable V = first\n"
        "variable V = second = ignored\n"
        "variable\t W = w\n"
        "variable = lonely\n"
        "ee = 1\n"));
    ExternalToolData* tool = data->__getToolsData().value(0);
    ASSERT_TRUE(tool);
    // A "$tool" assignment keeps the text after the last "=", so "a=b" becomes "b". A variable
    // line behaves differently, as the check of $V shows.
    EXPECT_EQ(tool->callString, QStringLiteral("b"));
    // A "#" starts a comment even between quotes. The value ends before it and keeps the opening
    // quote, which is not stripped.
    EXPECT_EQ(tool->description, QStringLiteral("\"x"));
    EXPECT_EQ(tool->exec, QStringLiteral("/opt/ghdl_exec/ghdl"));
    // The line assigns the exec of tool t, but its path contains the text "ghdl_exec", and so the
    // GHDL path is set from it as well.
    EXPECT_EQ(data->getToolsData()->GHDLExecPath, QStringLiteral("/opt/ghdl_exec/ghdl"));
    // One entry for each "$tool" line, in file order, with the value already cut as described for
    // the tool itself.
    EXPECT_EQ(data->getVariableRedefinitions().size(), 3);
    EXPECT_EQ(data->getVariableRedefinitions().at(0).second, QStringLiteral("b"));
    // The second assignment of V replaces the first, and of "second = ignored" only the part
    // before the next "=" is kept.
    EXPECT_EQ(data->expressions().getValue(QStringLiteral("$V")), QStringLiteral("second"));
    EXPECT_EQ(data->expressions().getValue(QStringLiteral("$W")), QStringLiteral("w"));
    // V counts once although it is set twice, W is found behind a tab and a blank, and "variable =
    // lonely" has no name and adds no entry.
    EXPECT_EQ(data->getOtherVariables().size(), 2);
    EXPECT_TRUE(data->getEe());

    // ee and ee_mod act on the same flag, and the later line wins: the 0 of ee_mod takes back the
    // 1 of ee. A second tree is used so that the first configuration cannot influence the result.
    ConfigTree tree2;
    auto cleared = tree2.loadWithCore(QStringLiteral("ee = 1\nee_mod = 0\n"));
    EXPECT_FALSE(cleared->getEe());
}

TEST(ConfigReader, SimulatorKeysAndTheirBackup)
{
    ConfigTree tree;
    auto data = tree.loadWithCore(QStringLiteral(
        "icarus_exec = iv\nicarus_vvp_exec = vv\nicarus_ivl_dir = /ivl\ncvc_exec = cvc\nslang_exec = sl\n"
        "ghdl_exec = gh\n"));
    const ProgramToolsData* t = data->getToolsData();
    EXPECT_EQ(QStringList({t->IcarusVerilogExecPath, t->IcarusVVPExecPath, t->IcarusIVLDirPath, t->CvcExecPath,
                           t->SlangExecPath, t->GHDLExecPath}),
              QStringList({"iv", "vv", "/ivl", "cvc", "sl", "gh"}));
    // The backup holds the three Icarus paths but not the CVC path, which stays empty here
    // although cvc_exec was read. Whoever restores settings from the backup cannot get that one
    // back.
    const ProgramToolsData* b = data->getToolsDataBackup();
    EXPECT_EQ(QStringList({b->IcarusVerilogExecPath, b->IcarusVVPExecPath, b->IcarusIVLDirPath, b->CvcExecPath}),
              QStringList({"iv", "vv", "/ivl", ""}));
}

TEST(ConfigReader, IncludesResolveAgainstTheTopFolderInLineOrder)
{
    ConfigTree tree;
    // The second include line is indented and names two files, separated by several blanks; both
    // must be read, in the order in which they stand.
    tree.write(QStringLiteral("configs/config.ini"),
               QStringLiteral("include tool.ini\n"
                              "  include sub/a.ini   project-k1.ini\n"
                              "tool last {\n}\n"));
    tree.write(QStringLiteral("configs/tool.ini"), QStringLiteral("tool first {\n}\n"));
    tree.write(QStringLiteral("configs/sub/a.ini"), QStringLiteral("tool a {\n}\ninclude c.ini\n"));
    tree.write(QStringLiteral("configs/c.ini"), QStringLiteral("tool c {\n}\n"));
    tree.write(QStringLiteral("configs/sub/c.ini"), QStringLiteral("tool wrong_c {\n}\n"));
    tree.write(QStringLiteral("configs/project-k1.ini"), QStringLiteral("project K1 {\n}\n"));
    // An indented include line must not read a file named "include".
    tree.write(QStringLiteral("configs/include"), QStringLiteral("tool wrong_include {\n}\n"));
    auto data = tree.load();

    // An include is read at the place where it stands, so the tools come in line order across the
    // files. sub/a.ini includes c.ini, and this is looked up in configs, the folder of the top
    // file, not in sub; otherwise "wrong_c" would appear in place of "c".
    EXPECT_EQ(toolNames(*data), QStringList({"first", "a", "c", "last"}));
    ASSERT_EQ(data->getKelProjectDataList().size(), 1);
    // The path of a core is the file that holds its project block, here the included file and not
    // config.ini.
    EXPECT_EQ(data->getKelProjectDataList().at(0)->core_path, tree.path(QStringLiteral("configs/project-k1.ini")));
    EXPECT_TRUE(tree.reports.problems.isEmpty());

    ExternalToolData* a = data->__getToolsData().at(1);
    EXPECT_EQ(a->configFile, tree.path(QStringLiteral("configs/sub/a.ini")));
    // configDir is the folder of the file that defines the tool, although the includes in that
    // same file are resolved against the top folder.
    EXPECT_EQ(a->configDir, tree.path(QStringLiteral("configs/sub")));
    // config.ini, tool.ini, sub/a.ini, c.ini and project-k1.ini. The decoys sub/c.ini and
    // "include" must not be among them.
    EXPECT_EQ(data->getConfigFiles().size(), 5);
}

TEST(ConfigReader, IncludeCyclesEnd)
{
    ConfigTree tree;
    // The cycles are of several kinds: a file that includes itself, two files that include each
    // other, and a way back to the top file. b.ini spells its paths with "./" and "../", so a
    // plain comparison of the written names would not recognise them.
    tree.write(QStringLiteral("configs/config.ini"),
               QStringLiteral("include config.ini\ninclude a.ini\nproject K {\n}\n"));
    tree.write(QStringLiteral("configs/a.ini"), QStringLiteral("tool a {\n}\ninclude a.ini b.ini\n"));
    tree.write(QStringLiteral("configs/b.ini"), QStringLiteral("include ./a.ini ../configs/config.ini\ntool b {\n}\n"));
    auto data = tree.load();
    EXPECT_EQ(toolNames(*data), QStringList({"a", "b"}));
    // Three files for seven include entries: each is listed once, whatever spelling led to it.
    EXPECT_EQ(data->getConfigFiles().size(), 3);
    EXPECT_EQ(data->getKelProjectDataList().size(), 1);
}

// A file that two includes name is read once: 40 levels of each file
// including the next twice would be read 2^40 times over.
TEST(ConfigReader, AFileIncludedTwiceIsReadOnce)
{
    ConfigTree tree;
    const int depth = 40;
    tree.write(QStringLiteral("configs/config.ini"), QStringLiteral("include d0.ini\nproject K {\n}\n"));
    // Each file names the next one twice, the second time with "./" in front, so the two spellings
    // must be recognised as one file. The last file includes nothing and ends the chain.
    for (int i = 0; i < depth; ++i)
        tree.write(QStringLiteral("configs/d%1.ini").arg(i),
                   i + 1 < depth ? QStringLiteral("tool t%1 {\n}\ninclude d%2.ini ./d%2.ini\n").arg(i).arg(i + 1)
                                 : QStringLiteral("tool t%1 {\n}\n").arg(i));
    auto data = tree.load();
    ASSERT_TRUE(data);
    // One tool per level: a file read twice would add its tool again and raise the count above 40.
    EXPECT_EQ(toolNames(*data).size(), depth);
    EXPECT_EQ(data->getConfigFiles().size(), depth + 1);
}

// A chain of 2,000 includes (a recursion of 6.5 KB a level ended at 150 on
// a 1 MB stack), read on such a stack: every file in line order, the cycle
// back to the first cut off.
TEST(ConfigReader, IncludeChainsAreReadOnASmallStack)
{
    ConfigTree tree;
    const int depth = 2000;
    tree.write(QStringLiteral("configs/config.ini"), QStringLiteral("include inc0.ini\nproject K {\n}\n"));
    // The last file includes inc0.ini, which closes the cycle. The include stands before the tool
    // in every file, so a file's own tool is read after the whole rest of the chain.
    for (int i = 0; i < depth; ++i)
        tree.write(QStringLiteral("configs/inc%1.ini").arg(i),
                   QStringLiteral("include inc%1.ini\ntool t%2 {\n}\n").arg(i + 1 < depth ? i + 1 : 0).arg(i));
    // Declared outside the lambda so that the result outlives the small stack; the checks below
    // run on the normal one.
    std::unique_ptr<ProgramData> data;
    onSmallStack([&] { data = tree.load(); });
    ASSERT_TRUE(data);
    const QStringList tools = toolNames(*data);
    ASSERT_EQ(tools.size(), depth);
    // The deepest file finishes first, so its tool t1999 leads the list and t0, from the start of
    // the chain, ends it.
    EXPECT_EQ(tools.first(), QStringLiteral("t%1").arg(depth - 1));
    EXPECT_EQ(tools.last(), QStringLiteral("t0"));
    // The 2,000 files of the chain and config.ini, which shows that the cycle did not list
    // inc0.ini a second time.
    EXPECT_EQ(data->getConfigFiles().size(), depth + 1);
    EXPECT_EQ(data->getKelProjectDataList().size(), 1);
    EXPECT_TRUE(tree.reports.problems.isEmpty());
}

TEST(ConfigReader, NoCoreEndsThroughTheFatalExit)
{
    ConfigTree tree;
    // Must exist before load(): with it, the fatal exit arrives here as a FatalExitCalled
    // exception carrying the status, and the test process goes on.
    FatalExitCatcher catcher;
    tree.write(QStringLiteral("configs/config.ini"), QStringLiteral("include tools.ini\n"));
    tree.write(QStringLiteral("configs/tools.ini"), QStringLiteral("tool t {\n}\n"));
    try {
        tree.load();
        FAIL() << "no fatal exit";
    } catch (const FatalExitCalled& e) {
        EXPECT_EQ(e.status, 1);
    }
    // One message for the whole configuration, although neither file has a project block. The
    // check is not made for each include, and it names the top file.
    ASSERT_EQ(tree.reports.problems.size(), 1);
    const Problem& box = tree.reports.problems.at(0);
    EXPECT_EQ(box.severity, Problem::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Error"));
    EXPECT_EQ(box.text, QStringLiteral("There is no any Tesmor data loaded."));
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    // The details say which file lacks what.
    EXPECT_EQ(box.details, tree.path("configs/config.ini") + ": no \"project\" block defines a core");
}

TEST(ConfigReader, DamagedLinesAreNamedWithTheirFileAndLine)
{
    // A NUL byte and bytes that are no UTF-8, in the top file and in an
    // include: the program starts with what it read and names every line.
    ConfigTree tree;
    QFile top(tree.path("configs/config.ini"));
    QDir().mkpath(tree.path("configs"));
    ASSERT_TRUE(top.open(QIODevice::WriteOnly));
    QByteArray bytes("include tools.ini\r\nproject K {\r\n}\r\nvariable X = a");
    // Added as a single character, because a NUL inside a C string literal would end the text at
    // that point.
    bytes += '\0';
    bytes += "b\n";
    top.write(bytes);
    top.close();
    tree.write("configs/tools.ini", "tool a {\n}\n");
    QFile tools(tree.path("configs/tools.ini"));
    ASSERT_TRUE(tools.open(QIODevice::Append));
    // The lone byte E9 is "é" in Latin-1 but not valid UTF-8. It is appended as raw bytes because
    // the tree's write() would encode the text as UTF-8. The blank behind it also ends the hex
    // escape, which would otherwise take in following hex digits.
    tools.write("# caf\xe9 in Latin-1\ntool b {\n}\n");
    tools.close();
    auto data = tree.load();
    // Tool b stands behind the damaged line of the include, so finding it shows that reading went
    // on after the damage.
    EXPECT_EQ(toolNames(*data), QStringList({"a", "b"}));
    EXPECT_EQ(data->getKelProjectDataList().size(), 1);
    ASSERT_EQ(tree.reports.problems.size(), 1);
    EXPECT_EQ(tree.reports.problems.at(0).severity, Problem::Warning);
    // All damaged lines share one message, one line of details for each, with the top file first.
    // For a NUL byte the details also name the setting that is lost; a line that is not UTF-8 is
    // just reported.
    EXPECT_EQ(tree.reports.problems.at(0).details,
              tree.path("configs/config.ini")
                  + ", line 4: the line holds a NUL byte (the file is binary or damaged); it is left out: \"variable X\" "
                    "is read as not set\n"
                  + tree.path("configs/tools.ini") + ", line 3: the line is not UTF-8 text");
    // The line with the NUL byte is left out whole.
    EXPECT_FALSE(data->getOtherVariables().contains("X"));
}

// A line holding a NUL byte is read as if it were not there, also past the
// 20 damaged lines the message names, in a block and at the top: its key
// takes its default, and no value anywhere holds the NUL.
TEST(ConfigReader, LinesWithNulBytesAreLeftOutEvenPastTheNamedOnes)
{
    ConfigTree tree;
    // This valid icarus_exec comes first so that the damaged line with the same key further down
    // has a value it could wrongly replace.
    QByteArray bytes("project K {\n}\nicarus_exec = iverilog\n");
    // 25 damaged comments use up the 20 places in the message, so the NUL lines below are handled
    // without being named.
    for (int i = 0; i < 25; ++i)
        bytes += "# caf\xe9 in Latin-1\n";
    bytes += withNul("icarus_exec = /opt/@/iverilog\n");
    bytes += "compiler yosys {\n    shown_name = Yosys\n";
    bytes += withNul("    exec_path = @/usr/bin/yosys\n");
    bytes += "}\ntool t {\n";
    // Here the NUL sits inside the value and a comment follows. Neither "t" nor "tool" may come
    // out of it: the exec must stay empty.
    bytes += withNul("    exec = t@ool # a\n");
    bytes += "}\n";
    tree.writeBytes("configs/config.ini", bytes);
    auto data = tree.load();
    ASSERT_EQ(data->getCompilersData().size(), 1);
    const CompilerData* yosys = data->getCompilersData().first();
    EXPECT_EQ(yosys->shown_name, QStringLiteral("Yosys"));
    // Left empty as if the key were missing, not turned into a path below the configuration
    // folder.
    EXPECT_EQ(yosys->exec_path, QString());
    // The damaged later line does not clear the setting either; the value of the earlier line
    // stays.
    EXPECT_EQ(data->getToolsData()->IcarusVerilogExecPath, QStringLiteral("iverilog"));
    ASSERT_EQ(toolNames(*data), QStringList{"t"});
    EXPECT_EQ(data->__getToolsData().first()->exec, QString());
    // Only the first 20 damaged lines are named: the Latin-1 comments.
    ASSERT_EQ(tree.reports.problems.size(), 1);
    const QStringList details = tree.reports.problems.first().details.split('\n');
    // The details hold one line for each named problem, so 20 lines mean that the list was cut: 28
    // lines of the file are damaged.
    EXPECT_EQ(details.size(), 20);
    EXPECT_FALSE(details.join('\n').contains(QLatin1String("NUL")));
}

TEST(ConfigReader, TheKeyOfALineWithANulByteIsNamed)
{
    ConfigTree tree;
    QByteArray bytes("project K {\n}\ncompiler yosys {\n");
    bytes += withNul("    exec_path = @/usr/bin/yosys\n");
    // The NUL splits the key itself, so the message has to show a key that cannot be printed as it
    // is.
    bytes += withNul("    work@ing_dir = out\n");
    // A comment has no key, so the message for it ends after "left out" and names no setting.
    bytes += withNul("    # @\n");
    bytes += "}\n";
    tree.writeBytes("configs/config.ini", bytes);
    auto data = tree.load();
    ASSERT_EQ(data->getCompilersData().size(), 1);
    EXPECT_EQ(data->getCompilersData().first()->working_dir, QString());
    ASSERT_EQ(tree.reports.problems.size(), 1);
    const QString config = tree.path("configs/config.ini");
    const QString reason = ": the line holds a NUL byte (the file is binary or damaged); it is left out";
    // The NUL in the key appears as the visible character U+2400, so the text of the message holds
    // no NUL itself. The three entries follow the order of the lines, 4 to 6.
    EXPECT_EQ(tree.reports.problems.first().details,
              config + ", line 4" + reason + ": \"exec_path\" is read as not set\n" + config + ", line 5" + reason
                  + QString::fromUtf8(": \"work\u2400ing_dir\" is read as not set\n") + config + ", line 6" + reason);
}

TEST(ConfigReader, MissingConfigurationReadsNothing)
{
    // An unreadable file is skipped without any message; the top-level core
    // check only runs for a file that was read.
    ConfigTree tree;
    ProgramData data(tree.path(QStringLiteral("bin")));
    // A missing file lets the call return normally with nothing read, unlike the FIFO in the next
    // test, which exists but cannot be read and ends the program.
    data.readConfiguration(tree.path(QStringLiteral("configs/none.ini")));
    EXPECT_TRUE(data.getConfigFiles().isEmpty());
    EXPECT_TRUE(tree.reports.problems.isEmpty());
}

TEST(ConfigReader, TopFileThatCannotBeReadEnds)
{
    // A FIFO where the configuration belongs: named with the reason, and the
    // program does not run on without any core.
    ConfigTree tree;
    FatalExitCatcher catcher;
    QDir().mkpath(tree.path("configs"));
    // Opening a FIFO for reading normally waits until someone writes to it. The kind of the file
    // must therefore be known before it is opened; otherwise this test would hang instead of
    // failing. The folder is made by hand above because no file is written through the tree.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("configs/config.ini")).constData(), 0600), 0);
    try {
        tree.load();
        FAIL() << "no fatal exit";
    } catch (const FatalExitCalled& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(tree.reports.texts(), QStringList("Can't read the file: <br><b>" + tree.path("configs/config.ini")
                                                + "</b><br>Is a FIFO, not a regular file"));
}

TEST(ConfigReader, ChipOfAnUnknownCoreIsReportedAndDropped)
{
    ConfigTree tree;
    // EARLY names a core that does exist, but its block comes before the project block. A chip
    // looks for its core among those read so far, so the order of blocks matters: a project must
    // stand before its chips.
    tree.write(QStringLiteral("configs/config.ini"),
               QStringLiteral("chip EARLY {\n    chip_project = K\n}\n"
                              "project K {\n}\n"
                              "chip LOST {\n    chip_project = NOPE\n}\n"
                              "chip OK {\n    chip_project = K\n}\n"));
    auto data = tree.load();
    EXPECT_EQ(chipNames(*data), QStringList{QStringLiteral("OK")});
    // Each dropped chip gets a message of its own, in file order, and reading goes on after it,
    // which is why the chip OK is still found.
    ASSERT_EQ(tree.reports.problems.size(), 2);
    for (const Problem& box : tree.reports.problems) {
        EXPECT_EQ(box.severity, Problem::Critical);
        EXPECT_EQ(box.title, QStringLiteral("Error"));
        EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    }
    EXPECT_EQ(tree.reports.texts(), QStringList({"There is no project for chip <b>EARLY</b>.",
                                                 "There is no project for chip <b>LOST</b>."}));
}

TEST(ConfigReader, SynthesisToolRecord)
{
    ConfigTree tree;
    // The folder name holds a blank and brackets on purpose. In a Tcl script a blank separates
    // words and brackets start a command, so a path pasted into a script without quoting would not
    // be found.
    tree.write(QStringLiteral("configs/t [x]/gen.tcl"), QStringLiteral("proc demo_gen_proc {} { return ok }\n"));
    auto data = tree.loadWithCore(QStringLiteral(
        "compiler yosys {\n"
        "    shown_name = Yosys compiler\n"
        "    exec_path = yosys\n"
        "    default_script_template = t [x]/gen.tcl\n"
        "    gen_proc_name = demo_gen_proc\n"
        "    script_option = -s\n"
        "    script_option {\n"
        "        type = string\n"
        "    }\n"
        "    option -a {\n"
        "        type = files_tree\n"
        "        group g {\n"
        "            name = n\n"
        "        }\n"
        "        group h { name = m }\n"
        "        desc_short_eng = after\n"
        "    }\n"
        "    option -one { }\n"
        "    has_lut_flow = 2\n"
        "    has_lib_flow = x\n"
        "}\n"
        "compiler other {\n    shown_name = yosys\n}\n"));
    ASSERT_EQ(data->getCompilersData().size(), 2);
    CompilerData* c = data->getCompilersData().at(0);
    EXPECT_EQ(c->name, QStringLiteral("yosys"));
    EXPECT_EQ(c->shown_name, QStringLiteral("Yosys compiler"));
    // A relative exec_path is resolved against the folder of the configuration file, while
    // default_path keeps the text as written.
    EXPECT_EQ(c->exec_path, tree.path(QStringLiteral("configs/yosys")));
    EXPECT_EQ(c->default_path, QStringLiteral("yosys"));
    EXPECT_EQ(c->script_option, QStringLiteral("-s"));
    // The flag is read as a number: 2 counts as set, and "x", which is no number, as not set.
    EXPECT_TRUE(c->has_lut_flow);
    EXPECT_FALSE(c->has_lib_flow);
    // The block "script_option {", then -a and the one-line -one. The line "script_option = -s" is
    // an assignment and adds no option.
    ASSERT_EQ(c->options.size(), 3);
    // "script_option {" starts an option (the text "option" stands in it);
    // its header names nothing.
    EXPECT_EQ(c->options.at(0)->signature, QString());
    EXPECT_EQ(c->options.at(0)->data_type, QStringLiteral("string"));
    EXPECT_EQ(c->options.at(1)->signature, QStringLiteral("-a"));
    // Only "=" lines reach a synthesis-tool option: no tree groups.
    EXPECT_TRUE(c->options.at(1)->groups.isEmpty());
    // This key stands behind the two nested group blocks, so it is found only if their braces are
    // counted and the first "}" does not end the option.
    EXPECT_EQ(c->options.at(1)->desc_short_eng, QStringLiteral("after"));
    EXPECT_EQ(c->options.at(2)->signature, QStringLiteral("-one"));
    EXPECT_EQ(c->options.at(1)->configFile, c->configFile);

    // A compiler is found by its name or by its shown name. "yosys" is the name of the first one
    // and also the shown name of the second, and the lookup gives the first.
    EXPECT_EQ(data->getCompilerDataByName(QStringLiteral("yosys")), c);
    EXPECT_EQ(data->getCompilerDataByName(QStringLiteral("Yosys compiler")), c);
    EXPECT_EQ(data->getCompilerDataByName(QStringLiteral("other")), data->getCompilersData().at(1));
    EXPECT_EQ(data->getCompilerDataByName(QStringLiteral("nothing")), nullptr);

    // The ".tcl" template was sourced, although its path holds "[" and a blank.
    EXPECT_EQ(Tcl_Eval(data->getTclInterp(), "demo_gen_proc"), TCL_OK);
}

// A template nested deeper than Tcl's parser takes defines nothing and is
// named, with its line, among the configuration's problems.
TEST(ConfigReader, SynthesisTemplateNestedTooDeep)
{
    ConfigTree tree;
    // 25,000 nested command brackets, far beyond the limit of 1000 that the message names. The
    // text must be refused by a check beforehand, as letting Tcl parse it is what the limit
    // prevents.
    const QString deep = QStringLiteral("[").repeated(25000) + QStringLiteral("list") + QStringLiteral("]").repeated(25000);
    // The nested text is on the third line of the file, which is the number the message must give.
    // deep_gen_proc in front of it is harmless and serves as a probe for whether any part of the
    // file was evaluated.
    tree.write(QStringLiteral("configs/gen.tcl"), "proc deep_gen_proc {} { return ok }\nproc p {} {\n    " + deep + "\n}\n");
    auto data = tree.loadWithCore(QStringLiteral("compiler yosys {\n    default_script_template = gen.tcl\n}\n"));
    ASSERT_EQ(data->getCompilersData().size(), 1);
    ASSERT_EQ(tree.reports.problems.size(), 1);
    EXPECT_EQ(tree.reports.problems.at(0).severity, Problem::Warning);
    EXPECT_EQ(tree.reports.problems.at(0).details,
              tree.path("configs/gen.tcl")
                  + ", line 3: brackets, braces or array indices nested more than 1000 deep (a brace counts twice); the file is not evaluated");
    // The procedure is unknown although its own line is correct: the file is refused as a whole,
    // not from the damaged line on.
    EXPECT_EQ(Tcl_Eval(data->getTclInterp(), "deep_gen_proc"), TCL_ERROR);
}

TEST(ConfigReader, ToolRecord)
{
    ConfigTree tree;
    // The "%1" in call_string must reach the file as it is. loadWithCore() joins the texts with
    // "+", whereas arg() would replace the marker.
    auto data = tree.loadWithCore(QStringLiteral(
        "tool gtk {\n"
        "    showing_name = Wave viewer\n"
        "    description = a tool for waves\n"
        "    description_rus = rus\n"
        "    type = GTKWave\n"
        "    working_dir = w\n"
        "    root_dir = r\n"
        "    exec = e\n"
        "    icon = i.png\n"
        "    output_filename_template = o\n"
        "    input_filename_template = in\n"
        "    script_template = s\n"
        "    call_string = %1 -x\n"
        "    direct_call = 1\n"
        "    option -t {\n"
        "        type = files_tree\n"
        "        group g {\n"
        "            name = n\n"
        "        }\n"
        "    }\n"
        "    option -one { }\n"
        "    unknown = 1\n"
        "}\n"
        "tool plain {\n}\n"));
    ASSERT_EQ(data->__getToolsData().size(), 2);
    ExternalToolData* t = data->__getToolsData().at(0);
    EXPECT_EQ(t->name, QStringLiteral("gtk"));
    // The values are stored as written: exec, icon and the folders stay relative here, unlike the
    // exec_path of a compiler. direct_call is kept as the text "1", not as a flag.
    EXPECT_EQ(QStringList({t->showing_name, t->description, t->description_alt, t->type, t->working_dir,
                           t->root_dir, t->exec, t->icon, t->output_filename_template, t->input_filename_template,
                           t->script_template, t->callString, t->direct_call}),
              QStringList({"Wave viewer", "a tool for waves", "rus", "GTKWave", "w", "r", "e", "i.png", "o", "in",
                           "s", "%1 -x", "1"}));
    ASSERT_EQ(t->options.size(), 2);
    // A tool option gets its nested brace lines: the tree group is read.
    ASSERT_EQ(t->options.at(0)->groups.size(), 1);
    EXPECT_EQ(t->options.at(0)->groups.at(0)->getName(), QStringLiteral("n"));
    EXPECT_EQ(t->options.at(1)->signature, QStringLiteral("-one"));
    // A tool without options has an empty list, so the options of the tool before it did not carry
    // over.
    EXPECT_TRUE(data->__getToolsData().at(1)->options.isEmpty());
}

TEST(ConfigReader, SubDirectoryKinds)
{
    // The parser is called directly with the lines of one block, so no configuration is read and
    // the folder need not exist.
    ProgramData data(QStringLiteral("/nowhere/bin"));
    // parseSubDirectory() hands back a plain pointer; the unique_ptr takes it over and frees it at
    // the end of the test.
    auto parse = [&data](const QString& text) {
        return std::unique_ptr<SubDirectoryData>(data.parseSubDirectory(text.split(QLatin1Char('\n'))));
    };
    auto kind = parse(QStringLiteral("sub_directory docs {\n shown_name_eng = Docs\n dir = doc\n"
                                     " exts = (*.txt), (*.md)\n simulate_flow = 1\n top_enabled = 3\n"
                                     " add_project_dir = 0\n}"));
    EXPECT_EQ(kind->name, QStringLiteral("docs"));
    EXPECT_EQ(kind->directory, QStringLiteral("doc"));
    // The parentheses around each pattern and the blanks after the commas are removed.
    EXPECT_EQ(kind->extensions, QStringList({"*.txt", "*.md"}));
    // Without an auto_exts key, the automatic extensions are the same as those of exts.
    EXPECT_EQ(kind->auto_extensions, kind->extensions);
    // top_enabled = 3 counts as set, so a value other than 1 can switch a flag on. auto_update is
    // on although the text does not mention it.
    EXPECT_TRUE(kind->simulate_flow && kind->top_enabled && kind->auto_update);
    EXPECT_FALSE(kind->add_project_dir || kind->parse_enabled);

    // auto_update then auto_exts: on again; the other order: off.
    auto onAgain = parse(QStringLiteral("sub_directory a {\n auto_update = 0\n auto_exts = (*.v)\n}"));
    EXPECT_TRUE(onAgain->auto_update);
    auto off = parse(QStringLiteral("sub_directory a {\n auto_exts = (*.v)\n auto_update = 0\n exts = *.x\n}"));
    EXPECT_FALSE(off->auto_update);
    // exts comes after auto_exts here and must not overwrite the automatic list that was set
    // explicitly.
    EXPECT_EQ(off->auto_extensions, QStringList{QStringLiteral("*.v")});
}

TEST(ConfigReader, CoreRecord)
{
    ConfigTree tree;
    // The order of the keys is part of the test: core_le_tcl comes before core_library_dir and
    // core_io_tcl after it. NOTHING is a variable with an empty value, used below to see what a
    // list does with an empty entry.
    tree.write(QStringLiteral("configs/config.ini"),
               QStringLiteral("variable NOTHING = \n"
                              "project K {\n"
                              "    core_le_tcl = early.tcl\n"
                              "    core_library_dir = lib\n"
                              "    core_io_tcl = io.tcl\n"
                              "    core_le_liberty = /abs/le.lib\n"
                              "    core_another_tcl = a.tcl\n"
                              "    core_another_tcl = $NOTHING\n"
                              "    core_another_tcl = b.tcl\n"
                              "    core_another_liberty = x.lib\n"
                              "    core_cell_defines = cells.def\n"
                              "    core_executable = $nothing_here\n"
                              "    core_flows = LUT; lut {LIB}\n"
                              "    core_flows = LUT\n"
                              "    excluded_options = -a   -b\n"
                              "    $tool(t).exec = core_exec\n"
                              "    option -o {\n"
                              "        type = int\n"
                              "    }\n"
                              "}\n"
                              "project {\n"
                              "    core_name = Named\n"
                              "}\n"));
    int cellDefinesCalls = 0;
    auto data = std::make_unique<ProgramData>(tree.path(QStringLiteral("bin")));
    // The hook has to be set before the configuration is read, so the test builds ProgramData
    // itself instead of calling load(), which creates the object and reads in one step.
    data->cellDefinesParser = [&cellDefinesCalls](ProgramData*, KelProjectData*) { ++cellDefinesCalls; };
    data->readConfiguration(tree.path(QStringLiteral("configs/config.ini")));

    ASSERT_EQ(data->getKelProjectDataList().size(), 2);
    KelProjectData* k = data->getKelProjectDataList().at(0);
    const QString configs = tree.path(QStringLiteral("configs"));
    EXPECT_EQ(k->core_name, QStringLiteral("K"));
    // The library folder is not known yet when this line is read, so the path starts at the
    // configuration folder. core_io_tcl, read after the folder is set, starts at lib.
    EXPECT_EQ(k->core_le_tcl, configs + QStringLiteral("/early.tcl"));
    EXPECT_EQ(k->core_library_dir, configs + QStringLiteral("/lib"));
    EXPECT_EQ(k->core_io_tcl, configs + QStringLiteral("/lib/io.tcl"));
    // An absolute path is kept, whatever library folder is set.
    EXPECT_EQ(k->core_le_liberty, QStringLiteral("/abs/le.lib"));
    // Repeated lines add to the list. The middle one evaluates to nothing and is skipped, so no
    // entry with the bare folder appears.
    EXPECT_EQ(k->core_another_tcls, QStringList({configs + "/lib/a.tcl", configs + "/lib/b.tcl"}));
    EXPECT_EQ(k->core_another_libertys, QStringList{configs + "/lib/x.lib"});
    // The cell definitions are looked up in the configuration folder even though the library
    // folder is set by then.
    EXPECT_EQ(k->core_cell_defines, configs + QStringLiteral("/cells.def"));
    EXPECT_EQ(k->core_executable, QString()); // a core keeps an empty evaluation
    // The first line gives LUT and LIB and the lower-case "lut" nothing more. The second line adds
    // LUT again: repeated flows are not merged.
    EXPECT_EQ(k->core_flows, QList<FlowType>({LUT, LIB, LUT}));
    EXPECT_EQ(k->excludedOptionsList, QStringList({"-a", "-b"}));
    // A "$tool" line inside a project block is recorded with this core.
    ASSERT_EQ(k->variableRedefinitionList.size(), 1);
    EXPECT_EQ(k->variableRedefinitionList.at(0).second, QStringLiteral("core_exec"));
    ASSERT_EQ(k->core_options.size(), 1);
    EXPECT_EQ(k->core_options.at(0)->data_type, QStringLiteral("int"));
    EXPECT_EQ(k->core_options.at(0)->configDir, configs);
    EXPECT_EQ(k->core_path, tree.path(QStringLiteral("configs/config.ini")));
    // The header "project {" has no name, so the core_name key inside the block supplies it.
    EXPECT_EQ(data->getKelProjectDataList().at(1)->core_name, QStringLiteral("Named"));
    // Only K has core_cell_defines, so the hook runs once for two cores.
    EXPECT_EQ(cellDefinesCalls, 1);
}

TEST(ConfigReader, ChipRecordAndLookups)
{
    ConfigTree tree;
    auto data = tree.loadWithCore(QStringLiteral(
        "project D {\n}\n"
        "chip A1 {\n"
        "    chip_project = C\n"
        "    chip_family = B\n"
        "    chip_core_script = $nothing_here\n"
        "    chip_index = idx.tcl\n"
        "    chip_le_types = LE, LE2\n"
        "    chip_le_types = LE3\n"
        "    chip_io_input_names = \n"
        "    chip_not_editable_cells = a b,c\n"
        "    chip_ip_lock_positions = 1\n"
        "    excluded_options = -x\n"
        "    $tool(t).exec = chip_exec\n"
        "    option -o {\n"
        "        type = string\n"
        "        group g {\n"
        "            name = n\n"
        "        }\n"
        "    }\n"
        "    chip_pvt slow {\n"
        "        name = ss_V0.9_Tm40\n"
        "        dir = $nothing_here\n"
        "    }\n"
        "    chip_pvt odd {\n"
        "        name = corner_Vx_T\n"
        "    }\n"
        "    chip_pvt one { }\n"
        "    chip_family = B\n"
        "}\n"
        "chip A2 {\n    chip_project = D\n    chip_family = A\n}\n"
        "chip A3 {\n    chip_project = C\n    chip_family = B\n}\n"));
    KelProjectChip* chip = data->getKelProjectChipByName(QStringLiteral("A1"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->chip_core_script, QStringLiteral("$nothing_here")); // a chip falls back to the raw text
    // Relative like the paths of a core, and resolved against the configuration folder.
    EXPECT_EQ(chip->chip_index, tree.path(QStringLiteral("configs/idx.tcl")));
    // The second chip_le_types line adds to the first, and the blanks around the commas are
    // removed.
    EXPECT_EQ(chip->chip_le_types, QStringList({"LE", "LE2", "LE3"}));
    // The text has no key of this name; the flag is on although the chip_io_input_names line gives
    // an empty list.
    EXPECT_TRUE(chip->chip_specialized_ios);
    EXPECT_TRUE(chip->chip_io_input_names.isEmpty());
    // Blanks and commas both separate entries, so "a b,c" gives three.
    EXPECT_EQ(chip->chip_not_editable_cells, QStringList({"a", "b", "c"}));
    EXPECT_TRUE(chip->chip_ip_lock_positions);
    EXPECT_EQ(chip->excludedOptionsList, QStringList{QStringLiteral("-x")});
    ASSERT_EQ(chip->variableRedefinitionList.size(), 1);
    ASSERT_EQ(chip->chip_options.size(), 1);
    EXPECT_EQ(chip->chip_options.at(0)->data_type, QStringLiteral("string"));

    ASSERT_EQ(chip->chip_pvts.size(), 3);
    const ChipPvt* slow = chip->chip_pvts.at(0);
    EXPECT_EQ(slow->signature, QStringLiteral("slow"));
    // Voltage and temperature come from the name: in ss_V0.9_Tm40 the part after "V" gives 0.9 and
    // the part after "T" gives m40. The "m" stays in the text and is not turned into a sign.
    EXPECT_EQ(slow->voltage, QStringLiteral("0.9"));
    EXPECT_EQ(slow->temperature, QStringLiteral("m40"));
    EXPECT_EQ(slow->dir, QStringLiteral("$nothing_here"));
    // In corner_Vx_T no number follows the "V" and nothing follows the "T", so both values stay
    // empty while the corner itself is kept.
    EXPECT_EQ(chip->chip_pvts.at(1)->voltage, QString());
    EXPECT_EQ(chip->chip_pvts.at(1)->temperature, QString());
    EXPECT_EQ(chip->chip_pvts.at(2)->signature, QStringLiteral("one"));

    EXPECT_EQ(data->getKelProjectByChipName(QStringLiteral("A2"))->core_name, QStringLiteral("D"));
    EXPECT_EQ(data->getKelProjectByChipName(QStringLiteral("none")), nullptr);
    // Each family is listed once, in the order in which it is met and not sorted: B comes from A1
    // and A from A2, and A3 adds nothing new.
    EXPECT_EQ(data->getKelProjectChipFamilyNames(), QStringList({"B", "A"}));
    // A1 is listed once, although its block sets the family twice.
    EXPECT_EQ(data->getKelProjectChipNamesByFamily(QStringLiteral("B")), QStringList({"A1", "A3"}));
    EXPECT_EQ(data->getKelProjectChipsByFamily(QStringLiteral("A")).size(), 1);
    EXPECT_TRUE(data->getKelProjectChipsByFamily(QStringLiteral("Z")).isEmpty());
}

TEST(ConfigReader, BraceOnTheNextLineLeavesTheHeaderNameUnread)
{
    ConfigTree tree;
    // The name is taken from a header that has its brace on the same line. Here the brace follows
    // on the next line, so the blocks are read but "K" and "X" are not.
    tree.write(QStringLiteral("configs/config.ini"),
               QStringLiteral("project K\n{\n    core_name = N\n}\nchip X\n{\n    chip_project = N\n}\n"));
    auto data = tree.load();
    ASSERT_EQ(data->getKelProjectDataList().size(), 1);
    EXPECT_EQ(data->getKelProjectDataList().at(0)->core_name, QStringLiteral("N"));
    // The list has one entry, an empty name. The chip was therefore kept, as its chip_project
    // matches the name that core_name gave the core.
    EXPECT_EQ(chipNames(*data), QStringList{QString()});
}

TEST(ConfigReader, ChipsSelectTheCoreGroupsAndTheIpGroupKeepsItsName)
{
    ConfigTree tree;
    tree.write(QStringLiteral("configs/config.ini"),
               QStringLiteral("project K {\n    core_cell_defines = cells.def\n}\n"
                              "chip C1 {\n    chip_project = K\n    chip_le_types = LE\n    chip_io_types = IO\n}\n"
                              "chip C2 {\n    chip_project = K\n    chip_le_types = LE2\n"
                              "    chip_another_types = RAM\n}\n"
                              "chip C3 {\n    chip_project = K\n}\n"));
    QList<CellGroup*> groups;
    auto data = std::make_unique<ProgramData>(tree.path(QStringLiteral("bin")));
    // Takes the place of the cell definition parser and gives the core four groups, so cells.def
    // need not exist in the tree. "Soft IP" alone is marked as the IP group. The hook must be set
    // before readConfiguration(), because the chips pick from these groups while the file is read.
    data->cellDefinesParser = [&groups](ProgramData*, KelProjectData* core) {
        for (const char* name : {"LE", "IO", "RAM", "Soft IP"}) {
            auto* group = new CellGroup();
            group->name = QLatin1String(name);
            group->ipCellGroup = group->name == QLatin1String("Soft IP");
            groups << group;
            core->core_cell_groups << group;
        }
    };
    data->readConfiguration(tree.path(QStringLiteral("configs/config.ini")));

    auto names = [](const KelProjectChip* chip) {
        QStringList n;
        for (const CellGroup* g : chip->chip_cell_groups)
            n << g->name;
        return n;
    };
    // LE and IO are picked by chip_le_types and chip_io_types. The IP group joins them without
    // being named by the chip.
    EXPECT_EQ(names(data->getKelProjectChipByName(QStringLiteral("C1"))), QStringList({"LE", "IO", "Soft IP"}));
    // LE2 matches no group of the core and adds none; RAM comes from chip_another_types.
    EXPECT_EQ(names(data->getKelProjectChipByName(QStringLiteral("C2"))), QStringList({"RAM", "Soft IP"}));
    // A chip that names no types still gets the IP group, but none of the others.
    EXPECT_EQ(names(data->getKelProjectChipByName(QStringLiteral("C3"))), QStringList{QStringLiteral("Soft IP")});
}

TEST(ConfigReader, GeneralOptionsAndGroups)
{
    ConfigTree tree;
    // The header of the first group has a tab after the keyword and more text behind the name, and
    // its Russian name is not ASCII. Two of the blocks close on their own line and must leave the
    // following block intact.
    auto data = tree.loadWithCore(QStringLiteral(
        "general_option -top {\n    type = module\n    option_group = g\n}\n"
        "general_option -v { }\n"
        "options_group\tg [x] {\n    shown_name = G\n    shown_name_rus = Г\n}\n"
        "options_group h { }\n"));
    ASSERT_EQ(data->getGeneralOptions().size(), 2);
    ToolOption* top = data->getGeneralOptions().at(0);
    EXPECT_EQ(top->signature, QStringLiteral("-top"));
    EXPECT_EQ(top->option_group, QStringLiteral("g"));
    EXPECT_EQ(top->configFile, tree.path(QStringLiteral("configs/config.ini")));
    EXPECT_EQ(data->getGeneralOptions().at(1)->signature, QStringLiteral("-v"));
    ASSERT_EQ(data->getOptionsGroups().size(), 2);
    const OptionsGroup* g = data->getOptionsGroups().at(0);
    // The name ends at the blank, so "[x]" is not part of it. The Cyrillic letter comes back
    // unchanged from the UTF-8 file.
    EXPECT_EQ(QStringList({g->getName(), g->getShownName(), g->getShownNameRus()}), QStringList({"g", "G", "Г"}));
    EXPECT_EQ(data->getOptionsGroups().at(1)->getName(), QStringLiteral("h"));
}

}
