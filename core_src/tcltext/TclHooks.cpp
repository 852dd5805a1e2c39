#include "tcltext/TclHooks.h"

#include "tcltext/TclInternals.h"
#include "tcltext/TclMatch.h"
#include "tcltext/TclPatterns.h"

extern "C" {
#include <tclRegexp.h>
}

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set by the program's definitions while the probes run.
thread_local bool matcherCalled = false;
thread_local bool compilerCalled = false;
// Tcl's own functions serve until the program guards an interpreter.
std::atomic<bool> hooking{false};

using RegexpFromObj = Tcl_RegExp (*)(Tcl_Interp*, Tcl_Obj*, int);
using RegexpCompile = Tcl_RegExp (*)(Tcl_Interp*, const char*);

// Tcl's own definitions, after the program's in the dynamic linker's order.
template <class F>
F tclOwn(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

tcltext::RegexpLexer::Syntax syntaxOf(int flags)
{
    if (flags & TCL_REG_QUOTE)
        return tcltext::RegexpLexer::Literal;
    if (flags & TCL_REG_ADVF)
        return tcltext::RegexpLexer::Advanced;
    return flags & TCL_REG_EXTENDED ? tcltext::RegexpLexer::Extended : tcltext::RegexpLexer::Basic;
}

// The patterns this thread's compiler was last given that passed, as Tcl
// keeps the last it compiled: Tcl compiles a pattern again when its value
// became another type meanwhile.
struct Passed {
    std::string pattern;
    int flags;
};
constexpr std::size_t passedKept = 32;

// Why the compiler may not be given `pattern`; with `interp`, its error.
bool refused(Tcl_Interp* interp, const char* pattern, std::size_t length, int flags)
{
    // Short patterns without bounds take little whatever they hold.
    if (length <= 64 && !std::memchr(pattern, '{', length))
        return false;
    thread_local std::vector<Passed> passed;
    thread_local std::size_t next = 0;
    for (const Passed& p : passed)
        if (p.flags == flags && p.pattern.size() == length && std::memcmp(p.pattern.data(), pattern, length) == 0)
            return false;
    const std::string reason = tcltext::regexpRefusal(pattern, length, (flags & TCL_REG_EXPANDED) != 0,
                                                      (flags & TCL_REG_NOCASE) != 0, syntaxOf(flags));
    if (reason.empty()) {
        if (passed.size() < passedKept)
            passed.push_back({std::string(pattern, length), flags});
        else
            passed[next++ % passedKept] = {std::string(pattern, length), flags};
        return false;
    }
    if (interp) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't compile regular expression pattern: %s", reason.c_str()));
        Tcl_SetErrorCode(interp, "TCL", "LIMIT", "REGEXP", static_cast<char*>(nullptr));
    }
    return true;
}

} // namespace

extern "C" {

int Tcl_StringCaseMatch(const char* str, const char* pattern, int nocase)
{
    using Own = int (*)(const char*, const char*, int);
    static const Own own = tclOwn<Own>("Tcl_StringCaseMatch");
    matcherCalled = true;
    if (!hooking.load(std::memory_order_relaxed))
        return own(str, pattern, nocase);
    return tcltext::globMatchUtf(str, pattern, nocase != 0);
}

int Tcl_StringMatch(const char* str, const char* pattern)
{
    using Own = int (*)(const char*, const char*);
    static const Own own = tclOwn<Own>("Tcl_StringMatch");
    matcherCalled = true;
    if (!hooking.load(std::memory_order_relaxed))
        return own(str, pattern);
    return tcltext::globMatchUtf(str, pattern, false);
}

int TclUniCharMatch(const Tcl_UniChar* string, int strLen, const Tcl_UniChar* pattern, int ptnLen, int nocase)
{
    using Own = int (*)(const Tcl_UniChar*, int, const Tcl_UniChar*, int, int);
    static const Own own = tclOwn<Own>("TclUniCharMatch");
    matcherCalled = true;
    if (!hooking.load(std::memory_order_relaxed))
        return own(string, strLen, pattern, ptnLen, nocase);
    return tcltext::globMatchUnicode(string, strLen, pattern, ptnLen, nocase != 0);
}

Tcl_RegExp Tcl_GetRegExpFromObj(Tcl_Interp* interp, Tcl_Obj* objPtr, int flags)
{
    static const RegexpFromObj own = tclOwn<RegexpFromObj>("Tcl_GetRegExpFromObj");
    static const Tcl_ObjType* const regexpType = Tcl_GetObjType("regexp");
    compilerCalled = true;
    if (!hooking.load(std::memory_order_relaxed))
        return own(interp, objPtr, flags);
    // Compiled already, with these flags: Tcl takes it from the value.
    const bool compiled = objPtr->typePtr == regexpType
                          && static_cast<TclRegexp*>(objPtr->internalRep.twoPtrValue.ptr1)->flags == flags;
    if (!compiled) {
        int length = 0;
        const char* pattern = Tcl_GetStringFromObj(objPtr, &length);
        if (refused(interp, pattern, std::size_t(length), flags))
            return nullptr;
    }
    return own(interp, objPtr, flags);
}

Tcl_RegExp Tcl_RegExpCompile(Tcl_Interp* interp, const char* pattern)
{
    static const RegexpCompile own = tclOwn<RegexpCompile>("Tcl_RegExpCompile");
    compilerCalled = true;
    if (hooking.load(std::memory_order_relaxed) && refused(interp, pattern, std::strlen(pattern), TCL_REG_ADVANCED))
        return nullptr;
    return own(interp, pattern);
}

} // extern "C"

namespace tcltext {

void startHooks()
{
    hooking.store(true);
}

bool matchersHooked()
{
    // Tcl's Tcl_StringMatch calls Tcl_StringCaseMatch: the program's, when hooked.
    static const bool hooked = [] {
        using Match = int (*)(const char*, const char*);
        const Match own = tclOwn<Match>("Tcl_StringMatch");
        matcherCalled = false;
        const bool matched = own && own("a", "a") && matcherCalled;
        matcherCalled = false;
        return matched;
    }();
    return hooked;
}

bool regexpCompilerHooked()
{
    // Tcl's Tcl_RegExpMatch compiles through Tcl_RegExpCompile.
    static const bool hooked = [] {
        using Match = int (*)(Tcl_Interp*, const char*, const char*);
        const Match own = tclOwn<Match>("Tcl_RegExpMatch");
        compilerCalled = false;
        const bool matched = own && own(nullptr, "a", "a") == 1 && compilerCalled;
        compilerCalled = false;
        return matched;
    }();
    return hooked;
}

} // namespace tcltext
