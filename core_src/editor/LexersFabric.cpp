/*
 * Builds the table of language descriptions that gives an editor its lexer name and word lists.
 * The constant arrays become string lists through wordList, initLexers pairs each list with a set
 * number and files the result in lexersMap under its name, and the two lookups then only read that
 * map. The constructor fills the map and nothing here changes it later, so one const object can
 * serve many callers, who get copies of the entries. A lookup without a match ends at the
 * "default" entry.
 */
#include "LexersFabric.h"

#include <QFileInfo>

namespace {
// Two spellings are listed; "Error" with one capital is in no set.
const char* const kConsoleErrors[] = {
    "error", "ERROR"
};

const char* const kConsoleWarnings[] = {
    "warning", "WARNING"
};

const char* const kConsoleProgress[] = {
    "STARTING", "STARTED", "FINISHED", "OK"
};

// Verilog and SystemVerilog words share this table, since one description serves both the v and sv
// suffixes. In a plain .v file, words such as logic, bit or interface therefore count as keywords
// too.
const char* const kVerilogKeywords[] = {
    "always", "assign", "automatic", "begin", "case", "casex", "casez", "cell", "config",
    "deassign", "default", "defparam", "design", "disable", "edge", "else", "end", "endcase",
    "endconfig", "endfunction", "endgenerate", "endmodule", "endprimitive", "endspecify",
    "endtable", "endtask", "event", "for", "force", "forever", "fork", "function", "generate",
    "genvar", "highz0", "highz1", "if", "ifnone", "incdir", "include", "initial", "inout",
    "input", "instance", "integer", "join", "large", "liblist", "library", "localparam",
    "macromodule", "medium", "module", "negedge", "output", "parameter", "posedge",
    "primitive", "pull0", "pull1", "real", "realtime", "reg", "release", "repeat", "rtran",
    "rtranif0", "rtranif1", "scalared", "showcancelled", "signed", "small", "specify",
    "specparam", "strong0", "strong1", "supply0", "supply1", "table", "task", "time", "tri",
    "tri0", "tri1", "triand", "trior", "trireg", "unsigned", "use", "vectored", "wait", "wand",
    "weak0", "weak1", "while", "wire", "wor", "accept_on", "export", "ref", "alias", "extends",
    "restrict", "always_comb", "extern", "return", "always_ff", "final", "s_always",
    "always_latch", "first_match", "s_eventually", "assert", "foreach", "s_nexttime", "assume",
    "forkjoin", "s_until", "before", "global", "s_until_with", "bind", "iff", "sequence",
    "bins", "ignore_bins", "shortint", "binsof", "illegal_bins", "shortreal", "bit", "implies",
    "solve", "break", "import", "static", "byte", "inside", "string", "chandle", "int",
    "strong", "checker", "interface", "struct", "class", "intersect", "super", "clocking",
    "join_any", "sync_accept_on", "const", "join_none", "sync_reject_on", "constraint", "let",
    "tagged", "context", "local", "this", "continue", "logic", "throughout", "cover",
    "longint", "timeprecision", "covergroup", "matches", "timeunit", "coverpoint", "modport",
    "type", "cross", "new", "typedef", "dist", "nexttime", "union", "do", "null", "unique",
    "endchecker", "package", "unique0", "endclass", "packed", "until", "endclocking",
    "priority", "until_with", "endgroup", "program", "untyped", "endinterface", "property",
    "var", "endpackage", "protected", "virtual", "endprogram", "pure", "void", "endproperty",
    "rand", "wait_order", "endsequence", "randc", "weak", "enum", "randcase", "wildcard",
    "eventually", "randsequence", "with", "expect", "reject_on", "within"
};

// rtran, rtranif0 and rtranif1 stand in the keyword table as well, so changing how they are
// treated means touching both arrays.
const char* const kVerilogGates[] = {
    "and", "buf", "bufif0", "bufif1", "nand", "nor", "not", "notif0", "notif1", "or",
    "pulldown", "pullup", "xnor", "xor", "nmos", "pmos", "rcmos", "rnmos", "rpmos", "rtran",
    "rtranif0", "rtranif1", "cmos"
};

// Operator words such as and, mod and sll are part of this table; initLexers fills no separate
// operator set (number 1) for VHDL.
const char* const kVhdlKeywords[] = {
    "access", "after", "alias", "all", "architecture", "array", "assert", "attribute", "begin",
    "block", "body", "buffer", "bus", "case", "converse", "component", "configuration",
    "constant", "designated_subtype", "disconnect", "downto", "else", "elsif", "end", "entity",
    "exit", "file", "for", "force", "function", "generate", "generic", "group", "guarded",
    "if", "impure", "in", "index", "inertial", "inout", "is", "label", "library", "linkage",
    "literal", "loop", "map", "new", "next", "null", "of", "on", "open", "others", "out",
    "package", "port", "postponed", "procedure", "process", "pure", "range", "record",
    "register", "reject", "report", "return", "select", "severity", "shared", "signal",
    "subtype", "then", "to", "transport", "type", "unaffected", "units", "until", "use",
    "variable", "wait", "when", "while", "with", "assume", "assume_guarantee", "context",
    "cover", "default", "fairness", "parameter", "private", "property", "protect", "protected",
    "reflect", "release", "restrict", "restrict_guarantee", "sequence", "strong", "value",
    "view", "vmode", "vprop", "vunit", "and", "nand", "nor", "not", "or", "xnor", "xor", "mod",
    "rem", "abs", "sll", "srl", "sla", "sra", "rol", "ror"
};

// Listed without the leading tick. range is also in the keyword table, so it belongs to sets 0 and
// 2.
const char* const kVhdlAttributes[] = {
    "high", "low", "left", "right", "range", "reverse_range", "length", "event", "active",
    "last_event", "last_active", "last_value", "delayed", "stable", "quiet", "transaction"
};

// These come from several packages, for example readline from textio and to_integer from
// numeric_std. A word list knows nothing of use clauses, so they are in the set whether or not a
// file uses the package.
const char* const kVhdlFunctions[] = {
    "now", "readline", "read", "writeline", "write", "endfile", "resolved", "to_bit",
    "to_bitvector", "to_stdulogic", "to_stdlogicvector", "to_stdulogicvector", "to_x01",
    "to_x01z", "to_UX01", "rising_edge", "falling_edge", "is_x", "shift_left", "shift_right",
    "rotate_left", "rotate_right", "resize", "to_integer", "to_unsigned", "to_signed",
    "to_string", "to_bstring", "to_binarystring", "to_ostring", "to_octalstring", "to_hstring",
    "to_hexstring", "std_match", "to_01"
};

const char* const kVhdlPackages[] = {
    "std", "ieee", "work", "standard", "textio", "std_logic_1164", "std_logic_arith",
    "std_logic_misc", "std_logic_signed", "std_logic_textio", "std_logic_unsigned",
    "numeric_bit", "numeric_std", "math_complex", "math_real", "vital_primitives",
    "vital_timing"
};

const char* const kVhdlTypes[] = {
    "boolean", "boolean_vector", "bit", "character", "severity_level", "integer",
    "integer_vector", "real", "real_vector", "time", "time_vector", "delay_length", "natural",
    "positive", "string", "bit_vector", "file_open_kind", "file_open_status", "line", "text",
    "side", "width", "std_ulogic", "std_ulogic_vector", "std_logic", "std_logic_vector", "X01",
    "X01Z", "UX01", "UX01Z", "unsigned", "signed"
};

// Tcl commands, names from the Tcl C library and a block of zk_ and zkn_ words share this table,
// so they all land in keyword set 0 and cannot be told apart by set number.
const char* const kTclWords[] = {
    "Tcl_DumpActiveMemory", "Tcl_StandardChannels", "TCL_MEM_DEBUG", "Tcl", "expr", "filename",
    "library", "tclsh", "tcltest", "tclvars", "binary", "format", "re_syntax", "regexp",
    "regsub", "scan", "string", "subst", "concat", "join", "lindex", "linsert", "list",
    "llength", "lrange", "lreplace", "lsearch", "lsort", "split", "after", "break", "catch",
    "continue", "error", "eval", "for", "foreach", "if", "return", "switch", "update",
    "uplevel", "vwait", "while", "append", "array", "global", "incr", "lappend", "lset",
    "namespace", "proc", "rename", "set", "trace", "unset", "upvar", "variable", "close",
    "eof", "fblocked", "fconfigure", "fcopy", "file", "fileevent", "flush", "gets", "open",
    "puts", "read", "seek", "socket", "tell", "load", "loadTk", "package", "pkg::create",
    "pkg_mkIndex", "source", "bgerror", "history", "info", "interp", "memory", "unknown",
    "encoding", "http", "msgcat", "cd", "clock", "exec", "exit", "glob", "pid", "pwd", "time",
    "dde", "registry", "resource", "Tcl_AppInit", "Tcl_CallWhenDeleted", "Tcl_CreateInterp",
    "Tcl_CreateSlave", "Tcl_Exit", "Tcl_FindExecutable", "Tcl_GetVersion", "Tcl_Init",
    "Tcl_InitStubs", "Tcl_Interp", "Tcl_PkgRequire", "Tcl_SourceRCFile", "Tcl_StaticPackage",
    "Tcl_Main", "Tcl_Alloc", "Tcl_SetAssocData", "Tcl_Concat", "Tcl_DString",
    "Tcl_GetEncoding", "Tcl_GetIndexFromObj", "Tcl_GetInt", "Tcl_InitHashTable",
    "Tcl_Preserve", "Tcl_PrintDouble", "Tcl_RegExpMatch", "Tcl_SplitList", "Tcl_SplitPath",
    "Tcl_StringMatch", "Tcl_UtfToUpper", "Tcl_UniCharIsAlpha", "Utf", "Tcl_WrongNumArgs",
    "Tcl_StackChannel", "Tcl_CreateChannel", "Tcl_CreateChannelHandler",
    "Tcl_CreateCloseHandler", "Tcl_CreateFileHandler", "Tcl_FSRegister", "Tcl_GetOpenFile",
    "Tcl_GetStdChannel", "Tcl_OpenFileChannel", "Tcl_OpenTcpClient", "Tcl_AsyncCreate",
    "Tcl_CreateTimerHandler", "Tcl_DoOneEvent", "Tcl_DoWhenIdle", "Notifier", "Tcl_Sleep",
    "Thread", "Tcl_BooleanObj", "Tcl_ByteArrayObj", "Tcl_DoubleObj", "Tcl_IntObj",
    "Tcl_ListObj", "Tcl_NewObj", "Tcl_RegisterObjType", "Tcl_StringObj", "Tcl_AllowExceptions",
    "Tcl_Backslash", "Tcl_CommandComplete", "Tcl_Eval", "Tcl_ExprLong", "Tcl_ExprLongObj",
    "Tcl_ParseCommand", "Tcl_RecordAndEvalObj", "Tcl_RecordAndEval", "Tcl_SetRecursionLimit",
    "Tcl_SubstObj", "Tcl_AddErrorInfo", "Tcl_BackgroundError", "Tcl_CreateCommand",
    "Tcl_CreateMathFunc", "Tcl_CreateObjCommand", "Tcl_Panic", "Tcl_SaveResult",
    "Tcl_SetErrno", "Tcl_SetResult", "Tcl_CreateTrace", "Tcl_LinkVar", "Tcl_SetVar",
    "Tcl_TraceCommand", "Tcl_TraceVar", "Tcl_UpVar", "Tcl_Access", "Tcl_DetachPids",
    "Tcl_PutEnv", "Tcl_GetCwd", "Tcl_GetHostName", "Tcl_GetTime", "Tcl_MacSetEventProc",
    "Tcl_SignalId", "Tcl_TranslateFileName", "dummy", "zk_init", "zk_quit", "zk_set_param",
    "zk_get", "zk_fun", "zk_set_list", "zk_set_flag", "zk_lib_cell", "zk_inst", "zk_lab",
    "zk_i", "zk_place", "zk_place_io", "zk_box", "zk_cell2mem", "zk_cfm", "zk_spi",
    "zk_map_inst", "zk_name", "zk_m", "zkn_ckt_init", "zkn_pin", "zkn_i", "zkn_res",
    "zkn_ckt_set_gnd", "zkn_ckt_set_vdd", "zkn_alias", "zk_ckt_init", "zk_ckt_destroy",
    "zk_ckt_set_gnd", "zk_ckt_set_vdd", "zk_pin", "zk_write", "zk_read", "zk_fet",
    "zk_fet_param", "zk_cap", "zk_res", "zk_run", "zk_prep", "zk_sp_line", "zk_verify",
    "zk_out_nodes", "zk_iscas", "v_file", "v_"
};

// Taking the array by reference lets the compiler deduce N (2 for kConsoleErrors), so a table can
// grow with no count to keep in step; a plain pointer would lose the length.
template <std::size_t N>
QStringList wordList(const char* const (&words)[N])
{
    QStringList list;
    list.reserve(int(N));
    for (const char* w : words)
        list << QString::fromLatin1(w);
    return list;
}
}

LexersFabric::LexersFabric()
{
    initLexers();
}

// insert replaces an entry with the same key, so each description needs a name of its own.
void LexersFabric::initLexers()
{
    // The numbers are those later passed to getKeyWords, and gaps are allowed: VHDL has 0, 2, 3, 4
    // and 5, so getKeyWords(1) gives an empty list. The first entry gets its name, "default", from
    // the default constructor, and both lookups fall back on that key. It and "console" have no
    // suffixes, so no file name selects them by suffix.
    const Lexer lexers[] = {
        Lexer(),
        Lexer("console", {},
              {{0, wordList(kConsoleErrors)}, {1, wordList(kConsoleWarnings)}, {2, wordList(kConsoleProgress)}}),
        Lexer("verilog", {"v", "sv", "vh", "svh"},
              {{0, wordList(kVerilogKeywords)}, {1, wordList(kVerilogGates)}}),
        Lexer("vhdl", {"vhd", "vhdl"},
              {{0, wordList(kVhdlKeywords)}, {2, wordList(kVhdlAttributes)}, {3, wordList(kVhdlFunctions)},
               {4, wordList(kVhdlPackages)}, {5, wordList(kVhdlTypes)}}),
        Lexer("tcl", {"tcl"}, {{0, wordList(kTclWords)}}),
    };
    for (const Lexer& lexer : lexers)
        lexersMap.insert(lexer.getName(), lexer);
}

Lexer LexersFabric::getLexer(const QString& name) const
{
    auto it = lexersMap.constFind(name);
    if (it != lexersMap.constEnd())
        return it.value();
    // initLexers has inserted "default", so the second argument is a mere stopgap; it would be an
    // equal description without suffixes or words.
    return lexersMap.value(QStringLiteral("default"), Lexer());
}

// For example, "/work/top.tb.sv" gives "sv" and the verilog entry, while "Top.V" gives "V", which
// no list holds, and so the default.
Lexer LexersFabric::getLexerForFile(const QString& file) const
{
    // Taking the file name first keeps a dot in a folder name out of the search: "/a.v/readme" has
    // no suffix.
    const QString fileName = QFileInfo(file).fileName();
    const int dot = fileName.lastIndexOf('.');
    // A name with no dot, or with its last dot at the end, gives an empty suffix, which no
    // description lists. A name such as ".v" has the suffix "v".
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    // QMap iterates in key order: console, default, tcl, verilog, vhdl. The suffix lists do not
    // overlap now; a suffix added to two descriptions would go to the first of these names.
    for (const Lexer& lexer : lexersMap) {
        if (lexer.containsExtension(suffix))
            return lexer;
    }
    return getLexer(QStringLiteral("default"));
}
