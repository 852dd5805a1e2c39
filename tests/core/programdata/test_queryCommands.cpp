// The console's query commands on the demo installation, through a recording
// stand-in of the main window.
#include "QtPrinters.h"

#include "celllib/CellGroup.h"
#include "celllib/LibCell.h"
#include "config/ChipPvt.h"
#include "config/KelProjectChip.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "programdata/QueryCommands.h"
#include "programdata/QueryCommandsHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The commands reach their program data and their console through this object once zk_gui points
// to it. It doesn't own data, which must be set before a command asks for it.
class RecordingHost : public QueryCommandsHost
{
public:
    ProgramData* data = nullptr;
    QStringList printed;

    ProgramData* getProgramData() const override { return data; }
    // Each call adds one entry, so comparing the whole list checks the number of prints as well as
    // their text.
    void slotPrintToConsole(QString text) override { printed << text; }
};

// Each test runs scripts through eval() in the Tcl interpreter of its own ProgramData, then looks
// at the Tcl answer, at what the host recorded and at the project.
class QueryCommands : public ::testing::Test
{
protected:
    // Declared before data, so it is destroyed after it: data holds a pointer to this reporter.
    RecordingReporter reports;
    ProgramData data{sourcePath("/demo/bin")};
    RecordingHost host;
    ProjectBase* project = nullptr;

    // The reporter is in place before the configuration is read, and the chip is chosen only after
    // that. Tests dereference the chip and rely on a selected corner, so a missing one fails here,
    // and GoogleTest then skips the test body.
    void SetUp() override
    {
        data.setReporter(&reports);
        data.readConfiguration(sourcePath("/demo/configs/config.ini"));
        registerQueryCommands();
        host.data = &data;
        zk_gui = &host;
        project = data.getProjectData();
        project->setChip(QStringLiteral("K1C100"));
        ASSERT_NE(project->kelProjectChip, nullptr);
        ASSERT_NE(project->pvt, nullptr);
    }

    // zk_gui is global and would otherwise point to a destroyed host after the test.
    void TearDown() override { zk_gui = nullptr; }

    // Returns null when the chip has no group of that name; addUserCell passes the result on to
    // LibCell as it is.
    CellGroup* chipGroup(const QString& name) const
    {
        for (CellGroup* group : project->kelProjectChip->chip_cell_groups) {
            if (group->name == name)
                return group;
        }
        return nullptr;
    }

    // The cell is entered in the project's user cells, and the returned pointer serves only to add
    // pins to it.
    LibCell* addUserCell(const QString& name, const QString& group)
    {
        auto* cell = new LibCell(name, chipGroup(group));
        project->userCells << cell;
        return cell;
    }

    struct Answer {
        int code;
        QString result;
    };

    // Returns code and text separately, because a failing query command gives TCL_ERROR with an
    // empty result and sends its message to the host.
    Answer eval(const QString& script)
    {
        Tcl_ResetResult(data.getTclInterp());
        const int code = Tcl_Eval(data.getTclInterp(), script.toUtf8().constData());
        // The text is copied out, since the interpreter reuses its result with the next script.
        return {code, QString::fromUtf8(Tcl_GetStringResult(data.getTclInterp()))};
    }
};

TEST_F(QueryCommands, WrongWordCountsPrintTheCountAndTheCall)
{
    struct Case {
        const char* script;
        const char* message;
    };
    // The second line of a message repeats the words of the call, each followed by a space, which
    // explains the space at the end. Tcl has already removed the braces by then, so {a b} is one
    // argument but is printed as a b.
    const Case cases[] = {
        {"zk_get_cells x", "Error: zk_get_cells - wrong command arguments number. Should be 1.\nzk_get_cells x "},
        {"zk_get_cells_by_group", "Error: zk_get_cells_by_group - wrong command arguments number. Should be 2.\n"
                                  "zk_get_cells_by_group "},
        {"zk_get_cell_pin_names a b", "Error: zk_get_cell_pin_names - wrong command arguments number. "
                                      "Should be 2.\nzk_get_cell_pin_names a b "},
        {"zk_get_cell_pin_dirs", "Error: zk_get_cell_pin_dirs - wrong command arguments number. Should be 2.\n"
                                 "zk_get_cell_pin_dirs "},
        {"zk_get_project_dir {a b}", "Error: zk_get_project_dir - wrong command arguments number. Should be 1.\n"
                                     "zk_get_project_dir a b "},
        {"zk_get_project_name 1", "Error: zk_get_project_name - wrong command arguments number. Should be 1.\n"
                                  "zk_get_project_name 1 "},
        {"zk_add_cells_liberty", "Error: zk_add_cells_liberty - wrong command arguments number. Should be 1.\n"
                                 "zk_add_cells_liberty "},
        {"zk_add_cells_liberty a b", "Error: zk_add_cells_liberty - wrong command arguments number. Should be 1.\n"
                                     "zk_add_cells_liberty a b "},
        {"zk_get_pvt_name x", "Error: zk_get_pvt_name - wrong command arguments number. Should be 1.\n"
                              "zk_get_pvt_name x "},
        {"zk_get_pvt_names x", "Error: zk_get_pvt_names - wrong command arguments number. Should be 1.\n"
                               "zk_get_pvt_names x "},
        {"zk_get_pvt_volt x", "Error: zk_get_pvt_volt - wrong command arguments number. Should be 1.\n"
                              "zk_get_pvt_volt x "},
        {"zk_get_pvt_volts x", "Error: zk_get_pvt_volts - wrong command arguments number. Should be 1.\n"
                               "zk_get_pvt_volts x "},
        {"zk_get_pvt_temp x", "Error: zk_get_pvt_temp - wrong command arguments number. Should be 1.\n"
                              "zk_get_pvt_temp x "},
        {"zk_get_pvt_temps x", "Error: zk_get_pvt_temps - wrong command arguments number. Should be 1.\n"
                               "zk_get_pvt_temps x "},
    };
    for (const Case& c : cases) {
        // Without this the list would still hold the messages of earlier rows, and the comparison
        // with a single message would fail.
        host.printed.clear();
        const Answer answer = eval(QString::fromUtf8(c.script));
        EXPECT_EQ(answer.code, TCL_ERROR) << c.script;
        EXPECT_EQ(answer.result, "") << c.script;
        EXPECT_EQ(host.printed, QStringList{QString::fromUtf8(c.message)}) << c.script;
    }
    // The table also called zk_add_cells_liberty with two files; a refused call must add neither.
    EXPECT_TRUE(project->cellsLibertyFiles.isEmpty());
}

TEST_F(QueryCommands, CornersOfTheChipAndTheSelectedOne)
{
    // The three list commands answer in the same corner order, so equal positions belong together:
    // ff_V1.32_Tm40 goes with 1.32 and m40. The single-value commands give the selected corner,
    // which is the first one after setChip.
    EXPECT_EQ(eval("zk_get_pvt_names").result, "typ_V1.2_T25 ff_V1.32_Tm40");
    EXPECT_EQ(eval("zk_get_pvt_temps").result, "25 m40");
    EXPECT_EQ(eval("zk_get_pvt_volts").result, "1.2 1.32");
    EXPECT_EQ(eval("zk_get_pvt_name").result, "typ_V1.2_T25");
    EXPECT_EQ(eval("zk_get_pvt_temp").result, "25");
    EXPECT_EQ(eval("zk_get_pvt_volt").result, "1.2");
    EXPECT_EQ(eval("llength [zk_get_pvt_name]").result, "1");
    EXPECT_TRUE(host.printed.isEmpty());
}

TEST_F(QueryCommands, CellsAndTheirPins)
{
    LibCell* alu = addUserCell("ALU", "LE");
    alu->addPin("A", DIRECTION_INPUT);
    alu->addPin("B", DIRECTION_INPUT);
    alu->addPin("Y", DIRECTION_OUTPUT);
    // An inout pin appears in neither the name list nor the direction list, so the two stay
    // aligned: A input, B input, Y output.
    alu->addPin("IO", DIRECTION_INOUT);
    addUserCell("my cell", "LE");
    addUserCell("LOOSE", "none");

    // The answer is a proper Tcl list, so a name with a space comes back in braces and counts as
    // one element.
    EXPECT_EQ(eval("zk_get_cells").result, "ALU {my cell} LOOSE");
    EXPECT_EQ(eval("zk_get_cell_pin_names ALU").result, "A B Y");
    EXPECT_EQ(eval("zk_get_cell_pin_dirs ALU").result, "input input output");
    EXPECT_EQ(eval("zk_get_cell_pin_names {my cell}").result, "");
    EXPECT_EQ(eval("zk_get_cells_by_group LE").result, "ALU {my cell}");
    // A group the chip knows but that has no user cells is an empty success; an unknown group
    // below is an error.
    const Answer noUserCells = eval("zk_get_cells_by_group IO");
    EXPECT_EQ(noUserCells.code, TCL_OK);
    EXPECT_EQ(noUserCells.result, "");
    EXPECT_TRUE(host.printed.isEmpty());

    const Answer unknownGroup = eval("zk_get_cells_by_group NOPE");
    EXPECT_EQ(unknownGroup.code, TCL_ERROR);
    EXPECT_EQ(unknownGroup.result, "");
    // Cell names are case-sensitive: alu doesn't find ALU.
    const Answer unknownCell = eval("zk_get_cell_pin_dirs alu");
    EXPECT_EQ(unknownCell.code, TCL_ERROR);
    // The printed code 1 is the value of TCL_ERROR. Only the two failed calls have printed.
    EXPECT_EQ(host.printed, QStringList({"Error: zk_get_cells_by_group - execution code: 1\n"
                                         "zk_get_cells_by_group NOPE ",
                                         "Error: zk_get_cell_pin_dirs - execution code: 1\n"
                                         "zk_get_cell_pin_dirs alu "}));
}

TEST_F(QueryCommands, ProjectFolderNameAndLibertyFiles)
{
    project->workingDirectory = "/work/my project";
    project->projectName = "alu";
    EXPECT_EQ(eval("zk_get_project_dir").result, "{/work/my project}");
    EXPECT_EQ(eval("zk_get_project_name").result, "alu");
    project->projectName.clear();
    // An empty name is returned as one empty list element, not as an empty list, so llength gives
    // 1 instead of 0.
    const Answer empty = eval("llength [zk_get_project_name]");
    EXPECT_EQ(empty.result, "1");

    EXPECT_EQ(eval("zk_add_cells_liberty {lib/my cells.lib}").code, TCL_OK);
    EXPECT_TRUE(project->projectChanged);
    // Reset by hand so that the next call shows its own effect: adding a file already in the list
    // succeeds, but neither repeats the entry nor marks the project as changed.
    project->projectChanged = false;
    EXPECT_EQ(eval("zk_add_cells_liberty {lib/my cells.lib}").code, TCL_OK);
    EXPECT_FALSE(project->projectChanged);
    EXPECT_EQ(project->cellsLibertyFiles, QStringList{"lib/my cells.lib"});
}

TEST_F(QueryCommands, ProjectWithoutChipOrCorner)
{
    // A chip without corners makes the list command fail rather than return an empty list. The
    // object lives on the stack, and the project's pointer to it is replaced below before it goes
    // out of scope.
    KelProjectChip bare;
    project->kelProjectChip = &bare;
    const Answer temps = eval("zk_get_pvt_temps");
    EXPECT_EQ(temps.code, TCL_ERROR);
    EXPECT_EQ(host.printed, QStringList{"Error: cmd_zk_get_pvt_temps - execution code: 1\nzk_get_pvt_temps "});

    // With both pointers null, each of the six commands has to report an error instead of
    // dereferencing them.
    project->kelProjectChip = nullptr;
    project->pvt = nullptr;
    host.printed.clear();
    for (const char* script : {"zk_get_cells_by_group LE", "zk_get_pvt_names", "zk_get_pvt_volts", "zk_get_pvt_name",
                               "zk_get_pvt_temp", "zk_get_pvt_volt"})
        EXPECT_EQ(eval(script).code, TCL_ERROR) << script;
    // The list was cleared before the loop and not inside it, so it holds one message per script
    // in the order they ran.
    EXPECT_EQ(host.printed, QStringList({"Error: zk_get_cells_by_group - execution code: 1\nzk_get_cells_by_group LE ",
                                         "Error: cmd_zk_get_pvt_names - execution code: 1\nzk_get_pvt_names ",
                                         "Error: cmd_zk_get_pvt_volts - execution code: 1\nzk_get_pvt_volts ",
                                         "Error: zk_get_pvt_name - execution code: 1\nzk_get_pvt_name ",
                                         "Error: zk_get_pvt_temp - execution code: 1\nzk_get_pvt_temp ",
                                         "Error: zk_get_pvt_volt - execution code: 1\nzk_get_pvt_volt "}));
}

// The commands get their data through zk_gui, so without it even a correct call fails. The
// interpreter belongs to data, which is why eval() still works.
TEST_F(QueryCommands, WithoutMainWindowNothingIsPrinted)
{
    zk_gui = nullptr;
    EXPECT_EQ(eval("zk_get_cells x").code, TCL_ERROR);
    EXPECT_EQ(eval("zk_get_project_name").code, TCL_ERROR);
    EXPECT_TRUE(host.printed.isEmpty());
}

TEST_F(QueryCommands, HelpListsEveryCommandWithItsText)
{
    const QString help = eval("help").result;
    const char* lines[][2] = {
        {"zk_get_cells", "get all cells"},
        {"zk_get_cells_by_group", "get cells by parent group"},
        {"zk_get_cell_pin_names", "get pins of the cell"},
        {"zk_get_cell_pin_dirs", "get pin direction of the cell"},
        {"zk_get_project_dir", "get project directory"},
        {"zk_get_project_name", "get project name"},
        {"zk_add_cells_liberty", "add cells liberty file to the project"},
        {"zk_get_pvt_name", "get project PVT name"},
        {"zk_get_pvt_names", "get List PVT names"},
        {"zk_get_pvt_volt", "get project PVT voltage"},
        {"zk_get_pvt_volts", "get List PVT voltage"},
        {"zk_get_pvt_temp", "get project PVT temperature"},
        {"zk_get_pvt_temps", "get List PVT temperature"},
    };
    for (const auto& line : lines) {
        // The line breaks on both sides make the pattern cover a whole help line, and the colon
        // keeps zk_get_pvt_name from matching the line of zk_get_pvt_names. The number of padding
        // spaces is left open.
        const QRegularExpression rx(QStringLiteral("\\n%1: +%2\\n").arg(line[0], line[1]));
        EXPECT_TRUE(rx.match(help).hasMatch()) << line[0];
    }
}

} // namespace
