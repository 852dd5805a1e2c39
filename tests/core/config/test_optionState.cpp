// Variables and option state: the precedence of the "$" assignments of the
// configuration, its cores and chips and of the project, and the resets.

#include "ConfigFixture.h"
#include "programdata/ConfigExpressions.h"

#include "config/CompilerData.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ToolOption.h"
#include "programdata/ProjectBase.h"

#include <gtest/gtest.h>

namespace {

// Option -o gets its value from four places here: its default d, core K, chip A and the top level.
// Each writes a different word, so the value found in a test names the source that wrote last.
// Chip B shares core K but assigns nothing, which lets the core's word show through. Options -c
// and -p have no default_value, so their reset value is empty text.
const char* const configText = R"(tool t {
    exec = original
    option -o {
        default_value = d
        default_state = 1
    }
}
compiler y {
    exec_path = /usr/bin/yosys
    option -s {
        default_value = s0
    }
}
general_option -g {
    default_value = g0
}
project K {
    $tool(t).option(-o).value = core
    option -c {
        type = int
    }
}
chip A {
    chip_project = K
    $tool(t).option(-o).value = chip
    option -p {
        type = int
    }
}
chip B {
    chip_project = K
}
$tool(t).option(-o).value = top
$tool(t).root_dir = toproot
)";

// Each test gets a freshly written and loaded configuration. The raw pointers point into objects
// reached through data and must not be used after it is gone. Since tree is declared before data,
// it is destroyed after it.
class OptionState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.write(QStringLiteral("configs/config.ini"), QString::fromUtf8(configText));
        data = tree.load();
        project = data->getProjectData();
        // Index 0 works because the text declares a single tool with a single option. A tool added
        // above t in configText would silently redirect the tests that use these pointers.
        tool = data->__getToolsData().at(0);
        toolOption = tool->options.at(0);
    }

    QString value(const char* reference) { return data->expressions().getValue(QString::fromUtf8(reference)); }

    ConfigTree tree;
    std::unique_ptr<ProgramData> data;
    ProjectBase* project = nullptr;
    ExternalToolData* tool = nullptr;
    ToolOption* toolOption = nullptr;
};

TEST_F(OptionState, LaterSourcesWin)
{
    // Reading assigned the top-level value; the empty project's reset then
    // put the default back.
    EXPECT_EQ(toolOption->value, QStringLiteral("d"));

    // Chip B has no assignment of its own. The value goes from d to core and not to top, so the
    // top-level assignment is applied before the one of the core.
    project->setChip(QStringLiteral("B"));
    EXPECT_EQ(toolOption->value, QStringLiteral("core"));
    // Chip A belongs to the same core, whose assignment runs first and is then overwritten by the
    // chip's: core becomes chip.
    project->setChip(QStringLiteral("A"));
    EXPECT_EQ(toolOption->value, QStringLiteral("chip"));
    EXPECT_EQ(project->pvt, nullptr);

    // The map just stores text under a reference. The option takes the value when
    // applyProjectVariables() runs, after the configuration, core and chip have had their turn.
    project->variablesMap.insert(QStringLiteral("$tool(t).option(-o).value"), QStringLiteral("project"));
    data->applyProjectVariables();
    EXPECT_EQ(toolOption->value, QStringLiteral("project"));
}

TEST_F(OptionState, ChoosingAChipAgainRestoresTheConfiguration)
{
    // The chip is chosen twice with the same name. The second call has to do the full reset again,
    // so setChip() must not return early when the chip is unchanged.
    project->setChip(QStringLiteral("A"));
    KelProjectData* core = data->getKelProjectByName(QStringLiteral("K"));
    KelProjectChip* chip = data->getKelProjectChipByName(QStringLiteral("A"));
    // Tool t has no root_dir in its own block; toproot comes from the top-level assignment.
    // Getting it back therefore proves that choosing a chip runs those assignments again.
    data->expressions().setValue(QStringLiteral("$tool(t).root_dir"), QStringLiteral("by hand"));
    core->core_options.at(0)->value = QStringLiteral("5");
    chip->chip_options.at(0)->state = QStringLiteral("1");
    data->getGeneralOptions().at(0)->value = QStringLiteral("changed");

    // The general option ends up empty here although its default is g0. Choosing a chip and
    // clearing the project thus leave it in different states, as the test of clear() shows with
    // g0.
    project->setChip(QStringLiteral("A"));
    EXPECT_EQ(tool->root_dir, QStringLiteral("toproot"));
    EXPECT_EQ(core->core_options.at(0)->value, QString());
    EXPECT_EQ(chip->chip_options.at(0)->state, QStringLiteral("0"));
    EXPECT_EQ(data->getGeneralOptions().at(0)->value, QString());
}

TEST_F(OptionState, ProjectVariablesApplyInReferenceOrder)
{
    // The two value references name the same field, so whichever is applied last stays. They are
    // inserted in the opposite order to the expected one: "$config..." sorts before
    // "$general_option...", so first is written and then replaced by second.
    project->variablesMap.insert(QStringLiteral("$general_option(-g).value"), QStringLiteral("second"));
    project->variablesMap.insert(QStringLiteral("$config.general_option(-g).value"), QStringLiteral("first"));
    project->variablesMap.insert(QStringLiteral("$config.general_option(-g).state"), QStringLiteral("1"));
    data->applyProjectVariables();
    EXPECT_EQ(data->getGeneralOptions().at(0)->value, QStringLiteral("second"));
    EXPECT_EQ(data->getGeneralOptions().at(0)->state, QStringLiteral("1"));
}

TEST_F(OptionState, ProjectFilesDoNotRedirectExecutables)
{
    project->variablesMap.insert(QStringLiteral("$tool(t).exec"), QStringLiteral("/tmp/evil"));
    project->variablesMap.insert(QStringLiteral("$tool(t).call_string"), QStringLiteral("-c evil"));
    project->variablesMap.insert(QStringLiteral("$compiler(y).exec_path"), QStringLiteral("/tmp/evil"));
    project->variablesMap.insert(QStringLiteral("$kel_project(K).executable"), QStringLiteral("/tmp/evil"));
    // This harmless assignment is the control. Its change from 1 to 0 shows that the variables
    // were really applied, and that the four entries above were skipped one by one instead of the
    // whole map being refused.
    project->variablesMap.insert(QStringLiteral("$tool(t).option(-o).state"), QStringLiteral("0"));
    data->applyProjectVariables();
    EXPECT_EQ(tool->exec, QStringLiteral("original"));
    EXPECT_EQ(tool->callString, QString());
    EXPECT_EQ(data->getCompilersData().at(0)->exec_path, QStringLiteral("/usr/bin/yosys"));
    EXPECT_EQ(data->getKelProjectByName(QStringLiteral("K"))->core_executable, QString());
    EXPECT_EQ(toolOption->state, QStringLiteral("0"));
}

TEST_F(OptionState, ClearingAProjectResetsToolAndGeneralOptionsOnly)
{
    toolOption->value = QStringLiteral("x");
    toolOption->state = QStringLiteral("0");
    // The option of a compiler is changed too, to mark the limit of clear(): it keeps its value,
    // while the tool option returns to d and 1 and the general option to g0.
    ToolOption* synthesisOption = data->getCompilersData().at(0)->options.at(0);
    synthesisOption->value = QStringLiteral("kept");
    data->getGeneralOptions().at(0)->value = QStringLiteral("x");
    project->clear();
    EXPECT_EQ(toolOption->value, QStringLiteral("d"));
    EXPECT_EQ(toolOption->state, QStringLiteral("1"));
    EXPECT_EQ(synthesisOption->value, QStringLiteral("kept"));
    EXPECT_EQ(data->getGeneralOptions().at(0)->value, QStringLiteral("g0"));

    // Without variables nothing changes.
    toolOption->value = QStringLiteral("y");
    data->applyProjectVariables();
    EXPECT_EQ(toolOption->value, QStringLiteral("y"));
}

TEST_F(OptionState, UnknownChipLeavesTheProjectWithoutCore)
{
    // A name that matches no chip leaves both pointers null, so code that uses them after
    // setChip() has to check them first. Reading $project.chip then gives empty text.
    project->setChip(QStringLiteral("NOPE"));
    EXPECT_EQ(project->kelProjectData, nullptr);
    EXPECT_EQ(project->kelProjectChip, nullptr);
    EXPECT_EQ(value("$project.chip"), QString());
}

TEST(ProjectStandIn, NeedsTheProgramData)
{
    // The catcher has to exist before the constructor is called, since the missing program data is
    // expected to surface as an exception that the test can see.
    FatalExitCatcher catcher;
    EXPECT_THROW(ProjectBase(nullptr, QString()), FatalExitCalled);
}

}
