// The guard of an interpreter, run on a 1 MB stack: every form of the
// evaluation of a value built at run time (30,000 and 100,000 brackets) and
// every regular expression too costly to compile (30,000 groups) is
// refused with an error naming the command or the pattern, glob patterns
// of any runs of "*" are matched without backtracking, and the
// interpreter goes on;
// its compiled forms (procedures compiled before the guard too) meet the
// same check; child interpreters are guarded; what stays within the bounds
// runs as before, and the literal forms are still compiled inline.
#include "tcltext/TclGuard.h"

#include "tcltext/TclNesting.h"
#include "tcltext/TclPatterns.h"

#include "SmallStackSupport.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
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

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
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

    // An interpreter with Tcl's library, guarded, on the calling thread;
    // `source` reads Tcl's own files (clock.tcl).
    static Tcl_Interp* guarded()
    {
        Tcl_Interp* interp = Tcl_CreateInterp();
        EXPECT_EQ(Tcl_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
        tcltext::guardInterp(interp, [](const std::string& path, std::string* bytes, std::string* reason) {
            std::ifstream file(path, std::ios::binary);
            bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            *reason = "not read";
            return bool(file);
        });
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
        {"for D 0 {} {}", "for: "},
        {"proc pf {} {for D 0 {} {}}; pf", "for: "},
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
        // A class's definition script runs through oo::define.
        {"oo::class create C2 D", "oo::define: "},
        {"oo::class create Meta {superclass oo::class}; Meta create X D", "oo::define: "},
        {"oo::class create Meta {superclass oo::class}; Meta new D", "oo::define: "},
        {"oo::class create C3; oo::define C3 {self D}", "self: "},
        {"oo::class create K {method e {s} {my eval $s}}; K create k; k e D", "eval: "},
        {"oo::object create o; oo::objdefine o export eval; o eval D", "eval: "},
        {"oo::object create o; oo::objdefine o export eval; o eval list D", "eval: "},
        {"case a a D", "case: "},
        {"case a in [list a D]", "case: "},
        {"package unknown D", "package: "},
        {"package u D", "package: "},
        {"package i p 1 D", "package: "},
        {"socket -server D 0", "socket: "},
        {"socket -myaddr 127.0.0.1 -server D 0", "socket: "},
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
                eval(interp, "catch {namespace delete n}; foreach o {C C3 K o Meta} {catch {$o destroy}}");
                // The interpreter goes on.
                EXPECT_EQ(eval(interp, "expr {6 * 7}").text, "42");
            }
        }
        Tcl_DeleteInterp(interp);
        Tcl_FinalizeThread();
    });
}

TEST_F(TclGuard, PatternsTooCostlyForTclsCompilerAreRefusedAndGlobsMatchWithoutBacktracking)
{
    const std::string groups = "[string repeat ( 30000]a[string repeat ) 30000]";
    const std::string stars = "[string repeat *a 30000]";
    const std::string letters = "[string repeat a 30000]";
    const std::string compiler = "couldn't compile regular expression pattern: the regular expression would take "
                                 "Tcl's compiler more than ";
    const std::string nesting = "the pattern holds more than 256 brace groups and directory separators";
    const struct {
        std::string script;
        std::string refusal; // the start of the error
    } cases[] = {
        {"regexp " + groups + " a", compiler + "1 MB of stack"},
        {"regexp -nocase -start 0 -- " + groups + " a", compiler + "1 MB of stack"},
        {"regsub -all " + groups + " a b", compiler + "1 MB of stack"},
        {"lsearch -regexp {a b} " + groups, compiler + "1 MB of stack"},
        {"switch -regexp a " + groups + " {}", compiler + "1 MB of stack"},
        {"switch -regexp -- a [list " + groups + " {}]", compiler + "1 MB of stack"},
        {"array set r {a 1}; array names r -regexp " + groups, compiler + "1 MB of stack"},
        // glob recurses on braces and separators, and on each pattern they expand into.
        {"glob -nocomplain [string repeat \"{a,\" 30000]b[string repeat \"}\" 30000]", "glob: " + nesting},
        {"glob -nocomplain -directory . -- [string repeat a/ 30000]", "glob: " + nesting},
        {"glob -nocomplain -join {*}[lrepeat 300 a]", "glob: " + nesting},
        {"glob -nocomplain [string repeat {{a,b}} 30]",
         "glob: the pattern's braces expand into more than 4096 patterns"},
        {"interp create -safe gs; interp invokehidden gs glob -nocomplain [string repeat {{a}} 30000]",
         "glob: " + nesting},
        // Groups one after another, and the compiler's time.
        {"regexp [string repeat (a) 5000] [string repeat a 5000]", compiler},
        {"regexp -expanded \"# \\[\\n[string repeat (a*) 250]\\n\\]\" a", compiler + "a second"},
        {"regsub -all [string repeat (a*) 250] a b", compiler + "a second"},
        {"clock scan [string repeat 1 30000] -format [string repeat %S 3000]", compiler},
        // Compiled into a procedure's bytecode, and refused when it runs.
        {"proc q {p s} {regexp $p $s}; q " + groups + " a", compiler + "1 MB of stack"},
        {"proc q {} [list regexp " + groups + " a]; q", compiler + "1 MB of stack"},
    };
    smallstack::run([&] {
        Tcl_Interp* interp = guarded();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script.substr(0, 60));
            const Result result = eval(interp, c.script);
            EXPECT_EQ(result.code, TCL_ERROR);
            EXPECT_EQ(result.text.rfind(c.refusal, 0), 0u) << result.text.substr(0, 200);
            EXPECT_EQ(eval(interp, "expr {6 * 7}").text, "42");
        }
        // Glob patterns of any runs of "*" are matched, at once, with the
        // answers Tcl's backtracking matchers give in minutes; byte arrays too.
        const struct {
            std::string script;
            const char* result;
        } matched[] = {
            {"string match [string repeat *a 30]b [string repeat a 40]", "0"},
            {"string match [string repeat *a 30]b [string repeat a 40]b", "1"},
            {"string match " + stars + " " + letters, "1"},
            {"string match -nocase " + stars + " " + letters, "1"},
            {"string match [string repeat *a 30]b [binary format a* [string repeat a 40]]", "0"},
            {"proc m {p s} {string match $p $s}; m [string repeat *a 30]b [string repeat a 40]", "0"},
            {"proc m2 {s} {string match *a*a*a*a*a*a*a*a*b $s}; m2 [binary format a* [string repeat a 60]]", "0"},
            {"lsearch [list " + letters + "] " + stars, "0"},
            {"lsearch -all [list [string repeat a 40]] [string repeat *a 30]b", ""},
            {"switch -glob " + letters + " " + stars + " {set sr yes}", "yes"},
            {"proc sw {s} {switch -glob -- $s *a*a*a*a*a*a*a*a*b {return yes} default {return no}}; "
             "sw [binary format a* [string repeat a 60]]",
             "no"},
            {"dict keys [dict create " + letters + " 1] " + stars, letters.c_str()},
            {"set " + letters + " 1; llength [info vars " + stars + "]", "1"},
            {"llength [info commands " + stars + "]", "0"},
            {"namespace eval e {}; llength [namespace children :: [string repeat *e 30]x]", "0"},
            {"case [string repeat a 40] [string repeat *a 30]b {set cr yes} default {set cr no}", "no"},
            {"llength [glob -nocomplain -directory / [string repeat *a 30]b]", "0"},
        };
        for (const auto& m : matched) {
            const Result result = eval(interp, m.script);
            EXPECT_EQ(result.code, TCL_OK) << m.script.substr(0, 80) << ": " << result.text.substr(0, 200);
            if (std::string(m.result) == "[string repeat a 30000]")
                continue;
            EXPECT_EQ(result.text.size() > 200 ? result.text.substr(0, 40) : result.text,
                      std::string(m.result).size() > 200 ? std::string(m.result).substr(0, 40) : std::string(m.result))
                << m.script.substr(0, 80);
        }
        // Within the bounds, the patterns are compiled and matched.
        const std::string fine = "[string repeat ( 200]a[string repeat ) 200]";
        EXPECT_EQ(eval(interp, "regexp " + fine + " a").text, "1");
        EXPECT_EQ(eval(interp, "regexp [string repeat (a) 100] [string repeat a 100]").text, "1");
        EXPECT_EQ(eval(interp, "info commands ::tcl::clock::Olds*").text, "::tcl::clock::Oldscan");
        EXPECT_EQ(eval(interp, "case b {a {set c 1} b {set c 2}}").text, "2");
        EXPECT_EQ(eval(interp, "glob -nocomplain -directory / -tails {{usr,nosuch}}").text, "usr");
        EXPECT_EQ(eval(interp, "clock scan {2024-01-02 03:04:05} -format {%Y-%m-%d %H:%M:%S} -gmt 1").text,
                  "1704164645");
        EXPECT_EQ(eval(interp, "clock scan {Thu Jan 01 00:00:00 GMT 1970} -format {%a %b %d %H:%M:%S %Z %Y}").text,
                  "0");
        EXPECT_EQ(eval(interp, "clock scan {Thu Jan  1 00:00:00 1970} -format %c -gmt 1").text, "0");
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
            // The script a limit runs when it is reached.
            {"interp limit c commands -value 3 -command " + deep, "interp: "},
            {"interp limit c time -seconds 0 -c " + deep, "interp: "},
            {"c limit commands -value 3 -command " + deep, "limit: "},
            {"c eval {interp create g2; g2 limit commands -command " + deep + "}", "limit: "},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script.substr(0, 60));
            const Result result = eval(interp, c.script);
            EXPECT_EQ(result.code, TCL_ERROR);
            EXPECT_EQ(result.text.rfind(c.refusal, 0), 0u) << result.text.substr(0, 200);
        }
        EXPECT_EQ(eval(interp, "c eval {expr {6 * 7}}").text, "42");
        EXPECT_EQ(eval(interp, "interp eval s {expr {6 * 7}}").text, "42");
        // Within the bounds, a limit's script runs.
        EXPECT_EQ(eval(interp, "set hit 0; interp create lc; interp limit lc commands -value 3 -command "
                               "{set ::hit 1; interp limit lc commands -value {}}; "
                               "lc eval {set a 1; set a 2; set a 3; set a 4}; set hit")
                      .text,
                  "1");
        Tcl_DeleteInterp(interp);
        Tcl_FinalizeThread();
    });
}

// Recursion no text check sees, on a 1 MB stack: namespaces nested deep
// (made in time that grows with the square of their depth, deleted by
// recursion), interpreters nested in one another (each with its own
// levels), a package that makes interpreters the guard does not reach.
TEST_F(TclGuard, NamespacesInterpretersAndPackagesOfTheirOwnAreBounded)
{
    const std::string namespaces = "namespace eval: namespaces nested more than 1000 deep; the namespace is not "
                                   "created";
    const std::string interps = "interp: interpreters nested more than 100 deep; the interpreter is not created";
    const std::string thread = "load: the package Thread makes interpreters in threads that the guard does not "
                               "reach; the package is not loaded";
    const char* const tooDeep = "too many nested evaluations (infinite loop?)";
    smallstack::run([&] {
        Tcl_Interp* interp = guarded();
        const struct {
            std::string script;
            std::string result;
            int code;
        } cases[] = {
            {"namespace eval [string repeat a:: 5000] {}", namespaces, TCL_ERROR},
            {"namespace eval [string repeat a:: 16000] {}; namespace delete ::a", namespaces, TCL_ERROR},
            {"namespace eval [string repeat b:: 999] {namespace eval c::d {}}", namespaces, TCL_ERROR},
            {"namespace eval [string repeat ::c 1001] {}", namespaces, TCL_ERROR},
            // Within the bound: made, and deleted, at once.
            {"namespace eval [string repeat a:: 1000] {set x 1}; namespace delete ::a; namespace exists ::a", "0",
             TCL_OK},
            {"namespace eval [string repeat b:: 999] {namespace eval c {namespace current}}",
             std::string(repeated("::b", 999)) + "::c", TCL_OK},
            {"namespace eval x:::y {namespace current}", "::x::y", TCL_OK},
            // Children of children, by their paths or by a procedure that
            // calls itself in a child it makes.
            {"set p {}; for {set i 0} {$i < 200} {incr i} {lappend p c; interp create $p}", interps, TCL_ERROR},
            {"proc r {} {set c [interp create]; $c eval [list proc r {} [info body r]]; $c eval r}; r", interps,
             TCL_ERROR},
            {"proc r2 {} {set c [interp create]; interp alias {} next $c r2; interp eval $c [list proc r2 {} "
             "[info body r2]]; next}; r2",
             interps, TCL_ERROR},
            // Each interpreter's levels count in the next one's: one limit for
            // the chain.
            {"proc r3 {n} {if {$n % 50} {r3 [incr n]} else {set c [interp create]; $c eval [list proc r3 n "
             "[info body r3]]; $c eval r3 [incr n]}}; r3 1",
             tooDeep, TCL_ERROR},
            {"proc r4 {n} {if {$n % 50} {r4 [incr n]} else {set c [interp create]; interp alias {} next $c r4; "
             "$c eval [list proc r4 n [info body r4]]; next [incr n]}}; r4 1",
             tooDeep, TCL_ERROR},
            {"interp create k1; interp alias k1 back {} r5; proc r5 {} {k1 eval back}; catch r5 m; set m", tooDeep,
             TCL_OK},
            // Within the bound.
            {"set p {}; for {set i 0} {$i < 99} {incr i} {lappend p d; interp create $p}; interp eval $p {expr 6*7}",
             "42", TCL_OK},
            {"interp delete d; interp exists d", "0", TCL_OK},
            // Thread's interpreters (`package require Thread`) are not guarded.
            {"load /nonexistent/libthread2.8.7.so", thread, TCL_ERROR},
            {"load -global -- /x/libthread2.8.so Thread", thread, TCL_ERROR},
            {"load {} thread", thread, TCL_ERROR},
            {"package ifneeded Thread 2.8 {load /x/libthread2.8.so Thread}; package require Thread", thread,
             TCL_ERROR},
            {"string match {couldn't load file \"/x/libother.so\"*} [lindex [list [catch {load /x/libother.so} m] $m] 1]",
             "1", TCL_OK},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script.substr(0, 80));
            const Result result = eval(interp, c.script);
            EXPECT_EQ(result.code, c.code) << result.text.substr(0, 200);
            EXPECT_EQ(result.text, c.result);
            EXPECT_EQ(eval(interp, "expr {6 * 7}").text, "42");
        }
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
            // TclOO's classes are objects still.
            {"oo::class create Meta {superclass oo::class}; Meta create Y {method m {} {return 6}}; [Y new] m", "6"},
            {"info object isa object oo::class", "1"},
            {"info object isa class oo::class", "1"},
            // An object's eval, as tclsh runs it: in the object's namespace,
            // one level below the method, with its trace.
            {"oo::class create E {method e {args} {my eval {*}$args}; method v {} {variable x; set x}}; E create e; "
             "e e variable x; e e set x 5; e v",
             "5"},
            {"e e {uplevel 1 {set args}}", "{uplevel 1 {set args}}"},
            {"e e {info level}", "2"},
            {"e e {string match ::oo::Obj* [namespace current]}", "1"},
            {"catch {e e {error boom}}; string range $errorInfo 0 60",
             "boom\n    while executing\n\"error boom\"\n    (in \"my eval\" scrip"},
            {"oo::object create o; oo::objdefine o export eval; catch {o eval {error boom}}; set errorInfo",
             "boom\n    while executing\n\"error boom\"\n    (in \"::o eval\" script line 1)\n"
             "    invoked from within\n\"o eval {error boom}\""},
            // catch and expr compiled with their gate, as Tcl runs them.
            {"proc c1 {s} {catch $s}; list [c1 {set x 1}] [c1 {error boom}] [c1 break] [c1 continue] [c1 {return 5}]",
             "0 1 3 4 2"},
            {"proc c2 {s} {list [catch $s r o] $r [dict get $o -code]}; list [c2 {set x 1}] [c2 {error boom}]",
             "{0 1 0} {1 boom 1}"},
            {"proc c3 {s} {catch $s r; string length $r}; c3 \"set y [string repeat x 600]\"", "600"},
            {"proc c4 {s} {catch $s r; set r}; c4 {info locals}", "s"},
            {"proc c5 {} {set s break; foreach i {1 2 3} {lappend o $i; catch $s}; set o}; c5", "1 2 3"},
            {"proc e1 {e} {expr $e}; list [e1 {1 + 2}] [e1 \"[string repeat ( 400]1[string repeat ) 400]\"]", "3 1"},
            {"proc e2 {} {set e {[break]}; foreach i {1 2 3} {lappend o $i; expr $e}; set o}; e2", "1"},
            {"proc e3 {} {set e {[break]}; set o {}; foreach i {1 2 3} {lappend o $i [expr $e]}; set o}; e3", ""},
            // string match with a pattern known when it runs: Tcl's matcher
            // of two byte arrays backtracks, the guard's does not.
            {"proc sm {p s} {string match $p $s}; list [sm a* abc] [sm *a* [binary format a* bab]] "
             "[sm [binary format a* [string repeat *a 30]b] [binary format a* [string repeat a 40]]] "
             "[sm [string repeat *a 30]b [binary format a* [string repeat a 40]]]",
             "1 1 0 0"},
            {"proc smn {p} {string match -nocase $p ABC}; list [smn a*] [smn *B*] [smn x*]", "1 1 0"},
            // Without the check, the gated forms are compiled as invocations.
            {"rename ::tcl::guard::check {}; proc c6 {s} {catch $s}; catch {c6 [string repeat {[} 30000]} m; "
             "string range $m 0 5",
             "catch:"},
            {"list [c1 {set x 1}] [e1 {2 * 3}]", "0 6"},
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
// word known only when it runs is checked by a gate before the compiled
// form (catch, expr), or makes the command an invocation, which checks it.
TEST_F(TclGuard, LiteralFormsStayCompiledInline)
{
    // The guard takes Tcl's disassembler away; the test keeps it.
    Tcl_Interp* interp = Tcl_CreateInterp();
    ASSERT_EQ(Tcl_Init(interp), TCL_OK);
    Tcl_CmdInfo disassemble;
    ASSERT_TRUE(Tcl_GetCommandInfo(interp, "::tcl::unsupported::disassemble", &disassemble));
    tcltext::guardInterp(interp);
    Tcl_CreateObjCommand(interp, "::disassemble", disassemble.objProc, disassemble.objClientData, nullptr);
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
        // Known only when they run: compiled with the gate that checks a
        // long value, or invoked, so that they check the word.
        {"catch $s", "beginCatch"},
        {"expr $s", "exprStk"},
        {"catch [list $s]", "beginCatch"},
        {"expr \"$a + $s\"", "exprStk"},
        // Tcl's compiler of regular expressions checks what it is given.
        {"regexp $p $s", "regexp"},
        {"string match $p $s", "invoke"},
        {"for $s 1 {} {}", "invokeStk"},
    };
    // An evaluation of a word known when it runs comes after the gate's
    // call of the check.
    auto ungated = [](const std::string& code) {
        auto count = [&](const std::string& what) {
            int n = 0;
            for (std::size_t at = code.find(what); at != std::string::npos; at = code.find(what, at + 1))
                ++n;
            return n;
        };
        return count("evalStk") + count("exprStk") - count("\"::tcl::guard::check\"");
    };
    for (const auto& c : cases) {
        const Result result = eval(interp, std::string("disassemble script {") + c.body + "}");
        ASSERT_EQ(result.code, TCL_OK) << result.text;
        EXPECT_NE(result.text.find(c.instruction), std::string::npos) << c.body << "\n" << result.text;
        EXPECT_LE(ungated(result.text), 0) << c.body << "\n" << result.text;
    }
    // In a procedure, with the variables of catch; not in a loop where a
    // break would find more on the stack.
    const struct {
        const char* body;
        const char* instruction;
    } inProcedures[] = {
        {"catch $s r o", "beginCatch"},
        {"set x [expr $s]", "exprStk"},
        {"foreach i {1 2} {catch $s}", "beginCatch"},
        {"foreach i {1 2} {lappend o [expr $s]}", "invokeStk"},
        {"catch $s a(b)", "invokeStk"},
        {"string match $p $s", "strmatch"},
        {"string match -nocase $p abc", "strmatch"},
    };
    for (const auto& c : inProcedures) {
        ASSERT_EQ(eval(interp, std::string("proc gated {s p} {") + c.body + "}").code, TCL_OK);
        const Result result = eval(interp, "disassemble proc gated");
        ASSERT_EQ(result.code, TCL_OK) << result.text;
        EXPECT_NE(result.text.find(c.instruction), std::string::npos) << c.body << "\n" << result.text;
        EXPECT_LE(ungated(result.text), 0) << c.body << "\n" << result.text;
    }
    // No word of a compiled command, once known only when it runs, is
    // evaluated unchecked by the bytecode.
    const char* const commands[] = {
        "catch {set x 1} m",
        "if {$a} {set x 1} elseif {$b} {set x 2} else {set x 3}",
        "while {$a} {set x 1}",
        "for {set i 0} {$i < 3} {incr i} {set x 1}",
        "foreach x {1 2} {set y $x}",
        "lmap x {1 2} {set y $x}",
        "switch -- $v a {set x 1} default {set x 2}",
        "expr {$a + 1}",
        "try {set x 1} on error {m} {set y 2} finally {set z 3}",
        "dict for {k v} $d {set x 1}",
        "dict map {k v} $d {set x 1}",
        "dict update d k v {set x 1}",
        "dict with d {set x 1}",
        "dict filter $d script {k v} {set x 1}",
        "subst {a[set x]}",
        "eval {set x 1}",
        "uplevel 1 {set x 1}",
        "namespace eval n {set x 1}",
        "time {set x 1} 2",
        "apply {{} {set x 1}}",
        "regexp {a(b)} $t",
        "regsub {a} $t b",
        "string match a* $t",
    };
    for (const char* command : commands) {
        const Result words = eval(interp, std::string("llength {") + command + "}");
        ASSERT_EQ(words.code, TCL_OK) << command;
        for (int i = 1; i < std::stoi(words.text); ++i) {
            const std::string script = "disassemble script [string map {@ $s} [lreplace {" + std::string(command) +
                                       "} " + std::to_string(i) + " " + std::to_string(i) + " @]]";
            const Result result = eval(interp, script);
            ASSERT_EQ(result.code, TCL_OK) << script << ": " << result.text;
            EXPECT_LE(ungated(result.text), 0) << script << "\n" << result.text;
        }
    }
    Tcl_DeleteInterp(interp);
}

// The bytecode of the value that runs `probe`, each time it runs; the
// first time it evaluates the value again through `run`, while that
// bytecode runs (Tcl keeps it then: a value compiled again gets another).
struct Probed {
    Tcl_Obj* run[3];
    std::vector<void*> bytecode;
};
int probe(ClientData data, Tcl_Interp* interp, int, Tcl_Obj* const*)
{
    auto* probed = static_cast<Probed*>(data);
    probed->bytecode.push_back(probed->run[2]->internalRep.twoPtrValue.ptr1);
    return probed->bytecode.size() == 1 ? Tcl_EvalObjv(interp, 3, probed->run, 0) : TCL_OK;
}

// A procedure's gate keeps the last value it let through, short or long:
// another one is checked (a deep one after a short one is refused), and a
// value keeps what Tcl compiled for it (a value of Tcl's string type once
// turned every later value through a gate into a string, compiled again at
// each evaluation).
TEST_F(TclGuard, GatesKeepTheValuesTheyLetThroughAsTheyAre)
{
    Tcl_Interp* interp = guarded();
    ASSERT_EQ(eval(interp, "proc run {a b} {catch $a; catch $b}\nproc each {vs} {foreach v $vs {catch $v}}").code,
              TCL_OK);
    const Tcl_UniChar list[] = {'l', 'i', 's', 't'};
    Probed probed{{Tcl_NewStringObj("run", -1), Tcl_NewUnicodeObj(list, 4), Tcl_NewStringObj("probe", -1)}, {}};
    for (Tcl_Obj* o : probed.run)
        Tcl_IncrRefCount(o);
    Tcl_CreateObjCommand(interp, "probe", probe, &probed, nullptr);
    EXPECT_EQ(Tcl_EvalObjv(interp, 3, probed.run, TCL_EVAL_GLOBAL), TCL_OK) << Tcl_GetStringResult(interp);
    ASSERT_EQ(probed.bytecode.size(), 2u);
    EXPECT_EQ(probed.bytecode[0], probed.bytecode[1]);
    for (Tcl_Obj* o : probed.run)
        Tcl_DecrRefCount(o);

    const Result deep = eval(interp, "each [list {set ::z 1} [string repeat {[} 30000]]");
    EXPECT_EQ(deep.code, TCL_ERROR);
    EXPECT_EQ(deep.text, "catch: " + scriptReason + "; the script is not evaluated");
    EXPECT_EQ(eval(interp, "set z").text, "1");
    Tcl_DeleteInterp(interp);
}

// Every command of a guarded interpreter, in every namespace, reviewed:
// guarded (it evaluates, compiles or matches a word it is given, and checks
// it first), a procedure of Tcl's library (it runs commands of this table),
// an ensemble (its subcommands are commands here), or inert (it evaluates,
// compiles and matches nothing it is given, nor recurses on it: command
// prefixes such as `lsort -command`, `chan create`, `namespace unknown` and
// `interp bgerror` run as words, unparsed; objects dispatch to methods whose
// bodies were checked, or to oo::object's `eval`, which checks its script;
// Tcl's unsupported commands are gone). A command new
// to Tcl, or one the table misses, fails the test.
TEST_F(TclGuard, EveryCommandIsReviewed)
{
    enum Kind { Guarded, Procedure, Ensemble, Inert };
    const char* const kinds[] = {"guarded", "a procedure", "an ensemble", "inert"};
    const struct {
        const char* space;
        Kind kind;
        const char* names;
    } reviewed[] = {
        {"::", Guarded,
         "after apply case catch eval expr fileevent for foreach glob if interp lmap load lsearch package proc "
         "regexp regsub socket source subst switch time trace try uplevel while"},
        {"::", Procedure, "auto_execok auto_import auto_load auto_load_index auto_qualify tclLog unknown"},
        {"::", Ensemble, "array binary chan clock dict encoding file info namespace string"},
        {"::", Inert,
         "append break cd close concat continue coroutine eof error exec exit fblocked fconfigure fcopy flush format "
         "gets global incr join lappend lassign lindex linsert list llength lrange lrepeat lreplace lreverse lset "
         "lsort open pid puts pwd read rename return scan seek set split tailcall tell throw unload unset update upvar "
         "variable vwait yield yieldto zlib"},
        {"::oo", Guarded, "define objdefine"},
        {"::oo", Ensemble, "InfoClass InfoObject"},
        {"::oo", Inert, "Slot UnknownDefinition class copy object"},
        {"::oo::Helpers", Inert, "next nextto self"},
        {"::oo::InfoClass", Guarded, "instances subclasses"},
        {"::oo::InfoClass", Inert,
         "call constructor definition destructor filters forward methods methodtype mixins superclasses variables"},
        {"::oo::InfoObject", Guarded, "vars"},
        {"::oo::InfoObject", Inert,
         "call class definition filters forward isa methods methodtype mixins namespace variables"},
        {"::oo::Obj#", Inert, "my"},
        {"::oo::define", Guarded, "constructor destructor method self"},
        {"::oo::define", Inert,
         "deletemethod export filter forward mixin renamemethod superclass unexport variable"},
        {"::oo::objdefine", Guarded, "method"},
        {"::oo::objdefine", Inert, "class deletemethod export filter forward mixin renamemethod unexport variable"},
        {"::tcl", Procedure, "CopyDirectory"},
        {"::tcl", Ensemble, "prefix"},
        {"::tcl", Inert, "Bgerror pkgconfig"},
        // The check that compiled catch and expr call for a long word.
        {"::tcl::guard", Inert, "check"},
        {"::tcl::array", Guarded, "get names unset"},
        {"::tcl::array", Inert, "anymore donesearch exists nextelement set size startsearch statistics"},
        {"::tcl::binary", Ensemble, "decode encode"},
        {"::tcl::binary", Inert, "format scan"},
        {"::tcl::binary::decode", Inert, "base64 hex uuencode"},
        {"::tcl::binary::encode", Inert, "base64 hex uuencode"},
        {"::tcl::chan", Guarded, "event names"},
        {"::tcl::chan", Inert,
         "blocked close copy create eof flush gets pending pipe pop postevent push puts read seek tell truncate"},
        // clock.tcl, which these procedures load, defines more procedures.
        {"::tcl::clock", Procedure, "add format scan"},
        {"::tcl::clock", Inert,
         "ConvertLocalToUTC GetDateFields GetJulianDayFromEraYearMonthDay GetJulianDayFromEraYearWeekDay Oldscan "
         "ParseFormatArgs clicks getenv microseconds milliseconds seconds"},
        {"::tcl::dict", Guarded, "filter for keys map update values with"},
        {"::tcl::dict", Inert, "append create exists get incr info lappend merge remove replace set size unset"},
        {"::tcl::encoding", Inert, "convertfrom convertto dirs names system"},
        {"::tcl::file", Guarded, "channels"},
        {"::tcl::file", Inert,
         "atime attributes copy delete dirname executable exists extension isdirectory isfile join link lstat mkdir "
         "mtime nativename normalize owned pathtype readable readlink rename rootname separator size split stat "
         "system tail tempfile type volumes writable"},
        {"::tcl::info", Guarded, "commands complete functions globals locals procs vars"},
        {"::tcl::info", Inert,
         "args body cmdcount coroutine default errorstack exists frame hostname level library loaded "
         "nameofexecutable patchlevel script sharedlibextension tclversion"},
        {"::tcl::mathfunc", Procedure, "max min"},
        {"::tcl::mathfunc", Inert,
         "abs acos asin atan atan2 bool ceil cos cosh double entier exp floor fmod hypot int isqrt log log10 pow "
         "rand round sin sinh sqrt srand tan tanh wide"},
        {"::tcl::mathop", Inert, "! != % & * ** + - / < << <= == > >= >> ^ eq in ne ni | ~"},
        {"::tcl::namespace", Guarded, "children eval export forget import inscope"},
        {"::tcl::namespace", Inert,
         "code current delete ensemble exists origin parent path qualifiers tail unknown upvar which"},
        {"::tcl::prefix", Inert, "all longest match"},
        {"::tcl::string", Guarded, "match"},
        {"::tcl::string", Inert,
         "bytelength cat compare equal first index is last length map range repeat replace reverse tolower totitle "
         "toupper trim trimleft trimright wordend wordstart"},
        {"::zlib", Inert, "pkgconfig"},
    };
    std::map<std::string, Kind> table;
    for (const auto& row : reviewed) {
        std::istringstream names(row.names);
        for (std::string name; names >> name;) {
            const std::string full = std::string(row.space) + "::" + name;
            EXPECT_TRUE(table.emplace(std::string(row.space) == "::" ? "::" + name : full, row.kind).second) << full;
        }
    }

    Tcl_Interp* interp = guarded();
    // Each command: its namespace, its name, what it is.
    const Result found = eval(interp, R"(
        apply {{} {
            set out {}
            set spaces {::}
            while {[llength $spaces]} {
                set spaces [lassign $spaces space]
                lappend spaces {*}[namespace children $space]
                foreach c [info commands ${space}::*] {
                    set kind command
                    if {[info procs $c] ne ""} {
                        set kind proc
                    } elseif {[namespace ensemble exists $c]} {
                        set kind ensemble
                        foreach target [dict values [namespace ensemble configure $c -map]] {
                            lappend out [list [lindex $target 0] target]
                        }
                    }
                    lappend out [list $c $kind]
                }
            }
            return $out
        }}
    )");
    ASSERT_EQ(found.code, TCL_OK) << found.text;
    Tcl_Obj* list = Tcl_NewStringObj(found.text.data(), int(found.text.size()));
    Tcl_IncrRefCount(list);
    int count = 0;
    Tcl_Obj** items = nullptr;
    ASSERT_EQ(Tcl_ListObjGetElements(interp, list, &count, &items), TCL_OK);
    std::set<std::string> seen;
    for (int i = 0; i < count; ++i) {
        Tcl_Obj* word = nullptr;
        Tcl_ListObjIndex(nullptr, items[i], 0, &word);
        std::string name = Tcl_GetString(word);
        Tcl_ListObjIndex(nullptr, items[i], 1, &word);
        const std::string kind = Tcl_GetString(word);
        // Each TclOO object has its own `my`.
        if (name.rfind("::oo::Obj", 0) == 0 && name.size() > 9 && std::isdigit(static_cast<unsigned char>(name[9]))) {
            const std::size_t tail = name.find("::", 9);
            name = "::oo::Obj#" + (tail == std::string::npos ? std::string() : name.substr(tail));
        }
        const auto row = table.find(name);
        if (kind == "target") {
            EXPECT_NE(row, table.end()) << "an ensemble's subcommand " << name << " is not reviewed";
            continue;
        }
        seen.insert(name);
        if (row == table.end()) {
            ADD_FAILURE() << name << " is not reviewed";
            continue;
        }
        Tcl_CmdInfo info;
        Tcl_ListObjIndex(nullptr, items[i], 0, &word);
        ASSERT_TRUE(Tcl_GetCommandInfo(interp, Tcl_GetString(word), &info)) << name;
        const Kind is = tcltext::isGuardedCommand(info) ? Guarded
                        : kind == "proc"                 ? Procedure
                        : kind == "ensemble"             ? Ensemble
                                                         : Inert;
        EXPECT_EQ(kinds[is], kinds[row->second]) << name;
    }
    for (const auto& row : table)
        EXPECT_TRUE(seen.count(row.first)) << row.first << " is reviewed but not a command";
    Tcl_DecrRefCount(list);
    EXPECT_EQ(eval(interp, "namespace exists ::tcl::unsupported").text, "0");
    Tcl_DeleteInterp(interp);
}

} // namespace
