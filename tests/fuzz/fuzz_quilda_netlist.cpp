// Quilda's gate-level Verilog reader, alone or followed by the mapping flow.
// The first byte picks the settings: bit 0 runs the whole zkm_read flow,
// bit 1 takes the LUT input count from the netlist, bit 2 turns black boxes
// on, bit 3 reads x as VDD; with bit 4 the next byte picks the modes: bits
// 0-2 the working mode (the default or one of seven), bits 3-4 the mapping
// mode, bit 5 added buffers, bit 6 no joining, bit 7 feedbacks; with bit 5
// a further byte adds settings: bit 0 free joins, bit 1 the NB resynthesis,
// bit 2 no joins with clock drivers, bit 3 global signals into logic. The
// rest is the netlist.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/wire.h"
#include "text/clist_pchar.h"
#include "QuildaFuzzSupport.h"

namespace {

Tcl_Interp* interp = nullptr;

// The set-up script, compiled once.
Tcl_Obj* setupScript = nullptr;

// The names a netlist text can give, found here apart from the reader: a
// name lies within one stretch of the text between blanks, tabs and line
// ends and is made of whole atoms of it (an atom is a run of letters,
// digits, "_", "$" and bytes above 127, or any other single character), so
// that it begins and ends where a Verilog word, an escaped name or a sign
// does ("\\a,b", "a", "u.r", "n[3:0]", "3"). Looked up by the hashes of
// the text's pieces of each length asked for.
class TextNames
{
public:
    explicit TextNames(std::string text) : text(std::move(text))
    {
        const std::size_t n = this->text.size();
        bound.assign(n + 1, false);
        breaks.assign(n + 1, 0);
        prefix.assign(n + 1, 0);
        power.assign(n + 1, 1);
        for (std::size_t i = 0; i <= n; ++i) {
            const bool inWord = i > 0 && i < n && wordLike(this->text[i - 1]) && wordLike(this->text[i]);
            bound[i] = !inWord;
            if (i < n) {
                breaks[i + 1] = breaks[i] + (separates(this->text[i]) ? 1 : 0);
                prefix[i + 1] = prefix[i] * base + static_cast<unsigned char>(this->text[i]);
                power[i + 1] = power[i] * base;
            }
        }
    }

    bool holds(std::string_view name) const
    {
        const std::size_t length = name.size();
        if (length == 0 || length > text.size())
            return false;
        std::uint64_t hash = 0;
        for (const char c : name) {
            if (separates(c))
                return false;
            hash = hash * base + static_cast<unsigned char>(c);
        }
        auto known = byLength.find(length);
        if (known == byLength.end()) {
            std::unordered_set<std::uint64_t>& pieces = byLength[length];
            for (std::size_t at = 0; at + length <= text.size(); ++at)
                if (bound[at] && bound[at + length] && breaks[at + length] == breaks[at])
                    pieces.insert(prefix[at + length] - prefix[at] * power[length]);
            known = byLength.find(length);
        }
        return known->second.count(hash) != 0;
    }

private:
    static constexpr std::uint64_t base = 1000003;
    static bool separates(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool wordLike(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
    }

    std::string text;
    std::vector<bool> bound;           // a name may begin or end here
    std::vector<std::size_t> breaks;   // separators before each place
    std::vector<std::uint64_t> prefix; // hash of the text before each place
    std::vector<std::uint64_t> power;
    mutable std::unordered_map<std::size_t, std::unordered_set<std::uint64_t>> byLength;
};

// The names of the netlist, and of the netlist without its tabs (the reader
// drops them from a library cell's instance statement).
class InputNames
{
public:
    explicit InputNames(const std::string& text)
        : asRead(text), untabbed(text.find('\t') == std::string::npos ? std::string() : withoutTabs(text))
    {
    }

    // A name of the model: as found, or a bit of a bus found ("a[3]",
    // "\\b [3]" of an escaped bus). The bits of a bus come one after
    // another: the last bus found is kept, so that the others of its 120,000
    // bits are no lookups of their own.
    bool holds(std::string_view name) const
    {
        const std::string_view bus = busOf(name);
        if (!bus.empty() && bus == lastBus)
            return true;
        if (asRead.holds(name) || untabbed.holds(name))
            return true;
        if (bus.empty() || !holds(bus))
            return false;
        lastBus = bus;
        return true;
    }

private:
    // The bus of a bit's name ("a" of "a[3]", "\\b" of "\\b [3]"), or
    // nothing.
    static std::string_view busOf(std::string_view name)
    {
        if (name.size() < 3 || name.back() != ']')
            return {};
        const std::size_t open = name.rfind('[');
        if (open == std::string_view::npos || open == 0 || open + 2 == name.size()
            || name.find_first_not_of("0123456789", open + 1) != name.size() - 1)
            return {};
        name = name.substr(0, open);
        if (name.size() > 1 && name[0] == '\\' && name.back() == ' ')
            name.remove_suffix(1);
        return name;
    }

    static std::string withoutTabs(std::string text)
    {
        text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
        return text;
    }

    TextNames asRead;
    TextNames untabbed;
    mutable std::string lastBus;
};

bool made(const std::string& name)
{
    if (name == "VDD" || name == "GND")
        return true;
    const std::string prefix = "UNCONNECTED_";
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0
           && name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// Every name the reader gave the model must be one of the input's, but the
// constants' nets (VDD, GND), the nets of unconnected pins (UNCONNECTED_n)
// and the element types, which the reader makes of the cells' tables and
// kinds.
void checkNames(const QuildaApi* api, const std::string& netlist)
{
    const InputNames input(netlist);
    std::vector<std::string> strange;
    const auto check = [&](const char* what, const char* name) {
        if (name && *name && !input.holds(name) && !made(name))
            strange.push_back(std::string(what) + " \"" + name + "\"");
    };
    check("module", api->moduleName.c_str());
    for (const clist_io* list : {api->modulePorts, api->declaredBuses, api->moduleNodes, api->assigns})
        for (const CellPort* port = list ? list->head : nullptr; port; port = port->next) {
            check("port", port->name);
            check("net", port->wireName);
        }
    for (const CellInstanceList* elements : {&api->elements, &api->ioElements, &api->macros})
        for (const CellInstance& element : *elements) {
            check("instance", element.name.c_str());
            for (const clist_io* side : {element.inputs, element.outputs})
                for (const CellPort* pin = side->head; pin; pin = pin->next)
                    check("net", pin->wireName);
        }
    if (api->wireTable) {
        clist_pchar* keys = sm_keys(api->wireTable);
        for (const pchar* key = keys ? keys->head : nullptr; key; key = key->next)
            check("wire", key->str);
        pchar_list_delete(&keys);
    }
    if (strange.empty())
        return;
    std::fprintf(stderr, "names the netlist does not hold:\n");
    for (const std::string& line : strange)
        std::fprintf(stderr, "  %s\n", line.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    interp = fuzz::quildaInit(argc, argv);
    // The library, in the current folder (the sandbox takes plain names).
    fuzz::writeFile(fuzz::scratchPath("sketch_lib.tcl"), fuzz::readFile(std::string(TERRANT_SOURCE_DIR) + "/demo/quilda/sketch_lib.tcl"));
    const std::string setup = fuzz::demoSettings() + "zkm_setMacroCells RAMC\nzkm_addLib sketch_lib.tcl\n";
    setupScript = Tcl_NewStringObj(setup.data(), static_cast<int>(setup.size()));
    Tcl_IncrRefCount(setupScript);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    std::size_t skip = 1;
    const unsigned modes = (flags & 16) && size > skip ? data[skip++] : 0;
    const unsigned extras = (flags & 32) && size > skip ? data[skip++] : 0;
    const std::string netlist(reinterpret_cast<const char*>(data) + skip, size - skip);
    static const char* const workingModes[] = {"", "nb", "zk", "nf", "nj5", "nb2", "k47", "wq"};
    const char* const join = (modes & 64) ? "0" : (extras & 1) ? "63" : "31";
    const std::string modeScript = std::string("zkm_setWorkingMode ") + workingModes[modes & 7] + "\n"
                                 + "zkm_setMappingMode " + std::to_string(((modes >> 3) & 3) % 3) + "\n"
                                 + "zkm_addBuffers " + ((modes & 32) ? "1" : "0") + "\n"
                                 + "zkm_setJoinMode " + join + "\n"
                                 + "zkm_setFeedbacksEnabled " + ((modes & 128) ? "1" : "0") + "\n"
                                 + "zkm_nbSetResynthesisEnabled " + ((extras & 2) ? "1" : "0") + "\n"
                                 + "zkm_joinWithClockDriverDisabled " + ((extras & 4) ? "1" : "0") + "\n"
                                 + "zkm_setGlobalToLogicEnabled " + ((extras & 8) ? "1" : "0") + "\n";
    fuzz::quildaRun(interp, [&] {
        if (Tcl_EvalObjEx(interp, setupScript, TCL_EVAL_GLOBAL) != TCL_OK)
            std::abort();
        if ((flags & 48) && fuzz::quildaEval(interp, modeScript) != TCL_OK)
            std::abort();
        QuildaApi* api = ensureApi(&g_api, interp);
        if (flags & 2)
            api->maxLutInputs = 0;
        api->blackBoxMode = (flags & 4) != 0;
        api->unknownBits.x = (flags & 8) ? 1 : 0;
        if (flags & 1) {
            const std::string path = fuzz::scratchPath("netlist.v");
            fuzz::writeFile(path, netlist);
            api->read_data(String(path));
        } else {
            FILE* file = fmemopen(const_cast<char*>(netlist.data()), netlist.size(), "r");
            if (!file)
                return; // fmemopen refuses an empty buffer
            try {
                parseFile(api, file);
            } catch (...) {
                std::fclose(file);
                throw;
            }
            std::fclose(file);
            checkNames(api, netlist);
        }
    });
    return 0;
}
