/*
 * Turns a LUT's truth table into named flags, one per table position, after adjusting the table
 * for pins that the LUT template lists as inverted. compensateLutInversion rewrites the table in
 * place and then has updateTableFlagsFromTable copy it into the flags. The rewrite is its own
 * inverse for 0 and 1 entries, so it must run once per element: a second run would undo the first.
 */
#include "tableFlags.h"

#include <string>

#include "CellInstance.h"
#include "quilda_api.h"

String getTableFlag(const String& flagTemplate, int index)
{
    if (flagTemplate.empty())
        return String();
    String name = flagTemplate;
    const std::size_t at = name.find('#');
    // Only the first "#" is replaced: "m#" with index 5 gives "m5".
    if (at != std::string::npos)
        name.std::string::replace(at, 1, std::to_string(index));
    return name;
}

void updateTableFlagsFromTable(QuildaApi* api, CellInstance& element)
{
    if (!api)
        return;
    for (std::size_t p = 0; p < element.table.size(); ++p) {
        const char c = element.table[p];
        // Other characters leave their flag alone: "1x0" sets flag 0 on and flag 2 off, and
        // doesn't touch flag 1.
        if (c == '0' || c == '1')
            element.flags.setValueOrCreate(getTableFlag(api->tableFlagTemplate, static_cast<int>(p)), c == '1');
    }
}

void compensateLutInversion(QuildaApi* api, CellInstance& element)
{
    if (!api || element.name.empty())
        return;
    if (const CellInstance* lut = element.components.getCombinational(); lut && lut->libItem)
        return;
    const TemplateData& lut = api->lutTemplate;
    if (lut.invertedPins.empty())
        return;
    if (!element.table.empty()) {
        const std::uint32_t n = api->maxLutInputs;
        unsigned long long mask = 0;
        bool invertOutput = false;
        for (const String& pin : lut.invertedPins) {
            unsigned inputsBefore = 0;
            for (const TemplateData::PinData& entry : lut.pins) {
                if (entry.name == pin) {
                    // Direction 2 is the output and takes no index bit. The first input is the
                    // highest bit of the table index: with n = 4, inverting the first input gives
                    // mask 8 and the last gives 1. The bounds keep the subtraction from wrapping
                    // and the shift below 64.
                    if (entry.direction == 2)
                        invertOutput = true;
                    else if (inputsBefore < n && n - 1 - inputsBefore < 64)
                        mask |= 1ULL << (n - 1 - inputsBefore);
                    break;
                }
                if (entry.direction != 2)
                    ++inputsBefore;
            }
        }
        if (mask == 0 && !invertOutput) {
            updateTableFlagsFromTable(api, element);
            return;
        }
        String& table = element.table.edit();
        if (mask != 0) {
            // Inverting inputs swaps each entry with the one at p ^ mask; with mask 8, entries 0
            // and 8 change places. Reading from a copy is needed because the loop would otherwise
            // fetch entries it has already overwritten.
            const String old = table;
            for (std::size_t p = 0; p < table.size(); ++p) {
                const unsigned long long partner = p ^ mask;
                if (partner < old.size())
                    table[p] = old[partner];
            }
        }
        if (invertOutput) {
            for (char& c : table)
                c = c == '0' ? '1' : '0';
        }
    }
    updateTableFlagsFromTable(api, element);
}
