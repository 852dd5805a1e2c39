#pragma once
// Helpers shared by the libFuzzer harnesses: a private scratch folder, input
// written to files, input split into parts, and a Tcl interpreter that
// cannot leave the process or loop for ever.

#include <tcl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <limits.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

// A folder of this process below TMPDIR (or /tmp), made on first use.
inline const std::string& scratchDir()
{
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/terrant-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            std::abort();
        // Removed at exit (the path is kept apart from the string, which
        // is destroyed first).
        static std::vector<char> kept;
        kept = buffer;
        std::atexit([] {
            nftw(kept.data(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
                 FTW_DEPTH | FTW_PHYS);
        });
        return std::string(buffer.data());
    }();
    return dir;
}

// Runs the rest of the process in the scratch folder, so that a relative
// path a reader makes of its input lands there. The program's own path
// arguments (files, corpus folders, libFuzzer's path flags) are made absolute
// first, and crash files still go to the folder the program started in.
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
    if (chdir(scratchDir().c_str()) != 0)
        std::abort();
}

inline std::string scratchPath(const std::string& name)
{
    return scratchDir() + "/" + name;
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

// Allows `commands` more commands from now on.
inline void renewCommandLimit(Tcl_Interp* interp, int commands = 200000)
{
    Tcl_LimitTypeReset(interp, TCL_LIMIT_COMMANDS);
    Tcl_Eval(interp, "info cmdcount");
    int count = 0;
    Tcl_GetIntFromObj(nullptr, Tcl_GetObjResult(interp), &count);
    Tcl_ResetResult(interp);
    Tcl_LimitSetCommands(interp, count + commands);
    Tcl_LimitTypeSet(interp, TCL_LIMIT_COMMANDS);
}

// Bounds the work of scripts evaluated in `interp` (library files are Tcl
// programs: a loop in one is the file's own business, not a reader fault)
// and takes "exit" away from them.
inline void tameInterpreter(Tcl_Interp* interp)
{
    Tcl_Eval(interp, "catch {rename exit {}}");
    renewCommandLimit(interp);
}

} // namespace fuzz
