// Files evaluated from the text a reader gave, compared with Tcl itself: the
// guarded `source` with Tcl's own `source` of the same file, and
// evalFileText with Tcl's C routine for files (Tcl_EvalFile): the same
// code, result, error trace, `info script` and `info frame` inside, for
// returns, errors, line ends, ^Z, a byte-order mark and encodings. What Tcl
// would crash on is refused with the file and line; the reader's refusal
// is the command's error.
#include "tcltext/TclGuard.h"
#include "tcltext/TclNesting.h"
#include "tcltext/TclSource.h"

#include "SmallStackSupport.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// What one evaluation left behind, copied out of its interpreter so that two runs can be compared
// after both interpreters are gone. `errorInfo` is filled only when the code is TCL_ERROR, and
// `seen` stays empty when the file never set the variable, so an unset `seen` and an empty one
// compare equal.
struct Outcome {
    int code;
    std::string result;
    std::string errorInfo;
    std::string seen; // what the file left in `seen`
    bool operator==(const Outcome& o) const
    {
        return code == o.code && result == o.result && errorInfo == o.errorInfo && seen == o.seen;
    }
};

// GoogleTest prints both outcomes through this when a comparison fails; it finds the operator by
// argument lookup, so it has to stay in the namespace of Outcome.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "code " << o.code << " result <" << o.result << "> seen <" << o.seen << "> errorInfo <"
               << o.errorInfo << ">";
}

// The reader handed to guardInterp: true with the file's bytes, or false with a reason that
// becomes part of the command's error. Binary mode hands over line ends, ^Z and a byte-order mark
// as they are stored.
bool readWhole(const std::string& path, std::string* bytes, std::string* reason)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *reason = "cannot open";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    *bytes = all.str();
    return true;
}

class TclSource : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }

    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/tcltext-source-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        dir = folder;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so each file a test creates there has to go through
        // write(), which records it in `files`.
        for (const std::string& file : files)
            std::remove(file.c_str());
        ::rmdir(dir.c_str());
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before any script sources it.
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(path);
        return path;
    }

    static Tcl_Interp* interpreter(bool guard)
    {
        Tcl_Interp* interp = Tcl_CreateInterp();
        // Tcl's library is initialised before the guard goes in, so guarded and plain interpreters
        // start from the same state.
        EXPECT_EQ(Tcl_Init(interp), TCL_OK);
        if (guard)
            tcltext::guardInterp(interp, readWhole);
        return interp;
    }

    // Runs `script` in a fresh interpreter; the file's commands may leave
    // what they saw in `seen`.
    static Outcome outcome(Tcl_Interp* interp, int code)
    {
        // Takes over the interpreter: everything is copied into strings first, then it is deleted,
        // and the caller must not use it again.
        Outcome o{code, Tcl_GetStringResult(interp), "", ""};
        if (code == TCL_ERROR)
            o.errorInfo = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
        // Tcl_GetVar returns null for an unset variable, which a std::string cannot be assigned
        // from.
        if (const char* seen = Tcl_GetVar(interp, "seen", TCL_GLOBAL_ONLY))
            o.seen = seen;
        Tcl_DeleteInterp(interp);
        return o;
    }

    // Each call has an interpreter of its own, so variables and procedures left by one file cannot
    // change the outcome of the next.
    static Outcome sourced(bool guard, const std::string& command)
    {
        Tcl_Interp* interp = interpreter(guard);
        return outcome(interp, Tcl_EvalEx(interp, command.c_str(), -1, TCL_EVAL_GLOBAL));
    }

    // The files of `texts` below, and the file one of them sources.
    void writeTexts();

    std::string dir;
    std::vector<std::string> files;
};

// Each name becomes a file name with ".tcl" added, and some texts depend on that: "nested" sources
// plain.tcl, and "return-level" sources return-level-2.tcl.
const struct {
    const char* name;
    std::string bytes;
} texts[] = {
    {"plain", "set a 1\nset b 2\n"},
    {"empty", ""},
    {"return", "return 5\nset a 1\n"},
    {"return-error", "set a 1\nreturn -code error boom\n"},
    {"return-break", "return -code break\n"},
    {"return-level", "proc p {} {source [file join [file dirname [info script]] return-level-2.tcl]; return no}\n"
                     "set seen [p]\n"},
    {"error", "set a 1\n\nerror boom\n"},
    {"error-in-proc", "proc p {} {\n    set x 1\n    error inner\n}\np\n"},
    {"script-name", "set seen [info script]\n"},
    {"frame", "set f [info frame 0]\nset seen [list [dict get $f type] [dict get $f line] [dict get $f file]]\n"},
    {"frame-in-proc", "proc p {} {\n    return [info frame -1]\n}\nset f [p]\n"
                      "set seen [list [dict get $f type] [dict get $f line] [dict get $f file]]\n"},
    {"crlf", "set a 1\r\nset seen [list x\r\ny]\r\nerror here\r\n"},
    {"cr", "set a 1\rset seen z\rerror here\r"},
    {"control-z", "set seen before\n\x1aset seen after\n"},
    {"byte-order-mark", "\xef\xbb\xbfset seen bom\n"},
    {"latin", "set seen [string length \"\xe9t\xe9\"]\n"},
    {"nested", "set seen [list [info script]]\nsource [file join [file dirname [info script]] plain.tcl]\n"
               "lappend seen [info script]\n"},
    {"renames-script", "info script other.tcl\nset seen [info script]\n"},
    {"syntax", "set a {\n"},
};

// The file return-level-2.tcl is written apart from `texts`, so the tests' loops do not run it by
// itself; it is reached only through return-level.tcl.
void TclSource::writeTexts()
{
    write("return-level-2.tcl", "return -level 2 yes\n");
    for (const auto& t : texts)
        write(std::string(t.name) + ".tcl", t.bytes);
}

TEST_F(TclSource, GuardedSourceEvaluatesAsTclsOwn)
{
    writeTexts();
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const std::string path = dir + "/" + t.name + ".tcl";
        // The options end in a blank because the path is appended directly; the empty one leaves
        // the choice of encoding to `source`. For "latin", iso8859-1 reads the bytes e9 74 e9 as
        // three characters, so `seen` is 3.
        for (const char* encoding : {"", "-encoding utf-8 ", "-encoding iso8859-1 "}) {
            SCOPED_TRACE(encoding);
            const std::string command = std::string("source ") + encoding + path;
            EXPECT_EQ(sourced(true, command), sourced(false, command));
            // Inside a procedure, and caught.
            const std::string inProc = "proc s {} {catch {" + command + "} m o; set ::seen [list $m [dict get $o -code] "
                                       "[info exists ::seen]]}; s";
            // The list is built before `seen` is overwritten, so its last element tells whether
            // the file itself set the variable. The catch turns codes that would otherwise leave
            // the procedure into values: for "return-break" the recorded -code is 3.
            EXPECT_EQ(sourced(true, inProc), sourced(false, inProc));
        }
    }
    // Calls that go wrong before any text is evaluated, or that shorten the option, must also end
    // as Tcl's own do, message and trace included.
    EXPECT_EQ(sourced(true, "source -encoding nope " + dir + "/plain.tcl"),
              sourced(false, "source -encoding nope " + dir + "/plain.tcl"));
    EXPECT_EQ(sourced(true, "source -encodin utf-8 " + dir + "/plain.tcl"),
              sourced(false, "source -encodin utf-8 " + dir + "/plain.tcl"));
    EXPECT_EQ(sourced(true, "source"), sourced(false, "source"));
}

TEST_F(TclSource, FileTextEvaluatesAsTclsRoutineForFiles)
{
    writeTexts();
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const std::string path = dir + "/" + t.name + ".tcl";
        Tcl_Interp* own = interpreter(false);
        const Outcome expected = outcome(own, Tcl_EvalFile(own, path.c_str()));
        Tcl_Interp* guarded = interpreter(true);
        // The path only names the script here; its text comes from memory. A `source` inside that
        // text, as in "nested", still goes through readWhole.
        const Outcome got = outcome(guarded, tcltext::evalFileText(guarded, path.c_str(), t.bytes.data(), t.bytes.size()));
        EXPECT_EQ(got, expected);
    }
}

TEST_F(TclSource, TextsTooDeepAndRefusedReadsAreErrors)
{
    // The brackets stand on the second line, after a harmless command, so the checks below can
    // tell a correct line number from a default of 1.
    const std::string deep = write("deep.tcl", "set a 1\nset b " + std::string(30000, '[') + "x\n");
    const std::string refusal = tcltext::tclNestingReason() + "; the file is not evaluated";
    smallstack::run([&] {
        Tcl_Interp* interp = interpreter(true);
        EXPECT_EQ(Tcl_EvalEx(interp, ("source " + deep).c_str(), -1, 0), TCL_ERROR);
        EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), refusal);
        EXPECT_NE(std::string(Tcl_GetVar(interp, "errorInfo", 0)).find("(file \"" + deep + "\" line 2)"),
                  std::string::npos);
        // The first line is valid, yet `a` must not exist: the whole text is checked before any of
        // its commands runs.
        EXPECT_EQ(Tcl_GetVar(interp, "a", 0), nullptr);
        std::string bytes;
        std::string reason;
        ASSERT_TRUE(readWhole(deep, &bytes, &reason));
        int line = 0;
        // Called directly, the function also reports the line through its last argument.
        EXPECT_EQ(tcltext::evalFileText(interp, deep.c_str(), bytes.data(), bytes.size(), nullptr, &line), TCL_ERROR);
        EXPECT_EQ(line, 2);
        EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), refusal);
        // A safe child's hidden `source`, invoked by its parent, is guarded.
        const std::string hidden = "interp create -safe s; interp invokehidden s source " + deep;
        // The child is created after guardInterp ran on the parent, so the guard has to reach
        // interpreters made later, and their hidden commands too.
        EXPECT_EQ(Tcl_EvalEx(interp, hidden.c_str(), -1, 0), TCL_ERROR);
        EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), refusal);
        Tcl_DeleteInterp(interp);
        // Releases Tcl's data for this thread, so it must follow the last use of the interpreter.
        Tcl_FinalizeThread();
    });

    // The reader's refusal, and an interpreter given no reader.
    Tcl_Interp* refusing = Tcl_CreateInterp();
    // The file f.tcl need not exist: the reader alone decides, and its reason follows the
    // "couldn't read file" prefix.
    tcltext::guardInterp(refusing, [](const std::string&, std::string*, std::string* reason) {
        *reason = "Is a FIFO, not a regular file";
        return false;
    });
    EXPECT_EQ(Tcl_EvalEx(refusing, "source f.tcl", -1, 0), TCL_ERROR);
    EXPECT_EQ(std::string(Tcl_GetStringResult(refusing)), "couldn't read file \"f.tcl\": Is a FIFO, not a regular file");
    Tcl_DeleteInterp(refusing);
    Tcl_Interp* readerless = Tcl_CreateInterp();
    // Without a reader, `source` fails instead of falling back on Tcl's own file access.
    tcltext::guardInterp(readerless);
    EXPECT_EQ(Tcl_EvalEx(readerless, "source f.tcl", -1, 0), TCL_ERROR);
    EXPECT_EQ(std::string(Tcl_GetStringResult(readerless)), "couldn't read file \"f.tcl\": this interpreter reads no files");
    Tcl_DeleteInterp(readerless);
}

} // namespace
