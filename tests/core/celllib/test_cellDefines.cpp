/*
 * Checks how cell-defines files and Tcl library files become groups, cells, pins and reported
 * problems. Most tests write small files into a temporary folder through the Library fixture, load
 * them and inspect the result; one compares the whole text dump with an expected file, and the
 * last calls the cell parser directly. The Tcl interpreter is shared by the tests, so SetUp clears
 * the globals they leave behind. The loaded records belong to the test: release() frees them, and
 * TearDown does so for whatever result still holds.
 */
#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryCommands.h"
#include "celllib/CellLibraryLoader.h"
#include "celllib/LibCell.h"
#include "CellLibraryDump.h"
#include "StoppedSaveSupport.h"
#include "foundation/commandsHandler.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HDLFileData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

Tcl_Interp* interp()
{
    return CommandsHandler::getInstance()->tclInterp();
}

// A file that cannot be opened gives an empty string, the same as an empty file.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Stands in for the loader's evaluation of raw values: "LUT $NAME" becomes "LUT %1". It works on a
// copy because replace() changes the string in place.
QString evaluateNames(const QString& raw)
{
    return QString(raw).replace(QStringLiteral("$NAME"), QStringLiteral("%1"));
}

// A temporary folder of library files and the loaded result, freed at the end.
class Library : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CellLibraryLoader::Result result;

    void SetUp() override
    {
        // The library files call these commands, so they are registered before a test loads
        // anything.
        registerCellLibraryCommands();
        // The interpreter outlives each test. Pin directions or a marker variable set by an
        // earlier test would otherwise change the outcome of the next one.
        Tcl_UnsetVar(interp(), "ZkPinInfo", TCL_GLOBAL_ONLY);
        Tcl_UnsetVar(interp(), "sourced", TCL_GLOBAL_ONLY);
    }
    void TearDown() override { release(result); }

    // Groups first: their module records refer to the file records.
    static void release(CellLibraryLoader::Result& r)
    {
        qDeleteAll(r.groups);
        qDeleteAll(r.fileDatas);
        // The lists now hold dangling pointers. Emptying them lets a test release early and
        // TearDown release again without a double delete.
        r = CellLibraryLoader::Result();
    }

    // Replaces a file of the same name and returns its full path, also when the file could not be
    // opened.
    QString write(const QString& name, const QString& text)
    {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return f.fileName();
    }
    // Names are relative to the temporary folder. The old result is overwritten without being
    // freed, so a test that still owns records from an earlier load must release them or keep a
    // copy first.
    void load(const QString& defines, const QStringList& libraries)
    {
        QStringList paths;
        for (const QString& lib : libraries)
            paths << dir.filePath(lib);
        CellLibraryLoader loader(evaluateNames);
        result = loader.load(dir.filePath(defines), paths);
    }
    std::string dump() const { return CellLibraryDump::groups(result.groups).toStdString(); }
    CellGroup* group(int i) const { return result.groups.at(i); }
};

// A library file that a stopped save left cut is put back before it is
// evaluated; one that cannot be proven whole is not evaluated, and why is
// the file's problem.
TEST_F(Library, LibraryCutByAStoppedSave)
{
    write("cells.def", "cell_group LE {\n  cell LUT4 {\n  }\n}\n");
    const QString old = QStringLiteral("zk_lib_cell LUT4 LE {} {}\n") + QStringLiteral("# kept\n").repeated(8);
    // If this text were evaluated, its error command would raise a Tcl error, so the proven case
    // also shows that the old text was put back before evaluation.
    const std::string fresh = std::string("error {a content the save did not finish}\n") + "# new\n";
    stoppedsave::ToldRepairs repairs;
    for (const bool proven : {true, false}) {
        SCOPED_TRACE(proven ? "proven" : "not proven");
        release(result);
        const QString lib = write("le.tcl", old);
        ASSERT_TRUE(stoppedsave::leave(QFile::encodeName(lib).toStdString(), fresh));
        // Removing the ".new" file takes away what the repair needs as proof. The file is hidden,
        // so the listing has to ask for hidden entries.
        if (!proven)
            for (const QString& entry : QDir(dir.path()).entryList(QDir::Hidden | QDir::Files))
                if (entry.endsWith(QLatin1String(".new")))
                    QFile::remove(dir.filePath(entry));
        // Read before loading, so that the unproven case can check that the loader left the cut
        // file as it was.
        const QString left = readText(lib);
        load("cells.def", {"le.tcl"});
        if (proven) {
            EXPECT_EQ(readText(lib), old);
            EXPECT_TRUE(result.problems.isEmpty());
            EXPECT_TRUE(result.cellErrors.isEmpty());
            continue;
        }
        EXPECT_EQ(readText(lib), left);
        ASSERT_EQ(result.problems.size(), 1);
        EXPECT_EQ(result.problems[0].file, lib);
        EXPECT_EQ(result.problems[0].kind, FileProblem::Unreadable);
        // Only the start of the hidden file's name is compared, as the rest of it is not fixed
        // here.
        EXPECT_TRUE(result.problems[0].detail.contains(QStringLiteral("kept in ") + dir.filePath(".le.tcl.")))
            << result.problems[0].detail.toStdString();
        // The library was not evaluated, so the declared LUT4 has no definition and is reported as
        // well.
        EXPECT_EQ(result.cellErrors, QStringList{"--\"LUT4\""});
    }
}

// A library file nested deeper than Tcl's parser takes is refused whole
// (none of its commands runs: its cell stays undefined) with its line, at
// once; so is a file it sources. 900 levels load.
TEST_F(Library, LibrariesNestedTooDeep)
{
    write("cells.def", "cell_group LE {\n  cell LUT4 {\n  }\n}\n");
    const int deep = 25000;
    const QString brackets = QStringLiteral("[").repeated(deep) + QStringLiteral("list") + QStringLiteral("]").repeated(deep);
    const QString quotes = QStringLiteral("[list \"").repeated(deep) + QStringLiteral("\"]").repeated(deep);
    const QString indices = QStringLiteral("$a(").repeated(deep) + QStringLiteral("x") + QStringLiteral(")").repeated(deep);
    const QString cell = QStringLiteral("zk_lib_cell LUT4 LE {} {}\n");
    // Used only by the case that sources it; the other cases carry their nesting in le.tcl itself.
    write("deep.tcl", "set a 1\nset x " + brackets + "\n");
    const struct {
        const char* name;
        QString text;
        int line; // of the problem; 0: loads
    } cases[] = {
        {"brackets", cell + "set a 1\nset x " + brackets + "\n", 3},
        {"quotes in brackets", cell + "set x " + quotes + "\n", 2},
        {"array indices", cell + "set a(x) x\nset x " + indices + "\n", 3},
        {"in a procedure body", cell + "proc p {} {\n    set x " + brackets + "\n}\n", 3},
        // The file runs up to its `source`, which reads nothing of deep.tcl.
        {"a file it sources", cell + "set x 1\nsource " + dir.filePath("deep.tcl") + "\n", 3},
        // Tcl compiles a literal quoted body inline.
        {"a quoted body", cell + "proc p {} {if 1 \"" + QStringLiteral("if 1 {").repeated(3000)
                              + QStringLiteral("}").repeated(3000) + "\"}\np\n", 2},
        {"900 levels", cell + "set x " + QStringLiteral("[list ").repeated(900) + "a" + QStringLiteral("]").repeated(900) + "\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        release(result);
        const QString lib = write("le.tcl", c.text);
        QElapsedTimer timer;
        timer.start();
        load("cells.def", {"le.tcl"});
        // The time limit, in milliseconds, is what checks that the refusal comes at once.
        EXPECT_LT(timer.elapsed(), 5000);
        if (!c.line) {
            EXPECT_TRUE(result.problems.isEmpty());
            EXPECT_TRUE(result.cellErrors.isEmpty());
            continue;
        }
        ASSERT_EQ(result.problems.size(), 1);
        EXPECT_EQ(result.problems[0].file, lib);
        EXPECT_EQ(result.problems[0].line, c.line);
        EXPECT_EQ(result.problems[0].kind, FileProblem::TclError);
        EXPECT_EQ(result.problems[0].detail, QStringLiteral("brackets, braces or array indices nested more than 1000 "
                                                            "deep (a brace counts twice); the file is not evaluated"));
        // The file that sources deep.tcl has already defined LUT4 when its third line fails, so it
        // alone among the refused cases leaves no cell error.
        EXPECT_EQ(result.cellErrors, QStringList(c.text.contains("source") ? QStringList() : QStringList{"--\"LUT4\""}));
    }
}

// A value that a library file builds while it runs, nested deeper than
// Tcl's parser or its regular expression compiler takes, ends only that
// file, with its line: the next file loads (also on a 1 MB stack, the
// test's second run).
TEST_F(Library, ValuesBuiltTooDeep)
{
    write("cells.def", "cell_group LE {\n  cell LUT4 {\n  }\n  cell DFF {\n  }\n}\n");
    const struct {
        QString text;
        QString detail;
    } cases[] = {
        {"set a 1\ncatch [string repeat {[} 30000]\nzk_lib_cell LUT4 LE {} {}\n",
         "catch: brackets, braces or array indices nested more than 1000 deep (a brace counts twice); the script is "
         "not evaluated"},
        {"set a 1\nregexp [string repeat ( 30000]a[string repeat ) 30000] a\nzk_lib_cell LUT4 LE {} {}\n",
         "couldn't compile regular expression pattern: the regular expression would take Tcl's compiler more than 1 "
         "MB of stack (its groups nest too deep)"},
        {"set a 1\nregexp [string repeat (a) 30000] [string repeat a 30000]\nzk_lib_cell LUT4 LE {} {}\n",
         "couldn't compile regular expression pattern: the regular expression would take Tcl's compiler more than 1 "
         "MB of stack (too long a chain of groups and states)"},
        {"set a 1\ncatch {C destroy}; oo::class create C; set ::d [string repeat {[} 30000]; oo::define C {self $::d}\n"
         "zk_lib_cell LUT4 LE {} {}\n",
         "self: brackets, braces or array indices nested more than 1000 deep (a brace counts twice); the script is "
         "not evaluated"},
        {"set a 1\nglob -nocomplain [string repeat \"{a,\" 30000]b[string repeat \"}\" 30000]\n"
         "zk_lib_cell LUT4 LE {} {}\n",
         "glob: the pattern holds more than 256 brace groups and directory separators; the pattern is not matched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail.toStdString());
        release(result);
        const QString lib = write("le.tcl", c.text);
        // Loaded after the failing file. That DFF is missing from the cell errors below shows that
        // the second file still ran.
        write("dff.tcl", "zk_lib_cell DFF LE {} {}\n");
        load("cells.def", {"le.tcl", "dff.tcl"});
        ASSERT_EQ(result.problems.size(), 1);
        EXPECT_EQ(result.problems[0].file, lib);
        EXPECT_EQ(result.problems[0].line, 2);
        EXPECT_EQ(result.problems[0].kind, FileProblem::TclError);
        EXPECT_EQ(result.problems[0].detail, c.detail);
        EXPECT_EQ(result.cellErrors, QStringList{"--\"LUT4\""});
    }
}

// A library written by hand in the full format loads with all its pins.
TEST_F(Library, FullFormatLibrary)
{
    const QString data = testDataPath("/data/full/");
    CellLibraryLoader loader;
    // No evaluator is passed here, unlike in load(). The list names missing.tcl as well, and no
    // cell error is expected from it.
    result = loader.load(data + "cells.def", {data + "lib.tcl", data + "missing.tcl", data + "other.tcl"});
    EXPECT_EQ(dump(), readText(data + "expected.txt").toStdString());
    EXPECT_EQ(result.cellErrors, QStringList());
    // The global list pointer must be null again after loading, since the groups it pointed to are
    // freed at the end of the test.
    EXPECT_EQ(currentCellGroupsList, nullptr);
}

// A declared cell that no library defines is dropped from its group and reported by name. In an
// ip_cell_group it is dropped without a report: LUT9 gives an error, NOIP does not.
TEST_F(Library, DeclaredCellsWithoutDefinitionAreReported)
{
    write("cells.def",
          "cell_group LE {\n"
          "  cell LUT4 {\n"
          "  }\n"
          "  cell LUT9 {\n"
          "    pin_options A {\n"
          "      value = 1\n"
          "    }\n"
          "  }\n"
          "}\n"
          "ip_cell_group X {\n"
          "  cell NOIP {\n"
          "  }\n"
          "}\n");
    write("le.tcl", "zk_lib_cell LUT4 LE {} {}\n");
    load("cells.def", {"le.tcl"});
    EXPECT_EQ(result.cellErrors, QStringList{"--\"LUT9\""});
    ASSERT_EQ(result.groups.size(), 2);
    EXPECT_EQ(group(0)->definedlibCells.size(), 1);
    // The group was declared as X, but its name after loading is "Soft IP".
    EXPECT_EQ(group(1)->name, QStringLiteral("Soft IP"));
    EXPECT_TRUE(group(1)->definedlibCells.isEmpty());

    release(result);
    // The same declarations with LUT9 now defined must give no error, which ties the report to the
    // missing definition alone.
    write("le.tcl", "zk_lib_cell LUT4 LE {} {}\nzk_lib_cell LUT9 LE {} {}\n");
    load("cells.def", {"le.tcl"});
    EXPECT_TRUE(result.cellErrors.isEmpty());
}

// A cell named in both the defines file and a library yields two LibCell records that share their
// pins and module record. The declared one carries the shown names.
TEST_F(Library, DeclaredAndDefinedCellsSharePins)
{
    write("cells.def",
          "cell_group LE {\n"
          "  cell LUT4 {\n"
          "    shown_name_eng = LUT $NAME\n"
          "    pin_options INIT {\n"
          "      value = 16'h8000\n"
          "    }\n"
          "  }\n"
          "}\n");
    // Appends a second group. The old text is read while the arguments are evaluated, before
    // write() opens the file and truncates it.
    write("cells.def", readText(dir.filePath("cells.def")) + "ip_cell_group IP {\n  cell ADD {\n  }\n}\n");
    // ZkPinInfo gives the directions of the group's pins, A as input and Y as output. INIT is not
    // in it and ends up among the inner pins.
    write("le.tcl", "set ZkPinInfo(LE) {A:I Y:O}\nzk_lib_cell LUT4 LE {A=a Y=y} {INIT=16'h0000}\n");
    write("ip.tcl", "zk_lib_ip ADD {A=a} {zk_inst u0 LUT4 {A=a}} {}\n");
    load("cells.def", {"le.tcl", "ip.tcl"});
    CellGroup* le = group(0);
    ASSERT_EQ(le->definedlibCells.size(), 1);
    ASSERT_EQ(le->libCells.size(), 1);
    LibCell* declared = le->definedlibCells.first();
    LibCell* defined = le->libCells.first();
    EXPECT_NE(declared, defined);
    EXPECT_EQ(declared->shown_name_eng, QStringLiteral("LUT %1"));
    EXPECT_EQ(declared->cellGroup, le);
    // The lists hold pointers, so equality means the very same pin objects and not merely equal
    // ones.
    EXPECT_EQ(declared->innerPins, defined->innerPins);
    // The value from pin_options wins over the 16'h0000 written in the library file.
    EXPECT_EQ(defined->innerPins.first()->value, QStringLiteral("16'h8000"));
    // When both records exist, the lookup by name returns the declared one.
    EXPECT_EQ(le->getCellByName(QStringLiteral("LUT4")), declared);

    // One module record per defined cell, in the file record of its library.
    ASSERT_EQ(result.fileDatas.size(), 2);
    const HDLFileData* leFile = result.fileDatas.first();
    EXPECT_EQ(leFile->absoluteFilePath, dir.filePath("le.tcl"));
    EXPECT_EQ(leFile->filename, QStringLiteral("le.tcl"));
    ASSERT_NE(defined->data, nullptr);
    EXPECT_EQ(declared->data, defined->data);
    EXPECT_EQ(defined->data->name, QStringLiteral("LUT4"));
    EXPECT_EQ(defined->data->type, HdlConstruction::MODULE);
    EXPECT_EQ(defined->data->level, -1);
    EXPECT_EQ(defined->data->definitionFileData, leFile);
    EXPECT_EQ(defined->data->descriptionFileData, leFile);
    EXPECT_EQ(defined->data->configurationFileData, nullptr);
    EXPECT_TRUE(defined->data->ports.isEmpty());
    ASSERT_EQ(group(1)->libCells.size(), 1);
    // ADD comes from ip.tcl, the second library, so its module record must point to the second
    // file record.
    EXPECT_EQ(group(1)->libCells.first()->data->definitionFileData, result.fileDatas.at(1));
}

// A block opened and closed on one line must end there. Otherwise the line after it would be read
// as its content, and "shown_name_rus = zed" would go to pin P instead of cell Z.
TEST_F(Library, OneLineBlocksDoNotSwallowTheNextLine)
{
    write("cells.def",
          "cell_group A { }\n"
          "cell_group LE {\n"
          "  cell X { }\n"
          "  cell Y {\n"
          "    shown_name_eng = why\n"
          "  }\n"
          "  work_mode M { }\n"
          "  work_mode N {\n"
          "  }\n"
          "  cell Z {\n"
          "    pin_options P { }\n"
          "    shown_name_rus = zed\n"
          "  }\n"
          "}\n");
    write("le.tcl",
          "set ZkPinInfo(LE) {P:I}\n"
          "zk_lib_cell X LE {} {}\nzk_lib_cell Y LE {} {}\nzk_lib_cell Z LE {P=p} {}\n");
    load("cells.def", {"le.tcl"});
    ASSERT_EQ(result.groups.size(), 2);
    EXPECT_EQ(group(0)->name, QStringLiteral("A"));
    CellGroup* le = group(1);
    // X, Y and Z must all be there: X closes on its own line, and Y, which follows it, must not be
    // taken for part of X.
    ASSERT_EQ(le->definedlibCells.size(), 3);
    EXPECT_EQ(le->definedlibCells.at(1)->shown_name_eng, QStringLiteral("why"));
    EXPECT_EQ(le->definedlibCells.at(2)->shown_name_rus, QStringLiteral("zed"));
    ASSERT_EQ(le->workModes.size(), 2);
    EXPECT_EQ(le->workModes.at(1)->name, QStringLiteral("N"));
}

// Words such as cell or link, and braces, are plain text once they stand to the right of an equals
// sign. Read as blocks, they would open groups or cells that are never closed.
TEST_F(Library, KeywordsInsideValuesAreNoBlocks)
{
    write("cells.def",
          "cell_group LE {\n"
          "  shown_name_eng = cell group {of} cells\n"
          "  image = link {x}\n"
          "  cell LUT4 {\n"
          "    shown_name_eng = cell {4}\n"
          "  }\n"
          "}\n");
    write("le.tcl", "zk_lib_cell LUT4 LE {} {}\n");
    load("cells.def", {"le.tcl"});
    EXPECT_TRUE(result.cellErrors.isEmpty());
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(group(0)->shown_name_eng, QStringLiteral("cell group {of} cells"));
    ASSERT_EQ(group(0)->definedlibCells.size(), 1);
    EXPECT_EQ(group(0)->definedlibCells.first()->shown_name_eng, QStringLiteral("cell {4}"));
}

TEST_F(Library, MissingDefinesFileEvaluatesNothing)
{
    // The variable is a trace of evaluation. SetUp has unset it, so a null pointer from Tcl_GetVar
    // below proves that le.tcl did not run.
    write("le.tcl", "set sourced 1\n");
    load("nothing.def", {"le.tcl"});
    EXPECT_TRUE(result.groups.isEmpty());
    EXPECT_TRUE(result.cellErrors.isEmpty());
    EXPECT_EQ(Tcl_GetVar(interp(), "sourced", TCL_GLOBAL_ONLY), nullptr);

    // A folder with the name of the defines file exists but cannot be read as a file; it must give
    // no groups either.
    QDir().mkdir(dir.filePath("folder.def"));
    load("folder.def", {"le.tcl"});
    EXPECT_TRUE(result.groups.isEmpty());
}

// Groups come from the defines file alone. Cell X names the group OTHER, and the IP has no
// ip_cell_group to go to, so neither adds a group and LE stays empty.
TEST_F(Library, GroupsOnlyTheFilesNameAreNotKept)
{
    write("cells.def", "cell_group LE {\n}\n");
    write("le.tcl", "zk_lib_cell X OTHER {} {}\nzk_lib_ip IP {A=a} {zk_inst u X {A=a}} {}\n");
    load("cells.def", {"le.tcl"});
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(group(0)->name, QStringLiteral("LE"));
    EXPECT_TRUE(group(0)->libCells.isEmpty());
}

// Both loads use the same interpreter, and the files give different pin lists for LE. The second
// load must take B from its own file and not the A left by the first.
TEST_F(Library, EveryCoreReadsItsPinListsAgain)
{
    write("cells.def", "cell_group LE {\n  cell C {\n  }\n}\n");
    write("a.tcl", "set ZkPinInfo(LE) {A:I}\nzk_lib_cell C LE {A=a B=b} {}\n");
    write("b.tcl", "set ZkPinInfo(LE) {B:I}\nzk_lib_cell C LE {A=a B=b} {}\n");
    load("cells.def", {"a.tcl"});
    // Copies the lists but not the records they point to. The next load replaces result without
    // freeing anything, so both libraries live side by side until release(first) and TearDown free
    // one each.
    CellLibraryLoader::Result first = result;
    load("cells.def", {"b.tcl"});
    EXPECT_EQ(first.groups.first()->libCells.first()->inputPins.first()->name, QStringLiteral("A"));
    EXPECT_EQ(group(0)->libCells.first()->inputPins.first()->name, QStringLiteral("B"));
    release(first);
}

// After loading the commands find no context: typed in a console they fail
// with a message instead of using freed lists.
TEST_F(Library, CommandsAfterLoadingFailCleanly)
{
    write("cells.def", "cell_group LE {\n  cell X {\n  }\n}\n");
    write("le.tcl", "zk_lib_cell X LE {A=a} {}\n");
    load("cells.def", {"le.tcl"});
    EXPECT_EQ(Tcl_Eval(interp(), "zk_lib_cell X LE {A=a} {}"), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp()), "zk_lib_cell: no cell library is being loaded");
    EXPECT_EQ(Tcl_Eval(interp(), "zk_lib_ip X {A=a} {zk_inst u X {A=a}} {}"), TCL_ERROR);
    // Still the one cell from loading: the failed command has added nothing to the group.
    ASSERT_EQ(group(0)->libCells.size(), 1);
}

// Broken input has no exact expected result. Loading must return, and whatever groups come out
// must have a name.
TEST_F(Library, BrokenFilesGiveWhatCanBeRead)
{
    const char* broken[] = {
        "cell_group LE {\n  cell X {\n",                               // never closed
        "cell_group {\n  cell X {\n  }\n}\ncell_group\ncell {\n}\n",   // no names
        "cell_group LE {\n  cell {\n  pin_options {\n  value = 1\n  }\n}\n}}}}\n",
        "}}}}\ncell_group LE {\n  work_mode_group {\n  work_mode {\n  link {\n  func {\n}\n",
        "cell_group LE { # comment hides the brace }\n  cell X {\n  }\n}\n",
        "ip_cell_group {\n  cell X\n  cell Y {\n}\n}\n",
    };
    write("le.tcl", "zk_lib_cell X LE {} {}\n");
    for (const char* text : broken) {
        write("cells.def", QString::fromUtf8(text));
        load("cells.def", {"le.tcl"});
        for (CellGroup* g : result.groups)
            EXPECT_FALSE(g->name.isEmpty()) << text;
        // Each round releases its result because the next load overwrites it.
        release(result);
    }

    QFile binary(dir.filePath("cells.def"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // Makes repeatable binary data. As 7919 is odd, each run of 256 bytes holds every byte value
    // once, zero included; i = 1 gives 7919 % 256 = 239.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char((i * 7919) % 256));
    bytes.append("\ncell_group LE {\n");
    // An unbroken run of opening braces checks that the reader copes with 200000 levels that never
    // close.
    bytes.append(QByteArray(200000, '{'));
    binary.write(bytes);
    binary.close();
    // No expectation follows; the test passes if the load returns. TearDown frees what it gave.
    load("cells.def", {"le.tcl"});
}

TEST(ParseInputsForCell, BlockOfAUserCell)
{
    CellGroup group(QStringLiteral("LE"));
    // The group's pins decide the directions, as the cell text itself only lists names.
    for (const char* p : {"A", "B"})
        group.addPin(QString::fromLatin1(p), DIRECTION_INPUT);
    // The range in the name makes this a bus: 3 down to 0 gives width 4, with the bits S[0] to
    // S[3] in the dump below.
    group.addPin(QStringLiteral("S[3:0]"), DIRECTION_OUTPUT);
    group.addPin(QStringLiteral("Y"), DIRECTION_OUTPUT);

    LibCell cell(QStringLiteral("X"), &group);
    CellLibraryLoader loader([](const QString& raw) {
        return raw == QLatin1String("$one") ? QStringLiteral("1") : raw;
    });
    // The first block picks pins from the group: A, B and S are found, while C is unknown and
    // "plain" has no equals sign, so both are left out. The second block sets values: A is already
    // an input and receives 0, INIT becomes an inner pin and its $one is evaluated to 1. The third
    // block adds nothing, so Y does not appear.
    loader.parseInputsForCell(&cell, QString::fromUtf8("zk_lib_cell X LE {\n"
                                                       "\tA=a\n"
                                                       "\tB=b\n"
                                                       "\tS[3:0]=S<3:0>\n"
                                                       "\tC=c\n"
                                                       "\tplain\n"
                                                       "} {\n"
                                                       "\tINIT=$one\n"
                                                       "\tA=0\n"
                                                       "} {\n"
                                                       "\t+f Y = \"A & B\"\n"
                                                       "}\n")
                                          .split(QLatin1Char('\n')));
    QStringList out;
    CellLibraryDump::cell(out, QStringLiteral("cell"), &cell);
    EXPECT_EQ(out.join(QLatin1Char('\n')).toStdString(),
              "  cell X eng=\"\" rus=\"\"\n"
              "    in A value=0\n"
              "    in B\n"
              "    out bus S hard width=4 [S[0] S[1] S[2] S[3]]\n"
              "    inner INIT value=1");

    LibCell orphan(QStringLiteral("O"));
    // Without a group A has no known direction and is skipped. The "}" line ends the pin block, so
    // INIT is read as a value and becomes an inner pin.
    loader.parseInputsForCell(&orphan, {"A=a", "}", "INIT=1"});
    EXPECT_TRUE(orphan.inputPins.isEmpty());
    EXPECT_EQ(orphan.innerPins.size(), 1);
    // A null cell must be accepted without a crash.
    loader.parseInputsForCell(nullptr, {"A=a"});
}

} // namespace
