#include "TclFileRunner.h"

#include <vector>

namespace {

struct ObjRef {
    explicit ObjRef(Tcl_Obj* o) : obj(o) { Tcl_IncrRefCount(obj); }
    ~ObjRef() { Tcl_DecrRefCount(obj); }
    ObjRef(const ObjRef&) = delete;
    ObjRef& operator=(const ObjRef&) = delete;
    Tcl_Obj* obj;
};

// Evaluates `words` (each given a reference) and drops them.
int invoke(Tcl_Interp* interp, std::vector<Tcl_Obj*>& words)
{
    const int code = Tcl_EvalObjv(interp, int(words.size()), words.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : words)
        Tcl_DecrRefCount(word);
    words.clear();
    return code;
}

// The words of a parsed command when none needs substituting.
bool plainWords(const Tcl_Parse& parse, std::vector<Tcl_Obj*>& words)
{
    const Tcl_Token* token = parse.tokenPtr;
    for (int w = 0; w < parse.numWords; ++w) {
        if (token->type != TCL_TOKEN_SIMPLE_WORD) {
            for (Tcl_Obj* word : words)
                Tcl_DecrRefCount(word);
            words.clear();
            return false;
        }
        Tcl_Obj* word = Tcl_NewStringObj(token[1].start, token[1].size);
        Tcl_IncrRefCount(word);
        words.push_back(word);
        token += token->numComponents + 1;
    }
    return true;
}

int linesIn(const char* from, const char* to)
{
    int n = 0;
    for (const char* c = from; c < to; ++c)
        n += *c == '\n';
    return n;
}

// Sets `info script`; returns the name it had.
Tcl_Obj* setScriptName(Tcl_Interp* interp, Tcl_Obj* name)
{
    Tcl_Obj* saved = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(saved);
    Tcl_Obj* words[3] = {Tcl_NewStringObj("info", -1), Tcl_NewStringObj("script", -1), name};
    Tcl_IncrRefCount(words[0]);
    Tcl_IncrRefCount(words[1]);
    Tcl_Obj* previous = nullptr;
    if (Tcl_EvalObjv(interp, name ? 3 : 2, words, TCL_EVAL_GLOBAL) == TCL_OK && !name) {
        previous = Tcl_GetObjResult(interp);
        Tcl_IncrRefCount(previous);
    }
    Tcl_DecrRefCount(words[0]);
    Tcl_DecrRefCount(words[1]);
    Tcl_SetObjResult(interp, saved);
    Tcl_DecrRefCount(saved);
    return previous;
}

struct FileText {
    const char* script;
    const char* end;
    const QByteArray* path;
};

// The file's commands, run as the body of a command so that their codes
// reach the caller as those of `source` do.
int runCommands(ClientData data, Tcl_Interp* interp, int, Tcl_Obj* const*)
{
    const FileText& file = *static_cast<const FileText*>(data);
    int code = TCL_OK;
    int line = 1;
    const char* counted = file.script;
    std::vector<Tcl_Obj*> words;
    Tcl_Parse parse;
    for (const char* at = file.script; at < file.end && code == TCL_OK;) {
        if (Tcl_ParseCommand(interp, at, int(file.end - at), 0, &parse) != TCL_OK) {
            const char* start = parse.commandStart >= at && parse.commandStart < file.end ? parse.commandStart : at;
            line += linesIn(counted, start);
            code = TCL_ERROR;
            Tcl_SetErrorLine(interp, line);
            break;
        }
        const char* next = parse.commandStart + parse.commandSize;
        if (parse.numWords > 0) {
            line += linesIn(counted, parse.commandStart);
            counted = parse.commandStart;
            if (plainWords(parse, words)) {
                code = invoke(interp, words);
                if (code == TCL_ERROR)
                    Tcl_SetErrorLine(interp, line);
            } else {
                // Compiled, as `source` compiles it: an error in a body
                // gets the body's own line.
                Tcl_Obj* command = Tcl_NewStringObj(parse.commandStart, parse.commandSize);
                Tcl_IncrRefCount(command);
                code = Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
                Tcl_DecrRefCount(command);
                if (code == TCL_ERROR)
                    Tcl_SetErrorLine(interp, line + Tcl_GetErrorLine(interp) - 1);
            }
        }
        Tcl_FreeParse(&parse);
        at = next;
    }
    if (code == TCL_ERROR)
        Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (file \"%s\" line %d)", file.path->constData(),
                                                       Tcl_GetErrorLine(interp)));
    return code;
}

} // namespace

int runTclFile(Tcl_Interp* interp, const QString& path)
{
    const QByteArray native = path.toUtf8();
    ObjRef pathObj(Tcl_NewStringObj(native.constData(), native.size()));
    Tcl_Channel channel = Tcl_FSOpenFileChannel(interp, pathObj.obj, "r", 0644);
    if (!channel) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't read file \"%s\": %s", native.constData(),
                                               Tcl_PosixError(interp)));
        return TCL_ERROR;
    }
    Tcl_SetChannelOption(interp, channel, "-eofchar", "\32 {}");
    ObjRef text(Tcl_NewObj());
    if (Tcl_ReadChars(channel, text.obj, -1, 0) < 0) {
        Tcl_Close(interp, channel);
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't read file \"%s\": %s", native.constData(),
                                               Tcl_PosixError(interp)));
        return TCL_ERROR;
    }
    if (Tcl_Close(interp, channel) != TCL_OK)
        return TCL_ERROR;

    int length = 0;
    const char* script = Tcl_GetStringFromObj(text.obj, &length);
    FileText file {script, script + length, &native};
    // A byte-order mark (U+FEFF, three bytes in Tcl's UTF-8) is no text.
    if (length >= 3 && static_cast<unsigned char>(script[0]) == 0xEF
        && static_cast<unsigned char>(script[1]) == 0xBB && static_cast<unsigned char>(script[2]) == 0xBF)
        file.script += 3;

    Tcl_Obj* previousScript = setScriptName(interp, nullptr);
    setScriptName(interp, pathObj.obj);
    Tcl_ResetResult(interp);

    // A command of its own for the run, deleted right after.
    static const char* const runner = "::tcl::zk_run_file";
    Tcl_CreateObjCommand(interp, runner, runCommands, &file, nullptr);
    Tcl_Obj* word = Tcl_NewStringObj(runner, -1);
    Tcl_IncrRefCount(word);
    const int code = Tcl_EvalObjv(interp, 1, &word, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(word);

    Tcl_Obj* saved = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(saved);
    Tcl_Obj* options = Tcl_GetReturnOptions(interp, code);
    Tcl_IncrRefCount(options);
    Tcl_DeleteCommand(interp, runner);
    setScriptName(interp, previousScript ? previousScript : Tcl_NewObj());
    if (previousScript)
        Tcl_DecrRefCount(previousScript);
    Tcl_SetReturnOptions(interp, options);
    Tcl_DecrRefCount(options);
    Tcl_SetObjResult(interp, saved);
    Tcl_DecrRefCount(saved);
    return code;
}
