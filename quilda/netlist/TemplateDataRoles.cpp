// Pin roles and map values of templates, and matching a template to an
// element.
#include <cstring>

#include "CellInstance.h"
#include "TemplateData.h"

namespace {

bool equals(const char* text, const String& s)
{
    // A port without a text matches nothing, not even an empty entry name.
    return text && s == text;
}

// The entry whose cell pin is the pin name (match 1), else the one whose
// element pin is (match 2); null with match 0 when there is none.
TemplateData::PinData* findEntry(List<TemplateData::PinData>& pins, const String& pin, std::int32_t& match)
{
    // The first loop covers all entries before names are looked at, so a later cell pin match
    // beats an earlier name match. With entries (name I0, cell pin A) and (name B, cell pin I0),
    // the pin I0 picks the second with match 1.
    for (TemplateData::PinData& p : pins) {
        if (p.cellName == pin) {
            match = 1;
            return &p;
        }
    }
    for (TemplateData::PinData& p : pins) {
        if (p.name == pin) {
            match = 2;
            return &p;
        }
    }
    match = 0;
    return nullptr;
}

bool entryMatchesPort(const TemplateData::PinData& entry, const CellPort* port)
{
    // Compares the same field that addPinRole matched on; an entry that never got a role through
    // it has roleMatch 0 and fits no port.
    if (entry.roleMatch == 1)
        return equals(port->cellName, entry.cellName);
    if (entry.roleMatch == 2)
        return equals(port->name, entry.name);
    return false;
}

} // namespace

void TemplateData::addPinRole(const String& pinName, std::int32_t pinRole)
{
    std::int32_t match = 0;
    if (PinData* p = findEntry(pins, pinName, match)) {
        p->role = pinRole;
        p->roleMatch = match;
    }
}

void TemplateData::addMap(const String& pinName, const String& value)
{
    std::int32_t match = 0;
    if (PinData* p = findEntry(pins, pinName, match)) {
        // Kept apart from roleMatch, since a map value and a role may be set through different
        // names of the same entry.
        p->mapPin = value;
        p->mapMatch = match;
    }
}

int TemplateData::pinDestType(const String& pinName) const
{
    // Same precedence as findEntry: cell pins of all entries first, then element pins.
    for (const PinData& p : pins) {
        if (p.cellName == pinName)
            return 1;
    }
    for (const PinData& p : pins) {
        if (p.name == pinName)
            return 2;
    }
    return 0;
}

bool TemplateData::instTypeSuitable(const CellInstance& instance) const
{
    if (keyType == 1)
        return instance.cell == cell;
    if (keyType == 2)
        return instance.type == libCell;
    // A template without a key suits no instance.
    return false;
}

void TemplateData::setPinRoles(CellInstance& instance) const
{
    if (!instTypeSuitable(instance))
        return;
    for (const PinData& entry : pins) {
        if (entry.role == 0 || entry.roleMatch == 0)
            continue;
        // Only one side of the instance is searched: inputs for directions 1 and 3, outputs for
        // the others.
        clist_io* ports = (entry.direction == 1 || entry.direction == 3) ? instance.inputs : instance.outputs;
        for (CellPort* port = ports ? ports->head : nullptr; port; port = port->next) {
            if (entryMatchesPort(entry, port)) {
                port->role = static_cast<unsigned>(entry.role) & 0xF;
                // Each entry sets the role of the first matching port only.
                break;
            }
        }
    }
}

void TemplateData::setPinRole(CellPort* port) const
{
    if (!port)
        return;
    // Neither the template key nor the pin direction is checked here, and the loop goes on after a
    // match, so the last matching entry decides the role.
    for (const PinData& entry : pins) {
        if (entry.role != 0 && entryMatchesPort(entry, port))
            port->role = static_cast<unsigned>(entry.role) & 0xF;
    }
}
