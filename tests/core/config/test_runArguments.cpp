// The argument lists of a place-route run and the preview of its call line.

#include "config/RunArguments.h"
#include "config/ToolOption.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A switchable option, switched on unless `state` says otherwise.
std::unique_ptr<ToolOption> option(const char* signature, const char* value, const char* genScript = "0",
                                   const char* state = "1")
{
    auto o = std::make_unique<ToolOption>();
    o->signature = QString::fromLatin1(signature);
    // The string type makes an option contribute two arguments, its signature and its value, such
    // as -seed and 7. A test that wants a bare switch changes the type to single.
    o->data_type = QStringLiteral("string");
    o->value = QString::fromUtf8(value);
    o->state = QString::fromLatin1(state);
    o->gen_script_option = QString::fromLatin1(genScript);
    return o;
}

class RunLists : public ::testing::Test
{
protected:
    // These settings yield five arguments: -lut, -yosys, typ, -seed and 7. Later tests rely on
    // that count: mid(5) skips to the additional options and mid(3) to the tool options. Changing
    // a setting here shifts both.
    RunLists()
    {
        seed = option("-seed", "7");
        state.coreFlowCount = 2;
        state.flow = QStringLiteral("LUT");
        state.synthesisKelOption = QStringLiteral("-yosys");
        state.pvtChosen = true;
        state.pvtSignature = QStringLiteral("typ");
        // The state holds plain pointers, so seed has to stay alive as long as the state is used.
        // The fixture owns it for that reason.
        state.options = {seed.get()};
        head.executable = QStringLiteral("/opt/tesmor/bin/tesmor");
        head.coreScript = QStringLiteral("/opt/tesmor/scripts/c100.tcl");
        head.netlist = RunArguments::synthesisNetlistName(QStringLiteral("/p"), QStringLiteral("top"),
                                                          QStringLiteral("yosys"));
    }

    std::unique_ptr<ToolOption> seed;
    RunSettingsState state;
    RunCallHead head;
};

TEST_F(RunLists, SampleProject)
{
    EXPECT_EQ(RunArguments::toStringList(state), QStringList({"-lut", "-yosys", "typ", "-seed", "7"}));
    EXPECT_EQ(RunArguments::toUserStringList(state), QStringList({"-lut", "-yosys", "typ", "-seed", "7"}));
    // The preview shortens the executable, script and netlist to their last path component, so
    // /opt/tesmor/scripts/c100.tcl is shown as c100.tcl.
    EXPECT_EQ(RunArguments::previewText(state, head).toStdString(),
              "tesmor c100.tcl -i top.yosys.v -lut -yosys typ -seed 7");
    // The flow, synthesis and corner switches belong to the run alone. With -seed marked "0" for
    // the script list, nothing is left for it.
    EXPECT_TRUE(RunArguments::toGenScriptStringList(state).isEmpty());
}

TEST_F(RunLists, FlowSwitchOnlyWithTwoFlows)
{
    state.flow = QStringLiteral("LIB");
    EXPECT_EQ(RunArguments::toStringList(state).value(0), QStringLiteral("-lib"));
    // The cells file goes between the netlist and the flow switch, and unlike the other files it
    // keeps its full path.
    head.cellsTclFile = QStringLiteral("/p/cells.tcl");
    EXPECT_EQ(RunArguments::previewText(state, head).toStdString(),
              "tesmor c100.tcl -i top.yosys.v -ulib /p/cells.tcl -lib -yosys typ -seed 7");
    // With a single flow there is nothing to choose, so the switch is left out even though flow is
    // still LIB.
    state.coreFlowCount = 1;
    EXPECT_EQ(RunArguments::toStringList(state), QStringList({"-yosys", "typ", "-seed", "7"}));
    state.coreFlowCount = 2;
    // The flow name is matched with its case. Lower-case lut gives no switch, so -yosys moves up
    // to index 0.
    state.flow = QStringLiteral("lut");
    EXPECT_EQ(RunArguments::toStringList(state).value(0), QStringLiteral("-yosys"));
}

// The first two fields are the input, the other three the expected presence in the run list, the
// script list and the user's view.
struct GenScriptCase {
    const char* genScript;
    const char* state;
    bool inRun;
    bool inGen;
    bool shown;
};

TEST_F(RunLists, GenScriptOptionDecidesTheList)
{
    // "0" puts an option in the run list, "1" in the script list, and other text, here empty or x,
    // in both. State 0 keeps it out of all of them.
    const std::vector<GenScriptCase> cases = {
        {"0", "1", true, false, true},  {"1", "1", false, true, true}, {"", "1", true, true, true},
        {"x", "1", true, true, true},   {"1", "0", false, false, false},
    };
    for (const GenScriptCase& c : cases) {
        SCOPED_TRACE(std::string("gen_script_option=") + c.genScript + " state=" + c.state);
        auto opt = option("-fast", "", c.genScript, c.state);
        opt->data_type = QStringLiteral("single");
        RunSettingsState s;
        s.options = {opt.get()};
        EXPECT_EQ(RunArguments::toStringList(s).contains("-fast"), c.inRun);
        EXPECT_EQ(RunArguments::toGenScriptStringList(s).contains("-fast"), c.inGen);
        EXPECT_EQ(RunArguments::toUserStringList(s).contains("-fast"), c.shown);
        // The leading space makes sure that -fast appears as a separate word of the preview.
        EXPECT_EQ(RunArguments::previewText(s, RunCallHead()).contains(" -fast"), c.shown);
        // the save list keeps every option, switched off or not
        EXPECT_EQ(RunArguments::optionsToSaveStringList(s),
                  QStringList(QStringLiteral("option={-fast, %1, {}}").arg(QLatin1String(c.state))));
    }
}

TEST_F(RunLists, AdditionalOptionsSplitLikeAShell)
{
    // Quotes keep "x y" together as one argument. The run list retains the quote characters, while
    // the user list removes them.
    state.additionalOptions = QStringLiteral("w \"x y\" z");
    EXPECT_EQ(RunArguments::toStringList(state).mid(5), QStringList({"w", "\"x y\"", "z"}));
    EXPECT_EQ(RunArguments::toUserStringList(state).mid(5), QStringList({"w", "x y", "z"}));
    EXPECT_TRUE(RunArguments::previewText(state, head).endsWith(" -seed 7 w \"x y\" z"));

    // a shell metacharacter stays a plain argument
    state.additionalOptions = QStringLiteral("-D WIDTH=8 ;rm -rf $HOME");
    EXPECT_EQ(RunArguments::toStringList(state).mid(5), QStringList({"-D", "WIDTH=8", ";rm", "-rf", "$HOME"}));

    // Blank text adds no argument, so the count stays at five. The preview still appends the text
    // as typed after a separating space, which explains the two spaces before the tab.
    state.additionalOptions = QStringLiteral(" \t ");
    EXPECT_EQ(RunArguments::toStringList(state).size(), 5);
    EXPECT_TRUE(RunArguments::previewText(state, head).endsWith(" -seed 7  \t "));
}

TEST_F(RunLists, PreviewWithoutExecutableTopFileOrCorner)
{
    // Missing parts are handled in two ways: the executable and the netlist get a placeholder in
    // angle brackets, whereas the flow, synthesis and corner switches simply disappear.
    head.executable.clear();
    head.netlist.clear();
    state.pvtChosen = false;
    state.synthesisKelOption.clear();
    state.coreFlowCount = 1;
    EXPECT_EQ(RunArguments::previewText(state, head).toStdString(),
              "<exec file not found> c100.tcl -i <top_file> -seed 7");
    // Backslashes also separate path components, so a Windows path is shortened in the same way.
    EXPECT_EQ(RunArguments::lastPathComponent(QStringLiteral("C:\\t\\tesmor.exe")), QStringLiteral("tesmor.exe"));
}

TEST_F(RunLists, QuotedOptionDisplay)
{
    auto quoted = option("-name", "a b");
    // The quotes flag affects what the user sees, not what is passed on: the run list holds a b as
    // one bare argument. The save list marks the value with braces instead.
    quoted->quotes = QStringLiteral("1");
    state.options = {quoted.get()};
    EXPECT_EQ(RunArguments::toStringList(state).mid(3), QStringList({"-name", "a b"}));
    EXPECT_EQ(RunArguments::toUserStringList(state).mid(3), QStringList({"-name", "\"a b\""}));
    EXPECT_EQ(RunArguments::optionsToSaveStringList(state), QStringList({"option={-name, 1, {a b}}"}));
}

} // namespace
