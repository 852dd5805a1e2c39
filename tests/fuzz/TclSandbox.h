#pragma once
// The Tcl interpreter that a harness evaluates its input in, made safe
// (TclSandbox.cpp, README.md):
//  - Tcl's own safe-interpreter rules (Tcl_MakeSafe) first: the standard
//    channels go, and a safe interpreter may not invoke hidden commands;
//  - then every command is hidden that is neither the program's own nor in
//    the allow-list of the README's table of sandbox commands for this
//    harness, and each ensemble offers only its listed subcommands: a hidden
//    command gives the input a normal "invalid command name" error;
//  - the program's commands that take file names (Quilda's zkm_read,
//    zkm_addLib, zkm_gen...) are guarded: every word they get must be a
//    plain name, which stays in the scratch folder (the current folder);
//  - each offered command that alone could outrun every limit has its
//    options resolved as Tcl resolves them and its cost bounded (what it
//    builds, the steps of its matching, mapping, splitting, formatting and
//    searching), and a regular expression that no size bounds (a
//    back-reference, a quantified group that holds a quantifier) is refused;
//    a bignum past the number bound ends the input (boundStop);
//  - after each input the interpreter is set back to the state taken after
//    the harness's set-up (snapshotInterpreter, resetInterpreter).
// checkSandbox() tries the ways out at start and stops the harness when one
// of them creates a file, changes the current folder or closes an output.

#include <tcl.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace fuzz {

// The largest value (bytes of its string form) that a bounded builder makes,
// and the most list elements one command makes (each a Tcl value of its own,
// about 64 bytes).
constexpr Tcl_WideInt tclValueCap = 16 << 20;
constexpr Tcl_WideInt tclElementCap = 1 << 20;
// The most indices of a path into nested lists (`lindex`, `lsearch -index`):
// each index of the path is a step for every item searched.
constexpr Tcl_WideInt tclIndexPathCap = 64;
// The most bytes of the words of one call of a program command together
// (`zk_lib_cell` of 1 MB took 3.5 s).
constexpr Tcl_WideInt tclProductWordsCap = 256 << 10;
// The most steps a matching, mapping, splitting or trimming command may
// take (`[string repeat *a 9]b` against 50 letters took 18 s), and a
// substring search (a plain compare, ten times as cheap a step).
constexpr double tclMatchSteps = 1e8;
constexpr double tclSearchSteps = 1e9;
// Compiling a regular expression: its size counted with its repetitions
// (`[string repeat {a{0,255}} 80]` took 2.3 s and 400 MB), its capturing
// groups and its nesting (1,000 nested groups 9 s, `-about` of 1,500 groups
// 17 s), and the size times the groups and one (32 groups of `a{0,120}`,
// 1.9 s); at these bounds a compile takes about 0.2 s.
constexpr Tcl_WideInt tclPatternCap = 1 << 12;
constexpr int tclPatternGroups = 32;
constexpr int tclPatternDepth = 32;
constexpr double tclPatternWeight = 1 << 16;
// The most digits of a number that an offered command reads or writes (the
// time grows with the square of the digits: 400,000 take 17 s); a bignum of
// more than tclBignumDigits decimal digits made anywhere (a compiled
// expression, an index) ends the input.
constexpr int tclNumberDigits = 10000;
constexpr int tclBignumDigits = 40000;

// Makes `interp` safe (see above); `product` are the program's commands
// (offered whatever the list says), `fileCommands` those of them that take
// file names. Call before the program's commands are snapshot.
void secureInterpreter(Tcl_Interp* interp, const std::vector<std::string>& product,
                       std::initializer_list<const char*> fileCommands = {});

// Bounds the program's commands `product` (those there now, not bounded
// yet): the words of one call together may hold at most tclProductWordsCap
// bytes. Call after the harness registered them, before they are snapshot,
// and again after the program registered commands of its own in an input.
void boundProductCommands(Tcl_Interp* interp, const std::vector<std::string>& product);

// Puts `proc` in the place of the string command `name`; it gets the
// original command's Tcl_CmdInfo as its client data. The original's
// clean-up runs when the new command goes. False when there is no such
// command.
bool wrapCommand(Tcl_Interp* interp, const char* name, Tcl_CmdProc* proc);

// What every input starts from: the interpreter as it is now (the harness
// set up): its namespaces with their commands, variables (array elements
// too), channels and `info script`.
void snapshotInterpreter(Tcl_Interp* interp);
// Sets the interpreter back to the state snapshotInterpreter took.
void resetInterpreter(Tcl_Interp* interp);

// One input's run of the interpreter: fresh bounds (renewLimits), and what the
// input left behind dropped at the end.
struct TclRun
{
    explicit TclRun(Tcl_Interp* interp);
    ~TclRun();
    TclRun(const TclRun&) = delete;
    TclRun& operator=(const TclRun&) = delete;
    Tcl_Interp* interp;
};

// The deepest nesting of brackets a script the harness evaluates itself may
// hold: Tcl's parser recurses for each (32,000 overflow the stack), and
// evaluates at most 1,000 nested commands anyway.
constexpr int tclNestingCap = 1000;
// Whether `script` nests brackets deeper than that (each `[` counts, quoted
// or not, up to its `]`).
bool nestsTooDeep(const std::string& script);

// Evaluates a script with fresh bounds; whether it ran through (a script
// that nests too deeply is refused with an error).
bool evaluate(Tcl_Interp* interp, const std::string& script);

// Tries the ways out of the sandbox, each aimed at a path in the scratch
// folder; stops the process when one creates something there or changes
// the current folder. `extra` are probes of the harness's own commands
// ("%P" stands for the path).
void checkSandbox(Tcl_Interp* interp, const std::string& scratch, std::initializer_list<const char*> extra = {});

// Where FUZZ_SANDBOX_LIST names a file: writes there what the interpreter
// offers, a line each: "tcl NAME [SUBCOMMAND...]" for Tcl's commands (an
// ensemble with its subcommands, the offered commands of a namespace as
// "NS:: NAME..."), "product NAME" for the program's, and "missing NAME" for
// a program command of `product` that is not offered.
void listOffered(Tcl_Interp* interp, const std::vector<std::string>& product);

// Tcl's command count (`info cmdcount`, which inputs are not offered).
long long commandCount(Tcl_Interp* interp);

} // namespace fuzz
