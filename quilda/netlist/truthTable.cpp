/*
 * Turns the truth table of a LUT element into hexadecimal text, a type name or a sum-of-products
 * function, and can reverse the order of its inputs in place. For the function, ftable2func brings
 * the table into logical form, builds a key of what the text depends on and, when the api's cache
 * lacks that key, has tableFunction write a product term for the rows holding 1. Terms are first
 * written in the template's cell pin names, which are exchanged for the element's port names at
 * the end.
 */
#include "truthTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CellInstance.h"
#include "text/QuildaReport.h"
#include "quilda_api.h"
#include "text/strUtil.h"
#include "tableFlags.h"
#include "wire.h"

namespace {

// Hexadecimal digits of a table, most significant first (std::string: any
// length).
std::string hexOfTable(const char* bits, std::size_t length)
{
    // Two entries do not fill a group of four, so they get a digit of their own: "01" gives "2".
    if (length == 2)
        return std::string(1, "0123"[(bits[0] == '1' ? 1 : 0) + (bits[1] == '1' ? 2 : 0)]);
    std::string out;
    // The highest entries form the leading digit, so the groups run from last to first: "00010000"
    // gives "08".
    for (std::size_t group = length / 4; group-- > 0;) {
        const char* g = bits + group * 4;
        const int value = (g[0] == '1' ? 1 : 0) + (g[1] == '1' ? 2 : 0) + (g[2] == '1' ? 4 : 0) + (g[3] == '1' ? 8 : 0);
        out += "0123456789ABCDEF"[value];
    }
    return out;
}

// One product term over the cell pins of the template element `lut`.
String productTerm(const CellInstance& lut, unsigned combination, unsigned long long mask, unsigned count)
{
    std::string term = "( ";
    bool first = true;
    for (unsigned p = count; p-- > 0;) {
        // An input whose mask bit is clear is left out of the term. The range check comes first
        // because shifting a 64-bit value by 64 or more is undefined.
        if (p >= 64 || !((mask >> p) & 1))
            continue;
        // The highest bit belongs to the first input. With count 4, combination 5 and mask 12, bit
        // 3 is clear and bit 2 set, giving "( !a & b )" for first inputs a and b.
        const CellPort* pin = io_list_get_at(lut.inputs, count - 1 - p);
        if (!first)
            term += " & ";
        first = false;
        if (p >= 32 || !((combination >> p) & 1))
            term += "!";
        term += (pin && pin->cellName) ? pin->cellName : "";
    }
    // An empty product (no input known) is true.
    if (first)
        term += "1";
    term += " )";
    return String(term);
}

} // namespace

unsigned str2Ninp(const String& table)
{
    unsigned n = 0;
    // Five entries give 3, as 4 is too small and 8 suffices. The bound on n keeps the shift
    // defined.
    while (n < 64 && (1ULL << n) < table.size())
        ++n;
    return n;
}

char* binstr2hexstr(const char* bits)
{
    if (!bits)
        return nullptr;
    const std::size_t length = std::char_traits<char>::length(bits);
    if (length < 2)
        return nullptr;
    return strCopy(hexOfTable(bits, length).c_str());
}

char* ftable2type(CellInstance& element)
{
    std::string name = "cell_in" + std::to_string(element.inputs->count);
    // Inputs A and B with table "0001" give "cell_in2BA_8".
    for (const CellPort* p = element.inputs->tail; p; p = p->prev) {
        if (p->name)
            name += p->name;
    }
    name += "_";
    // A table of fewer than two entries has no hexadecimal text, and the name then ends with the
    // underscore.
    if (char* hex = binstr2hexstr(element.table.c_str())) {
        name += hex;
        std::free(hex);
    }
    return strCopy(name.c_str());
}

String int2ftable(QuildaApi* api, unsigned combination, unsigned long long mask, unsigned count)
{
    CellInstance lut;
    if (api)
        lut = api->lutTemplate.toInstance(&api->texts);
    return productTerm(lut, combination, mask, count);
}

namespace {

// What the function text of a table depends on: the table, the input count,
// and per LUT template input its cell pin with the element's port there.
void functionKey(QuildaApi* api, const CellInstance& element, unsigned count, std::string& key)
{
    // The key has to cover whatever tableFunction reads; a dependency left out would let elements
    // with different functions share one cached text.
    key = element.table;
    key += '|';
    key += std::to_string(count);
    key += '|';
    key += std::to_string(api ? api->maxLutInputs : 0);
    if (!api)
        return;
    for (const TemplateData::PinData& pin : api->lutTemplate.pins) {
        if (pin.direction == 2)
            continue;
        key += '|';
        key += pin.cellName;
        key += '=';
        const char* cellName = pin.cellName.empty() ? nullptr : pin.cellName.c_str();
        const CellPort* port = io_list_get_by_cellName(element.inputs, cellName);
        if (!port) {
            // The search order, cell pin name and then alias, must match tableFunction, or the key
            // would describe other ports than the text uses.
            const String alias = getAliasForLutPin(api, String(cellName));
            if (!alias.empty())
                port = io_list_get_by_cellName(element.inputs, alias.c_str());
        }
        if (port && port->name)
            key += port->name;
        else
            key += '\x01';
    }
}

String tableFunction(QuildaApi* api, const CellInstance& element, unsigned count)
{
    CellInstance lut;
    if (api)
        lut = api->lutTemplate.toInstance(&api->texts);
    unsigned long long mask = 0;
    std::list<std::pair<String, String>> names; // (template pin, port name)
    for (unsigned i = 0; api && i < api->maxLutInputs; ++i) {
        const CellPort* pin = io_list_get_at(lut.inputs, i);
        if (!pin)
            continue;
        const CellPort* port = io_list_get_by_cellName(element.inputs, pin->cellName);
        if (!port) {
            const String alias = getAliasForLutPin(api, String(pin->cellName));
            if (!alias.empty())
                port = io_list_get_by_cellName(element.inputs, alias.c_str());
        }
        if (!port)
            continue;
        names.emplace_back(String(pin->cellName), String(port->name));
        // With maxLutInputs 4, input 0 takes bit 3. productTerm maps bits back to inputs through
        // count, so both agree when count equals maxLutInputs.
        const unsigned bit = api->maxLutInputs - 1 - i;
        if (bit < 64)
            mask |= 1ULL << bit;
    }

    const bool anyOne = element.table.str().find('1') != std::string::npos;
    const bool allOne = element.table.str().find_first_not_of('1') == std::string::npos;
    if (!anyOne)
        return String("0");
    if (allOne)
        return String("1");
    StringList terms;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < element.table.size(); ++i) {
        if (element.table[i] != '1')
            continue;
        const String term = productTerm(lut, static_cast<unsigned>(i), mask, count);
        // Rows that differ only in unconnected inputs yield the same term. With two inputs and
        // only the first, a, connected, table "0011" gives "( a )" for rows 2 and 3, kept once.
        if (!seen.insert(term).second)
            continue;
        terms.push_back(term);
    }
    String function = terms.join(String(" | "));
    function.swap(names, String::WholeWords);
    return function;
}

} // namespace

SharedText ftable2func(QuildaApi* api, CellInstance& element, unsigned count)
{
    if (element.table.empty())
        return SharedText();
    reportDebug("Creating func from table (%s) ---> ", element.name.c_str());
    const bool compensated = element.libItem != 0;
    // The key and the text are both taken from the table, so the conversion must come before
    // either.
    if (compensated)
        compensateLutInversion(api, element);

    // LUTs of one function on the same pins share the text: build it once.
    SharedText function;
    if (api) {
        std::string& key = api->functionKey;
        functionKey(api, element, count, key);
        auto found = api->functionTexts.find(key);
        if (found == api->functionTexts.end())
            found = api->functionTexts.emplace(key, tableFunction(api, element, count)).first;
        function = found->second;
    } else {
        function = tableFunction(api, element, count);
    }
    // The second conversion undoes the first, leaving the element with its stored table; an early
    // return between the two would skip it.
    if (compensated)
        compensateLutInversion(api, element);
    debugLine("[OK]");
    return function;
}

void invertInputs(QuildaApi* api, CellInstance& element)
{
    const unsigned b = element.width;
    if (element.table.empty() || b <= 1 || b >= 32)
        return;
    const std::size_t combinations = std::size_t(1) << b;
    // The reversed rows go to a separate buffer, since writing in place would overwrite rows still
    // to be read.
    std::vector<char> reversed(combinations, '0');
    for (std::size_t i = 0; i < combinations; ++i) {
        std::size_t r = 0;
        for (unsigned j = 0; j < b; ++j) {
            // Mirrors the row index within b bits: with b = 3, row 1 (001) moves to row 4 (100),
            // and row 2 stays.
            if ((i >> j) & 1)
                r |= std::size_t(1) << (b - 1 - j);
        }
        if (i < element.table.size() && element.table[i] == '1')
            reversed[r] = '1';
    }
    const unsigned n = api ? api->maxLutInputs : 0;
    if (n >= 32)
        return;
    const std::size_t entries = std::size_t(1) << n;
    String& table = element.table.edit();
    if (table.size() < entries)
        table.resize(entries, '0');
    for (std::size_t j = 0; j < entries; ++j) {
        // Repeating the pattern makes the output independent of the higher index bits: with b = 2
        // and n = 4, the four rows appear four times in 16 entries.
        table[j] = reversed[j % combinations];
        if (api)
            element.flags.setValueOrCreate(getTableFlag(api->tableFlagTemplate, static_cast<int>(j)),
                                           element.table[j] == '1');
    }
}
