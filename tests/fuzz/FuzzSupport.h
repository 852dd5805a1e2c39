#pragma once
// Helpers shared by the libFuzzer harnesses: a private scratch folder that
// is removed however the process ends, input written to files, input split
// into parts, and the bounds of the Tcl interpreter (TclSandbox.h makes it
// safe).

#include <tcl.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <algorithm>
#include <ftw.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The sanitizers' count of the bytes allocated (null without them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace fuzz {

namespace detail {

inline void removeTree(const char* path)
{
    nftw(path, [](const char* entry, const struct stat*, int, struct FTW*) { return ::remove(entry); }, 16,
         FTW_DEPTH | FTW_PHYS);
}

// A process that removes `dir` once this one has ended, in whatever way: a
// finding ends it by _exit or a signal, past the atexit handlers. It waits
// for the end of a pipe whose writing end only this process holds; it is a
// shell, so that nothing of this process's state runs after the fork.
inline void removeAfterExit(const std::string& dir)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || dup2(ends[0], 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
            _exit(1);
        // A signal to the whole group (Ctrl-C, a time-out) must not stop it
        // before its work.
        execl("/bin/sh", "sh", "-c", "trap '' INT TERM HUP QUIT; cat > /dev/null; rm -rf -- \"$0\"", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(1);
    }
    ::close(ends[0]);
    if (child < 0)
        ::close(ends[1]);
    // ends[1] stays open, unseen, to the end of the process.
}

} // namespace detail

// A folder of this process below TMPDIR (or /tmp), made on first use and
// removed at exit, or by a watcher process when the process stops on a
// finding.
inline const std::string& scratchDir()
{
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/terrant-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            std::abort();
        detail::removeAfterExit(buffer.data());
        // Removed at exit (the path is kept apart from the string, which
        // is destroyed first).
        static std::vector<char> kept;
        kept = buffer;
        std::atexit([] { detail::removeTree(kept.data()); });
        return std::string(buffer.data());
    }();
    return dir;
}

inline std::string scratchPath(const std::string& name)
{
    return scratchDir() + "/" + name;
}

// Defined by the replay program: goes on with the inputs after the one now
// running, in a fresh process (it does not return).
extern "C" void fuzzReplayGoOn() __attribute__((weak));

namespace detail {

// Tcl ends the process when a single step builds a value of more than 2 GB
// (a word of 140 copies of a 16 MB value) or fails to allocate one, where
// no bound of the sandbox stops it first. That ends the input as a bound
// does: the replay program goes on with the next input in a fresh process,
// a libFuzzer process ends (a fork-mode campaign goes on with its other
// jobs). Any other panic of Tcl is a finding.
inline void tclPanicked(const char* format, ...)
{
    char text[512];
    va_list words;
    va_start(words, format);
    std::vsnprintf(text, sizeof text, format, words);
    va_end(words);
    if (std::strstr(format, "max size for a Tcl value") || std::strstr(format, "unable to alloc")
        || std::strstr(format, "unable to realloc")) {
        std::fprintf(stderr, "the Tcl value bound stopped the evaluation (%s)\n", text);
        std::fflush(nullptr);
        if (fuzzReplayGoOn)
            fuzzReplayGoOn();
        _exit(0);
    }
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

} // namespace detail

// Runs the rest of the process in the scratch folder, so that a relative
// path a reader makes of its input lands there. The program's own path
// arguments (files, corpus folders, libFuzzer's path flags) are made absolute
// first, and crash files still go to the folder the program started in. The
// per-user folders (HOME, the XDG folders, TMPDIR) move into the scratch
// folder too: what a reader or Qt writes there goes with it.
inline void enterScratch(int* argc, char*** argv)
{
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        std::abort();
    const std::string start = here;
    auto absolute = [&](const std::string& path) { return path.empty() || path[0] == '/' ? path : start + "/" + path; };
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    bool artifacts = false;
    for (int i = 0; i < *argc; ++i) {
        std::string word = (*argv)[i];
        if (i == 0 || word.empty()) {
        } else if (word[0] != '-') {
            word = absolute(word);
        } else {
            for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                           "-merge_control_file=", "-features_dir=", "-data_flow_trace=", "-keep="})
                if (word.rfind(flag, 0) == 0)
                    word = flag + absolute(word.substr(flag.size()));
            artifacts = artifacts || word.rfind("-artifact_prefix=", 0) == 0 || word.rfind("-exact_artifact_path=", 0) == 0;
        }
        words.push_back(word);
    }
    if (!artifacts && *argc > 0)
        words.push_back("-artifact_prefix=" + start + "/");
    for (std::string& word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    *argc = static_cast<int>(words.size());
    *argv = pointers.data();
    const std::string& dir = scratchDir();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const std::string folder = dir + "/env-" + name;
        ::mkdir(folder.c_str(), 0700);
        setenv(name, folder.c_str(), 1);
    }
    if (chdir(dir.c_str()) != 0)
        std::abort();
    Tcl_SetPanicProc(detail::tclPanicked);
}

// Makes `folder` (below the scratch folder) an empty current folder.
inline void enterEmptyFolder(const std::string& folder)
{
    nftw(folder.c_str(),
         [](const char* entry, const struct stat*, int, struct FTW* at) { return at->level > 0 ? ::remove(entry) : 0; },
         16, FTW_DEPTH | FTW_PHYS);
    ::mkdir(folder.c_str(), 0700);
    if (chdir(folder.c_str()) != 0)
        std::abort();
}

// The bytes of a file; the harness stops when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::abort();
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// Nothing is written where the path cannot be opened (a folder of that name).
inline void writeFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// The input split at lines holding only `marker` (e.g. "----").
inline std::vector<std::string> splitParts(const std::string& text, const std::string& marker)
{
    std::vector<std::string> parts(1);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line == marker)
            parts.emplace_back();
        else
            parts.back() += line + (end == std::string::npos ? "" : "\n");
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return parts;
}

// The bounds of one evaluation: a command budget, a time limit beside it,
// since a compiled loop ("while 1 {}") runs no commands and so never spends
// the budget, and a bound on the memory it takes (checked with the time, every
// few milliseconds): a loop that doubles a value ("set a $a$a") reaches Tcl's
// 2 GB bound, past which Tcl ends the process, within the time limit. A spent
// bound ends the whole evaluation with an error that no `catch` takes.
constexpr int tclCommandBudget = 200000;
constexpr long tclTimeLimitMilliseconds = 1000;
constexpr std::size_t tclMemoryBound = std::size_t(256) << 20;

namespace detail {

struct Watch
{
    Tcl_Time deadline{};
    std::size_t memoryAtStart = 0;
};

// Bytes the process holds from the allocator (the sanitizers' count when
// they run).
inline std::size_t allocatedBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline Tcl_Time later(Tcl_Time time, long milliseconds)
{
    time.sec += milliseconds / 1000;
    time.usec += milliseconds % 1000 * 1000;
    if (time.usec >= 1000000) {
        time.sec += 1;
        time.usec -= 1000000;
    }
    return time;
}

inline bool before(const Tcl_Time& a, const Tcl_Time& b)
{
    return a.sec < b.sec || (a.sec == b.sec && a.usec < b.usec);
}

// The time limit is set a few milliseconds ahead; when it comes, the
// evaluation goes on (the limit moves ahead again) while its time and memory
// last.
inline void timeLimitReached(ClientData data, Tcl_Interp* interp)
{
    const Watch& watch = *static_cast<const Watch*>(data);
    Tcl_Time now;
    Tcl_GetTime(&now);
    const bool memory = allocatedBytes() < watch.memoryAtStart + tclMemoryBound;
    if (memory && before(now, watch.deadline)) {
        Tcl_Time next = later(now, 5);
        if (!before(next, watch.deadline))
            next = watch.deadline;
        Tcl_LimitSetTime(interp, &next);
        return;
    }
    if (std::getenv("FUZZ_VERBOSE"))
        std::fprintf(stderr, memory ? "the Tcl time limit stopped the evaluation\n"
                                    : "the Tcl memory bound stopped the evaluation\n");
}

} // namespace detail

// Lifts the bounds (to evaluate the harness's own scripts after an input
// spent one).
inline void clearLimits(Tcl_Interp* interp)
{
    Tcl_LimitTypeReset(interp, TCL_LIMIT_COMMANDS);
    Tcl_LimitTypeReset(interp, TCL_LIMIT_TIME);
}

// Allows `commands` more commands, `milliseconds` from now on and
// tclMemoryBound more memory.
inline void renewLimits(Tcl_Interp* interp, int commands = tclCommandBudget,
                        long milliseconds = tclTimeLimitMilliseconds)
{
    clearLimits(interp);
    Tcl_Eval(interp, "info cmdcount");
    int count = 0;
    Tcl_GetIntFromObj(nullptr, Tcl_GetObjResult(interp), &count);
    Tcl_ResetResult(interp);
    Tcl_LimitSetCommands(interp, count + commands);
    Tcl_LimitTypeSet(interp, TCL_LIMIT_COMMANDS);
    static const char* const handled = "fuzz time limit";
    auto* watch = static_cast<detail::Watch*>(Tcl_GetAssocData(interp, handled, nullptr));
    if (!watch) {
        watch = new detail::Watch;
        Tcl_LimitAddHandler(interp, TCL_LIMIT_TIME, detail::timeLimitReached, watch, nullptr);
        Tcl_SetAssocData(interp, handled, [](ClientData data, Tcl_Interp*) { delete static_cast<detail::Watch*>(data); },
                         watch);
        Tcl_LimitSetGranularity(interp, TCL_LIMIT_TIME, 1);
    }
    Tcl_Time now;
    Tcl_GetTime(&now);
    watch->deadline = detail::later(now, milliseconds);
    watch->memoryAtStart = detail::allocatedBytes();
    Tcl_Time first = detail::later(now, std::min(milliseconds, 5L));
    Tcl_LimitSetTime(interp, &first);
    Tcl_LimitTypeSet(interp, TCL_LIMIT_TIME);
}

} // namespace fuzz

#include "TclSandbox.h"
