// Names made from a net name by inserting a suffix after its base name.
#include <string>

#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"
#include "reader/portExpression.h"

String addSuffixToWire(QuildaApi* api, const String& name, const String& suffix)
{
    if (name.empty())
        return String();
    clist_io* bits = convertVariableToWiresVerilog(api, name, 0, 0);
    if (!bits || !bits->head || !bits->head->name) {
        io_list_delete(&bits);
        return name + suffix;
    }
    const CellPort* first = bits->head;
    String bit(first->name);
    const String base(first->isBusBit && first->busName ? first->busName : first->name);
    io_list_delete(&bits);
    if (!bit.startsWith(base))
        return bit + suffix;
    bit.insert(base.size(), suffix);
    return bit;
}

namespace {

bool elementNameTaken(QuildaApi* api, const String& name)
{
    return api->elements.hasName(name) || api->ioElements.hasName(name) || api->macros.hasName(name);
}

// The name with the suffix after its base. An escaped name with a bit index
// at its end (the IO cell of a bus bit, \ZK_BUF_q[3]) keeps the index last.
String withSuffix(QuildaApi* api, const String& name, const String& suffix)
{
    const std::string text(name.c_str());
    const std::size_t open = text.rfind('[');
    if (!text.empty() && text[0] == '\\' && open != std::string::npos && open + 2 < text.size() &&
        text.back() == ']' && text.find_first_not_of("0123456789", open + 1) == text.size() - 1)
        return String((text.substr(0, open) + suffix.c_str() + text.substr(open)).c_str());
    return addSuffixToWire(api, name, suffix);
}

} // namespace

String freeName(QuildaApi* api, const String& name, const char* suffix, bool wireName)
{
    for (unsigned k = 0;; ++k) {
        const String candidate = withSuffix(api, name, String(k ? std::to_string(k).c_str() : "") + suffix);
        const bool taken = wireName ? findWire(api, candidate.c_str()) != nullptr : elementNameTaken(api, candidate);
        if (!taken)
            return candidate;
    }
}

