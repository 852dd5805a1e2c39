// Quilda's command line in option mode: the input's lines are the words
// after the program name (a first word that does not begin with "-" is
// made one that does: otherwise the shell would start).
#include <algorithm>
#include <string>
#include <vector>

#include "QuildaFuzzSupport.h"
#include "shell/QuildaShell.h"

namespace {

Tcl_Interp* interp = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    interp = fuzz::quildaInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words{"quilda"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < text.size() && words.size() < 64;) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        words.push_back(line.substr(0, line.find('\0')));
        at = end + 1;
    }
    if (words.size() < 2)
        words.push_back("-h");
    if (words[1].empty() || words[1][0] != '-')
        words[1].insert(0, "-");
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    fuzz::quildaRun(interp, [&] {
        if (processOptions(static_cast<int>(words.size()), argv.data()) != 0)
            std::abort();
    });
    return 0;
}
