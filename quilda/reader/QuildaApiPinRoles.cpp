// Pin roles of library element types and cells (zkm_setPinRole) and the
// supply-net pin sets (zkm_setPinsWithSupplyNet, zkm_setPinsWithoutSupplyNet).
#include <cstdio>
#include <cstring>

#include "parser.h"
#include "TemplateParser.h"
#include "ScopedPortList.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"

namespace {

bool isOption(const char* word, const char* longForm, const char* shortForm)
{
    return std::strcmp(word, longForm) == 0 || std::strcmp(word, shortForm) == 0;
}

// Shared by both supply-net commands. The words go through parseTemplate, and a set reaches
// `target` only after its cell and role have been checked; otherwise the result is 1 and the list
// stays as it was.
int storeSupplySet(QuildaApi& api, List<TemplateData>& target, TemplateData::Type type, const char* command,
                   int argc, const char* const* argv)
{
    TemplateData t = parseTemplate(&api, argc, argv);
    if (!t.pins.empty()) {
        // Pins given in the pin form replace whatever port list was parsed. Only their names are
        // kept, because supplyNetExist looks at modulePorts and not at `pins`.
        t.modulePorts.clear();
        for (const TemplateData::PinData& p : t.pins)
            t.modulePorts.push_back(p.name);
        t.pins.clear();
    }
    if (t.cell.empty()) {
        if (!warningsHidden())
            std::printf("Warning: %s command: Cell name is missing.", command);
        return 1;
    }
    // Lookups are made with GROUND or SUPPLY only, so a set with another role could never be
    // found.
    if (t.role != CellPort::GROUND && t.role != CellPort::SUPPLY) {
        if (!warningsHidden())
            std::printf("Warning: %s command: Role is missing.", command);
        return 1;
    }
    t.type = type;
    target.push_back(t);
    return 0;
}

} // namespace

// Collects element types, cells and roles from all options first and joins them at the end, so the
// order of the options does not matter.
int QuildaApi::setPinRole(int argc, const char* const* argv)
{
    CellInstanceList entries;
    ScopedPortList rolePins;
    int i = 1;
    while (i < argc) {
        const char* word = argv[i];
        // Words before the first option are skipped; words after an option are consumed by the
        // inner loop below.
        if (word[0] != '-') {
            ++i;
            continue;
        }
        bool types = isOption(word, "--libcell", "-lc");
        bool cells = isOption(word, "--cell", "-c");
        bool roles = isOption(word, "--role", "-r");
        // An option as the last word has no value, so it is refused just like an unknown one.
        if (i == argc - 1 || !(types || cells || roles))
            parserFatal(this, "Error while parse zkm_setPinRole command!\n");
        // Takes values up to the next word starting with '-', and leaves `i` on that word for the
        // outer loop.
        for (++i; i < argc && argv[i][0] != '-'; ++i) {
            String value(argv[i]);
            if (types || cells) {
                // One entry per value, with either the type or the cell filled in. add_lib_item
                // looks entries up by cell first and then by type.
                CellInstance entry;
                (types ? entry.type : entry.cell) = value;
                entries.push_back(entry);
                continue;
            }
            StringList pieces = value.split(String("="));
            // A role value is exactly "pin=role"; a value such as "A" or "A=B=C" does not split
            // into two pieces and ends in the fatal error.
            if (pieces.size() != 2)
                parserFatal(this, "Error while parse zkm_setPinRole command in role option!\n");
            int role = templateRoleFromWord(pieces.back(), 4);
            if (!role)
                parserFatal(this, String("Error: Unknown role '") + pieces.back() + "' setted\n");
            CellPort* pin = new CellPort();
            pin->name = strCopy(pieces.front().c_str());
            pin->role = static_cast<unsigned>(role);
            io_list_move_back(rolePins.list, pin);
        }
    }
    // Every role pin goes to every entry: two cells and three "pin=role" values give two entries
    // with three pins each. They are put in `inputs` whatever the direction of the real pin.
    for (CellInstance& entry : entries)
        io_list_append(entry.inputs, rolePins.list);
    pinRoles.append(entries);
    return 0;
}

int QuildaApi::setPinsWithSupplyNet(int argc, const char* const* argv)
{
    return storeSupplySet(*this, supplyNetTemplates, TemplateData::SUPPLY_NET, "zkm_setPinWithSupplyNet", argc, argv);
}

int QuildaApi::setPinsWithoutSupplyNet(int argc, const char* const* argv)
{
    return storeSupplySet(*this, noSupplyNetTemplates, TemplateData::NO_SUPPLY_NET, "zkm_setPinWithoutSupplyNet",
                          argc, argv);
}
