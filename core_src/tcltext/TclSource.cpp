#include "tcltext/TclSource.h"

#include "tcltext/TclInternals.h"
#include "tcltext/TclNesting.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace tcltext {

namespace {

// What `source` does once the file's commands ran: a `return` at the
// file's top ends the file with the return's code; an error names the
// file (at most 150 characters of its name, as Tcl's own does) and line.
int finished(Tcl_Interp* interp, int code, Tcl_Obj* path)
{
    if (code == TCL_RETURN)
        return TclUpdateReturnInfo(reinterpret_cast<Interp*>(interp));
    if (code == TCL_ERROR) {
        int length = 0;
        const char* name = Tcl_GetStringFromObj(path, &length);
        const int limit = 150;
        const bool overflow = length > limit;
        Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (file \"%.*s%s\" line %d)", overflow ? limit : length,
                                                       name, overflow ? "..." : "", Tcl_GetErrorLine(interp)));
    }
    return code;
}

// Makes `path` the script file for the text evaluated next, marked as a
// file's so that its frames name it; returns the one it replaces.
Tcl_Obj* enterFile(Tcl_Interp* interp, Tcl_Obj* path)
{
    Interp* in = reinterpret_cast<Interp*>(interp);
    Tcl_Obj* previous = in->scriptFile;
    in->scriptFile = path;
    Tcl_IncrRefCount(path);
    in->evalFlags |= TCL_EVAL_FILE;
    return previous;
}

// Puts back the script file of before (the file's commands may have set
// another meanwhile).
void leaveFile(Tcl_Interp* interp, Tcl_Obj* previous)
{
    Interp* in = reinterpret_cast<Interp*>(interp);
    in->evalFlags &= ~TCL_EVAL_FILE;
    if (in->scriptFile)
        Tcl_DecrRefCount(in->scriptFile);
    in->scriptFile = previous;
}

int sourceDone(ClientData data[], Tcl_Interp* interp, int code)
{
    Tcl_Obj* path = static_cast<Tcl_Obj*>(data[1]);
    Tcl_Obj* script = static_cast<Tcl_Obj*>(data[2]);
    leaveFile(interp, static_cast<Tcl_Obj*>(data[0]));
    code = finished(interp, code, path);
    Tcl_DecrRefCount(script);
    Tcl_DecrRefCount(path);
    return code;
}

// No byte from 0x80, no NUL, carriage return or ^Z: the text is the same
// in UTF-8 as Tcl reads it.
bool asciiText(const char* bytes, std::size_t size)
{
    if (size == 0)
        return true;
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= static_cast<unsigned char>(bytes[i]);
    return !(seen & 0x8080808080808080u) && !std::memchr(bytes, '\r', size) && !std::memchr(bytes, '\x1a', size)
        && !std::memchr(bytes, '\0', size);
}

} // namespace

bool sourceText(Tcl_Interp* interp, const char* bytes, std::size_t size, const char* encoding, std::string* text)
{
    text->clear();
    // Decoded, a byte takes up to three (a NUL two): the text must stay
    // within what one Tcl value holds, or Tcl would end the process.
    bool fits = size <= std::size_t(INT_MAX) / 3;
    if (!fits && size <= std::size_t(INT_MAX)) {
        fits = true;
        for (std::size_t i = 0; i < size && fits; ++i)
            fits = static_cast<signed char>(bytes[i]) > 0;
    }
    if (!fits) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("max size for a Tcl value exceeded", -1));
        return false;
    }
    Tcl_Encoding chosen = nullptr;
    if (encoding && !(chosen = Tcl_GetEncoding(interp, encoding)))
        return false;
    // ASCII is its own UTF-8 (the files of a chip and a netlist mostly are).
    if (std::strcmp(Tcl_GetEncodingName(chosen), "utf-8") == 0 && asciiText(bytes, size)) {
        if (chosen)
            Tcl_FreeEncoding(chosen);
        text->assign(bytes, size);
        return true;
    }
    Tcl_DString decoded;
    Tcl_ExternalToUtfDString(chosen, bytes, int(size), &decoded);
    if (chosen)
        Tcl_FreeEncoding(chosen);
    const char* at = Tcl_DStringValue(&decoded);
    std::size_t length = std::size_t(Tcl_DStringLength(&decoded));
    if (const void* end = std::memchr(at, '\x1a', length))
        length = std::size_t(static_cast<const char*>(end) - at);
    std::size_t from = length >= 3 && std::memcmp(at, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
    text->reserve(length - from);
    for (; from < length; ++from) {
        if (at[from] != '\r') {
            text->push_back(at[from]);
            continue;
        }
        text->push_back('\n');
        if (from + 1 < length && at[from + 1] == '\n')
            ++from;
    }
    Tcl_DStringFree(&decoded);
    return true;
}

int evalFileText(Tcl_Interp* interp, const char* path, const char* bytes, std::size_t size, const char* encoding,
                 int* tooDeepLine)
{
    std::string text;
    if (tooDeepLine)
        *tooDeepLine = 0;
    if (!sourceText(interp, bytes, size, encoding, &text))
        return TCL_ERROR;
    if (const int deep = tclTooDeepLine(text.data(), text.size())) {
        if (tooDeepLine)
            *tooDeepLine = deep;
        return refuseTooDeep(interp, deep, path, "file");
    }
    Tcl_Obj* name = Tcl_NewStringObj(path, -1);
    Tcl_IncrRefCount(name);
    Tcl_Obj* previous = enterFile(interp, name);
    int code = Tcl_EvalEx(interp, text.data(), int(text.size()), 0);
    leaveFile(interp, previous);
    code = finished(interp, code, name);
    Tcl_DecrRefCount(name);
    return code;
}

int evalFileTextNR(Tcl_Interp* interp, Tcl_Obj* path, const std::string& text)
{
    if (const int deep = tclTooDeepLine(text.data(), text.size()))
        return refuseTooDeep(interp, deep, Tcl_GetString(path), "file");
    Tcl_Obj* script = Tcl_NewStringObj(text.data(), int(text.size()));
    Tcl_IncrRefCount(script);
    Tcl_IncrRefCount(path);
    Tcl_Obj* previous = enterFile(interp, path);
    Tcl_NRAddCallback(interp, sourceDone, previous, path, script, nullptr);
    return Tcl_NREvalObj(interp, script, 0);
}

int refuseTooDeep(Tcl_Interp* interp, int line, const char* file, const char* what)
{
    const std::string reason = tclNestingReason() + "; the " + what + " is not evaluated";
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(reason.data(), int(reason.size())));
    if (file)
        Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (file \"%s\" line %d)", file, line));
    Tcl_SetErrorLine(interp, line);
    return TCL_ERROR;
}

} // namespace tcltext
