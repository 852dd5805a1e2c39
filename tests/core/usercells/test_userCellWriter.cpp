// The user-cell description writer: an adder group, append-only file,
// name checks before writing, Tcl safety judged by tclsh, and the round
// trip through the project's reader.
#include "UserCellFixture.h"
#include "NoLocksSupport.h"
#include "QtPrinters.h"
#include "../project/ProjectFixture.h"
#include "SaveFaultSupport.h"

#include "celllib/LinkWorkMode.h"
#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "usercells/BlockCellWriter.h"
#include "usercells/UserCellBuilder.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <memory>

namespace {

// Group ADD: inputs A and B, output bus S[3:0].
struct AdderGroup {
    CellGroup group{QStringLiteral("ADD")};
    CellWorkMode init{QStringLiteral("INIT")};
    CellWorkMode width{QStringLiteral("WIDTH")};
    CellWorkMode carry{QStringLiteral("CARRY")};

    AdderGroup()
    {
        group.shown_name_eng = QStringLiteral("Adder");
        group.inputPins << pin("A", DIRECTION_INPUT) << pin("B", DIRECTION_INPUT);
        group.outputPins << bus("S", DIRECTION_OUTPUT, 4, true);
        width.modeType = WORK_MODE_NONE;
        carry.modeType = WORK_MODE_NONE;
        carry.values = QStringList{"0:no carry", "1:carry"};
    }
};

// The whole command is compared, down to the tabs and the empty line at the end. The braces hold,
// in order, the pins, the inner pins given by the choices and a last block that stays empty here.
const char* kAdderCommand = "zk_lib_cell adder_UC ADD {\n"
                            "\tA=A\n"
                            "\tB=B\n"
                            "\tS[3:0]=S<3:0>\n"
                            "} {\n"
                            "\tINIT=1\n"
                            "} {\n"
                            "}\n"
                            "\n";

// Member order matters: project comes out of f, and writer takes both project and the address of
// reports, so they are built in that order and the writer is destroyed first.
struct WriterFixture {
    ProjectFixture f;
    ProjectData* project;
    RecordingReporter reports;
    BlockCellWriter writer;

    WriterFixture() : project(f.fresh()), writer(project, &reports)
    {
        project->setChip(QStringLiteral("K1C100"));
        // Folder and project name decide where the writer puts its files: demo.ulib.tcl for the
        // cells and demo.ulib.v for the stubs, both in the temporary folder.
        project->workingDirectory = f.tmp.path();
        project->projectName = QStringLiteral("demo");
    }
    QString file(const QString& name) const { return f.path(name); }
};

} // namespace

TEST(UserCellWriter, AdderCellIsAppendedNeverTruncated)
{
    WriterFixture w;
    AdderGroup g;
    FakeChoice init(&g.init, 0, "1", {"INIT=1"});
    QString wrapper;
    // The group sets no name pattern, so the cell is named after the block with _UC added: "adder"
    // gives the cell adder_UC in the library and the wrapper adder.v.
    ASSERT_TRUE(w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, nullptr, &wrapper));
    EXPECT_EQ(wrapper, w.file("adder.v"));
    const QString cells = w.file("demo.ulib.tcl");
    EXPECT_EQ(w.project->cellsTclFile, cells);
    EXPECT_EQ(readText(cells), QString::fromLatin1(kAdderCommand));
    ASSERT_EQ(w.project->userCells.size(), 1);
    EXPECT_EQ(w.project->userCells.first()->shown_name_eng, QStringLiteral("Adder adder"));
    EXPECT_TRUE(readText(w.file("demo.ulib.v")).startsWith("module adder_UC (\n\tA,\n\tB,\n\tS );"));

    FakeChoice init0(&g.init, 0, "0", {"INIT=0"});
    ASSERT_TRUE(w.writer.createCell("adder2", &g.group, {&init0}, BlockCellWriter::Vhdl, nullptr));
    const QString both = readText(cells);
    EXPECT_TRUE(both.startsWith(QString::fromLatin1(kAdderCommand)));
    EXPECT_TRUE(both.contains("zk_lib_cell adder2_UC ADD {\n") && both.contains("\tINIT=0\n"));
    EXPECT_TRUE(QFileInfo::exists(w.file("adder2.vhd")));
    EXPECT_TRUE(w.reports.problems.isEmpty()) << w.reports.texts().join('\n').toStdString();

    // The stub library and the wrappers compile together.
    const ToolRun iv = runTool("iverilog", {"-g2005", "-t", "null", "-s", "adder", "adder.v", "demo.ulib.v"}, w.f.tmp.path());
    // With the null target iverilog only parses and elaborates from the top module adder, which
    // fails if the wrapper names a module that the stub library lacks.
    EXPECT_EQ(iv.exitCode, 0) << iv.output.toStdString();
}

// The cell file is replaced whole with the new cell, so a failed write keeps
// it byte for byte and adds no record; the stub library meets every fault.
TEST(UserCellWriter, SavesUnderFaults)
{
    WriterFixture w;
    AdderGroup g;
    FakeChoice init(&g.init, 0, "1", {"INIT=1"});
    ASSERT_TRUE(w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, nullptr));
    const QString cells = w.file("demo.ulib.tcl");
    const QByteArray before = fileBytes(cells);
    const QStringList entries = folderEntries(w.f.tmp.path());
    FakeChoice init0(&g.init, 0, "0", {"INIT=0"});
    {
        // The limit equals the present size, so the old text alone would fit and the added command
        // crosses it; the write then fails with EFBIG. The inner block lifts the limit before the
        // files are read back.
        FileSizeLimit full(rlim_t(before.size()));
        EXPECT_FALSE(w.writer.createCell("adder2", &g.group, {&init0}, BlockCellWriter::Verilog, nullptr));
    }
    EXPECT_EQ(fileBytes(cells), before);
    EXPECT_EQ(w.project->userCells.size(), 1);
    // Neither a temporary file nor the wrapper adder2.v may be left behind.
    EXPECT_EQ(folderEntries(w.f.tmp.path()), entries);
    ASSERT_EQ(w.reports.problems.size(), 1);
    EXPECT_EQ(w.reports.problems.last().text,
              "Unable to create the file: <br><b>" + cells + "</b><br>" + systemText(EFBIG));

    SavedFileKind kind;
    kind.path = w.writer.stubLibraryPath();
    kind.save = [&w] {
        // The report list is emptied first because success is read from it:
        // createVerilogModulesLib is judged by whether it reported anything, and an earlier
        // message would count as a failure of this save.
        w.reports.problems.clear();
        w.writer.createVerilogModulesLib();
        return w.reports.problems.isEmpty();
    };
    kind.lastError = [&w] { return w.reports.problems.isEmpty() ? QString() : w.reports.problems.last().text; };
    const QStringList failures = saveFaultFailures(kind);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// Under the preload library, the project folder's sync failing: the files
// are written, so the cell is made (its description, wrapper and stub
// library on disk, the project holding it); one warning for each file says
// that it was saved and why it may not survive a power cut.
TEST(UserCellWriter, SavedWithTheFolderUnsyncedUnderPreload)
{
    // Without the preload library the two variables set below would do nothing, and the missing
    // warnings would look like an error of the writer.
    ASSERT_TRUE(noLocksPreloadLoaded()) << "the folder's sync fails through the preload library, which is not loaded";
    WriterFixture w;
    AdderGroup g;
    FakeChoice init(&g.init, 0, "1", {"INIT=1"});
    ::setenv("PRELOAD_DIR_SYNC_ERRNO", "5", 1);
    ::setenv("PRELOAD_DIR_SYNC_PATH", QFile::encodeName(w.f.tmp.path()).constData(), 1);
    // The result is stored and checked only after both variables are gone, so a failing assertion
    // can't leave them set for the tests that follow.
    const bool made = w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, nullptr);
    ::unsetenv("PRELOAD_DIR_SYNC_ERRNO");
    ::unsetenv("PRELOAD_DIR_SYNC_PATH");
    EXPECT_TRUE(made);
    const QString cells = w.file("demo.ulib.tcl");
    EXPECT_EQ(readText(cells), QString::fromLatin1(kAdderCommand));
    EXPECT_EQ(w.project->cellsTclFile, cells);
    ASSERT_EQ(w.project->userCells.size(), 1);
    EXPECT_TRUE(readText(w.file("adder.v")).contains("adder_UC"));
    EXPECT_TRUE(readText(w.file("demo.ulib.v")).startsWith("module adder_UC ("));
    // The number 5 set above is EIO on Linux, so the warning must carry the system's text for that
    // error.
    const QString why = "its folder could not be synced (" + systemText(EIO)
                        + "): the file was written, but may not survive a power cut";
    // The order of this list is the order of the warnings: cell file, wrapper, stub library. The
    // loop below matches them by index, which is why the count is asserted first.
    const QStringList files{cells, w.file("adder.v"), w.file("demo.ulib.v")};
    ASSERT_EQ(w.reports.problems.size(), files.size()) << w.reports.texts().join('\n').toStdString();
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(w.reports.problems[i].severity, Problem::Warning);
        EXPECT_EQ(w.reports.problems[i].text, Locale().messages.FileSavedWithWarning12.arg(files[i], why));
    }
}

TEST(UserCellWriter, RefusedNamesWriteNothing)
{
    WriterFixture w;
    AdderGroup g;
    FakeChoice init(&g.init, 0, "1", {"INIT=1"});
    ASSERT_TRUE(w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, nullptr));
    const QString before = readText(w.file("demo.ulib.tcl"));
    const QStringList names{"", "a", "1abc", "_x", "my-add", "x y", "a;b", "add[1]"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        w.reports.problems.clear();
        EXPECT_FALSE(w.writer.createCell(name, &g.group, {&init}, BlockCellWriter::Verilog, nullptr));
        ASSERT_EQ(w.reports.problems.size(), 1);
        EXPECT_EQ(w.reports.problems.first().severity, name.isEmpty() ? Problem::Information : Problem::Critical);
        EXPECT_EQ(readText(w.file("demo.ulib.tcl")), before);
        EXPECT_EQ(w.project->userCells.size(), 1);
    }
    // An existing wrapper of either language refuses the name as well.
    writeText(w.file("taken.vhd"), "x");
    EXPECT_FALSE(w.writer.createCell("taken", &g.group, {&init}, BlockCellWriter::Verilog, nullptr));
    EXPECT_TRUE(w.reports.texts().last().contains("taken.vhd"));
    EXPECT_FALSE(QFileInfo::exists(w.file("taken.v")));
    EXPECT_EQ(readText(w.file("demo.ulib.tcl")), before);
}

TEST(UserCellWriter, NamePatternAndExistingCells)
{
    WriterFixture w;
    AdderGroup g;
    // The part in brackets is optional: it stays only if the value of CARRY is greater than 0.
    // %CELL_GROUP% and %WIDTH% are replaced by the group's name and the chosen value.
    g.group.output_name = QStringLiteral("%CELL_GROUP%_W%WIDTH%[_C%CARRY%:>0]");
    FakeChoice width(&g.width, 1, "8");
    FakeChoice carry0(&g.carry, 0, "0");
    FakeChoice carry1(&g.carry, 1, "1");
    FakeChoice init(&g.init, 0, "1", {"INIT=1"});

    // CARRY is 0 and 0 > 0 is false, so _C0 is dropped; with CARRY 1 the part stays and gives
    // ADD_W8_C1.
    EXPECT_EQ(UserCellBuilder(&g.group, {&width, &carry0}).createNameForCell(), "ADD_W8");
    EXPECT_EQ(UserCellBuilder(&g.group, {&width, &carry1}).createNameForCell(), "ADD_W8_C1");
    // Labels compare by position in the value list.
    CellWorkMode speed(QStringLiteral("SPEED"));
    speed.values = QStringList{"(slow):0", "(mid):1", "(fast):2"};
    FakeChoice fast(&speed, 2, "fast");
    FakeChoice slow(&speed, 0, "slow");
    // mid stands at position 1 of the list. fast at position 2 is above it, so _fast is kept; slow
    // at position 0 isn't, and the name is just A.
    g.group.output_name = QStringLiteral("A[_%SPEED%:>mid]");
    EXPECT_EQ(UserCellBuilder(&g.group, {&fast}).createNameForCell(), "A_fast");
    EXPECT_EQ(UserCellBuilder(&g.group, {&slow}).createNameForCell(), "A");
    // The condition stands outside the brackets and so has no effect: CARRY is 1, which isn't
    // above 3, yet _X is kept and the text ":>3" disappears from the name.
    g.group.output_name = QStringLiteral("PLAIN[_X]:>3");
    EXPECT_EQ(UserCellBuilder(&g.group, {&carry1}).createNameForCell(), "PLAIN_X");
    // A mode name with pattern characters is taken literally.
    CellWorkMode odd(QStringLiteral("W+"));
    FakeChoice oddRow(&odd, 2, "4");
    // Read as a regular expression, W+ would look for one or more W and miss the plus sign. Taken
    // literally it gives the value 4 in both places, and 4 > 1 keeps the optional part.
    g.group.output_name = QStringLiteral("R%W+%[_Z%W+%:>1]");
    EXPECT_EQ(UserCellBuilder(&g.group, {&oddRow}).createNameForCell(), "R4_Z4");

    g.group.output_name = QStringLiteral("%CELL_GROUP%_W%WIDTH%[_C%CARRY%:>0]");
    ASSERT_TRUE(w.writer.createCell("first", &g.group, {&width, &carry0, &init}, BlockCellWriter::Verilog, nullptr));
    const QString once = readText(w.file("demo.ulib.tcl"));
    EXPECT_TRUE(once.startsWith("zk_lib_cell ADD_W8 ADD {\n"));
    // The same configuration under another name: only the wrapper.
    ASSERT_TRUE(w.writer.createCell("second", &g.group, {&width, &carry0, &init}, BlockCellWriter::Verilog, nullptr));
    EXPECT_EQ(readText(w.file("demo.ulib.tcl")), once);
    EXPECT_TRUE(readText(w.file("second.v")).contains("ADD_W8 ADD_W8_instance"));
    EXPECT_EQ(w.project->userCells.size(), 1);
    // Same derived name, other inner-pin values.
    FakeChoice init0(&g.init, 0, "0", {"INIT=0"});
    // The pattern leaves INIT out of the name, so this is ADD_W8 again but with INIT=0 instead of
    // the recorded INIT=1. Using the old cell would give the wrong inner pins, so the call is
    // refused.
    EXPECT_FALSE(w.writer.createCell("third", &g.group, {&width, &carry0, &init0}, BlockCellWriter::Verilog, nullptr));
    EXPECT_TRUE(w.reports.texts().last().contains("third"));
    EXPECT_FALSE(QFileInfo::exists(w.file("third.v")));
    EXPECT_EQ(readText(w.file("demo.ulib.tcl")), once);
}

TEST(UserCellWriter, InnerPinClashLeavesNoRecord)
{
    WriterFixture w;
    AdderGroup g;
    FakeChoice clash(&g.init, 0, "1", {"INIT=1", "A=1"});
    EXPECT_FALSE(w.writer.createCell("adder", &g.group, {&clash}, BlockCellWriter::Verilog, nullptr));
    // A refusal has to leave the project as it was: no cell, no file and no link to one. A
    // leftover record would make the next attempt meet its own name.
    EXPECT_TRUE(w.project->userCells.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.file("demo.ulib.tcl")));
    EXPECT_TRUE(w.project->cellsTclFile.isEmpty());
    // The same derived name succeeds later as a new cell.
    FakeChoice init(&g.init, 0, "1", {"INIT=1"});
    EXPECT_TRUE(w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, nullptr));
    EXPECT_EQ(readText(w.file("demo.ulib.tcl")), QString::fromLatin1(kAdderCommand));
}

TEST(UserCellWriter, LinksPrioritiesAndConfigPins)
{
    CellGroup group(QStringLiteral("G"));
    CellWorkMode mode(QStringLiteral("M"));
    mode.modeType = WORK_MODE_NONE;
    auto* d = pin("D", DIRECTION_INPUT);
    auto* e = pin("E", DIRECTION_INPUT);
    group.inputPins << d << e;
    // All three links depend on the same mode. low fires on the value "on", high on index 1, and
    // never on a value that isn't chosen.
    LinkWorkMode low, high, never;
    low.workMode = &mode;
    low.values = QStringList{"on"};
    high.workMode = &mode;
    high.indices = QList<int>{1};
    high.priority = 2;
    never.workMode = &mode;
    never.values = QStringList{"nope"};
    d->links << &low << &high;
    e->links << &never;
    auto* cd = pin("D", DIRECTION_NONE);
    cd->portname = QStringList{"d0", "d_low"};   // too few for the second link
    auto* ce = pin("E", DIRECTION_NONE);
    ce->portname = QStringList{"e0"};
    group.configPins << cd << ce;

    // Index 1 and value "on" make both links of D fire at once. high wins with priority 2 and
    // would need a third port name, but only two exist, so D gets d0; had low won, it would be
    // d_low.
    FakeChoice row(&mode, 1, "on");
    UserCellBuilder builder(&group, {&row});
    ASSERT_TRUE(builder.buildNew("G_1", "x", nullptr));
    // The higher priority wins; its missing port falls back to position 0.
    // E's link never fires and its config pin has one port: E is left out.
    EXPECT_EQ(builder.command(), QStringLiteral("zk_lib_cell G_1 G {\n\tD=d0\n} {\n} {\n}\n\n"));
    EXPECT_NE(builder.record()->getPinByName("D"), nullptr);
    EXPECT_EQ(builder.record()->getPinByName("E"), nullptr);
    qDeleteAll(group.configPins);
    group.configPins.clear();
    // The links are local variables declared after group and die before it, so the pins give up
    // their pointers here.
    for (CellPin* p : group.inputPins)
        p->links.clear();
}

TEST(UserCellWriter, SourcingTheFileRunsOnlyZkLibCell)
{
    WriterFixture w;
    AdderGroup g;
    const QString marker = w.file("PWNED");
    // Evaluated as Tcl, this text would create the marker file, so the file's absence shows that
    // it was treated as plain data.
    const QString hostile = QStringLiteral("[exec touch %1]").arg(marker);
    g.group.name = QStringLiteral("ADD ") + hostile + QStringLiteral(" ;$x\"");
    // A work-mode value that would run as a script if it were evaluated.
    FakeChoice init(&g.init, 0, "1", {QStringLiteral("INIT=%1").arg(hostile)});
    const QString func = w.file("func.tcl");
    writeText(func, "set FUNC \"O = [string length $CBITS]\"\n");
    g.group.funcScriptPath = func;
    Tcl_Interp* interp = Tcl_CreateInterp();
    ASSERT_TRUE(w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, interp));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(readText(w.file("demo.ulib.tcl")).contains("O = "));

    // A pin name or function text that would break out of its braces is
    // refused and nothing is appended.
    const QString before = readText(w.file("demo.ulib.tcl"));
    g.group.inputPins << pin(QStringLiteral("Z}\n") + hostile + QStringLiteral("\n{"), DIRECTION_INPUT);
    EXPECT_FALSE(w.writer.createCell("adder2", &g.group, {&init}, BlockCellWriter::Verilog, interp));
    // Removed again so that the next refusal can only come from the function text.
    delete g.group.inputPins.takeLast();
    // Inside braces Tcl doesn't count a brace after a backslash, so the script itself is well
    // formed and FUNC is set. What is refused is the text it hands over.
    writeText(func, QStringLiteral("set FUNC {x \\} %1 \\{}\n").arg(hostile));
    EXPECT_FALSE(w.writer.createCell("adder3", &g.group, {&init}, BlockCellWriter::Verilog, interp));
    EXPECT_EQ(readText(w.file("demo.ulib.tcl")), before);
    Tcl_DeleteInterp(interp);

    const QString script = w.file("judge.tcl");
    // tclsh reads the file with its own parser. zk_lib_cell is replaced by a procedure that
    // records the first two arguments of each call, so the printed list shows how Tcl split the
    // commands.
    writeText(script, QStringLiteral("set calls {}\n"
                                     "proc zk_lib_cell {args} { lappend ::calls [lindex $args 0] [lindex $args 1] }\n"
                                     "source {%1}\n"
                                     "puts $calls\n").arg(w.file("demo.ulib.tcl")));
    const ToolRun run = runTool("tclsh", {script}, w.f.tmp.path());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // One pair means one call: adder2 and adder3 left nothing. Tcl prints the group name in braces
    // because it is a list element with blanks.
    EXPECT_EQ(run.output.trimmed(), QStringLiteral("adder_UC {%1}").arg(g.group.name));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// A function script nested deeper than Tcl's parser takes is not run and
// makes no cell; a function text it builds that deep is refused as one
// that cannot be written.
TEST(UserCellWriter, FunctionScriptsNestedTooDeep)
{
    WriterFixture w;
    AdderGroup g;
    FakeChoice init(&g.init, 0, "1", {QStringLiteral("INIT=1")});
    const QString func = w.file("func.tcl");
    g.group.funcScriptPath = func;
    Tcl_Interp* interp = Tcl_CreateInterp();
    // The brackets are on the second line, after a valid FUNC, and the message has to name that
    // line. 25000 is far beyond the limit of 1000.
    writeText(func, "set FUNC {O = A}\nset x " + QStringLiteral("[").repeated(25000) + "list" + QStringLiteral("]").repeated(25000) + "\n");
    EXPECT_FALSE(w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, interp));
    EXPECT_EQ(w.reports.texts(), QStringList{"Executions failed:<br>" + func
                                             + ", line 2: brackets, braces or array indices nested more than 1000 "
                                               "deep (a brace counts twice); the file is not evaluated"});
    // This script is shallow itself, since the brackets come from string repeat while it runs. It
    // gets past the nesting check, and the text in FUNC is what is turned down.
    writeText(func, "set FUNC \"\\} [string repeat {[} 25000]\"\n");
    EXPECT_FALSE(w.writer.createCell("adder", &g.group, {&init}, BlockCellWriter::Verilog, interp));
    EXPECT_EQ(w.reports.texts().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(w.file("demo.ulib.tcl")));
    Tcl_DeleteInterp(interp);
}

TEST(UserCellWriter, ProjectReaderGetsTheSameCellBack)
{
    WriterFixture w;
    KelProjectChip* chip = w.project->getKelProjectChipData();
    ASSERT_NE(chip, nullptr);
    CellGroup* le = w.project->getCellGroupByName("LE");
    ASSERT_NE(le, nullptr);
    ASSERT_FALSE(le->workModes.isEmpty());
    // The two bits of MODE, high one first, spell 01 and so the value 1.
    FakeChoice mode(le->workModes.first(), 1, "1", {"MODE<1>=0", "MODE<0>=1"});
    ASSERT_TRUE(w.writer.createCell("lut_a", le, {&mode}, BlockCellWriter::Verilog, nullptr))
        << w.reports.texts().join('\n').toStdString();
    ASSERT_EQ(w.project->userCells.size(), 1);
    const LibCell* written = w.project->userCells.first();

    auto names = [](const QList<CellPin*>& pins) {
        QStringList out;
        for (const CellPin* p : pins)
            out << p->name + QLatin1Char('=') + p->value;
        return out;
    };
    // Copied out before fresh() makes the second project, so the comparison doesn't depend on how
    // long the first project's records live.
    const QString writtenName = written->name;
    const QStringList inputs = names(written->inputPins);
    const QStringList outputs = names(written->outputPins);
    const QStringList inner = names(written->innerPins);
    EXPECT_EQ(inner, QStringList({"MODE<1>=0", "MODE<0>=1"}));

    const QString cells = w.project->cellsTclFile;
    ProjectData* again = w.f.fresh();
    again->setChip(QStringLiteral("K1C100"));
    again->setCellsFile(cells);
    again->parseCellFiles();
    ASSERT_EQ(again->userCells.size(), 1);
    const LibCell* read = again->userCells.first();
    EXPECT_EQ(read->name, writtenName);
    EXPECT_EQ(names(read->inputPins), inputs);
    EXPECT_EQ(names(read->outputPins), outputs);
    EXPECT_EQ(names(read->innerPins), inner);
}
