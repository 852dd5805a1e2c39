#include "QuildaGenOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QuildaCommands.h"
#include "netlist/quilda_api.h"

namespace {

// One option that takes a single value.
struct ValueOption
{
    const char* longForm;
    const char* shortForm; // two characters
    bool attached;         // the short form may carry its value attached
    int id;
};

// The option of the word and its value (from the word itself or the next
// word, which is then consumed). Returns the option id, or -1 when the word
// names none of the options.
int matchValueOption(const ValueOption* options, int count, int argc, const char* const* argv, int& i, String& value,
                     bool& hasValue)
{
    const char* word = argv[i];
    hasValue = false;
    for (int k = 0; k < count; ++k) {
        const ValueOption& o = options[k];
        bool exact = std::strcmp(word, o.longForm) == 0 || std::strcmp(word, o.shortForm) == 0;
        if (exact) {
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                value = argv[++i];
                hasValue = true;
            }
            return o.id;
        }
        if (o.attached && std::strncmp(word, o.shortForm, 2) == 0 && std::strlen(word) > 2) {
            value = word + 2;
            hasValue = true;
            return o.id;
        }
    }
    return -1;
}

bool skipped(const char* word)
{
    return !word || std::strlen(word) < 2 || word[0] != '-';
}

// Walks the option words of a generator command. `other(i)` may take the
// word at i (and further words) itself and returns true when it did; every
// value option that got a value is handed to `take`; unknown options warn.
template <typename Take, typename Other>
void walkOptions(const char* command, const ValueOption* options, int count, int argc, const char* const* argv,
                 Take take, Other other)
{
    for (int i = 1; i < argc; ++i) {
        if (skipped(argv[i]) || other(i))
            continue;
        String value;
        bool hasValue = false;
        int id = matchValueOption(options, count, argc, argv, i, value, hasValue);
        if (id < 0)
            std::printf("Warning: %s: Unknown option: %s\n", command, argv[i]);
        else if (hasValue)
            take(id, value);
    }
}

} // namespace

ZkFilesOptions parseGenZkFilesOptions(QuildaApi& api, int argc, const char* const* argv)
{
    enum { Library, Netlist, Clock };
    static const ValueOption options[] = {
        {"--library", "-l", true, Library}, {"--netlist", "-n", true, Netlist}, {"--clk", "-c", true, Clock}};
    ZkFilesOptions result;
    walkOptions(
        "zkm_genZkFiles", options, 3, argc, argv,
        [&](int id, const String& value) {
            if (id == Library)
                result.library = value;
            else if (id == Netlist)
                result.netlist = value;
            else
                api.add_clock_input(value);
        },
        [](int&) { return false; });
    if (result.library.empty())
        result.library = defaultOutputName(api, ".quilda.lib.tcl");
    if (result.netlist.empty())
        result.netlist = defaultOutputName(api, ".quilda.tcl");
    return result;
}

VerilogOptions parseGenVerilogOptions(const QuildaApi& api, int argc, const char* const* argv)
{
    enum { Library, GeneratedLibrary, Netlist, Testbench, Mode };
    static const ValueOption options[] = {{"--lib_library", "-l", true, Library},
                                          {"--gen_library", "-g", true, GeneratedLibrary},
                                          {"--netlist", "-n", true, Netlist},
                                          {"--testbench", "-t", true, Testbench},
                                          {"--mode", "-m", false, Mode}};
    VerilogOptions result;
    walkOptions(
        "zkm_genVerilog", options, 5, argc, argv,
        [&](int id, const String& value) {
            switch (id) {
            case Library: result.library = value; break;
            case GeneratedLibrary: result.generatedLibrary = value; break;
            case Netlist: result.netlist = value; break;
            case Testbench: result.testbench = value; break;
            default: result.mode = static_cast<int>(std::strtoll(value.c_str(), nullptr, 10) & 0xF); break;
            }
        },
        [&](int& i) {
            if (std::strcmp(argv[i], "--vlib") != 0 && std::strcmp(argv[i], "-v") != 0)
                return false;
            while (i + 1 < argc && argv[i + 1][0] != '-')
                result.verilogLibraries.push_back(String(argv[++i]));
            return true;
        });
    if (result.library.empty())
        result.library = defaultOutputName(api, ".quilda.lib.v");
    if (result.generatedLibrary.empty())
        result.generatedLibrary = defaultOutputName(api, ".quilda.glib.v");
    if (result.netlist.empty())
        result.netlist = defaultOutputName(api, ".quilda.v");
    if (result.testbench.empty())
        result.testbench = defaultOutputName(api, ".quilda.tb.v");
    return result;
}
