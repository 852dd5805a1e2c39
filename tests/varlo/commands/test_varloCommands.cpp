// Varlo's Tcl commands in a fresh interpreter, against a chip model.
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "commands/ChipCommandHost.h"
#include "commands/ExitRefusal.h"
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "foundation/Rect.h"
#include "commands/TclFileRunner.h"
#include "commands/VarloCommands.h"
#include "foundation/commandsHandler.h"

#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "TextFileSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Stands in for the application on both sides: it takes the commands' calls as their host and the
// model's reports as its reporter, and records them instead of acting on them. messageToConsole
// and message write to the same list, so a test sees both in the order they came.
struct Host : ChipCommandHost, ChipReporter {
    ChipModel model {this};
    QStringList messages;
    int clears = 0;
    // Each entry pairs the IP flag with the words the command handed over, so one list serves both
    // the plain and the IP command.
    QList<QPair<bool, QStringList>> instances, libraries;
    QStringList mapped;
    QList<int> ends;
    // The answer endProgram gives: true grants an exit, false keeps the program running.
    bool ending = true;

    // Base classes are constructed before members, so chip is pointed at the model here, once the
    // model exists.
    Host() : ChipCommandHost(nullptr) { chip = &model; }
    bool endProgram(int code) override
    {
        // The code is recorded before the answer is given, so a cancelled exit shows up in the
        // list too.
        ends << code;
        return ending;
    }
    void messageToConsole(const QString& text) override { messages << text; }
    // One number tells both the count and the kind of clear: two without a prompt make 2, one of
    // each makes 101.
    void clearConsole(bool prompt) override { clears += prompt ? 100 : 1; }
    void message(const QString& text) override { messages << text; }
    void loadingText(const QString&) override {}
    void addInstance(bool ip, const QStringList& words) override { instances.append({ip, words}); }
    void setInstanceLibrary(bool ip, const QStringList& words) override { libraries.append({ip, words}); }
    // Names are stored flat, the instance and then its cell, so one mapping adds two entries.
    void mapInstToCellByName(const QString& inst, const QString& cell) override { mapped << inst << cell; }
};

// The static is filled on the first call only, so the host and the exit command are registered
// once and later calls return the same object. What one test leaves in it would reach the next,
// which is why the fixture clears it.
Host& host()
{
    static Host& h = [] () -> Host& {
        Host& registered = registeredHost<Host>();
        registerVarloExit(&registered);
        return registered;
    }();
    return h;
}

int eval(const QString& script)
{
    // Makes sure the commands are registered before the script runs, whichever helper a test calls
    // first.
    host();
    return evalScript(script);
}

QString result()
{
    return scriptResult();
}

struct Commands : ::testing::Test {
    // Puts the shared host back to its starting state. Tests that load several files also call it
    // between loads. It does not touch Tcl variables or the script name, so a test that sets those
    // has to undo them itself.
    void SetUp() override
    {
        host().messages.clear();
        host().model.reset();
        host().instances.clear();
        host().libraries.clear();
        host().mapped.clear();
        host().clears = 0;
        host().ends.clear();
        host().ending = true;
    }
};

} // namespace

TEST_F(Commands, HelpListsTheTwelveCommands)
{
    ASSERT_EQ(eval("help"), TCL_OK);
    const QString help = result();
    const char* lines[][2] = {
        {"zk_set_param", "sets parameter to cell"}, {"zk_box", "sets cell parameters"},
        {"zk_place", "places LE"},                  {"zk_place_io", "places IO"},
        {"zk_place_macro", "places macro"},         {"zk_place_internal_macro", "places macro"},
        {"zk_inst", "getting instance"},            {"zk_ip", "getting IP instance"},
        {"zk_lib_cell", "get instance library info"}, {"zk_lib_ip", "get instance library ip info"},
        {"zk_map_inst", "place instance in cell"},  {"clear", "clear console"},
    };
    for (const auto& line : lines) {
        // The name must start a line and be followed by a colon, at least one blank and the whole
        // description up to the line's end. The width of the padding is left open, and because of
        // the leading line break a command on the very first line of the help would not match.
        const QRegularExpression pattern(QStringLiteral("\\n%1: +%2\\n").arg(line[0], QRegularExpression::escape(line[1])));
        EXPECT_TRUE(pattern.match(help).hasMatch()) << line[0];
    }
}

// Wrong word counts: status 1, the exact message with the command line and
// its trailing blank as the Tcl result (the console or the file load shows
// it), and the operation not called.
TEST_F(Commands, ArityMessages)
{
    // The number in each message counts the command name as a word: "zk_map_inst u1" is two words
    // where three are needed. Commands that accept two lengths are tried on both sides, as zk_inst
    // is with three words and with six. In the last case the braces make one word out of two, and
    // the message shows it without them.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"zk_map_inst u1", "Error: zk_map_inst - wrong command arguments number. Should be 3.\nzk_map_inst u1 "},
        {"zk_set_param a", "Error: zk_set_param - wrong command arguments number. Should be 3.\nzk_set_param a "},
        {"zk_box t 1 2 3", "Error: zk_box - wrong command arguments number. Should be 6.\nzk_box t 1 2 3 "},
        {"zk_place a 1 2 3 4 5", "Error: zk_place - wrong command arguments number. Should be 8.\nzk_place a 1 2 3 4 5 "},
        {"zk_place_io", "Error: zk_place_io - wrong command arguments number. Should be 8.\nzk_place_io "},
        {"zk_place_macro a 1 2 3 4 5 6 7",
         "Error: zk_place_macro - wrong command arguments number. Should be 8.\nzk_place_macro a 1 2 3 4 5 6 7 "},
        {"zk_place_internal_macro a 1 2 3 4 5 T",
         "Error: zk_place_internal_macro - wrong command arguments number. Should be 10.\n"
         "zk_place_internal_macro a 1 2 3 4 5 T "},
        {"zk_inst a b", "Error: zk_inst - wrong command arguments number. Should be 4 or 5.\nzk_inst a b "},
        {"zk_inst a b c d e", "Error: zk_inst - wrong command arguments number. Should be 4 or 5.\nzk_inst a b c d e "},
        {"zk_ip a", "Error: zk_ip - wrong command arguments number. Should be 4 or 5.\nzk_ip a "},
        {"zk_lib_cell a b c", "Error: zk_lib_cell - wrong command arguments number. Should be 5 or 6.\nzk_lib_cell a b c "},
        {"zk_lib_ip a b c", "Error: zk_lib_ip - wrong command arguments number. Should be 5.\nzk_lib_ip a b c "},
        {"zk_lib_ip a b c d e", "Error: zk_lib_ip - wrong command arguments number. Should be 5.\nzk_lib_ip a b c d e "},
        {"zk_map_inst {\xc3\xa9 x}",
         "Error: zk_map_inst - wrong command arguments number. Should be 3.\nzk_map_inst \xc3\xa9 x "},
    };
    for (const auto& k : cases) {
        // Script and message are both read as UTF-8, since the last case holds a letter outside
        // ASCII.
        EXPECT_EQ(eval(QString::fromUtf8(k.script)), TCL_ERROR) << k.script;
        EXPECT_EQ(result(), QString::fromUtf8(k.message)) << k.script;
    }
    EXPECT_TRUE(host().messages.isEmpty());
    EXPECT_TRUE(host().instances.isEmpty());
    EXPECT_TRUE(host().libraries.isEmpty());
    EXPECT_EQ(host().model.cellCount(), 0);
}

TEST_F(Commands, RightCountsReachTheOperations)
{
    EXPECT_EQ(eval("zk_inst a b c; zk_inst a b c d; zk_ip p q r"), TCL_OK);
    ASSERT_EQ(host().instances.size(), 3);
    EXPECT_FALSE(host().instances[1].first);
    // The command name itself is not passed on, so four arguments arrive as four words.
    EXPECT_EQ(host().instances[1].second, (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(host().instances[2].first);
    EXPECT_EQ(eval("zk_lib_cell a b c d; zk_lib_cell a b c d e; zk_lib_ip a b c d"), TCL_OK);
    EXPECT_EQ(host().libraries.size(), 3);
    EXPECT_EQ(eval("zk_map_inst u1 cell_7"), TCL_OK);
    EXPECT_EQ(host().mapped, (QStringList{"u1", "cell_7"}));
    EXPECT_EQ(eval("clear"), TCL_OK);
    // Extra words after clear are accepted rather than reported as a wrong count.
    EXPECT_EQ(eval("clear x y"), TCL_OK);
    EXPECT_EQ(host().clears, 2);   // never asks for a prompt
    EXPECT_TRUE(host().messages.isEmpty());
}

// A chip index and place pair sourced from files: two cells of opposite
// orientation, the first box winning, the ignored words of the internal macro and the
// once-per-type warnings.
// Tcl's exit goes to the host with Tcl's own words and errors; a host that
// keeps running makes it an error.
TEST_F(Commands, ExitAsksTheHost)
{
    for (const char* script : {"exit", "exit 7", "exit -1"}) {
        EXPECT_EQ(eval(script), TCL_OK) << script;
        EXPECT_EQ(result(), QString()) << script;
        EXPECT_TRUE(commandsRefusedAfterExit(commandsInterp())) << script;
        // A granted exit leaves the interpreter refusing commands, so the refusal has to end
        // before the next script is evaluated.
        endCommandRefusal(commandsInterp());
    }
    // A bare exit carries the code 0, and negative codes arrive unchanged.
    EXPECT_EQ(host().ends, (QList<int>{0, 7, -1}));
    const struct {
        const char* script;
        const char* message;
    } refused[] = {
        {"exit x", "expected integer but got \"x\""},
        {"exit 1 2", "wrong # args: should be \"exit ?returnCode?\""},
    };
    for (const auto& k : refused) {
        EXPECT_EQ(eval(k.script), TCL_ERROR) << k.script;
        EXPECT_EQ(result(), QString(k.message)) << k.script;
    }
    // Still the three from the loop above: an exit with bad arguments fails before the host is
    // asked.
    EXPECT_EQ(host().ends.size(), 3);
    host().ending = false;
    // The cancelled exit is an error at its own command, so the set after it must not run either.
    EXPECT_EQ(eval("exit 2; set ::goneOn 1"), TCL_ERROR);
    EXPECT_EQ(result(), QString("exit cancelled: the unsaved placement is kept"));
    EXPECT_EQ(Tcl_GetVar(commandsInterp(), "::goneOn", TCL_GLOBAL_ONLY), nullptr);
    EXPECT_EQ(host().ends.last(), 2);
    // Only a granted exit closes the interpreter; after a cancelled one no endCommandRefusal is
    // needed.
    EXPECT_FALSE(commandsRefusedAfterExit(commandsInterp()));
}

// A granted exit ends what called it as Tcl's own exit does: no further
// command runs, whatever catches it or however compiled, and the
// evaluation ends without an error or a result. Once the refusal ends,
// commands run again.
TEST_F(Commands, NothingRunsAfterAGrantedExit)
{
    Tcl_Interp* interp = commandsInterp();
    // Each script would leave a trace if it went on after the exit: the variable ::ran, a mapped
    // instance or a second exit request. The endless while loop would never return if catch could
    // hold the exit, and in p3 three rounds would ask the host three times. The last script queues
    // an idle callback that update must not run.
    const char* const scripts[] = {
        "exit 3; set ::ran 1",
        "catch {exit 3}; set ::ran 1",
        "catch {exit 3} message options; zk_map_inst a b",
        "proc p1 {} {catch {exit 3}; set ::ran 1}; p1; set ::ran 2",
        "proc p2 {} {exit 3; set ::ran 1}; p2; set ::ran 2",
        "while 1 {catch {exit 3}}; set ::ran 1",
        "proc p3 {} {for {set i 0} {$i < 3} {incr i} {catch {exit 3}; incr ::ran}}; p3",
        "proc p4 {} {expr {[catch {exit 3}] + [set ::ran 1]}}; p4",
        "try {exit 3} finally {set ::ran 1}",
        "try {exit 3} on return {} {set ::ran 1}",
        "apply {{} {catch {exit 3}; set ::ran 1}}",
        "uplevel #0 {catch {exit 3}; set ::ran 1}",
        "eval {catch {exit 3}}; zk_map_inst a b",
        "after idle {set ::ran 1}; catch {exit 3}; update",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        host().ends.clear();
        EXPECT_EQ(eval(script), TCL_OK);
        EXPECT_EQ(result(), QString());
        EXPECT_EQ(host().ends, QList<int>{3});
        // A null pointer means the variable was never set, which is why it is unset again at the
        // end of each round.
        EXPECT_EQ(Tcl_GetVar(interp, "::ran", TCL_GLOBAL_ONLY), nullptr);
        EXPECT_TRUE(host().mapped.isEmpty());
        endCommandRefusal(interp);
        // Shows that commands run again and drops an idle callback that may still be queued, which
        // could otherwise set ::ran during a later script. Setting the variable here lets the
        // unset below succeed, as Tcl reports an error for a variable that does not exist.
        EXPECT_EQ(eval("after cancel [after info]; set ::ran 0"), TCL_OK) << result().toStdString();
        EXPECT_EQ(eval("unset ::ran"), TCL_OK);
    }

    // A chip file: neither Tcl's source nor the runner, which calls the
    // cell commands on a line's words, places a cell after the exit; the
    // runner gives `info script` back.
    QTemporaryDir dir;
    const QString place = dir.filePath("t.place.tcl");
    // The file sets its own grid parameters and box because the reset before each pass empties the
    // model. Only cell a comes before the exit, so exactly one cell may remain.
    TextFileSupport::write(place, "zk_set_param labMaxI 4\nzk_set_param labMaxJ 3\nzk_box T 0 0 10 8\n"
                                  "zk_place a 30 40 0 9 7 T\ncatch {exit 5}\nzk_place b 30 40 1 0 0 T\n"
                                  "zk_place c 30 40 1 0 0 T\n");
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "runner" : "source");
        SetUp();
        // Gives the script name a known value, so the check after the load can tell whether it was
        // put back.
        ASSERT_EQ(eval("info script {before}"), TCL_OK);
        const int code =
            direct ? runTclFile(interp, place, varloDirectCommands(&host())) : eval("source " + place);
        EXPECT_NE(code, TCL_ERROR) << result().toStdString();
        EXPECT_EQ(host().ends, QList<int>{5});
        EXPECT_EQ(host().model.cellCount(), 1);
        EXPECT_TRUE(host().model.group("T")->byName.contains("a"));
        // Has to come before info script, which would be refused like any other command.
        endCommandRefusal(interp);
        ASSERT_EQ(eval("info script"), TCL_OK);
        EXPECT_EQ(result(), QString("before"));
    }
    // Clears the name, so that "before" does not stay behind in the interpreter.
    EXPECT_EQ(eval("info script {}"), TCL_OK);
}

TEST_F(Commands, ChipFilesBuildTheCells)
{
    QTemporaryDir dir;
    QFile index(dir.filePath("t.index.tcl"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("zk_set_param max_le_size 2\nzk_set_param labMaxI 4\nzk_set_param labMaxJ 3\n"
                "zk_box T 0 0 10 8\nzk_box T 0 0 99 99\nzk_box M 0 0 5 5\n");
    index.close();
    QFile place(dir.filePath("t.place.tcl"));
    ASSERT_TRUE(place.open(QIODevice::WriteOnly));
    // The internal macro line has ten words as required, because the braced text and the bracketed
    // list count as one word each. Neither needs to be a number.
    place.write("zk_place a 30 40 0 9 7 T\nzk_place b 30 40 1 0 0 T\n"
                "zk_place_internal_macro m 0 0 0 1 1 {not a number} [list x y] M\n"
                "zk_place x1 1 1 0 0 0 XX\nzk_place x2 2 2 0 0 1 XX\nzk_place_io io1 0 0 0 0 0 XX\n"
                "zk_place_io io2 0 0 0 0 0 PAD\nzk_place_macro r1 0 0 0 0 0 PAD\n");
    place.close();
    ASSERT_EQ(eval("source " + index.fileName() + "; source " + place.fileName()), TCL_OK) << result().toStdString();
    const ChipModel& chip = host().model;
    const CellObject* a = chip.group("T")->byName.value("a");
    // Orientation 0 puts the box's lower left corner at the given point: 30 + 10 = 40 across and
    // 40 + 8 = 48 up.
    EXPECT_EQ(a->rect->bottomLeft.x, 30);
    EXPECT_EQ(a->rect->topRight.x, 40);
    EXPECT_EQ(a->rect->topRight.y, 48);
    // The 4 matches column 9 divided by max_le_size 2, and the 2 below matches row 7 divided by
    // labMaxJ 3, both rounded down.
    EXPECT_EQ(a->data->tileColumn, 4);
    EXPECT_EQ(a->data->blockRow, 2);
    const CellObject* b = chip.group("T")->byName.value("b");
    // Orientation 1 is a quarter turn about the given point, so the sides swap and the cell
    // extends to the left: from 30 - 8 = 22 to 30 across, and from 40 to 40 + 10 = 50 up.
    EXPECT_EQ(b->rect->bottomLeft.x, 22);
    EXPECT_EQ(b->rect->topRight.y, 50);
    const CellObject* m = chip.group("M")->byName.value("m");
    EXPECT_EQ(m->rect->topRight.x, 5);
    EXPECT_EQ(m->data->column, 1);
    // A type without a box still gets its cells; only the warning marks it. Its wording follows
    // the command that met the type first, zk_place for XX and zk_place_io for PAD.
    EXPECT_EQ(chip.group("XX")->cells.size(), 3);
    EXPECT_EQ(chip.group("PAD")->cells.size(), 2);
    EXPECT_EQ(host().messages, QStringList({"[WARNING]: Box for cell type \"XX\" not found.",
                                            "[WARNING]: Box for data type \"PAD\" not found."}));
    // PAD is left out, having been filled only by zk_place_io and zk_place_macro. XX also holds an
    // IO cell but got cells from zk_place, so it is listed.
    EXPECT_EQ(chip.interchangeableTypes(), QStringList({"T", "M", "XX"}));
}

// Grid parameters of 0 or text: the logic cell is refused with a clear error
// and the command fails with its execution message.
TEST_F(Commands, ZeroGridParameterFailsTheCommand)
{
    // Text that is not a number is stored as 0 and the command succeeds; the failure comes only
    // when a logic cell is placed.
    EXPECT_EQ(eval("zk_set_param labMaxJ zero"), TCL_OK);
    EXPECT_EQ(host().model.description().labMaxJ, 0);
    EXPECT_EQ(eval("zk_place a 0 0 0 4 4 LE"), TCL_ERROR);
    // LE has no box here, yet the single message is about the grid, so the refused cell gives no
    // warning about its box.
    ASSERT_EQ(host().messages.size(), 1);
    EXPECT_TRUE(host().messages[0].contains("labMaxJ (0)")) << host().messages[0].toStdString();
    EXPECT_EQ(result(), "Error: zk_place - execution code: 2\nzk_place a 0 0 0 4 4 LE ");
    EXPECT_EQ(host().model.cellCount(), 0);
    // IO cells do not depend on labMaxJ and are still placed.
    EXPECT_EQ(eval("zk_place_io p 0 0 0 4 4 IO"), TCL_OK);
}

// The chip file runner calls the cell commands on a line's words: the same
// cells, messages, result and error trace as under `source`, for a file
// that ends in an arity error, one whose cell fails, and one whose cell
// command's words need substituting.
TEST_F(Commands, RunnerCallsTheCellCommandsOnTheirWords)
{
    // In the first file the sixth line is too short, so cell d is never reached. The second sets
    // labMaxJ to 0 halfway, which lets the IO cell through and fails z. The third needs $n
    // replaced before the cell is placed and has a name outside ASCII.
    const char* const places[] = {
        "zk_place a 30 40 0 9 7 T\nzk_place_io io1 0 0 0 0 0 PAD\nzk_place_macro r1 5 5 1 0 0 M\n"
        "zk_place_internal_macro m 0 0 0 1 1 x y M\nzk_place b 30 40 1 0 0 T\nzk_place c 1 2 3\nzk_place d 0 0 0 0 0 T\n",
        "zk_place a 1 1 0 0 0 T\nzk_set_param labMaxJ 0\nzk_place_io p 0 0 0 4 4 IO\nzk_place z 0 0 0 4 4 T\n",
        "set n 7\nzk_place a $n 1 0 0 0 T\nzk_place \xd1\x8f 2 2 0 0 0 T\n",
    };
    QTemporaryDir dir;
    QFile index(dir.filePath("t.index.tcl"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("zk_set_param max_le_size 2\nzk_set_param labMaxI 4\nzk_set_param labMaxJ 3\nzk_box T 0 0 10 8\n");
    index.close();
    struct Outcome {
        int code;
        QString result, errorInfo;
        QStringList messages, cells;
    };
    const auto load = [&](const QString& place, bool direct) {
        // Each load starts from an empty model with the index sourced again, so nothing carries
        // over from the load it is compared with.
        SetUp();
        EXPECT_EQ(eval("source " + index.fileName()), TCL_OK);
        Tcl_Interp* interp = commandsInterp();
        Outcome out;
        if (direct) {
            out.code = runTclFile(interp, place, varloDirectCommands(&host()));
        } else {
            out.code = eval("source " + place);
        }
        // Read before anything else is evaluated, because another script would replace it.
        out.result = result();
        out.errorInfo = QString::fromUtf8(Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY));
        out.messages = host().messages;
        // Cells are written out as text with type, name, corners and block row, since the next
        // load's reset empties the model and pointers into it could not be compared.
        for (const CellsGroup* group : host().model.groups())
            for (const CellObject* cell : group->cells)
                out.cells << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                 .arg(group->type, cell->data->name)
                                 .arg(cell->rect->bottomLeft.x)
                                 .arg(cell->rect->bottomLeft.y)
                                 .arg(cell->rect->topRight.x)
                                 .arg(cell->rect->topRight.y)
                                 .arg(cell->data->blockRow);
        return out;
    };
    for (const char* text : places) {
        SCOPED_TRACE(text);
        QFile place(dir.filePath("t.place.tcl"));
        // Opening for writing empties the file, so each text replaces the one before it.
        ASSERT_TRUE(place.open(QIODevice::WriteOnly));
        place.write(text);
        place.close();
        const Outcome expected = load(place.fileName(), false), got = load(place.fileName(), true);
        EXPECT_EQ(got.code, expected.code);
        EXPECT_EQ(got.result, expected.result);
        // Up to the file's line: the command that ran the file follows.
        const auto inFile = [](const QString& trace) {
            // Keeps what stands before the first such line; a trace without one is kept whole.
            return trace.section(QStringLiteral("\n    invoked from within"), 0, 0).toStdString();
        };
        // Tcl leaves errorInfo as it was when a script succeeds, so after a good load it may hold
        // an older error and is not compared.
        if (expected.code == TCL_ERROR)
            EXPECT_EQ(inFile(got.errorInfo), inFile(expected.errorInfo));
        EXPECT_EQ(got.messages, expected.messages);
        EXPECT_EQ(got.cells, expected.cells);
        // Two empty lists would also be equal, so this makes sure that the comparison had cells to
        // work on.
        EXPECT_FALSE(got.cells.isEmpty());
    }
}
