// The template commands of the mapper object and the template lookups.
#include "parser.h"
#include "TemplateParser.h"
#include "quilda_api.h"

namespace {

// An empty list gives an empty String, so a template stays without a cell instead of front() being
// read from an empty list.
String firstOf(const StringList& list)
{
    return list.empty() ? String() : list.front();
}

} // namespace

// Maps a template type to the list that holds it. LUT and DFF have a single template each and no
// list, so they reach the default and give null, as any unknown type does; the lookups below treat
// null as no match.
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

// There is one LUT template, not a list: a later call replaces the one set before. Type and
// instance type are set after parsing, so they hold whatever the arguments gave.
int QuildaApi::setLutTemplate(int argc, const char* const* argv)
{
    TemplateData t = parseTemplate(this, argc, argv);
    // A template without a cell takes the first of leCells; if that list is empty too, the cell
    // stays empty.
    if (t.cell.empty())
        t.cell = firstOf(leCells);
    t.instanceType = 1;
    t.type = TemplateData::LUT;
    lutTemplate = t;
    return 0;
}

// Works like setLutTemplate for the single DFF template, with the same fallback to leCells.
int QuildaApi::setDffTemplate(int argc, const char* const* argv)
{
    TemplateData t = parseTemplate(this, argc, argv);
    if (t.cell.empty())
        t.cell = firstOf(leCells);
    t.instanceType = 1;
    t.type = TemplateData::DFF;
    dffTemplate = t;
    return 0;
}

int QuildaApi::addIoTemplate(int argc, const char* const* argv)
{
    TemplateData t = parseTemplate(this, argc, argv);
    if (t.cell.empty())
        t.cell = firstOf(ioCells);
    t.instanceType = 2;
    t.type = TemplateData::IO;
    ioTemplates.push_back(t);
    // A default template is kept twice. The entry in ioTemplates was added before the type changed
    // and stays IO; the one in defaultIoTemplates carries DEFAULT_IO, so a search by either type
    // finds it.
    if (t.isDefault) {
        t.type = TemplateData::DEFAULT_IO;
        defaultIoTemplates.push_back(t);
    }
    return 0;
}

int QuildaApi::addIoControlTemplate(int argc, const char* const* argv)
{
    TemplateData t = parseTemplate(this, argc, argv);
    // One of the two names is enough: a template with just a library cell passes, and so does one
    // with just a cell. No default cell is filled in here.
    if (t.cell.empty() && t.libCell.empty())
        parserFatal(this, "Error: zkm_addIoControlTemplate command: Cell and library cell are not specified. You need specify "
                 "at least one of these fields.\n");
    t.instanceType = 4;
    t.type = TemplateData::IO_CONTROL_TEMPLATE;
    ioControlTemplates.push_back(t);
    return 0;
}

int QuildaApi::addIoControl(int argc, const char* const* argv)
{
    // Only the type is overwritten here. The instance type and a possibly empty cell stay as
    // parseTemplate returned them, unlike in the IO commands.
    TemplateData t = parseTemplate(this, argc, argv);
    t.type = TemplateData::IO_CONTROL;
    ioControls.push_back(t);
    return 0;
}

int QuildaApi::bindIoToPorts(int argc, const char* const* argv)
{
    TemplateData t = parseTemplate(this, argc, argv);
    if (t.cell.empty())
        t.cell = firstOf(ioCells);
    t.instanceType = 2;
    t.type = TemplateData::BOUND_IO;
    boundIos.push_back(t);
    return 0;
}

// Makes two passes over the list: library cell matches with key type 2 first, then cell matches
// with key type 1. A library cell match therefore wins even when it was added after a matching
// cell. For LUT and DFF the name is ignored.
TemplateData QuildaApi::getTemplateByLibCellOrCell(int type, const String& name) const
{
    if (type == TemplateData::LUT)
        return lutTemplate;
    if (type == TemplateData::DFF)
        return dffTemplate;
    const List<TemplateData>* list = templatesOfType(type);
    if (!list)
        return TemplateData();
    for (const TemplateData& t : *list) {
        if (t.keyType == 2 && t.libCell == name)
            return t;
    }
    for (const TemplateData& t : *list) {
        if (t.keyType == 1 && t.cell == name)
            return t;
    }
    return TemplateData();
}

// Accepts every key type except 2, so it is wider than the second pass of
// getTemplateByLibCellOrCell, which wants exactly 1. The earliest added match wins; without one an
// empty template is returned.
TemplateData QuildaApi::getTemplateByCell(int type, const String& name) const
{
    if (type == TemplateData::LUT)
        return lutTemplate;
    if (type == TemplateData::DFF)
        return dffTemplate;
    if (const List<TemplateData>* list = templatesOfType(type)) {
        for (const TemplateData& t : *list) {
            if (t.keyType != 2 && t.cell == name)
                return t;
        }
    }
    return TemplateData();
}

// Returns the earliest added template with this role and direction whose library cell is not
// excluded. Key type 1 is passed over. LUT and DFF have no list, so here they give an empty
// template, unlike in getTemplateByCell.
TemplateData QuildaApi::getTemplateByRoleDir(int type, int role, int direction,
                                             const StringList& excludedLibCells) const
{
    if (const List<TemplateData>* list = templatesOfType(type)) {
        for (const TemplateData& t : *list) {
            if (t.keyType == 1 || t.direction != direction || t.role != role)
                continue;
            bool excluded = false;
            for (const String& s : excludedLibCells)
                excluded = excluded || s == t.libCell;
            if (!excluded)
                return t;
        }
    }
    return TemplateData();
}

// The name may repeat in the list with different roles, so both must match; key type 1 is passed
// over.
TemplateData QuildaApi::getTemplateByLibCellRole(int type, const String& name, int role) const
{
    if (const List<TemplateData>* list = templatesOfType(type)) {
        for (const TemplateData& t : *list) {
            if (t.keyType != 1 && t.libCell == name && t.role == role)
                return t;
        }
    }
    return TemplateData();
}

// Counterpart of getTemplateByLibCellRole for cell names, passing over key type 2 instead of 1.
TemplateData QuildaApi::getTemplateByCellRole(int type, const String& name, int role) const
{
    if (const List<TemplateData>* list = templatesOfType(type)) {
        for (const TemplateData& t : *list) {
            if (t.keyType != 2 && t.cell == name && t.role == role)
                return t;
        }
    }
    return TemplateData();
}

// Names come in the order the templates were added and repeat when several templates share a
// library cell; templates without one are left out.
StringList QuildaApi::getTemplateLibCells(int type) const
{
    StringList names;
    if (const List<TemplateData>* list = templatesOfType(type)) {
        for (const TemplateData& t : *list) {
            if (!t.libCell.empty())
                names.push_back(t.libCell);
        }
    }
    return names;
}
