// What the shell commands store in the mapper object and the globals.
#include <functional>

#include "QuildaShellFixture.h"
#include "shell/QuildaGenOptions.h"

namespace {
// One row of the switch table. The reader gets the mapper object but may ignore it, because some
// switches are stored in globals such as log_mode and xValue. Commands that switch something off
// or select ground are read inverted (1 - value), so the same sequence of expected zeros and ones
// fits each row.
struct SwitchCase
{
    const char* command;
    std::function<int(QuildaApi&)> field; // the stored value, as 0 or 1
};
}

using ShellCommands = QuildaShellTest;

// Runs one sequence over each switch: 0 stores 0, no word stores 1, the first of two words counts,
// and 2 is refused without touching the stored value.
TEST_F(ShellCommands, SwitchesStoreTheirWord)
{
    // Debug mode and hidden warnings share log_mode as bit 0 and bit 1, so their readers mask out
    // the other bit. For zkm_passXAsGnd, the word 1 leaves xValue at 0, which the reader turns
    // back into 1.
    const SwitchCase cases[] = {
        {"zkm_activateDebugMode", [](QuildaApi&) { return log_mode & 1; }},
        {"zkm_hideWarnings", [](QuildaApi&) { return (log_mode >> 1) & 1; }},
        {"zkm_setBlackBoxMode", [](QuildaApi& a) { return int(a.blackBoxMode); }},
        {"zkm_addBuffers", [](QuildaApi& a) { return int(a.addBuffers); }},
        {"zkm_prototype", [](QuildaApi& a) { return int(a.prototypeMode); }},
        {"zkm_setIoProcUsingMode", [](QuildaApi& a) { return int(a.ioProcMode); }},
        {"zkm_passXAsVdd", [](QuildaApi&) { return int(xValue); }},
        {"zkm_passXAsGnd", [](QuildaApi&) { return 1 - xValue; }},
        {"zkm_passZAsVdd", [](QuildaApi&) { return int(zValue); }},
        {"zkm_passZAsGnd", [](QuildaApi&) { return 1 - zValue; }},
        {"zkm_joinWithClockDriverDisabled", [](QuildaApi& a) { return 1 - int(a.clockDriverJoin); }},
        {"zkm_setFeedbacksEnabled", [](QuildaApi& a) { return int(a.feedbacksEnabled); }},
        {"zkm_setGlobalToLogicEnabled", [](QuildaApi& a) { return int(a.globalToLogicEnabled); }},
        {"zkm_nbSetResynthesisEnabled", [](QuildaApi& a) { return int(a.nbResynthesisEnabled); }},
        {"zkm_setLibSkipZeroFlags", [](QuildaApi& a) { return a.skipZeroFlags; }},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string cmd = c.command;
        // Starts from 0 so that the bare command after it has to change the value. The command
        // also has to leave an object in g_api, which the reader's argument dereferences.
        run(cmd + " 0");
        EXPECT_EQ(c.field(*g_api), 0);
        run(cmd);
        EXPECT_EQ(c.field(*g_api), 1);
        // The old value is 1 here and 0 before the next command, so each of the two runs must
        // change it, and only the first word can explain both results.
        run(cmd + " 0 1");
        EXPECT_EQ(c.field(*g_api), 0);
        run(cmd + " 1 0");
        EXPECT_EQ(c.field(*g_api), 1);
        EXPECT_EQ(eval(cmd + " 2"), TCL_ERROR);
        EXPECT_EQ(c.field(*g_api), 1);
        // Switches the row off again, so that a debug or warning bit left in log_mode does not
        // affect the following rows.
        run(cmd + " 0");
    }
}

TEST_F(ShellCommands, CountsAndLimits)
{
    // Of the two words 7 8 the first is stored.
    run("zkm_setMaxClocksNumber 3; zkm_setMaxLEGlobalWires 7 8; zkm_setMaxLEGlobalWireConnections 12");
    EXPECT_EQ(api().maxClocks, 3);
    EXPECT_EQ(api().maxLeGlobalWires, 7u);
    EXPECT_EQ(api().maxLeGlobalWireConnections, 12u);
    // A negative count is refused before it reaches the unsigned field, which keeps its 7.
    EXPECT_EQ(eval("zkm_setMaxLEGlobalWires -2"), TCL_ERROR);
    EXPECT_EQ(api().maxLeGlobalWires, 7u);
    run("zkm_setMaxClocksNumber");
    EXPECT_EQ(api().maxClocks, 0);
    // A number beyond the int range is cut to the largest int instead of wrapping round.
    run("zkm_setMaxClocksNumber 99999999999999");
    EXPECT_EQ(api().maxClocks, 2147483647);

    // 63 is the largest join mode accepted; 64 is an error and leaves the old mode.
    run("zkm_setJoinMode 63");
    EXPECT_EQ(api().joinMode, 63);
    EXPECT_EQ(eval("zkm_setJoinMode 64"), TCL_ERROR);
    EXPECT_EQ(api().joinMode, 63);
    // Two words are no error here but store 0, unlike zkm_setMaxLEGlobalWires, which takes the
    // first.
    run("zkm_setJoinMode 5 6");
    EXPECT_EQ(api().joinMode, 0);

    run("zkm_setMaxLutInputs 6");
    EXPECT_EQ(api().maxLutInputs, 6u);
    run("zkm_setMaxLutInputs");
    EXPECT_EQ(api().maxLutInputs, 0u);
}

// The order of commands matters. Setting the working mode also sets the LUT input limit, so nb
// turns an earlier 6 into 3, while a limit given after the mode stays. A script that wants its own
// limit must therefore set it last.
TEST_F(ShellCommands, WorkingModeOverridesEarlierLutInputs)
{
    run("zkm_setMaxLutInputs 6; zkm_setWorkingMode nb");
    EXPECT_EQ(api().maxLutInputs, 3u);
    EXPECT_EQ(api().workingMode, NB);
    EXPECT_EQ(api().joinMode, 63);
    run("zkm_setWorkingMode NJ5; zkm_setMaxLutInputs 6");
    EXPECT_EQ(api().maxLutInputs, 6u);
    // The mode is kept in a global as well as in the object, and both must follow the command.
    EXPECT_EQ(g_workingMode, NJ5);
    // More than one word selects SKETCH, whatever the words are individually.
    run("zkm_setWorkingMode nb nf");
    EXPECT_EQ(api().workingMode, SKETCH);
}

TEST_F(ShellCommands, FormatsAndModes)
{
    run("zkm_setLibValuesFormat dec; zkm_setLibPinsFormat p; zkm_setMappingMode 2; zkm_setLibraryMode 3");
    EXPECT_EQ(api().valueFormat, DEC);
    EXPECT_EQ(api().pinsFormat, PIN);
    EXPECT_EQ(api().mappingMode, 2u);
    EXPECT_EQ(api().libraryMode, 3u);
    // The format words are case-sensitive in this case: dec was accepted above, HEX is an error,
    // and the stored format stays DEC.
    EXPECT_EQ(eval("zkm_setLibValuesFormat HEX"), TCL_ERROR);
    EXPECT_EQ(api().valueFormat, DEC);
    EXPECT_EQ(eval("zkm_setLibraryMode 4"), TCL_ERROR);
    EXPECT_EQ(api().libraryMode, 3u);
    run("zkm_setLibValuesFormat n");
    EXPECT_EQ(api().valueFormat, NO_FORMAT);
}

TEST_F(ShellCommands, ListsAppendAndClocksAccumulate)
{
    // Repeating zkm_setIoCells adds to the list, so IO stays in front of IO2 and IO3. The order
    // counts, because templates without a cell take the first one.
    run("zkm_setIoCells IO; zkm_setIoCells IO2 IO3; zkm_setLeCells LE; zkm_setControlCells C; zkm_setMacroCells M");
    EXPECT_EQ(api().ioCells, (StringList{"IO", "IO2", "IO3"}));
    EXPECT_EQ(api().leCells, StringList{"LE"});
    EXPECT_EQ(api().controlCells, StringList{"C"});
    EXPECT_EQ(api().macroCells, StringList{"M"});
    // The braces pass an empty word. Three words, one of them empty and one repeated, leave two
    // clocks.
    run("zkm_setAsClock clk {} clk; zkm_setLocalClockPorts CK; zkm_addToClockList -s");
    EXPECT_EQ(api().clocks->count, 2u);
    EXPECT_TRUE(api().hasUserClocks);
    EXPECT_EQ(api().localClockPorts, StringList{"CK"});
    EXPECT_TRUE(api().setsAsClocks);
    EXPECT_FALSE(api().resetsAsClocks);
    // Split at the first '=' only: out is the name and LE=P, with its own '=', is the cell name.
    run("zkm_setSecondaryOutput out=LE=P; zkm_setTableFlagTemplate c<#>");
    EXPECT_STREQ(api().secondaryOutput->name, "out");
    EXPECT_STREQ(api().secondaryOutput->cellName, "LE=P");
    EXPECT_EQ(api().tableFlagTemplate, "c<#>");
}

// Settings held in the object go with it, while log_mode and xValue outlive it. That is why the
// fixture resets those globals around each test.
TEST_F(ShellCommands, DestroyEndsTheObjectButNotTheGlobals)
{
    run("zkm_setBlackBoxMode; zkm_hideWarnings; zkm_passXAsVdd");
    std::string out;
    EXPECT_EQ(eval("zkm_destroy", &out), TCL_OK);
    EXPECT_EQ(out, "  Destroy ---> [OK]\n");
    EXPECT_EQ(g_api, nullptr);
    // 2 is the warning bit alone, set by zkm_hideWarnings.
    EXPECT_EQ(log_mode, 2);
    EXPECT_EQ(xValue, 1);
    // g_api is null by now, so api() builds a new object, which starts with black box mode off.
    EXPECT_FALSE(api().blackBoxMode);
}

// Every command works on the object in the slot it is given as client data.
TEST_F(ShellCommands, CommandsUseTheSlotInTheirClientData)
{
    QuildaApi* mine = new QuildaApi(interp);
    // Keeps the global slot empty, so that the check further down shows the commands worked
    // through &mine alone.
    g_api = nullptr;
    const char* count[] = {"zkm_setMaxClocksNumber", "5"};
    // The client data is the address of the pointer, not the object itself, which lets a command
    // replace or clear the pointer.
    ASSERT_EQ(zkm_cmd_setMaxClocksNumber(&mine, interp, 2, count), TCL_OK);
    EXPECT_EQ(mine->maxClocks, 5);
    const char* mode[] = {"zkm_setJoinMode", "3"};
    ASSERT_EQ(zkm_cmd_setJoinMode(&mine, interp, 2, mode), TCL_OK);
    EXPECT_EQ(mine->joinMode, 3);
    EXPECT_EQ(g_api, nullptr);
    const char* destroy[] = {"zkm_destroy"};
    // Frees the object and clears the slot, so the test must not delete mine afterwards.
    ASSERT_EQ(zkm_cmd_destroy(&mine, interp, 1, destroy), TCL_OK);
    EXPECT_EQ(mine, nullptr);

    // With an empty slot zkm_read reports that no mode is set and returns an error.
    QuildaApi* empty = nullptr;
    const char* read[] = {"zkm_read", "x.v"};
    // Flushes what is already buffered, so that the captured text holds only this command's
    // output.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkm_cmd_read(&empty, interp, 2, read), TCL_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: zkm_read: Mode not set.\n");
}

// Covers option values that are attached (-lfoo.tcl), repeated (the last -l wins) or absent. In
// "--netlist -l" neither option takes the other as its value, so both defaults stay. An unknown
// long option gives a warning, but the plain word after it is dropped silently, as are "-" and
// l.tcl.
TEST_F(ShellCommands, ZkFilesOptions)
{
    // Default names join the netlist's folder to the module name; the netlist's own file name is
    // not used, though here it happens to be the same as the module's.
    api().netlistFile = "/work/designs/top.v";
    api().moduleName = "top";
    struct Case
    {
        std::vector<const char*> words;
        const char* library;
        const char* netlist;
        const char* output;
    } cases[] = {
        {{}, "/work/designs/top.quilda.lib.tcl", "/work/designs/top.quilda.tcl", ""},
        {{"-lfoo.tcl"}, "foo.tcl", "/work/designs/top.quilda.tcl", ""},
        {{"--library", "a.tcl", "-n", "b.tcl", "-l", "c.tcl"}, "c.tcl", "b.tcl", ""},
        {{"--join", "x"}, "/work/designs/top.quilda.lib.tcl", "/work/designs/top.quilda.tcl",
         "Warning: zkm_genZkFiles: Unknown option: --join\n"},
        {{"--netlist", "-l"}, "/work/designs/top.quilda.lib.tcl", "/work/designs/top.quilda.tcl", ""},
        {{"-", "l.tcl", "-cCLK", "--clk", "rst"}, "/work/designs/top.quilda.lib.tcl", "/work/designs/top.quilda.tcl",
         ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"zkm_genZkFiles"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        testing::internal::CaptureStdout();
        ZkFilesOptions o = parseGenZkFilesOptions(api(), static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(o.library, c.library);
        EXPECT_EQ(o.netlist, c.netlist);
    }
    // The object is shared by all the cases, but only the last one names clocks: -cCLK adds the
    // first and --clk rst the second.
    EXPECT_EQ(api().clocks->count, 2u);
    EXPECT_STREQ(api().clocks->head->name, "CLK");
}

TEST_F(ShellCommands, VerilogOptions)
{
    api().netlistFile = "d/top.v";
    api().moduleName = "top";
    // Same idea as the parser helper for templates: adds the command name, so that an empty list
    // stands for a call without options and yields the defaults.
    auto parse = [&](std::vector<const char*> words) {
        words.insert(words.begin(), "zkm_genVerilog");
        return parseGenVerilogOptions(api(), static_cast<int>(words.size()), words.data());
    };
    VerilogOptions o = parse({});
    EXPECT_EQ(o.mode, 7);
    EXPECT_EQ(o.netlist, "d/top.quilda.v");
    EXPECT_EQ(o.library, "d/top.quilda.lib.v");
    EXPECT_EQ(o.generatedLibrary, "d/top.quilda.glib.v");
    EXPECT_EQ(o.testbench, "d/top.quilda.tb.v");
    // -tb is read as -t with the value b attached, so the testbench is named "b". --vlib collects
    // words up to the next option.
    o = parse({"--mode", "8", "-tb", "--vlib", "a.v", "b.v", "-g", "g.v", "--netlist", "n.v", "-lx.v"});
    EXPECT_EQ(o.mode, 8);
    EXPECT_EQ(o.testbench, "b");
    EXPECT_EQ(o.verilogLibraries, (StringList{"a.v", "b.v"}));
    EXPECT_EQ(o.generatedLibrary, "g.v");
    EXPECT_EQ(o.netlist, "n.v");
    EXPECT_EQ(o.library, "x.v");
    testing::internal::CaptureStdout();
    // The mode value must be a separate word: -m8 is unknown, although -lx.v works for the
    // library. -1 looks like an option, so -m gets no value and the mode stays 7.
    o = parse({"-m8", "-m", "-1"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: zkm_genVerilog: Unknown option: -m8\n"
                                                      "Warning: zkm_genVerilog: Unknown option: -1\n");
    EXPECT_EQ(o.mode, 7);
}

TEST_F(ShellCommands, DefaultNamesStayInTheNetlistFolder)
{
    // The folder ends at the last '/', and a backslash inside it is kept.
    api().netlistFile = "designs\\x/top.v";
    api().moduleName = "\\a/../b:c*? ";
    EXPECT_EQ(defaultOutputName(api(), ".quilda.gv"), "designs\\x/_a_.._b_c__ .quilda.gv");
    api().netlistFile = "top.v";
    api().moduleName = "m";
    EXPECT_EQ(defaultOutputName(api(), ".quilda.v"), "m.quilda.v");
    // A slash at the very start counts as no folder, so the name is the same as for plain top.v.
    api().netlistFile = "/top.v";
    EXPECT_EQ(defaultOutputName(api(), ".quilda.v"), "m.quilda.v");
}
