// The guard of an interpreter, run on a 1 MB stack: every form of the
// evaluation of a value built at run time (30,000 and 100,000 brackets) and
// every matcher given a pattern too deep (30,000 groups, 30,000 runs of "*")
// is refused with an error naming the command, and the interpreter goes on;
// its compiled forms (procedures compiled before the guard too) meet the
// same check; child interpreters are guarded; what stays within the bounds
// runs as before, and the literal forms are still compiled inline.
#include "tcltext/TclGuard.h"

#include "tcltext/TclNesting.h"
#include "tcltext/TclPatterns.h"

#include "SmallStackSupport.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <string>
#include <vector>

namespace {

struct Result {
    int code;
    std::string text;
};

Result eval(Tcl_Interp* interp, const std::string& script)
{
    const int code = Tcl_EvalEx(interp, script.data(), int(script.size()), TCL_EVAL_GLOBAL);
    return {code, Tcl_GetStringResult(interp)};
}

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class TclGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }

    // An interpreter with Tcl's library, guarded, on the calling thread.
    static Tcl_Interp* guarded()
    {
        Tcl_Interp* interp = Tcl_CreateInterp();
        EXPECT_EQ(Tcl_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
        tcltext::guardInterp(interp);
        return interp;
    }
};

const std::string scriptReason = tcltext::tclNestingReason();

TEST_F(TclGuard, EveryFormOfADeepValueIsRefusedOnASmallStack)
{
    // "D" stands for a value of N open brackets built while the script runs.
    const struct {
        const char* script;
        const char* refusal; // the start of the error
    } forms[] = {
        {"catch D", "catch: "},
        {"eval D", "eval: "},
        {"eval list D", "eval: "},
        {"subst D", "subst: "},
        {"uplevel #0 D", "uplevel: "},
        {"uplevel 1 D", "uplevel: "},
        {"uplevel D", "uplevel: "},
        {"if 1 D", "if: "},
        {"if D {}", "if: "},
        {"if 0 {} elseif 1 D", "if: "},
        {"if 0 {} else D", "if: "},
        {"while 1 D", "while: "},
        {"while D {}", "while: "},
        {"for {} 1 {} D", "for: "},
        {"foreach x {1} D", "foreach: "},
        {"lmap x {1} D", "lmap: "},
        {"proc p {} D; p", "proc: "},
        {"apply [list {} D]", "apply: "},
        {"namespace eval n D", "namespace eval: "},
        {"namespace inscope :: D", "namespace inscope: "},
        {"expr D", "expr: "},
        {"expr {1 + [expr D]}", "expr: "},
        {"expr [string repeat {[expr } N]1[string repeat {]} N]", "expr: "},
        {"catch [string repeat {$a(} N]x[string repeat ) N]", "catch: "},
        {"catch [string repeat {\"[} N]", "catch: "},
        {"info complete D", "info complete: "},
        {"interp eval {} D", "interp: "},
        {"time D", "time: "},
        {"try D", "try: "},
        {"try {} finally D", "try: "},
        {"switch a a D", "switch: "},
        {"switch a [list a D]", "switch: "},
        {"dict for {k v} {a 1} D", "dict for: "},
        {"dict with d D", "dict with: "},
        {"after idle D", "after: "},
        {"trace add variable v write D", "trace: "},
        {"package ifneeded p 1 D", "package: "},
        {"oo::class create C; oo::define C method m {} D", "oo::define: "},
        {"oo::class create C2 D", "oo::class: "},
    };
    smallstack::run([&] {
        Tcl_Interp* interp = guarded();
        ASSERT_EQ(eval(interp, "set a(x) 1; set d {}").code, TCL_OK);
        for (const int depth : {30000, 100000}) {
            for (const auto& form : forms) {
                const std::string n = std::to_string(depth);
                const std::string script =
                    replaced(replaced(form.script, "D", "[string repeat {[} N]"), "N", n);
                SCOPED_TRACE(script);
                const Result result = eval(interp, script);
                EXPECT_EQ(result.code, TCL_ERROR);
                EXPECT_EQ(result.text.rfind(form.refusal, 0), 0u) << result.text;
                EXPECT_NE(result.text.find(scriptReason), std::string::npos) << result.text;
                eval(interp, "catch {namespace delete n}; catch {C destroy}");
                // The interpreter goes on.
                EXPECT_EQ(eval(interp, "expr {6 * 7}").text, "42");
            }
        }
        Tcl_DeleteInterp(interp);
        Tcl_FinalizeThread();
    });
}

TEST_F(TclGuard, PatternsTooDeepForTclsMatchersAreRefused)
{
    const std::string groups = "[string repeat ( 30000]a[string repeat ) 30000]";
    const std::string stars = "[string repeat *a 30000]";
    const std::string letters = "[string repeat a 30000]";
    const struct {
        std::string script;
        const char* refusal;
        std::string reason;
    } cases[] = {
        {"regexp " + groups + " a", "regexp: ", tcltext::regexpNestingReason()},
        {"regexp -nocase -start 0 -- " + groups + " a", "regexp: ", tcltext::regexpNestingReason()},
        {"regsub -all " + groups + " a b", "regsub: ", tcltext::regexpNestingReason()},
        {"lsearch -regexp {a b} " + groups, "lsearch: ", tcltext::regexpNestingReason()},
        {"switch -regexp a " + groups + " {}", "switch: ", tcltext::regexpNestingReason()},
        {"switch -regexp -- a [list " + groups + " {}]", "switch: ", tcltext::regexpNestingReason()},
        {"array set r {a 1}; array names r -regexp " + groups, "array names: ", tcltext::regexpNestingReason()},
        {"string match " + stars + " " + letters, "string match: ", tcltext::globStarReason()},
        {"string match -nocase " + stars + " " + letters, "string match: ", tcltext::globStarReason()},
        {"lsearch [list " + letters + "] " + stars, "lsearch: ", tcltext::globStarReason()},
        {"switch -glob " + letters + " " + stars + " {}", "switch: ", tcltext::globStarReason()},
        {"dict keys [dict create " + letters + " 1] " + stars, "dict keys: ", tcltext::globStarReason()},
        // Compiled into a procedure's bytecode: invoked, and refused there.
        {"proc q {p s} {regexp $p $s}; q " + groups + " a", "regexp: ", tcltext::regexpNestingReason()},
        {"proc q {p s} {string match $p $s}; q " + stars + " " + letters, "string match: ",
         tcltext::globStarReason()},
        {"proc q {} [list regexp " + groups + " a]; q", "regexp: ", tcltext::regexpNestingReason()},
        {"proc q {} [list string match " + stars + " " + letters + "]; q", "string match: ",
         tcltext::globStarReason()},
    };
    smallstack::run([&] {
        Tcl_Interp* interp = guarded();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script.substr(0, 60));
            const Result result = eval(interp, c.script);
            EXPECT_EQ(result.code, TCL_ERROR);
            EXPECT_EQ(result.text.rfind(c.refusal, 0), 0u) << result.text.substr(0, 200);
            EXPECT_NE(result.text.find(c.reason), std::string::npos) << result.text.substr(0, 200);
            EXPECT_EQ(eval(interp, "expr {6 * 7}").text, "42");
        }
        // Within the bounds, the patterns are compiled and matched.
        const std::string fine = "[string repeat ( 200]a[string repeat ) 200]";
        EXPECT_EQ(eval(interp, "regexp " + fine + " a").text, "1");
        EXPECT_EQ(eval(interp, "string match [string repeat *a 900] [string repeat a 900]").text, "1");
        Tcl_DeleteInterp(interp);
        Tcl_FinalizeThread();
    });
}

TEST_F(TclGuard, ChildInterpretersAndCompiledCodeAreGuarded)
{
    smallstack::run([&] {
        Tcl_Interp* interp = Tcl_CreateInterp();
        ASSERT_EQ(Tcl_Init(interp), TCL_OK);
        // Compiled before the guard, with the unguarded forms inline.
        ASSERT_EQ(eval(interp, "proc early {d} {catch $d; expr $d}; early 1").code, TCL_OK);
        tcltext::guardInterp(interp);
        const std::string deep = "[string repeat {[} 30000]";
        const struct {
            std::string script;
            const char* refusal;
        } cases[] = {
            {"early " + deep, "catch: "},
            {"interp create c; c eval " + deep, "eval: "},
            {"interp eval c " + deep, "interp: "},
            {"c eval {catch " + deep + "}", "catch: "},
            {"interp create c2; interp eval c2 {interp create g; g eval " + deep + "}", "eval: "},
            {"interp create -safe s; s eval {catch " + deep + "}", "catch: "},
            {"interp create {c d}; c eval {d eval " + deep + "}", "eval: "},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script.substr(0, 60));
            const Result result = eval(interp, c.script);
            EXPECT_EQ(result.code, TCL_ERROR);
            EXPECT_EQ(result.text.rfind(c.refusal, 0), 0u) << result.text.substr(0, 200);
        }
        EXPECT_EQ(eval(interp, "c eval {expr {6 * 7}}").text, "42");
        EXPECT_EQ(eval(interp, "interp eval s {expr {6 * 7}}").text, "42");
        Tcl_DeleteInterp(interp);
        Tcl_FinalizeThread();
    });
}

TEST_F(TclGuard, ScriptsWithinTheBoundsRunAsBefore)
{
    smallstack::run([&] {
        Tcl_Interp* interp = guarded();
        const struct {
            const char* script;
            const char* result;
        } cases[] = {
            {"catch {error boom} m; set m", "boom"},
            {"set s {expr {6 * 7}}; eval $s", "42"},
            {"proc p {n} {if {$n == 0} {return 0}; expr {$n + [p [expr {$n - 1}]]}}; p 100", "5050"},
            {"set d \"set r [string repeat {[list } 900]a[string repeat {]} 900]\"; eval $d", "a"},
            {"set t {[list a]}; subst $t", "a"},
            {"uplevel #0 {set u 1}", "1"},
            {"proc lv {} {uplevel 1 {set w 2}}; lv; set w", "2"},
            {"apply {{x} {expr {$x * 2}}} 21", "42"},
            {"namespace eval n {set v 3}", "3"},
            {"switch -glob abc {a* {set r glob}}", "glob"},
            {"switch -regexp -- abc {^a(b)c$ {set r re}}", "re"},
            {"lsearch -regexp {x abc} {^a(b)}", "1"},
            {"regsub -all {(b)} abcb {<\\1>} r; set r", "a<b>c<b>"},
            {"info complete {set a [list b}", "0"},
            {"dict for {k v} {a 1 b 2} {lappend out $k$v}; set out", "a1 b2"},
            {"try {error x} on error {m} {set m}", "x"},
            {"interp create k; k eval {expr {6 * 7}}", "42"},
            // Deep recursion through the commands the guard took over stops at
            // Tcl's own limit, not at the end of the stack.
            {"proc r {} {eval r}; catch r m; set m", "too many nested evaluations (infinite loop?)"},
            {"proc r2 {} {set b r2; if 1 $b}; catch r2 m; set m", "too many nested evaluations (infinite loop?)"},
            {"proc r3 {} {uplevel 1 r3}; catch r3 m; set m", "too many nested evaluations (infinite loop?)"},
        };
        for (const auto& c : cases) {
            const Result result = eval(interp, c.script);
            EXPECT_EQ(result.code, TCL_OK) << c.script << ": " << result.text;
            EXPECT_EQ(result.text, c.result) << c.script;
        }
        Tcl_DeleteInterp(interp);
        Tcl_FinalizeThread();
    });
}

// The guard costs the literal forms nothing: they stay in the bytecode; a
// word known only when it runs makes the command an invocation, which
// checks it.
TEST_F(TclGuard, LiteralFormsStayCompiledInline)
{
    Tcl_Interp* interp = guarded();
    const struct {
        const char* body;
        const char* instruction; // in the bytecode
    } cases[] = {
        {"catch {set x 1}", "beginCatch"},
        {"expr {$a + 2}", "add"},
        {"regexp {a(b)c} $s", "regexp"},
        {"string match a*b $s", "strmatch"},
        {"switch -glob -- $s {a* {set x 1} default {set x 2}}", "strmatch"},
        {"switch -regexp -- $s {a(b) {set x 1} default {set x 2}}", "regexp"},
        {"try {set x 1} finally {set y 2}", "beginCatch"},
        // Known only when they run: invoked, so that they check the word.
        {"catch $s", "invokeStk"},
        {"expr $s", "invokeStk"},
        {"regexp $p $s", "invokeStk"},
        {"string match $p $s", "invoke"},
    };
    for (const auto& c : cases) {
        const Result result = eval(interp, std::string("tcl::unsupported::disassemble script {") + c.body + "}");
        ASSERT_EQ(result.code, TCL_OK) << result.text;
        EXPECT_NE(result.text.find(c.instruction), std::string::npos) << c.body << "\n" << result.text;
        EXPECT_EQ(result.text.find("evalStk"), std::string::npos) << c.body << "\n" << result.text;
        EXPECT_EQ(result.text.find("exprStk"), std::string::npos) << c.body << "\n" << result.text;
    }
    Tcl_DeleteInterp(interp);
}

} // namespace
