#include "FuzzSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

// The sanitizers' count of the bytes allocated (null without them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace fuzz {

namespace {

void removeTree(const char* path)
{
    nftw(path, [](const char* entry, const struct stat*, int, struct FTW*) { return ::remove(entry); }, 16,
         FTW_DEPTH | FTW_PHYS);
}

// A process that removes `dir` once this one has ended, in whatever way: a
// finding ends it by _exit or a signal, past the atexit handlers. It waits
// for the end of a pipe whose writing end only this process holds; it is a
// shell, so that nothing of this process's state runs after the fork.
void removeAfterExit(const std::string& dir)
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

// Tcl ends the process when a single step builds a value of more than 2 GB
// (a word of 140 copies of a 16 MB value), or fails to allocate one of more
// than tclAllocationCap bytes (TclSandbox.cpp's cap on Tcl's allocator),
// where no bound of the sandbox stops it first: that ends the input as a
// bound does (boundStop). Any other panic of Tcl, a smaller allocation that
// failed among them, is a finding.
bool valueBoundPanic(const char* text)
{
    if (std::strstr(text, "max size for a Tcl value") || std::strstr(text, "max length of a Tcl list"))
        return true;
    for (const char* words : {"unable to alloc ", "unable to realloc "})
        if (const char* at = std::strstr(text, words)) {
            const unsigned long long size = std::strtoull(at + std::strlen(words), nullptr, 10);
            return size >= tclAllocationCap;
        }
    return false;
}

void tclPanicked(const char* format, ...)
{
    char text[512];
    va_list words;
    va_start(words, format);
    std::vsnprintf(text, sizeof text, format, words);
    va_end(words);
    if (valueBoundPanic(text))
        boundStop(text);
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

std::string& harness()
{
    static std::string name;
    return name;
}

} // namespace

void boundStop(const char* what)
{
    std::fprintf(stderr, "the Tcl value bound stopped the evaluation (%s)\n", what);
    std::fflush(nullptr);
    if (fuzzReplayGoOn)
        fuzzReplayGoOn();
    _exit(0);
}

const std::string& scratchDir()
{
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/terrant-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            std::abort();
        removeAfterExit(buffer.data());
        // Removed at exit (the path is kept apart from the string, which
        // is destroyed first).
        static std::vector<char> kept;
        kept = buffer;
        std::atexit([] { removeTree(kept.data()); });
        return std::string(buffer.data());
    }();
    return dir;
}

std::string scratchPath(const std::string& name)
{
    return scratchDir() + "/" + name;
}

const std::string& harnessName()
{
    return harness();
}

void enterScratch(int* argc, char*** argv)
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
    if (*argc > 0) {
        std::string name = (*argv)[0];
        name = name.substr(name.rfind('/') + 1);
        for (const char* prefix : {"fuzz_", "replay_"})
            if (name.rfind(prefix, 0) == 0)
                name = name.substr(std::strlen(prefix));
        harness() = name;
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
    Tcl_SetPanicProc(tclPanicked);
}

void enterEmptyFolder(const std::string& folder)
{
    nftw(folder.c_str(),
         [](const char* entry, const struct stat*, int, struct FTW* at) { return at->level > 0 ? ::remove(entry) : 0; },
         16, FTW_DEPTH | FTW_PHYS);
    ::mkdir(folder.c_str(), 0700);
    if (chdir(folder.c_str()) != 0)
        std::abort();
}

std::string readFile(const std::string& path)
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

void writeFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::vector<std::string> splitParts(const std::string& text, const std::string& marker)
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

namespace {

struct Watch
{
    std::int64_t cpuDeadline = 0; // nanoseconds of the thread's CPU time
    std::int64_t cpuStart = 0;
    std::size_t memoryAtStart = 0;
};

// Bytes the process holds from the allocator (the sanitizers' count when
// they run).
std::size_t allocatedBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::int64_t cpuNow()
{
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void setWallLimit(Tcl_Interp* interp, long milliseconds)
{
    Tcl_Time time;
    Tcl_GetTime(&time);
    time.sec += milliseconds / 1000;
    time.usec += milliseconds % 1000 * 1000;
    if (time.usec >= 1000000) {
        time.sec += 1;
        time.usec -= 1000000;
    }
    Tcl_LimitSetTime(interp, &time);
}

// Tcl's time limit is a wall-clock one: it is set a few milliseconds ahead,
// and when it comes the evaluation goes on (the limit moves ahead again)
// while its CPU time and memory last.
void timeLimitReached(ClientData data, Tcl_Interp* interp)
{
    const Watch& watch = *static_cast<const Watch*>(data);
    const std::int64_t now = cpuNow();
    const bool memory = allocatedBytes() < watch.memoryAtStart + tclMemoryBound;
    if (memory && now < watch.cpuDeadline) {
        setWallLimit(interp, 5);
        return;
    }
    if (!std::getenv("FUZZ_VERBOSE"))
        return;
    if (memory)
        std::fprintf(stderr, "the Tcl time limit stopped the evaluation (%lld ms of CPU time)\n",
                     static_cast<long long>((now - watch.cpuStart) / 1000000));
    else
        std::fprintf(stderr, "the Tcl memory bound stopped the evaluation\n");
}

// A Quilda fatal stop ends the evaluation through a command limit of 0
// (QuildaFuzzSupport.h): not the budget.
void commandBudgetSpent(ClientData, Tcl_Interp* interp)
{
    if (std::getenv("FUZZ_VERBOSE") && Tcl_LimitGetCommands(interp) > 0)
        std::fprintf(stderr, "the Tcl command budget stopped the evaluation\n");
}

} // namespace

void clearLimits(Tcl_Interp* interp)
{
    Tcl_LimitTypeReset(interp, TCL_LIMIT_COMMANDS);
    Tcl_LimitTypeReset(interp, TCL_LIMIT_TIME);
}

namespace {

// Renewals of the limits, and their count when the replay program began
// its current input; whether every input must renew them (coreInit).
std::size_t renewals = 0;
std::size_t renewalsBefore = 0;
bool renewedPerInput = false;

} // namespace

void requireRenewalPerInput()
{
    renewedPerInput = true;
}

long tclTimeLimit()
{
    static const long milliseconds = [] {
        const char* text = std::getenv("FUZZ_TCL_MS");
        const long value = text ? std::atol(text) : 0;
        return value > 0 ? value : tclTimeLimitMilliseconds;
    }();
    return milliseconds;
}

void renewLimits(Tcl_Interp* interp, int commands, long milliseconds)
{
    ++renewals;
    clearLimits(interp);
    Tcl_LimitSetCommands(interp, int(std::min<long long>(commandCount(interp) + commands, INT_MAX)));
    Tcl_LimitTypeSet(interp, TCL_LIMIT_COMMANDS);
    static const char* const handled = "fuzz time limit";
    auto* watch = static_cast<Watch*>(Tcl_GetAssocData(interp, handled, nullptr));
    if (!watch) {
        watch = new Watch;
        Tcl_LimitAddHandler(interp, TCL_LIMIT_TIME, timeLimitReached, watch, nullptr);
        Tcl_LimitAddHandler(interp, TCL_LIMIT_COMMANDS, commandBudgetSpent, nullptr, nullptr);
        Tcl_SetAssocData(interp, handled, [](ClientData data, Tcl_Interp*) { delete static_cast<Watch*>(data); },
                         watch);
        Tcl_LimitSetGranularity(interp, TCL_LIMIT_TIME, 1);
    }
    watch->cpuStart = cpuNow();
    watch->cpuDeadline = watch->cpuStart + std::int64_t(milliseconds) * 1000000;
    watch->memoryAtStart = allocatedBytes();
    setWallLimit(interp, std::min(milliseconds, 5L));
    Tcl_LimitTypeSet(interp, TCL_LIMIT_TIME);
}

} // namespace fuzz

extern "C" void fuzzInputBegins()
{
    fuzz::renewalsBefore = fuzz::renewals;
}

extern "C" void fuzzInputEnds()
{
    if (fuzz::renewedPerInput && fuzz::renewals == fuzz::renewalsBefore) {
        std::fprintf(stderr, "the harness ran an input without renewing the Tcl limits (fuzz::TclRun): its "
                             "evaluations met the spent limits of earlier inputs\n");
        std::abort();
    }
}
