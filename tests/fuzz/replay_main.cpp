// The fuzz harness as a plain program: feeds every file named, and every
// file of every folder named (in name order), to the harness once.
//   replay_<harness> [-mutate=N] [-seed=S] [-watch=DIR]... [-keep=FILE] FILE_OR_FOLDER...
// With -mutate, N more inputs follow, each a seed changed by a few random
// edits (deterministic for a given -seed): bytes flipped, inserted, deleted or
// copied, parts of two seeds joined, and words that readers treat specially
// put in, among them paths that lead to each -watch folder; -keep writes each
// changed input to FILE before it runs, so a failing one is left there. Names each file
// input before it runs, and prints "replayed N inputs" when all came back.
// An input that Tcl's value bound ends (the harness cannot go on in this
// process) is followed by the others in a fresh process: the program runs
// itself again with -resume=K, which skips the first K inputs.
// Each input has 10 s of the process's CPU time: past it the program ends
// with status 70, naming the input (a single step that the harness's bounds
// did not stop). Without AddressSanitizer the address space is bounded too
// (8 GB); with it, AddressSanitizer's own RSS bound does that, and a single
// allocation may take at most 256 MB (Tcl's are capped so in every build).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

#if defined(__SANITIZE_ADDRESS__)
#define REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPLAY_ASAN 1
#endif
#endif

extern "C" void fuzzInputBegins();
extern "C" void fuzzInputEnds();

#ifdef REPLAY_ASAN
// A process past 4 GB of memory is a finding; an allocation of more than
// 256 MB fails (fuzz::tclAllocationCap: Tcl's own fail so in every build),
// and Tcl's panic on it ends the input as its value bound does.
extern "C" const char* __asan_default_options()
{
    return "hard_rss_limit_mb=4096:allocator_may_return_null=1:max_allocation_size_mb=256";
}
#endif

namespace {

constexpr rlim_t cpuSecondsEach = 10;
constexpr rlim_t cpuSecondsToStart = 120;

// What SIGXCPU prints: the input that ran past its CPU time.
char limitMessage[4096] = "replay: the CPU-time limit ended the program's start\n";

void cpuLimitReached(int)
{
    const ssize_t written = write(2, limitMessage, std::strlen(limitMessage));
    (void)written;
    _exit(70);
}

// The soft CPU-time limit, `seconds` past the time spent so far (the hard
// one stays: a process that lowers it cannot raise it again).
void allowCpuSeconds(rlim_t seconds)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    struct rlimit limit;
    getrlimit(RLIMIT_CPU, &limit);
    const rlim_t spent = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? spent + seconds : std::min(limit.rlim_max, spent + seconds);
    setrlimit(RLIMIT_CPU, &limit);
}

void startInput(const std::string& name)
{
    std::snprintf(limitMessage, sizeof limitMessage,
                  "replay: the CPU-time limit (%d s) ended the input %s: a single step ran past the sandbox's bounds\n",
                  int(cpuSecondsEach), name.c_str());
    allowCpuSeconds(cpuSecondsEach);
}

void limitProcess()
{
    std::signal(SIGXCPU, cpuLimitReached);
    allowCpuSeconds(cpuSecondsToStart);
#ifndef REPLAY_ASAN
    struct rlimit space;
    getrlimit(RLIMIT_AS, &space);
    const rlim_t bound = rlim_t(8) << 30;
    if (space.rlim_cur == RLIM_INFINITY || space.rlim_cur > bound) {
        space.rlim_cur = bound;
        setrlimit(RLIMIT_AS, &space);
    }
#endif
}

class Mutator
{
public:
    Mutator(std::vector<std::string> seeds, const std::vector<std::string>& watched, unsigned seed)
        : seeds(std::move(seeds)), random(seed)
    {
        words = {"\n", "\r\n", "\xff", " ", "=", "{", "}", "[", "]", "(", ")", ";", ",", "\"", "$", "#",
                 "/", "./", "../", "..", "~", "-", "--", "-i", "-p", "-c", "-l", "-top", "-h", "-th", "-v",
                 "----", "== ", "module ", "endmodule", "entity ", "end entity", "port map", "zk_lib_cell ",
                 "backup_directory=", "backup_directory", "subdir_file={hdl, ", "cell_file=", "project_directory=",
                 "$project.", "$chip(", "$tool(", "$config.", ".zkprj", "Backup", "/dev/zero", "/proc/self/fd/0",
                 "/tmp", "/", "exec ", "[exec touch x]", "65535", "-1", "4294967296",
                 // Ways out of a Tcl sandbox, for the paths below to follow.
                 "[::tcl::file::mkdir ", "::tcl::file::tempfile x ", "[open ", " w]", "interp invokehidden {} open ",
                 "zkm_genDot ", "zkm_genVerilog -o ", "zkm_addLib "};
        words.push_back(std::string(1, '\0'));
        for (const std::string& dir : watched) {
            std::string up;
            for (int i = 0; i < 16; ++i)
                up += "../";
            for (const std::string& path : {dir, dir + "/x", dir + "/x.v", up + dir.substr(1), up + dir.substr(1) + "/y"})
                words.push_back(path);
        }
    }

    std::string next()
    {
        std::string data = seeds.empty() ? std::string() : seeds[pick(seeds.size())];
        const int edits = 1 + static_cast<int>(pick(4));
        for (int i = 0; i < edits; ++i)
            edit(data);
        if (data.size() > 256 * 1024)
            data.resize(256 * 1024);
        return data;
    }

private:
    std::size_t pick(std::size_t bound) { return bound ? random() % bound : 0; }

    // A place to edit: anywhere, or just after a line feed or a "=".
    std::size_t place(const std::string& data)
    {
        std::size_t at = pick(data.size() + 1);
        if (pick(2) == 0) {
            const std::size_t mark = data.find(pick(2) ? '\n' : '=', at);
            if (mark != std::string::npos)
                at = mark + 1;
        }
        return at;
    }

    void edit(std::string& data)
    {
        const std::string& word = words[pick(words.size())];
        switch (pick(7)) {
        case 0:
            if (!data.empty())
                data[pick(data.size())] ^= static_cast<char>(1u << pick(8));
            break;
        case 1:
            data.insert(place(data), 1, static_cast<char>(pick(256)));
            break;
        case 2: {
            const std::size_t at = pick(data.size() + 1);
            data.erase(at, pick(64));
            break;
        }
        case 3: {
            const std::size_t at = pick(data.size() + 1);
            data.insert(place(data), data.substr(at, pick(128)));
            break;
        }
        case 4: {
            const std::string& other = seeds.empty() ? data : seeds[pick(seeds.size())];
            data = data.substr(0, pick(data.size() + 1)) + other.substr(pick(other.size() + 1));
            break;
        }
        case 5:
            data.insert(place(data), word);
            break;
        default: {
            // A value replaced: the rest of the line after the place.
            const std::size_t at = place(data);
            const std::size_t end = data.find('\n', at);
            data.replace(at, end == std::string::npos ? std::string::npos : end - at, word);
            break;
        }
        }
    }

    std::vector<std::string> seeds;
    std::vector<std::string> words;
    std::mt19937 random;
};

// The words the program runs with (paths made absolute by the harness) and
// the inputs begun so far, for fuzzReplayGoOn.
std::vector<std::string> programWords;
std::string startFolder;
std::vector<std::string> startEnvironment; // the harness moves HOME and TMPDIR into its scratch folder
std::size_t begun = 0;

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" void fuzzReplayGoOn()
{
    std::vector<std::string> words;
    for (const std::string& word : programWords)
        if (word.rfind("-resume=", 0) != 0)
            words.push_back(word);
    words.push_back("-resume=" + std::to_string(begun));
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    std::fprintf(stderr, "replay: the inputs after input %zu go on in a fresh process\n", begun);
    std::fflush(nullptr);
    // The harness's scratch folder goes when this process image does.
    if (chdir(startFolder.c_str()) != 0)
        _exit(1);
    std::vector<char*> environment;
    for (std::string& entry : startEnvironment)
        environment.push_back(&entry[0]);
    environment.push_back(nullptr);
    execve("/proc/self/exe", pointers.data(), environment.data());
    std::perror("replay: execve");
    _exit(1);
}

int main(int argc, char** argv)
{
    // The harness may change the current folder: its path arguments come
    // back absolute.
    limitProcess();
    startFolder = std::filesystem::current_path().string();
    for (char** entry = environ; *entry; ++entry)
        startEnvironment.emplace_back(*entry);
    LLVMFuzzerInitialize(&argc, &argv);
    programWords.assign(argv, argv + argc);
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    std::vector<std::string> watched;
    long mutations = 0;
    unsigned seed = 1;
    std::string keep;
    std::size_t resume = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("-resume=", 0) == 0) {
            resume = static_cast<std::size_t>(std::atol(word.c_str() + 8));
            continue;
        }
        if (word.rfind("-mutate=", 0) == 0) {
            mutations = std::atol(word.c_str() + 8);
            continue;
        }
        if (word.rfind("-seed=", 0) == 0) {
            seed = static_cast<unsigned>(std::atol(word.c_str() + 6));
            continue;
        }
        if (word.rfind("-keep=", 0) == 0) {
            keep = word.substr(6);
            continue;
        }
        if (word.rfind("-watch=", 0) == 0) {
            watched.push_back(word.substr(7));
            continue;
        }
        if (word.rfind("-", 0) == 0)
            continue; // libFuzzer's flags, added by the harness
        const fs::path arg(word);
        std::error_code error;
        if (fs::is_directory(arg, error)) {
            std::vector<fs::path> files;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(arg, error)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(arg, error)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::size_t count = 0;
    std::vector<std::string> seeds;
    for (const fs::path& path : inputs) {
        const std::string bytes = readBytes(path);
        if (++begun > resume) {
            std::fprintf(stderr, "replay: %s\n", path.c_str());
            startInput(path.string());
            fuzzInputBegins();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            fuzzInputEnds();
        }
        ++count;
        if (mutations > 0)
            seeds.push_back(bytes);
    }
    if (mutations > 0) {
        std::fprintf(stderr, "replay: %ld changed inputs, seed %u\n", mutations, seed);
        Mutator mutator(std::move(seeds), watched, seed);
        for (long i = 0; i < mutations; ++i) {
            const std::string bytes = mutator.next();
            if (++begun <= resume) {
                ++count;
                continue;
            }
            if (!keep.empty())
                std::ofstream(keep, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
            startInput("changed input " + std::to_string(i + 1) + (keep.empty() ? "" : " (kept in " + keep + ")"));
            fuzzInputBegins();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            fuzzInputEnds();
            ++count;
        }
    }
    // On standard error: some harnesses send standard output to /dev/null.
    std::fprintf(stderr, "replayed %zu inputs\n", count);
    return 0;
}
