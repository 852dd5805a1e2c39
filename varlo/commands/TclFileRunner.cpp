#include "TclFileRunner.h"

#include "ExitRefusal.h"
#include "TclLocation.h"

#include "foundation/RegularFile.h"
#include "foundation/TclDepth.h"

#include "tcltext/TclGuard.h"
#include "tcltext/TclSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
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
    const ProgramCommands own(interp);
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
    const std::vector<TclDirectCommand>* direct;
    int errorLine = 0; // the file's line of a failure
};

// Bytes that may stand in a word needing no substitution: not `$[]{}"\;`,
// no control character (a blank or newline ends the word).
struct PlainBytes {
    bool plain[256];
    PlainBytes()
    {
        for (int c = 0; c < 256; ++c)
            plain[c] = c > 0x20;
        for (unsigned char c : {'$', '[', ']', '{', '}', '"', '\\', ';'})
            plain[c] = false;
    }
};

// The words of the command at `at` (past any blank) when they are plain
// words on one line, up to its newline or the end (`next`).
bool scanPlainCommand(const char* at, const char* end, std::vector<TclWord>& words, const char*& next)
{
    static const PlainBytes bytes;
    words.clear();
    if (*at == '#')
        return false;
    const char* c = at;
    while (c < end && *c != '\n') {
        const char* word = c;
        while (c < end && bytes.plain[static_cast<unsigned char>(*c)])
            ++c;
        if (c == word)
            return false;
        words.push_back({word, int(c - word)});
        while (c < end && (*c == ' ' || *c == '\t'))
            ++c;
        if (c < end && *c != '\n' && !bytes.plain[static_cast<unsigned char>(*c)])
            return false;
    }
    next = c;
    return true;
}

// Finds the word procedure for the command a line names, while that
// command is still the registered object command without execution traces.
// Trace checks are kept until a command goes through Tcl. They ask Tcl's
// `trace` as it is when the run starts; when that is no longer Tcl's own
// (a procedure or alias has client data; the guard's own data is Tcl's
// command still), nothing is called directly.
class DirectCommands
{
public:
    DirectCommands(Tcl_Interp* interp, const std::vector<TclDirectCommand>& table) : interp(interp), table(table)
    {
        if (!Tcl_GetCommandInfo(interp, "::trace", &trace) || !trace.isNativeObjectProc
            || (trace.objClientData && !tcltext::isGuardedCommand(trace)))
            trace.objProc = nullptr;
    }

    ~DirectCommands()
    {
        for (Name& known : names)
            Tcl_DecrRefCount(known.object);
    }

    const TclDirectCommand* find(const TclWord& word)
    {
        if (table.empty() || !trace.objProc)
            return nullptr;
        // A command run by Tcl may have been a granted exit, whose refusal
        // only Tcl's dispatch meets.
        if (refusalUnknown) {
            refused = commandsRefusedAfterExit(interp);
            refusalUnknown = false;
        }
        if (refused)
            return nullptr;
        Name& name = nameOf(word);
        // The name's object keeps Tcl's resolution while no command changes.
        const Tcl_Command token = Tcl_GetCommandFromObj(interp, name.object);
        Tcl_CmdInfo info;
        if (!token || !Tcl_GetCommandInfoFromToken(token, &info) || !info.isNativeObjectProc)
            return nullptr;
        const TclDirectCommand* found = nullptr;
        for (const TclDirectCommand& entry : table)
            if (entry.objProc == info.objProc && entry.clientData == info.objClientData)
                found = &entry;
        if (!found)
            return nullptr;
        if (name.traced == Unknown)
            name.traced = hasExecutionTraces(name.object) ? Yes : No;
        return name.traced == No ? found : nullptr;
    }

    // A command run by Tcl may have changed commands or traces.
    void forget()
    {
        for (Name& known : names)
            known.traced = Unknown;
        refusalUnknown = true;
    }

private:
    enum Traced { Unknown, Yes, No };
    struct Name {
        Tcl_Obj* object;
        Traced traced;
    };

    Name& nameOf(const TclWord& word)
    {
        for (Name& known : names) {
            int length = 0;
            const char* text = Tcl_GetStringFromObj(known.object, &length);
            if (length == word.length && std::memcmp(text, word.text, size_t(length)) == 0)
                return known;
        }
        if (names.size() == 8) {
            Tcl_DecrRefCount(names.back().object);
            names.pop_back();
        }
        Tcl_Obj* object = Tcl_NewStringObj(word.text, word.length);
        Tcl_IncrRefCount(object);
        names.push_back({object, Unknown});
        return names.back();
    }

    bool hasExecutionTraces(Tcl_Obj* name) const
    {
        Tcl_Obj* words[4] = {Tcl_NewStringObj("trace", -1), Tcl_NewStringObj("info", -1),
                             Tcl_NewStringObj("execution", -1), name};
        for (int i = 0; i < 3; ++i)
            Tcl_IncrRefCount(words[i]);
        const int code = trace.objProc(trace.objClientData, interp, 4, words);
        for (int i = 0; i < 3; ++i)
            Tcl_DecrRefCount(words[i]);
        int length = 0;
        Tcl_GetStringFromObj(Tcl_GetObjResult(interp), &length);
        Tcl_ResetResult(interp);
        return code != TCL_OK || length > 0;
    }

    Tcl_Interp* interp;
    const std::vector<TclDirectCommand>& table;
    Tcl_CmdInfo trace;
    std::vector<Name> names;
    bool refusalUnknown = true;
    bool refused = false;
};

// A failing direct call's trace, as Tcl logs a command it invoked: its
// words as a list.
void logCommand(Tcl_Interp* interp, const std::vector<TclWord>& words)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (const TclWord& word : words)
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(word.text, word.length));
    int length = 0;
    const char* text = Tcl_GetStringFromObj(list, &length);
    Tcl_LogCommandInfo(interp, text, text, length);
    Tcl_DecrRefCount(list);
}

// The file's commands, run as the body of a command so that their codes
// reach the caller as those of `source` do.
int runCommands(ClientData data, Tcl_Interp* interp, int, Tcl_Obj* const*)
{
    FileText& file = *static_cast<FileText*>(data);
    // A text that Tcl's parser could not take runs no command at all.
    if (const int deep = tclTextTooDeepLine(QByteArray::fromRawData(file.script, int(file.end - file.script))))
        return refuseTooDeepTcl(interp, deep, QString::fromUtf8(*file.path));
    DirectCommands direct(interp, *file.direct);
    int code = TCL_OK;
    // The line at `counted`, which the commands run learn as theirs.
    int line = 1;
    const TclFilePosition position(interp, *file.path, &line);
    const char* counted = file.script;
    std::vector<Tcl_Obj*> objects;
    std::vector<TclWord> words;
    words.reserve(16);
    Tcl_Parse parse;
    for (const char* at = file.script; at < file.end && code == TCL_OK;) {
        while (at < file.end && (*at == ' ' || *at == '\t' || *at == '\n')) {
            if (*at == '\n') {
                ++line;
                counted = at + 1;
            }
            ++at;
        }
        if (at == file.end)
            break;
        const char* next = nullptr;
        if (scanPlainCommand(at, file.end, words, next)) {
            if (const TclDirectCommand* command = direct.find(words[0])) {
                Tcl_ResetResult(interp);
                code = command->wordProc(command->clientData, interp, int(words.size()), words.data());
                if (code == TCL_ERROR) {
                    logCommand(interp, words);
                    Tcl_SetErrorLine(interp, line);
                }
            } else {
                for (const TclWord& word : words) {
                    Tcl_Obj* object = Tcl_NewStringObj(word.text, word.length);
                    Tcl_IncrRefCount(object);
                    objects.push_back(object);
                }
                code = invoke(interp, objects);
                direct.forget();
                if (code == TCL_ERROR)
                    Tcl_SetErrorLine(interp, line);
            }
            at = next;
            continue;
        }
        if (Tcl_ParseCommand(interp, at, int(file.end - at), 0, &parse) != TCL_OK) {
            const char* start = parse.commandStart >= at && parse.commandStart < file.end ? parse.commandStart : at;
            line += linesIn(counted, start);
            code = TCL_ERROR;
            Tcl_SetErrorLine(interp, line);
            break;
        }
        next = parse.commandStart + parse.commandSize;
        if (parse.numWords > 0) {
            line += linesIn(counted, parse.commandStart);
            counted = parse.commandStart;
            direct.forget();
            if (plainWords(parse, objects)) {
                code = invoke(interp, objects);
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
        // Newlines inside the command (continued lines, bodies).
        line += linesIn(counted, next);
        counted = next;
        at = next;
    }
    if (code == TCL_ERROR) {
        file.errorLine = Tcl_GetErrorLine(interp);
        Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (file \"%s\" line %d)", file.path->constData(),
                                                       file.errorLine));
    }
    return code;
}

} // namespace

int runTclFile(Tcl_Interp* interp, const QString& path, const std::vector<TclDirectCommand>& direct,
               const std::function<void(int lines)>& linesRead)
{
    const QByteArray native = path.toUtf8();
    ObjRef pathObj(Tcl_NewStringObj(native.constData(), native.size()));
    // Read once through the file routine: the text read is the text run.
    QByteArray bytes;
    QString reason;
    if (!readRegularFile(path, maxTclFileBytes, &bytes, &reason)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't read file \"%s\": %s", native.constData(),
                                               reason.toUtf8().constData()));
        return TCL_ERROR;
    }
    std::string text;
    const bool decoded = tcltext::sourceText(interp, bytes.constData(), std::size_t(bytes.size()), "utf-8", &text);
    bytes.clear();
    if (!decoded)
        return TCL_ERROR;

    const int length = int(text.size());
    const char* script = text.data();
    if (linesRead)
        linesRead(int(std::count(text.begin(), text.end(), '\n')) + 1);
    FileText file {script, script + length, &native, &direct};

    Tcl_Obj* previousScript = setScriptName(interp, nullptr);
    setScriptName(interp, pathObj.obj);
    Tcl_ResetResult(interp);

    // A command of its own for the run, deleted right after, called from a
    // script: its frame is there for the commands the run invokes itself
    // (`info frame` asked where no frame is ends the program in Tcl 8.6).
    static const char* const runner = "::tcl::zk_run_file";
    Tcl_CreateObjCommand(interp, runner, runCommands, &file, nullptr);
    const int code = Tcl_EvalEx(interp, runner, -1, TCL_EVAL_GLOBAL);
    // The failing line is the file's, not the calling script's.
    if (code == TCL_ERROR && file.errorLine > 0)
        Tcl_SetErrorLine(interp, file.errorLine);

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
