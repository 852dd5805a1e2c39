// Configuration references: what every namespace resolves to, which
// results can be assigned, and the guarded corner cases.

#include "ConfigFixture.h"
#include "programdata/ConfigExpressions.h"

#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "sources/SubDirectory.h"
#include "config/ToolOption.h"
#include "programdata/ProjectBase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The text feeds each namespace with at least one entry. Some keys are read back under another
// word: kel_option as tesmor_option, shown_name as showing_name and exec_path as default_path. The
// tool dirview has "dir" in its name, so its lookup must not be mistaken for a directory
// reference.
const char* const configText = R"(project K1 {
    core_library_dir = lib
    core_le_tcl = le.tcl
    core_another_tcl = a.tcl
    core_flows = LIB LUT
    option -seed {
        type = int
        default_value = 1
    }
}
chip CH {
    chip_project = K1
    chip_family = F
    chip_le_types = LE, LE2
    option -speed {
        default_value = fast
    }
}
tool mytool {
    exec = /bin/my
    call_string = -f %1 -o %2
    option -v {
        type = string
    }
}
tool dirview {
    exec = /bin/dv
}
compiler yosys {
    shown_name = Yosys
    exec_path = /usr/bin/yosys
    kel_option = -k
    option -abc9 {
        type = single
    }
}
general_option -top {
    type = module
}
sub_directory docs {
    dir = doc
    exts = (*.md), (*.txt)
}
variable TOP = cpu
variable mydir = /my/dir
variable SRC_PATH = /src
variable toolchain = gcc
icarus_ivl_dir = /ivl
)";

class References : public ::testing::Test
{
protected:
    // The configuration is loaded first, because the chip, the project name and the file lists are
    // set on the project that the load creates. The chip must be chosen for $project.kel_project
    // and $project.chip to have something to resolve to.
    void SetUp() override
    {
        tree.write(QStringLiteral("configs/config.ini"), QString::fromUtf8(configText));
        QDir().mkpath(tree.path(QStringLiteral("bin")));
        data = tree.load();
        ProjectBase* project = data->getProjectData();
        project->setChip(QStringLiteral("CH"));
        project->projectName = QStringLiteral("alu");
        // The project has hdl, synth and sim at indexes 0 to 2, ahead of the configured docs.
        // Files go into hdl and sim while synth stays empty, so $project.all_files must join a.v,
        // b.v and tb.v in directory order without a gap for synth.
        project->subDirectories.at(0)->_files = QStringList({"a.v", "b.v"});
        project->subDirectories.at(2)->_files = QStringList({"tb.v"});
    }

    QString value(const char* reference) { return data->expressions().getValue(QString::fromUtf8(reference)); }

    ConfigTree tree;
    std::unique_ptr<ProgramData> data;
};

TEST_F(References, ResolveInEveryNamespace)
{
    const QString root = tree.root();
    // Lists come back as one text joined with ";;", and an entry is picked with ".n" or "[n]"
    // counted from zero: $tool gives mytool;;dirview, so $tool.1 and $tool[1] both give dirview.
    // Unknown names give empty text. A namespace may be repeated, as in $project.project.name, and
    // documents_dir keeps its ".." unresolved, so these paths are compared as text.
    const std::vector<std::pair<const char*, QString>> cases = {
        // external tools
        {"$tool(mytool).exec", "/bin/my"},
        {"$tool(mytool).call_string", "-f %1 -o %2"},
        {"$tool(nosuch).exec", ""},
        {"$tool(mytool)", ""},
        {"$tool(mytool).nosuchword", ""},
        {"$tool", "mytool;;dirview"},
        {"$tool.1", "dirview"},
        {"$tool[1]", "dirview"},
        {"$tool(mytool).option(-v).type", "string"},
        {"$tool(mytool).option", "-v"},
        {"$tool(dirview).exec", "/bin/dv"},
        // synthesis tools
        {"$compiler", "yosys"},
        {"$compiler(yosys).tesmor_option", "-k"},
        {"$compiler(yosys).showing_name", "Yosys"},
        {"$compiler(yosys).default_path", "/usr/bin/yosys"},
        {"$compiler(yosys).option(-abc9).type", "single"},
        // general options
        {"$config.general_option(-top).type", "module"},
        {"$config.general_option(-top).value", ""},
        {"$general_option", "-top"},
        {"$general_option(-top).signature", "-top"},
        // cores
        {"$kel_project", "K1"},
        {"$kel_project(K1).le_tcl", root + "/configs/lib/le.tcl"},
        {"$kel_project(K1).another_tcl.0", root + "/configs/lib/a.tcl"},
        {"$kel_project(K1).flows", "LIB;;LUT"},
        {"$kel_project(K1).flows.1", "LUT"},
        {"$config.kel_project(K1).path", root + "/configs/config.ini"},
        // the project, its core and chip
        {"$project.name", "alu"},
        {"$project.project.name", "alu"},
        {"$project.flow", ""},
        {"$project.top_changed", "0"},
        {"$project.all_files", "a.v;;b.v;;tb.v"},
        {"$project.all_files.2", "tb.v"},
        {"$project.kel_project", "K1"},
        {"$project.kel_project.option(-seed).default_value", "1"},
        {"$project.chip", "CH"},
        {"$project.chip.family", "F"},
        {"$project.chip.le_types", "LE;;LE2"},
        {"$project.chip.le_types.0", "LE"},
        {"$project.chip.option(-speed).default_value", "fast"},
        // sub-directories
        {"$subdir", "hdl;;synth;;sim;;docs"},
        {"$project.subdir(hdl).name", "hdl"},
        {"$subdir(docs).directory", "doc"},
        {"$sub_directory(docs).extensions.1", "*.txt"},
        {"$config.subdir(docs).dir", "doc"},
        {"$subdir(docs).files", ""},
        // installation and program
        {"$root", root},
        {"$bin", root + "/bin"},
        {"$program.documents_dir", root + "/bin/../docs"},
        {"$program.program.dir", root + "/bin"},
        {"$config_dir", root + "/configs"},
        {"$otherdir", root + "/configs"},
        {"$path", root + "/configs/config.ini"},
        {"$icarus_ivl_dir", "/ivl"},
        // free variables, also with names that hold "dir", "path" or "tool"
        {"$TOP", "cpu"},
        {"$mydir", "/my/dir"},
        {"$SRC_PATH", "/src"},
        {"$toolchain", "gcc"},
        // not references
        {"plain", "plain"},
        {"a;;b", ""},
        {"$nosuch", ""},
    };
    // The reference is added to the failure message because all cases share this one check.
    for (const auto& c : cases)
        EXPECT_EQ(data->expressions().getValue(QString::fromUtf8(c.first)), c.second) << c.first;
}

TEST_F(References, OutOfRangeIndexesAndEmptyNamesGiveNothing)
{
    // These references are either malformed or point past a list. The chip has two le_types and
    // the project three files, so le_types.2 and all_files.3 are the first indexes beyond the end,
    // where an off-by-one in the range check would show.
    for (const char* reference : {"$tool.99", "$tool.-1", "$tool[5]", "$tool()", "$tool().exec", "$(x).exec",
                                  "$tool(mytool).option().value", "$kel_project(K1).another_tcl.7",
                                  "$project.chip.le_types.2", "$project.all_files.3", "$config.kelproject_datafile.4",
                                  "$subdir.9", "$", "$.", "$tool(", "$tool(mytool.exec", "$[[]]"}) {
        EXPECT_EQ(value(reference), QString()) << reference;
        // Each reference is also written to, since assignment has to cope with the same bad
        // indexes and unclosed brackets. Nothing may be stored; the tool list read after the loop
        // confirms that no tool was renamed or added.
        data->expressions().setValue(QString::fromUtf8(reference), QStringLiteral("x"));
    }
    EXPECT_EQ(value("$tool"), QStringLiteral("mytool;;dirview"));
}

TEST_F(References, FieldsCanBeAssignedDerivedValuesCannot)
{
    // The field is checked in the tool object itself, not by reading the reference back, so the
    // test would notice a value that was stored somewhere else.
    data->expressions().setValue(QStringLiteral("$tool(mytool).exec"), QStringLiteral("/opt/my"));
    EXPECT_EQ(data->__getToolsData().at(0)->exec, QStringLiteral("/opt/my"));

    // The root is computed, so there is no field behind it to take a value. The assignment is
    // dropped without an error, and the same happens for an entry of the list of tool names below.
    data->expressions().setValue(QStringLiteral("$root"), QStringLiteral("/elsewhere"));
    EXPECT_EQ(value("$root"), tree.root());
    data->expressions().setValue(QStringLiteral("$tool.1"), QStringLiteral("renamed"));
    EXPECT_EQ(value("$tool"), QStringLiteral("mytool;;dirview"));

    data->expressions().setValue(QStringLiteral("$TOP"), QStringLiteral("soc"));
    EXPECT_EQ(value("$TOP"), QStringLiteral("soc"));

    // When the target is a list, ";;" separates its entries: "a.lib;;b.lib" becomes two file
    // names.
    data->expressions().setValue(QStringLiteral("$project.cells_liberty_file"), QStringLiteral("a.lib;;b.lib"));
    EXPECT_EQ(data->getProjectData()->cellsLibertyFiles, QStringList({"a.lib", "b.lib"}));
    EXPECT_EQ(value("$project.cells_liberty_file.1"), QStringLiteral("b.lib"));

    // When the target is a plain text field, the same separator has no meaning and the value is
    // stored whole, as "a;;b".
    data->expressions().setValue(QStringLiteral("$tool(mytool).option(-v).value"), QStringLiteral("a;;b"));
    EXPECT_EQ(data->__getToolsData().at(0)->options.at(0)->value, QStringLiteral("a;;b"));

    // An indexed entry of a list that is a real field can be replaced in place: LE, LE2 becomes
    // LE, X. This differs from $tool.1, whose list is put together from the tools.
    data->expressions().setValue(QStringLiteral("$project.chip.le_types.1"), QStringLiteral("X"));
    EXPECT_EQ(data->getKelProjectChipByName(QStringLiteral("CH"))->chip_le_types, QStringList({"LE", "X"}));

    // The "$config." prefix leads to the same option object that the shorter form reaches, so the
    // change is visible in the list of general options.
    data->expressions().setValue(QStringLiteral("$config.general_option(-top).state"), QStringLiteral("1"));
    EXPECT_EQ(data->getGeneralOptions().at(0)->state, QStringLiteral("1"));
}

TEST(ReferencesWithoutModel, ResolveToNothing)
{
    // While the configuration is read there is no project yet; without
    // tools or synthesis tools their namespaces are empty.
    ProgramData data(QStringLiteral("/nowhere/bin"));
    // The $subdir references are among these because the sub-directories belong to the project,
    // which does not exist yet. All of them must give empty text instead of reaching through a
    // missing object.
    for (const char* reference : {"$project.name", "$subdir", "$subdir(hdl).name", "$tool", "$compiler",
                                  "$kel_project", "$general_option", "$config.kelproject_datafile"})
        EXPECT_EQ(data.expressions().getValue(QString::fromUtf8(reference)), QString()) << reference;
}

TEST(ReferencesWhileReading, ProjectIsEmptyAndIncludedFilesAreListed)
{
    ConfigTree tree;
    // The value of core_executable is evaluated while the file is being read. At that moment
    // $project.name is empty, so the sum with 'x' leaves just x. A name given to the project later
    // does not change it.
    tree.write(QStringLiteral("configs/config.ini"),
               QStringLiteral("include a.ini b.ini\nproject K {\n    core_executable = $project.name + 'x'\n}\n"));
    // The included files have no content; the test needs their paths alone.
    tree.write(QStringLiteral("configs/a.ini"), QString());
    tree.write(QStringLiteral("configs/b.ini"), QString());
    auto data = tree.load();
    EXPECT_EQ(data->getKelProjectDataList().at(0)->core_executable, QStringLiteral("x"));
    const QString a = tree.path(QStringLiteral("configs/a.ini"));
    const QString b = tree.path(QStringLiteral("configs/b.ini"));
    // The indexes of this list do not count like those of $tool. Index 0 gives the whole joined
    // text, and index 2 gives the second file, b.ini.
    EXPECT_EQ(data->expressions().getValue(QStringLiteral("$config.kelproject_datafile")), a + ";;" + b);
    EXPECT_EQ(data->expressions().getValue(QStringLiteral("$config.kelproject_datafile.0")), a + ";;" + b);
    EXPECT_EQ(data->expressions().getValue(QStringLiteral("$config.kelproject_datafile.2")), b);
}

}
