/*
 * Checks the command registry, its generated `help` text and the TclCallBack wrapper by running
 * small Tcl scripts and comparing the result code and text. The tests work on the one
 * CommandsHandler instance and its interpreter, so a command or global left by one test is still
 * there for the next. Because `help` output is compared in full, a leftover command would break
 * unrelated tests. The fixture therefore records the names it registers and removes them
 * afterwards, while the tests without it clean up by hand.
 */
#include "foundation/commandsHandler.h"
#include "foundation/TclCallBack.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

Tcl_Interp* interp()
{
    return CommandsHandler::getInstance()->tclInterp();
}

struct EvalResult {
    int code;
    std::string text;
};

// The code is taken first and the result copied into a std::string, because the next Tcl_Eval on
// the shared interpreter replaces the result that Tcl_GetStringResult points to.
EvalResult eval(const std::string& script)
{
    const int code = Tcl_Eval(interp(), script.c_str());
    return {code, Tcl_GetStringResult(interp())};
}

int cmdFirst(ClientData, Tcl_Interp* in, int, const char**)
{
    // TCL_STATIC makes Tcl keep the pointer without copying or freeing it, which suits a literal;
    // the cast is there only for the non-const parameter.
    Tcl_SetResult(in, const_cast<char*>("first"), TCL_STATIC);
    return TCL_OK;
}

int cmdSecond(ClientData, Tcl_Interp* in, int, const char**)
{
    Tcl_SetResult(in, const_cast<char*>("second"), TCL_STATIC);
    return TCL_OK;
}

// Writes the word count through the client data and returns the last word, which is the command's
// own name when it is called without arguments.
int cmdClientData(ClientData data, Tcl_Interp* in, int argc, const char** argv)
{
    *static_cast<int*>(data) = argc;
    // TCL_VOLATILE makes Tcl copy the word, since argv need not outlive this call.
    Tcl_SetResult(in, const_cast<char*>(argv[argc - 1]), TCL_VOLATILE);
    return TCL_OK;
}

std::string header()
{
    return "\n=========\nCommands:\n=========\n";
}

// Unregisters what a test added so every test starts with only `help`.
class Registry : public ::testing::Test
{
protected:
    std::vector<std::string> added;

    // A name registered twice is also listed twice and so unregistered twice, which the registry
    // has to tolerate.
    void reg(const std::string& name, CommandsHandler::commandType fn, const char* help, void* data = nullptr)
    {
        CommandsHandler::getInstance()->regFunc(name.c_str(), fn, help, data);
        added.push_back(name);
    }
    void TearDown() override
    {
        for (const std::string& name : added)
            CommandsHandler::getInstance()->unregFunc(name.c_str());
    }
};

TEST_F(Registry, HelpOutputIsAlignedOnTheLongestName)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, const char*>> extra;
        std::string expected;
    };
    // The text column is the longest name plus a colon and a space. With zk_get_cells_by_group (21
    // characters) it starts after 23, so "help:" takes 18 spaces. With zk_get_cell_pin_dirs (20)
    // it starts after 22, so "Zk:" takes 19. In code-unit order "Z" comes before "h", and "_"
    // before "s", which puts zk_get_cell_pin_dirs ahead of zk_get_cells.
    const std::vector<Case> cases = {
        {"only help", {}, header() + "help: displays this help message\n"},
        {"three commands",
         {{"zk_get_cells_by_group", "lists cells of a group"}, {"zk_get_cells", "lists cells"}},
         header() + "help:" + std::string(18, ' ') + "displays this help message\n"
             + "zk_get_cells:" + std::string(10, ' ') + "lists cells\n"
             + "zk_get_cells_by_group: lists cells of a group\n"},
        {"empty and null help texts, code-unit order",
         {{"zk_get_cells", ""}, {"zk_get_cell_pin_dirs", nullptr}, {"Zk", "upper case first"}},
         header() + "Zk:" + std::string(19, ' ') + "upper case first\n"
             + "help:" + std::string(17, ' ') + "displays this help message\n"
             + "zk_get_cell_pin_dirs: \n"
             + "zk_get_cells:" + std::string(9, ' ') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, help] : c.extra)
            reg(name, cmdFirst, help);
        const EvalResult r = eval("help");
        EXPECT_EQ(r.code, TCL_OK);
        EXPECT_EQ(r.text, c.expected);
        // Each case needs a registry without the previous case's commands, or their lines and
        // widths would show in its help. Clearing the list keeps the fixture's own TearDown from
        // removing the same names again.
        TearDown();
        added.clear();
    }
}

TEST_F(Registry, HelpWithArgumentsIsAUsageError)
{
    const EvalResult r = eval("help me");
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, "Usage: help\n");
}

TEST_F(Registry, ReRegisteringKeepsOneLineAndRunsTheNewerProcedure)
{
    reg("zk_twice", cmdFirst, "old text");
    EXPECT_EQ(eval("zk_twice").text, "first");
    reg("zk_twice", cmdSecond, "new text");
    EXPECT_EQ(eval("zk_twice").text, "second");
    EXPECT_EQ(eval("help").text, header() + "help:     displays this help message\n"
                                     + "zk_twice: new text\n");
}

TEST_F(Registry, ClientDataAndWordsReachTheProcedure)
{
    int argc = 0;
    reg("zk_words", cmdClientData, "x", &argc);
    const EvalResult r = eval("zk_words a {b c}");
    EXPECT_EQ(r.text, "b c");
    // The command name counts as a word and the braces make "b c" a single one: zk_words, a, b c.
    EXPECT_EQ(argc, 3);
}

TEST_F(Registry, UnregisteringRemovesCommandAndHelpLineAndIsHarmlessTwice)
{
    reg("zk_gone", cmdFirst, "x");
    CommandsHandler::getInstance()->unregFunc("zk_gone");
    CommandsHandler::getInstance()->unregFunc("zk_gone");
    CommandsHandler::getInstance()->unregFunc("never_registered");
    EXPECT_EQ(eval("zk_gone").code, TCL_ERROR);
    EXPECT_EQ(eval("help").text, header() + "help: displays this help message\n");
}

TEST(RegistryInstance, AnotherInterpreterIsIgnoredAfterCreation)
{
    CommandsHandler* first = CommandsHandler::getInstance();
    Tcl_Interp* original = first->tclInterp();
    Tcl_Interp* other = Tcl_CreateInterp();
    // The instance already exists here, so the argument must change nothing; the test still owns
    // the other interpreter and deletes it.
    EXPECT_EQ(CommandsHandler::getInstance(other), first);
    EXPECT_EQ(first->tclInterp(), original);
    Tcl_DeleteInterp(other);
}

TEST(RegistryInstance, InterpreterDecodesSourcedFilesAsUtf8)
{
    EXPECT_EQ(eval("encoding system").text, "utf-8");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("u.tcl");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(u8"set ::utf8_probe \"ячейка\"\n");
    // Closing flushes QFile's buffer, so `source` reads the whole script.
    f.close();
    ASSERT_EQ(eval("source {" + path.toStdString() + "}").code, TCL_OK);
    // The word has six letters of two bytes each in UTF-8; a single-byte decoding would give 12.
    EXPECT_EQ(eval("string length $::utf8_probe").text, "6");
    eval("unset ::utf8_probe");
}

// Makes unsetUserVars callable from a script, so that it can run while a Tcl procedure's frame is
// active.
int cmdUnsetUserVars(ClientData, Tcl_Interp*, int, const char**)
{
    CommandsHandler::getInstance()->unsetUserVars();
    return TCL_OK;
}

TEST_F(Registry, UnsetUserVarsRemovesLaterGlobalsOnly)
{
    reg("zk_unset_user_vars", cmdUnsetUserVars, "");
    // Covers a plain variable, a name with a space, an array, and an element added to an array
    // that Tcl itself provides. The last must survive, as the array it belongs to is kept whole.
    ASSERT_EQ(eval("set user_var 1; set {a b} 2; array set user_arr {k v}; set tcl_platform(extra) 1").code,
              TCL_OK);
    // Run from inside a procedure: the globals go, the procedure's own variable stays.
    const EvalResult inProc =
        eval("proc zk_scope {} { set inner 1; zk_unset_user_vars; return [info exists inner] }; zk_scope");
    EXPECT_EQ(inProc.code, TCL_OK);
    EXPECT_EQ(inProc.text, "1");
    for (const char* gone : {"user_var", "{a b}", "user_arr"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(eval(std::string("info exists ") + gone).text, "0");
    }
    for (const char* kept : {"env", "tcl_platform", "auto_path", "tcl_version", "tcl_platform(extra)"}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(eval(std::string("info exists ") + kept).text, "1");
    }
    eval("unset tcl_platform(extra); rename zk_scope {}");
    // Nothing left to remove: a second call changes nothing.
    CommandsHandler::getInstance()->unsetUserVars();
    EXPECT_EQ(eval("info exists auto_path").text, "1");
}

class Target
{
public:
    int calls = 0;
    int hello(ClientData, Tcl_Interp* in, int argc, const char**)
    {
        // Lets the test tell whether a call reached this object, whatever text the command
        // returned.
        ++calls;
        Tcl_SetObjResult(in, Tcl_NewIntObj(argc));
        return TCL_OK;
    }
    int bye(ClientData, Tcl_Interp* in, int, const char**)
    {
        Tcl_SetResult(in, const_cast<char*>("bye"), TCL_STATIC);
        return TCL_OK;
    }
};

TEST(TclCallBackTest, DispatchesByNameAndUnregistersAll)
{
    Target target;
    TclCallBack<Target>::registerMethod(&target, "zk_hello", &Target::hello, "says hello", nullptr);
    TclCallBack<Target>::registerMethod(&target, "zk_bye", &Target::bye, "says bye", nullptr);

    EXPECT_EQ(eval("zk_hello a b").text, "3");
    EXPECT_EQ(eval("zk_bye").text, "bye");
    EXPECT_EQ(target.calls, 1);
    EXPECT_NE(eval("help").text.find("zk_hello: says hello\n"), std::string::npos);

    // A renamed command no longer has its registered name.
    ASSERT_EQ(eval("rename zk_hello zk_renamed").code, TCL_OK);
    // The command still exists under its new name, but the call must fail with an error naming
    // zk_renamed and must not reach the target, so its count stays at 1.
    const EvalResult renamed = eval("zk_renamed");
    EXPECT_EQ(renamed.code, TCL_ERROR);
    EXPECT_NE(renamed.text.find("zk_renamed"), std::string::npos);
    EXPECT_EQ(target.calls, 1);
    // Renaming to an empty name deletes the command in Tcl.
    eval("rename zk_renamed {}");

    TclCallBack<Target>::unregisterAll();
    EXPECT_EQ(eval("zk_bye").code, TCL_ERROR);
    // The zk_hello line must go too, although its command was renamed and deleted before
    // unregisterAll ran.
    EXPECT_EQ(eval("help").text, header() + "help: displays this help message\n");
    // `help` lives in another instantiation and survives.
    EXPECT_EQ(eval("help").code, TCL_OK);
}

} // namespace
