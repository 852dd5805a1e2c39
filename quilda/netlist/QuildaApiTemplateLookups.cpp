// The template lookups of the mapper object.
#include "quilda_api.h"

namespace {

// The LUT template for kind 1, the DFF template for kind 2, else null.
const TemplateData* lutOrDff(const QuildaApi& api, int type)
{
    return type == TemplateData::LUT ? &api.lutTemplate : type == TemplateData::DFF ? &api.dffTemplate : nullptr;
}

// A copy of the first template of a kind 3 to 9 that passes, else the
// empty template.
template <typename Pass>
TemplateData firstTemplate(const QuildaApi& api, int type, Pass pass)
{
    // Kinds without a list, LUT and DFF among them, give null here and so end at the empty
    // template.
    if (const List<TemplateData>* list = api.templatesOfType(type)) {
        for (const TemplateData& t : *list) {
            // List order decides between several matches: the earliest one wins.
            if (pass(t))
                return t;
        }
    }
    return TemplateData();
}

} // namespace

// The pointer refers to the object's own list, so it is valid only as long as this object lives.
const List<TemplateData>* QuildaApi::templatesOfType(int type) const
{
    switch (type) {
    case TemplateData::IO: return &ioTemplates;
    case TemplateData::IO_CONTROL_TEMPLATE: return &ioControlTemplates;
    case TemplateData::IO_CONTROL: return &ioControls;
    case TemplateData::BOUND_IO: return &boundIos;
    case TemplateData::DEFAULT_IO: return &defaultIoTemplates;
    case TemplateData::SUPPLY_NET: return &supplyNetTemplates;
    case TemplateData::NO_SUPPLY_NET: return &noSupplyNetTemplates;
    default: return nullptr;
    }
}

TemplateData QuildaApi::getTemplateByLibCell(int type, const String& name) const
{
    // LUT and DFF have one template each, returned whatever the name is.
    if (const TemplateData* single = lutOrDff(*this, type))
        return *single;
    // Only templates keyed by the cell are left out; one with keyType 0 can still match by its
    // library cell.
    return firstTemplate(*this, type, [&](const TemplateData& t) { return t.keyType != 1 && t.libCell == name; });
}

TemplateData QuildaApi::getTemplateByCell(int type, const String& name) const
{
    if (const TemplateData* single = lutOrDff(*this, type))
        return *single;
    // The mirror of the library cell lookup: keyType 2 is left out, keyType 0 still matches.
    return firstTemplate(*this, type, [&](const TemplateData& t) { return t.keyType != 2 && t.cell == name; });
}

TemplateData QuildaApi::getTemplateByLibCellOrCell(int type, const String& name) const
{
    if (const TemplateData* single = lutOrDff(*this, type))
        return *single;
    // Two full passes, so a library cell match wins even when a cell match stands earlier in the
    // list. Unlike the two single-key lookups, this one demands the exact keyType, and templates
    // with keyType 0 never match.
    TemplateData byLibCell =
        firstTemplate(*this, type, [&](const TemplateData& t) { return t.keyType == 2 && t.libCell == name; });
    // Type 0 means nothing was found, so a stored template must carry its non-zero type to be
    // recognised here.
    if (byLibCell.type != 0)
        return byLibCell;
    return firstTemplate(*this, type, [&](const TemplateData& t) { return t.keyType == 1 && t.cell == name; });
}

TemplateData QuildaApi::getTemplateByRoleDir(int type, int role, int direction,
                                             const StringList& excludedLibCells) const
{
    // There is no LUT or DFF shortcut here: both kinds yield the empty template.
    return firstTemplate(*this, type, [&](const TemplateData& t) {
        if (t.keyType == 1 || t.direction != direction || t.role != role)
            return false;
        // An excluded library cell does not end the search; the next template with the same role
        // and direction is tried.
        for (const String& s : excludedLibCells) {
            if (s == t.libCell)
                return false;
        }
        return true;
    });
}

TemplateData QuildaApi::getTemplateByLibCellRole(int type, const String& name, int role) const
{
    // Name and role must both match, so templates sharing a library cell are told apart by role.
    return firstTemplate(*this, type,
                         [&](const TemplateData& t) { return t.keyType != 1 && t.libCell == name && t.role == role; });
}

TemplateData QuildaApi::getTemplateByCellRole(int type, const String& name, int role) const
{
    return firstTemplate(*this, type,
                         [&](const TemplateData& t) { return t.keyType != 2 && t.cell == name && t.role == role; });
}

StringList QuildaApi::getTemplateLibCells(int type) const
{
    StringList names;
    if (const List<TemplateData>* list = templatesOfType(type)) {
        for (const TemplateData& t : *list) {
            // Names come in list order with repeats kept, and templates without a library cell add
            // nothing.
            if (!t.libCell.empty())
                names.push_back(t.libCell);
        }
    }
    return names;
}
