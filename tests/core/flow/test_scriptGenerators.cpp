// Synthesis-script generators: the factory, the gathered inputs, the
// template language (a table of small templates against hand-written
// output), the Tcl procedure's words in a real interpreter, and yosys
// running a script generated from the demo template.
#include "FlowFixture.h"
#include "SaveFaultSupport.h"

#include "config/ChipPvt.h"
#include "flow/ScSynthesisScriptGenerator.h"
#include "flow/SynthesisScriptInputs.h"
#include "flow/TclSynthesisScriptGenerator.h"
#include "flow/VhdlTranslation.h"
#include "foundation/ProcessLauncher.h"
#include "hdl/HDLFileData.h"
#include "sources/SubDirectory.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <tcl.h>

namespace {

// Gives the text of a std::runtime_error thrown by the call, or an empty string when nothing was
// thrown, so callers can compare success and failure alike. An exception of another type is not
// caught here and fails the test that made the call.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

TEST(ScriptGeneratorFactory, PicksByExactEnding)
{
    // The generator is held by a temporary that lives until the end of the statement, so its raw
    // pointer may be cast and compared here but not kept.
    EXPECT_NE(dynamic_cast<ScSynthesisScriptGenerator*>(SynthesisScriptGenerator::getGenerator("t/y.sc", nullptr).get()), nullptr);
    EXPECT_NE(dynamic_cast<TclSynthesisScriptGenerator*>(SynthesisScriptGenerator::getGenerator("y.tcl", nullptr).get()), nullptr);
    // The ending is compared with its case, so "y.SC" and "y.Tcl" are refused just like an unknown
    // ending or an empty path.
    for (const char* path : {"y.SC", "y.txt", "y.Tcl", ""})
        EXPECT_EQ(errorOf([&] { SynthesisScriptGenerator::getGenerator(path, nullptr); }),
                  QStringLiteral("Unsupported script extension"))
            << path;
}

TEST(ScriptInputs, PathRules)
{
    using I = SynthesisScriptInputs;
    // Backslashes count as folder separators on every platform and come out as forward slashes; a
    // bare file name has an empty folder.
    EXPECT_EQ(I::folderOf("C:\\lib\\core_le_tt_25c.lib"), "C:/lib");
    EXPECT_EQ(I::folderOf("/opt/lib/cells.lib"), "/opt/lib");
    EXPECT_EQ(I::folderOf("cells.lib"), "");
    EXPECT_EQ(I::libertyName("C:\\lib\\core_le_tt_25c.lib"), "core_le_tt_25c");
    // Just the last ending is cut, so "a.b.lib" keeps its inner dot; a name without a dot gives an
    // empty name, not the name itself.
    EXPECT_EQ(I::libertyName("a.b.lib"), "a.b");
    EXPECT_EQ(I::libertyName("cells"), "");
    // The angle is what follows the last underscore of the library name, here "25c" from
    // "core_le_tt_25c"; without an underscore the whole name is used.
    EXPECT_EQ(I::angleOf("core_le_tt_25c"), "25c");
    EXPECT_EQ(I::angleOf("cells"), "cells");
    // Folders keep the order of their first appearance: the second file in /a adds nothing after
    // /b.
    EXPECT_EQ(I::distinctFolders({"/a/x.lib", "/b/y.lib", "/a/z.lib"}), QStringList({"/a", "/b"}));
    EXPECT_EQ(I::pvtLibraryName("slow.lib"), "slow");
    // Unlike libertyName, this takes off a lower-case ".lib" at the end and nothing else, so
    // "Slow.LIB" stays whole and "cells.library.lib" loses its last four characters.
    EXPECT_EQ(I::pvtLibraryName("Slow.LIB"), "Slow.LIB");
    EXPECT_EQ(I::pvtLibraryName("cells.library.lib"), "cells.library");
}

TEST(ScriptInputs, GatheredFromTheDemoProject)
{
    FlowFixture f;
    ASSERT_TRUE(f.loadDemo()) << f.reports.texts().join('\n').toStdString();
    // The tool's name and result suffix go into file names: "ys" gives ys_auto_script.sc and "net"
    // gives top.net.v below.
    f.tool()->name = "ys";
    f.tool()->result_suffix = "net";
    f.core()->core_le_liberty = "/lib/core_le_tt_25c.lib";
    f.core()->core_io_liberty = "/lib/io.lib";
    f.core()->core_another_libertys = QStringList{"/other/a.lib"};
    f.project()->cellsLibertyFiles = QStringList{"/cells/u1.lib", "/cells/u2.lib"};
    const QString pvt = f.path("pvt");
    // Three names to tell the filter from the naming: Slow.LIB must be found although its ending
    // is in capitals, and notes.txt must be passed over.
    for (const char* name : {"fast.lib", "Slow.LIB", "notes.txt"})
        ProjectFixture::write(pvt + '/' + name, "x");
    f.project()->pvt->dir = pvt;

    // The last argument asks for the custom order of sources; false takes them from the hierarchy.
    // The second call below passes true and gets the folder's order.
    SynthesisScriptInputs in = SynthesisScriptInputs::gather(f.data.get(), SynthesisScriptInputs::TemplateRules, false);
    EXPECT_EQ(in.scriptPath, f.projectDir + "/synth_out/ys_auto_script.sc");
    EXPECT_EQ(in.outFile, f.projectDir + "/top.net.v");
    EXPECT_EQ(in.leAngle, "25c");
    // This list holds each folder once: u1.lib and u2.lib both lie in /cells, which appears a
    // single time, after the folder of the core's other library.
    EXPECT_EQ(in.anotherLibertyDirs, QStringList({"/other", "/cells"}));
    // Here repeats are kept: /lib stands twice, once for the core_le library and once for the
    // core_io library.
    EXPECT_EQ(in.allLibertysDirs, QStringList({"/lib", "/lib", "/other", "/cells"}));
    EXPECT_EQ(in.anotherNames, QStringList({"a", "u1", "u2"}));
    // The files come sorted without regard to case; by plain character codes "Slow.LIB" would
    // stand before "fast.lib".
    EXPECT_EQ(in.pvtLibs, QStringList({pvt + "/fast.lib", pvt + "/Slow.LIB"}));
    EXPECT_EQ(in.pvtLibNames, QStringList({"fast", "Slow.LIB"}));
    EXPECT_EQ(in.pvtAllLibDirs, QStringList{pvt});
    EXPECT_EQ(in.pvtAllLibs.size(), 4);
    EXPECT_EQ(in.numOfThreads, QThread::idealThreadCount());
    // Hierarchy order: the counter below the top first.
    EXPECT_EQ(in.verilog, QStringList({f.projectDir + "/src/counter.v", f.projectDir + "/src/top.v"}));
    EXPECT_EQ(in.vhdl, QStringList{f.projectDir + "/src/parity.vhd"});
    // The entry must exist before at(0) is used, as QList::at requires a valid index.
    ASSERT_EQ(in.libraries.size(), 1);
    EXPECT_EQ(in.libraries.at(0).topModule, "top");
    EXPECT_EQ(in.libraries.at(0).runs.at(0).second, QStringList{f.projectDir + "/src/parity.vhd"});

    // Without a working folder the script goes into the project folder itself. An empty suffix
    // still gets its dot, hence "top..v" below.
    f.tool()->working_dir.clear();
    f.tool()->result_suffix.clear();
    f.project()->pvt = nullptr;
    // Index 2 is the third file of the folder, parity.vhd, after top.v and counter.v. Making it
    // inactive is what empties the VHDL list below.
    f.project()->getSubDirectoryByName("hdl")->filesDatas().at(2)->setActive(false);
    in = SynthesisScriptInputs::gather(f.data.get(), SynthesisScriptInputs::TemplateRules, true);
    EXPECT_EQ(in.scriptPath, f.projectDir + "/ys_auto_script.sc");
    EXPECT_EQ(in.outFile, f.projectDir + "/top..v");
    EXPECT_TRUE(in.pvtName.isEmpty() && in.pvtAllLibs.isEmpty() && !in.hasPvt);
    // Custom order: the folder's order for Verilog; inactive VHDL left out,
    // but the template's library runs still list it.
    EXPECT_EQ(in.verilog, QStringList({f.projectDir + "/src/top.v", f.projectDir + "/src/counter.v"}));
    EXPECT_TRUE(in.vhdl.isEmpty());
    EXPECT_EQ(in.libraries.at(0).runs.at(0).second.size(), 1);
    in = SynthesisScriptInputs::gather(f.data.get(), SynthesisScriptInputs::TclRules, false);
    // Under the Tcl rules the inactive file is missing from the library's run too, while the
    // library and its run stay as entries; at(0) still finds both.
    EXPECT_TRUE(in.libraries.at(0).runs.at(0).second.isEmpty());
}

namespace {

// The base that the table cases alter. Fields left unset, such as the VHDL sources, the corner's
// name and the tool's path, are needed that way by the cases that expect a line to be dropped for
// want of a value.
SynthesisScriptInputs sampleInputs()
{
    SynthesisScriptInputs in;
    in.flow = LUT;
    in.coreName = "abc";
    in.verilog = QStringList{"/p/a.v", "/p/b.v"};
    in.top = "t";
    in.outFile = "/p/t.y.v";
    // The repeated folder is deliberate: "/l /l " in the expected text shows that this list is
    // written without removing repeats.
    in.allLibertysDirs = QStringList{"/l", "/l"};
    in.anotherLibertyDirs = QStringList{"/l", "/m"};
    in.numOfThreads = 8;
    in.ghdlLibDir = "/g";
    // The second library has neither files nor a top module, which covers a GHDL line that ends
    // after its --work option and has no -e part.
    in.libraries = {{"work", {{"work", {"/a.vhd", "/b.vhd"}}}, "top"}, {"lib2", {{"lib2", {}}}, ""}};
    return in;
}

} // namespace

TEST(ScriptTemplate, LanguageTable)
{
    struct Case {
        const char* name;
        // Template text as a file would hold it, line ends included; most expected results depend
        // on exactly how many line ends come out.
        QString line;
        QString expected;
        // Alters the sample inputs before the fill; null leaves them as they are.
        std::function<void(SynthesisScriptInputs&)> change;
        // Values for %CLOCK_N%, which reach the filler as its second argument and not through the
        // inputs.
        QStringList clocks;
    };
    // A condition that fails takes its whole line with it; one that holds leaves the rest, so "a
    // %IF_LUT_MODE%" becomes "a " in the LUT flow. A repeater over sources writes the line once
    // per item and adds a line end after each copy. With two repeaters the clocks form the outer
    // round: a.v and b.v for c1, one more line end for that clock, then the same for c2. A known
    // placeholder without a value drops its line, while an unknown one stays as typed.
    const QList<Case> cases = {
        {"lut mode kept", "a %IF_LUT_MODE%\n", "a \n", nullptr, {}},
        {"lut mode in lib flow", "a %IF_LUT_MODE%\n", "", [](SynthesisScriptInputs& i) { i.flow = LIB; }, {}},
        {"lib mode in lut flow", "a %IF_LIB_MODE%\n", "", nullptr, {}},
        {"no flow drops both", "a %IF_LIB_MODE%\nb %IF_LUT_MODE%\n", "", [](SynthesisScriptInputs& i) { i.flow = NONE_FLOW_TYPE; }, {}},
        {"core equal", "x %IF_CORE_NAME==abc%\n", "x \n", nullptr, {}},
        {"core equal other", "x %IF_CORE_NAME == abd%\n", "", nullptr, {}},
        {"core not equal same", "x %IF_CORE_NAME!=abc%\n", "", nullptr, {}},
        {"core not equal other", "x %IF_CORE_NAME!=abd%\n", "x \n", nullptr, {}},
        {"core name case", "x %IF_CORE_NAME==ABC%\n", "", nullptr, {}},
        {"vhdl condition", "v %IF_VHDL_N%\n", "", nullptr, {}},
        {"repeater", "read %VERILOG_SOURCE_N% %I%\n", "read /p/a.v 0\n\nread /p/b.v 1\n\n", nullptr, {}},
        {"index without repeater", "x %I%\n", "x %I%\n", nullptr, {}},
        {"empty value drops", "set %PVT_NAME%\n", "", nullptr, {}},
        {"empty repeater drops", "read %VHDL_SOURCE_N%\n", "", nullptr, {}},
        {"cross product", "%VERILOG_SOURCE_N% %CLOCK_N%\n",
         "/p/a.v c1\n\n/p/b.v c1\n\n\n/p/a.v c2\n\n/p/b.v c2\n\n\n", nullptr, {"c1", "c2"}},
        {"all dirs trailing blank", "%LIBERTY_ALL_DIR_LIST%|\n", "/l /l |\n", nullptr, {}},
        {"other dirs no trailing blank", "%LIBERTY_OTHER_DIR_LIST%|\n", "/l /m|\n", nullptr, {}},
        {"unknown and lone percent", "%FOO% 50%\n", "%FOO% 50%\n", nullptr, {}},
        {"threads", "-j %MAX_THREADS%\n", "-j 8\n", nullptr, {}},
        {"list", "read %VERILOG_SOURCE_LIST%\n", "read /p/a.v /p/b.v\n", nullptr, {}},
        {"blank quoted", "read %VERILOG_SOURCE_LIST%\n", "read \"/p/a b.v\" \"/p/$c[1].v\"\n",
         [](SynthesisScriptInputs& i) { i.verilog = QStringList{"/p/a b.v", "/p/$c[1].v"}; }, {}},
        {"values not rescanned", "%CORE_NAME% %TOP_MODULE%\n", "%TOP_MODULE% t\n",
         [](SynthesisScriptInputs& i) { i.coreName = "%TOP_MODULE%"; }, {}},
        {"index inside an item stays", "%VERILOG_SOURCE_N%\n", "/p/x%I%.v\n\n",
         [](SynthesisScriptInputs& i) { i.verilog = QStringList{"/p/x%I%.v"}; }, {}},
        {"ghdl libraries", "ghdl -P$ghdl_lib %GHDL_HDL_LIBRARY_N%\n",
         "ghdl -P/g  --work=work /a.vhd \\\n/b.vhd -e top\n\nghdl -P/g  --work=lib2 \n\n", nullptr, {}},
        {"ghdl lib elsewhere", "x $ghdl_lib\n", "x $ghdl_lib\n", nullptr, {}},
        {"no libraries writes nothing", "%GHDL_HDL_LIBRARY_N%\n", "", [](SynthesisScriptInputs& i) { i.libraries.clear(); }, {}},
        {"tool dir without exec", "cd %SYNTHESIS_TOOL_DIR%\n", "", nullptr, {}},
        {"tool dir", "cd %SYNTHESIS_TOOL_DIR%\n", "cd /usr/bin\n", [](SynthesisScriptInputs& i) { i.execPath = "/usr/bin/yosys"; }, {}},
        {"last line without end", "a\nb %TOP_MODULE%", "a\nb t", nullptr, {}},
        {"crlf becomes lf", "a\r\nb\r\n", "a\nb\n", nullptr, {}},
        {"blank lines kept", "\n\n", "\n\n", nullptr, {}},
        {"marker characters in the template", QString(QChar(0xE000)) + "0" + QChar(0xE001) + " %TOP_MODULE%\n",
         QString(QChar(0xE000)) + "0" + QChar(0xE001) + " t\n", nullptr, {}},
        // A value goes as it is inside the template's own quotes or braces.
        {"inside quotes", "read \"%VERILOG_SOURCE_N%\"\n", "read \"/p/a b.v\"\n\nread \"/p/$c[1].v\"\n\n",
         [](SynthesisScriptInputs& i) { i.verilog = QStringList{"/p/a b.v", "/p/$c[1].v"}; }, {}},
        {"list inside quotes", "read \"%VERILOG_SOURCE_LIST%\" %TOP_MODULE%\n", "read \"/p/a b.v /p/c.v\" \"t u\"\n",
         [](SynthesisScriptInputs& i) { i.verilog = QStringList{"/p/a b.v", "/p/c.v"}; i.top = "t u"; }, {}},
        {"inside braces", "set f {%TOP_MODULE%} {x {%OUT_FILE%}}\n", "set f {a$b\"c} {x {/p/o {1}.v}}\n",
         [](SynthesisScriptInputs& i) { i.top = "a$b\"c"; i.outFile = "/p/o {1}.v"; }, {}},
        {"quotes closed, braces in quotes, quotes in braces", "\"x\" %TOP_MODULE% \"{%TOP_MODULE%\" {\"%TOP_MODULE%\"}\n",
         "\"x\" \"a b\" \"{a b\" {\"a b\"}\n", [](SynthesisScriptInputs& i) { i.top = "a b"; }, {}},
        {"an escaped quote opens nothing", "puts \\\"%TOP_MODULE% \"%TOP_MODULE%\"\n", "puts \\\"t \"t\"\n", nullptr, {}},
        {"a quote inside a word opens nothing", "x a\"%TOP_MODULE%\" {%TOP_MODULE%}\n", "x a\"t\" {t}\n", nullptr, {}},
        {"a placeholder after a backslash", "read C:\\lib\\%TOP_MODULE%.lib\n", "read C:\\lib\\t.lib\n", nullptr, {}},
        {"each copy starts bare", "%CLOCK_N% \"%VERILOG_SOURCE_N%\n",
         "\"c 1\" \"/p/a.v\n\n\"c 1\" \"/p/b.v\n\n\n", nullptr, {"c 1"}},
        {"ghdl libraries inside quotes", "ghdl \"-P$ghdl_lib\" \"%GHDL_HDL_LIBRARY_N%\"\n",
         "ghdl \"-P/g h\" \" --work=work /a b.vhd -e top\n\"\n",
         [](SynthesisScriptInputs& i) {
             // The blank in this folder needs no quotes of its own, because the template already
             // opened a quote before -P.
             i.ghdlLibDir = "/g h";
             // The library text brings its own line end, which is why the closing quote lands on a
             // line by itself in the expected output. In the bare case above, that same line end
             // makes the empty line after each copy.
             i.libraries = {{"work", {{"work", {"/a b.vhd"}}}, "top"}};
         }, {}},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each case, so that one case's change cannot reach the next.
        SynthesisScriptInputs in = sampleInputs();
        if (c.change)
            c.change(in);
        EXPECT_EQ(ScriptTemplateFiller(in, c.clocks).fill(c.line), c.expected) << c.name;
    }
    SynthesisScriptInputs in = sampleInputs();
    // A line end inside a value would split the command and turn the rest of the name into a
    // script line of its own, so the fill throws instead of writing it.
    in.verilog = QStringList{"/p/a.v\nshell rm -rf /"};
    EXPECT_TRUE(errorOf([&] { ScriptTemplateFiller(in).fill("read %VERILOG_SOURCE_N%\n"); }).startsWith("ERROR: "));
    // A double quote in a value is refused both bare and inside the template's quotes, as it would
    // end the quoted word early. Inside braces it is accepted, as the "inside braces" case of the
    // table shows.
    in.verilog = QStringList{"/p/a\".v"};
    EXPECT_FALSE(errorOf([&] { ScriptTemplateFiller(in).fill("read %VERILOG_SOURCE_LIST%\n"); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { ScriptTemplateFiller(in).fill("read \"%VERILOG_SOURCE_LIST%\"\n"); }).isEmpty());
    // Inside a word (after an escaped character, a quote that opens
    // nothing, another value) quotes would not keep a value one word.
    in = sampleInputs();
    // The blank is what makes this value need quotes.
    in.top = "a b";
    // Each line puts the value where it does not begin a word: behind an escaped quote, behind -P,
    // behind a quote in mid-word, and directly behind another value, single or repeated.
    for (const char* line : {"puts \\\"%TOP_MODULE%\n", "-P%TOP_MODULE%\n", "x a\"%TOP_MODULE%\"\n",
                             "%CORE_NAME%%TOP_MODULE%\n", "read %VERILOG_SOURCE_N%%TOP_MODULE%\n"})
        EXPECT_EQ(errorOf([&] { ScriptTemplateFiller(in).fill(line); }).toStdString(),
                  "ERROR: cannot write \"a b\" into the synthesis script: inside a word it cannot be quoted (put the "
                  "whole word in quotes)")
            << line;
    // The counterpart that works: the template's quote opens the word before -P, so the value goes
    // in plain, and the bare one at the start of a word gets quotes of its own.
    EXPECT_EQ(ScriptTemplateFiller(in).fill("\"-P%TOP_MODULE%\" %TOP_MODULE%\n"), "\"-Pa b\" \"a b\"\n");
    in = sampleInputs();
    // Inside braces: a value whose braces do not pair, or that ends in a
    // backslash, would end the group or run on past it.
    const QList<QPair<QString, QString>> unbraceable = {
        {"/p/a}b.v", "inside braces its braces must pair"},
        {"/p/a{b.v", "inside braces its braces must pair"},
        {"/p/}{.v", "inside braces its braces must pair"},
        {"C:\\p\\", "inside braces it must not end in a backslash"},
        {"/p/a\nb.v", ""}};
    // The values cover a closing brace too many, an opening one too many, and "}{", where the
    // counts match but the first brace closes the group too early.
    for (const auto& value : unbraceable) {
        in.verilog = QStringList{value.first};
        const QString error = errorOf([&] { ScriptTemplateFiller(in).fill("read {%VERILOG_SOURCE_N%}\n"); });
        EXPECT_TRUE(error.startsWith("ERROR: cannot write \"" + value.first + "\" into the synthesis script"))
            << error.toStdString();
        // The line end's row has an empty reason, which every string ends with, so for that row
        // just the start of the message is checked.
        EXPECT_TRUE(error.endsWith(value.second)) << error.toStdString();
    }
    // A brace after a backslash does not count in Tcl. The pair around "a" opens and closes, the
    // escaped brace is skipped, and the value goes in unchanged.
    in.verilog = QStringList{"/p/{a}\\}.v"};
    EXPECT_EQ(ScriptTemplateFiller(in).fill("read {%VERILOG_SOURCE_N%}\n"), "read {/p/{a}\\}.v}\n\n");
}

// A template that quotes its file placeholders (yosys takes quotes off file
// names only), one that leaves them bare and one of yosys's Tcl mode that
// braces them, each filled for sources in
// folders whose names hold a blank and a dollar sign: yosys reads every
// source and writes the netlist named.
TEST(ScriptTemplate, YosysRunsEachTemplateForm)
{
    const QString yosys = QStandardPaths::findExecutable("yosys");
    if (yosys.isEmpty())
        GTEST_SKIP() << "yosys is not installed";
    ProjectFixture f;
    // Each form pairs a yosys option with its template: -s runs a yosys script, -c a Tcl script.
    // In the Tcl form the braces keep "$b" and "[x]" of the second folder from being substituted.
    const QList<QPair<const char*, QString>> forms = {
        {"-s", "read_verilog %VERILOG_SOURCE_N%\nsynth -top %TOP_MODULE%\nwrite_verilog -noattr %OUT_FILE%\n"},
        {"-s", "read_verilog \"%VERILOG_SOURCE_N%\"\nsynth -top %TOP_MODULE%\nwrite_verilog -noattr \"%OUT_FILE%\"\n"},
        {"-c", "yosys read_verilog {%VERILOG_SOURCE_N%}\nyosys synth -top {%TOP_MODULE%}\n"
               "yosys write_verilog -noattr {%OUT_FILE%}\n"}};
    for (const QString& folder : {QStringLiteral("my proj"), QStringLiteral("a$b [x]")}) {
        const QString dir = f.path(folder);
        ProjectFixture::write(dir + "/src/inv.v", "module inv(input a, output y); assign y = ~a; endmodule\n");
        ProjectFixture::write(dir + "/src/top.v", "module top(input a, output y); inv u(.a(a), .y(y)); endmodule\n");
        for (int form = 0; form < forms.size(); ++form) {
            SynthesisScriptInputs in;
            in.verilog = QStringList{dir + "/src/inv.v", dir + "/src/top.v"};
            in.top = "top";
            // Each form writes its own netlist, so a file left by an earlier form cannot satisfy
            // the check below. The blank in the name puts the output path to the test as well as
            // the sources.
            in.outFile = dir + QStringLiteral("/out %1.v").arg(form);
            const QString script = dir + QStringLiteral("/script%1").arg(form);
            ProjectFixture::write(script, ScriptTemplateFiller(in).fill(forms.at(form).second));
            QProcess process;
            // Error output is merged in so that readAll in the failure message shows what yosys
            // complained about.
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.setWorkingDirectory(dir);
            const int code = ProcessLauncher().run(process, yosys, {"-q", forms.at(form).first, script}, 60000);
            EXPECT_EQ(code, 0) << folder.toStdString() << ", form " << form << ":\n"
                               << ProjectFixture::read(script).toStdString() << process.readAll().toStdString();
            EXPECT_TRUE(ProjectFixture::read(in.outFile).contains("module top(")) << in.outFile.toStdString();
        }
    }
}

TEST(ScriptTemplate, FileFailures)
{
    FlowFixture f;
    ASSERT_TRUE(f.loadDemo());
    const QString templ = f.path("t.sc");
    ProjectFixture::write(templ, "write %OUT_FILE%\n");
    // The template is looked up in the tool's settings at each generate call. Pointing this field
    // at a missing file further down makes the same generator fail, although it was constructed
    // with a path that exists.
    f.tool()->default_script_template = templ;

    // The working folder is missing: the script cannot be written.
    ScSynthesisScriptGenerator generator(templ, f.data.get());
    const QString script = f.projectDir + "/synth_out/yosys_auto_script.sc";
    EXPECT_EQ(errorOf([&] { generator.generate({}, {}, false); }),
              "ERROR: cannot write the synthesis script " + script + ": No such file or directory");

    // The generator does not create the working folder, as the failure just above shows; it has to
    // exist before the next call.
    QDir().mkpath(f.projectDir + "/synth_out");
    EXPECT_EQ(generator.generate({}, {}, false), script);
    EXPECT_EQ(ProjectFixture::read(script), "write " + f.projectDir + "/top.yosys.v\n");

    // The save faults leave the script whole and name it and the reason.
    QString error;
    SavedFileKind kind;
    kind.path = script;
    kind.save = [&] {
        // Every save overwrites the shared text, also with an empty string on success, so
        // lastError cannot report the message of an earlier attempt.
        error = errorOf([&] { generator.generate({}, {}, false); });
        return error.isEmpty();
    };
    kind.lastError = [&] { return error; };
    const QStringList failures = saveFaultFailures(kind);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();

    // An unreadable template is an error; the earlier script stays as it was.
    f.tool()->default_script_template = f.path("missing.sc");
    EXPECT_TRUE(errorOf([&] { generator.generate({}, {}, false); }).startsWith("ERROR: cannot read the script template"));
    // The template is read before the script is touched, so a failed read leaves the text of the
    // last good run.
    EXPECT_EQ(ProjectFixture::read(script), "write " + f.projectDir + "/top.yosys.v\n");
}

namespace {

// Splits a global Tcl variable into its list items. An unset variable and a value that is not a
// proper list both give an empty list, so callers must check the size before they index into it.
QStringList tclListItems(Tcl_Interp* interp, const char* variable)
{
    // The string belongs to the interpreter and may go away when the variable changes; the items
    // are copied out before any further script runs.
    const char* value = Tcl_GetVar(interp, variable, TCL_GLOBAL_ONLY);
    QStringList items;
    if (!value)
        return items;
    int count = 0;
    const char** argv = nullptr;
    if (Tcl_SplitList(interp, value, &count, &argv) != TCL_OK)
        return items;
    for (int i = 0; i < count; ++i)
        items << QString::fromUtf8(argv[i]);
    // Tcl_SplitList puts the pointers and the strings in one block, so a single free releases
    // both, and it must come after the copies are made.
    Tcl_Free(reinterpret_cast<char*>(argv));
    return items;
}

} // namespace

TEST(TclScriptGenerator, ProcedureWordsInARealInterpreter)
{
    FlowFixture f;
    ASSERT_TRUE(f.loadDemo());
    Tcl_Interp* interp = f.data->getTclInterp();
    ASSERT_NE(interp, nullptr);
    ASSERT_EQ(Tcl_Eval(interp, "proc gen args { set ::got $args; return ok }"), TCL_OK);
    f.tool()->gen_proc_name = "gen";
    // A source whose name holds Tcl's special characters.
    const QString odd = f.path("demo/src/we $x [pwd] {z\" q.v");
    ProjectFixture::write(odd, "module odd; endmodule\n");
    ASSERT_EQ(f.project()->addFile("hdl", odd), 0);
    // This file appears only if Tcl runs the bracketed command in the option below or, later, the
    // text after the semicolon in the procedure name.
    const QString marker = f.path("pwned");
    TclSynthesisScriptGenerator generator("gen.tcl", f.data.get());

    const QString script = generator.generate({"c"}, {"-opt [exec touch " + marker + "]", "-flag \"a b\""}, false);
    EXPECT_EQ(script, f.projectDir + "/synth_out/yosys_auto_script.sc");
    const QStringList got = tclListItems(interp, "::got");
    const QString d = f.projectDir;
    // Flags and values alternate. An empty list is still passed as an empty word after -sv, which
    // keeps the pairs in step.
    const QStringList expectedHead = {
        "-compiler", "yosys", "-out_script", script,
        "-v", TclSynthesisScriptGenerator::tclList({d + "/src/top.v", d + "/src/counter.v", odd}),
        "-sv", "", "-vhdl", d + "/src/parity.vhd", "-ghdl_lib"};
    // Checked before got.at(5) is read further down.
    ASSERT_GE(got.size(), expectedHead.size());
    EXPECT_EQ(got.mid(0, expectedHead.size()), expectedHead);
    // The source list reaches the procedure item by item, unchanged.
    int count = 0;
    const char** items = nullptr;
    // Index 5 is the value after -v: two words each for the compiler and the script path, then the
    // flag itself. Tcl_SplitList copies the text, so the temporary byte array need not outlive the
    // call.
    ASSERT_EQ(Tcl_SplitList(interp, got.at(5).toUtf8().constData(), &count, &items), TCL_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(QString::fromUtf8(items[2]), odd);
    Tcl_Free(reinterpret_cast<char*>(items));
    const int ghdl = got.indexOf("-ghdl");
    // indexOf compares whole words, so -ghdl_lib does not match. A missing flag would give -1, and
    // the next line would then look at the first word.
    ASSERT_GT(ghdl, 0);
    EXPECT_EQ(got.at(ghdl + 1), " --work=work " + d + "/src/parity.vhd -e top ");
    EXPECT_EQ(got.mid(got.indexOf("-top"), 2), QStringList({"-top", "top"}));
    EXPECT_EQ(got.mid(got.indexOf("-pvt"), 4), QStringList({"-pvt", "typ_V1.2_T25", "-pvt_dir", "pvt/typ"}));
    // LIB flow ends the fixed words; the options follow as plain words.
    EXPECT_EQ(got.mid(got.indexOf("-out_file")),
              QStringList({"-out_file", d + "/top.yosys.v", "-lib_flow", "-opt", "[exec", "touch", marker + "]",
                           "-flag", "a b"}));
    EXPECT_FALSE(QFileInfo::exists(marker));

    // LUT flow, no VHDL, no corner.
    f.project()->setFlow(LUT);
    f.project()->getSubDirectoryByName("hdl")->filesDatas().at(2)->setActive(false);
    f.project()->pvt = nullptr;
    generator.generate({}, {}, false);
    const QStringList lut = tclListItems(interp, "::got");
    // These flags vanish together with their values, unlike -sv, which stays with an empty one.
    EXPECT_FALSE(lut.contains("-ghdl_lib") || lut.contains("-ghdl") || lut.contains("-pvt"));
    EXPECT_EQ(lut.mid(lut.size() - 2), QStringList({"-lut_flow", "4"}));

    // Failures carry the interpreter's message; a name is one word, never script.
    ASSERT_EQ(Tcl_Eval(interp, "proc gen args { error \"no template\" }"), TCL_OK);
    EXPECT_EQ(errorOf([&] { generator.generate({}, {}, false); }), "ERROR: no template");
    // The name is looked up as one command, semicolon and blanks included, so Tcl reports the
    // whole text as an unknown command and runs no part of it.
    f.tool()->gen_proc_name = "nogen; exec touch " + marker;
    EXPECT_EQ(errorOf([&] { generator.generate({}, {}, false); }),
              "ERROR: invalid command name \"nogen; exec touch " + marker + "\"");
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// The demo template filled for the demo project runs in yosys, in both
// flows, from a project folder whose path needs quoting: LUT cells in the LUT
// flow, the core's Liberty cells in the library flow. The VHDL block comes
// in as GHDL's Verilog, as the flow runs it.
TEST(ScriptTemplate, YosysRunsTheGeneratedScript)
{
    const QString yosys = QStandardPaths::findExecutable("yosys");
    const QString ghdl = QStandardPaths::findExecutable("ghdl");
    if (yosys.isEmpty() || ghdl.isEmpty())
        GTEST_SKIP() << "yosys or ghdl is not installed";
    FlowFixture f;
    // The steps of loadDemo are repeated by hand because it always copies to the default folder,
    // and this test needs a path with a blank and a dollar sign.
    f.projectFile = f.demoCopy("dir with blank $x");
    f.projectDir = QFileInfo(f.projectFile).absolutePath();
    ASSERT_EQ(f.project()->load(f.projectFile), 0);
    f.rebuildHierarchy();
    QDir().mkpath(f.projectDir + "/synth_out");
    const QList<VhdlTranslation::Step> steps = VhdlTranslation::plan(f.project(), f.projectDir + "/synth_out");
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps.at(0).entity, "parity");
    QProcess translation;
    // GHDL prints the Verilog to standard output; it must be sent to the file before the process
    // starts, as yosys reads that file later.
    translation.setStandardOutputFile(steps.at(0).outputFile);
    ASSERT_EQ(ProcessLauncher().run(translation, ghdl, steps.at(0).arguments, 60000), 0);
    // Each flow is paired with a cell name that its netlist must contain, which shows that the
    // script mapped to the right kind of cell.
    for (const auto& flow : {qMakePair(LUT, QStringLiteral("$lut")), qMakePair(LIB, QStringLiteral("NAND2"))}) {
        f.project()->setFlow(flow.first);
        auto generator = SynthesisScriptGenerator::getGenerator(f.tool()->default_script_template, f.data.get());
        // Must come before generate, so that the script reads the translated parity block along
        // with the Verilog sources.
        generator->setTranslatedVerilog({steps.at(0).outputFile});
        const QString script = generator->generate({}, {}, false);
        ASSERT_FALSE(script.isEmpty());
        // The template leaves room for quoting, and the blank in the folder name makes quotes
        // necessary; the path must stand in the script as one quoted word.
        EXPECT_TRUE(ProjectFixture::read(script).contains("\"" + f.projectDir + "/src/counter.v\""));

        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(f.projectDir + "/synth_out");
        const int code = ProcessLauncher().run(process, yosys, {"-q", "-s", script}, 60000);
        EXPECT_EQ(code, 0) << process.readAll().toStdString();
        const QString netlist = ProjectFixture::read(f.projectDir + "/top.yosys.v");
        EXPECT_TRUE(netlist.contains(flow.second)) << netlist.left(400).toStdString();
        EXPECT_FALSE(netlist.contains("parity u_parity"));   // flattened in, not a black box
        // Both flows write the same file, so the first netlist is removed lest the second flow
        // pass on it.
        QFile::remove(f.projectDir + "/top.yosys.v");
    }
}
