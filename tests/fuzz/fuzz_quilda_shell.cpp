// Quilda's shell commands on a script: cell-library items (zk_lib_cell,
// zk_lib_ip), templates and the other settings. The script is parsed like
// Tcl but not evaluated (substitutions stay text), and each command's
// procedure is called directly; "set"
// stores a variable (ZkPinInfo, ZkPortInfo). Commands that read or write
// files are skipped. A line "----" ends the script: what follows is a
// netlist, read by zkm_read with the settings made.
#include <cstring>
#include <string>
#include <vector>

#include "QuildaFuzzSupport.h"
#include "tcltext/TclNesting.h"

namespace {

Tcl_Interp* interp = nullptr;

const TclProcRow* command(const char* name)
{
    static const char* const skipped[] = {"zkm_readCDL", "zkm_script",  "zkm_read", "zkm_genZkFiles",
                                          "zkm_genVerilog", "zkm_addLib", "zkm_genDot", "zkm_help", "help"};
    for (const char* s : skipped) {
        if (std::strcmp(s, name) == 0)
            return nullptr;
    }
    for (const TclProcRow* row = tcl_procs; row->name; ++row) {
        if (std::strcmp(row->name, name) == 0)
            return row;
    }
    return nullptr;
}

void runCommand(const std::vector<std::string>& words)
{
    if (words.empty())
        return;
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    if (words[0] == "set") {
        if (argc == 3)
            Tcl_SetVar(interp, argv[1], argv[2], TCL_GLOBAL_ONLY);
        return;
    }
    if (const TclProcRow* row = command(argv[0]))
        row->proc(row->clientData, interp, argc, argv.data());
}

// The text of a word: braced and plain words as they stand, quoted ones
// with their backslash sequences replaced; substitutions stay text.
std::string wordText(const Tcl_Token* word)
{
    const std::string raw(word->start, static_cast<std::size_t>(word->size));
    if (word->type == TCL_TOKEN_SIMPLE_WORD && word->numComponents == 1)
        return std::string(word[1].start, static_cast<std::size_t>(word[1].size));
    int count = 0;
    const char** items = nullptr;
    std::string text = raw;
    if (Tcl_SplitList(nullptr, raw.c_str(), &count, &items) == TCL_OK) {
        if (count == 1)
            text = items[0];
        Tcl_Free(reinterpret_cast<char*>(items));
    }
    return text;
}

// Runs the commands of the script, parsed like Tcl but not evaluated. One
// nested too deep for Tcl's parser runs nothing: Quilda refuses such a
// script file (tclScriptAccepted) before Tcl reads it.
void runScript(const std::string& script)
{
    if (tcltext::tclTooDeepLine(script.data(), script.size()) > 0)
        return;
    const char* at = script.c_str();
    const char* const end = at + script.size();
    while (at < end) {
        Tcl_Parse parse;
        if (Tcl_ParseCommand(nullptr, at, static_cast<int>(end - at), 0, &parse) != TCL_OK) {
            const char* line = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            at = line ? line + 1 : end;
            continue;
        }
        std::vector<std::string> words;
        const Tcl_Token* token = parse.tokenPtr;
        for (int i = 0; i < parse.numWords; ++i) {
            words.push_back(wordText(token));
            token += token->numComponents + 1;
        }
        const char* next = parse.commandStart + parse.commandSize;
        Tcl_FreeParse(&parse);
        runCommand(words);
        if (next <= at)
            break;
        at = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    interp = fuzz::quildaInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = fuzz::splitParts(input, "----");
    fuzz::quildaRun(interp, [&] {
        Tcl_UnsetVar(interp, "ZkPinInfo", TCL_GLOBAL_ONLY);
        Tcl_UnsetVar(interp, "ZkPortInfo", TCL_GLOBAL_ONLY);
        runScript(parts[0]);
        if (parts.size() > 1) {
            const std::string path = fuzz::scratchPath("shell.v");
            fuzz::writeFile(path, parts[1]);
            const char* argv[] = {"zkm_read", path.c_str()};
            zkm_cmd_read(&g_api, interp, 2, argv);
        }
    });
    return 0;
}
