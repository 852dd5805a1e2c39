// The template commands of the mapper object.
#include "parser.h"
#include "TemplateParser.h"
#include "netlist/quilda_api.h"

#include <cstdio>

namespace {

// The words parsed into a template of the kind: without a cell it takes the
// first of `defaultCells` (when given), and its instance type is set unless
// `instanceType` is -1.
TemplateData completedTemplate(QuildaApi& api, int argc, const char* const* argv, TemplateData::Type type,
                               int instanceType, const StringList* defaultCells, String* strayWord = nullptr)
{
    // When the caller passes no `strayWord`, parseTemplate gets null there and the caller learns
    // nothing about words out of place.
    TemplateData t = parseTemplate(&api, argc, argv, strayWord);
    if (t.cell.empty() && defaultCells && !defaultCells->empty())
        t.cell = defaultCells->front();
    // Set after parsing, so the kind of the command overrides an instance type found among the
    // words. With -1 the parsed value stays.
    if (instanceType >= 0)
        t.instanceType = instanceType;
    t.type = type;
    return t;
}

// Replaces the template unless a word stands where an option belongs.
int replaceTemplate(QuildaApi& api, TemplateData& kept, int argc, const char* const* argv, TemplateData::Type type)
{
    String stray;
    // The words are parsed into a separate object, so `kept` still holds the former template if a
    // stray word turns up.
    TemplateData t = completedTemplate(api, argc, argv, type, 1, &api.leCells, &stray);
    if (!stray.empty()) {
        std::printf("Error: %s: Unexpected word '%s': options start with '-'. The template is kept.\n", argv[0],
                    stray.c_str());
        return 1;
    }
    // The whole template is replaced, not merged: a field left out of the new command does not
    // keep its former value.
    kept = t;
    return 0;
}

} // namespace

int QuildaApi::setLutTemplate(int argc, const char* const* argv)
{
    return replaceTemplate(*this, lutTemplate, argc, argv, TemplateData::LUT);
}

int QuildaApi::setDffTemplate(int argc, const char* const* argv)
{
    return replaceTemplate(*this, dffTemplate, argc, argv, TemplateData::DFF);
}

int QuildaApi::addIoTemplate(int argc, const char* const* argv)
{
    // Without a cell in the command, the first of ioCells is used, so the IO cells have to be set
    // before this command for that default to work.
    TemplateData t = completedTemplate(*this, argc, argv, TemplateData::IO, 2, &ioCells);
    ioTemplates.push_back(t);
    // A default template is stored twice: as type IO in ioTemplates and as DEFAULT_IO in
    // defaultIoTemplates. The type is changed only after the first push, so the two entries differ
    // in it.
    if (t.isDefault) {
        t.type = TemplateData::DEFAULT_IO;
        defaultIoTemplates.push_back(t);
    }
    return 0;
}

int QuildaApi::addIoControlTemplate(int argc, const char* const* argv)
{
    TemplateData t = completedTemplate(*this, argc, argv, TemplateData::IO_CONTROL_TEMPLATE, 4, nullptr);
    // No default cell is passed for this kind, so both names can be empty here, and lookups by
    // cell or library cell would have nothing to go by.
    if (t.cell.empty() && t.libCell.empty())
        parserFatal(this, "Error: zkm_addIoControlTemplate command: Cell and library cell are not specified. You "
                          "need specify at least one of these fields.\n");
    ioControlTemplates.push_back(t);
    return 0;
}

int QuildaApi::addIoControl(int argc, const char* const* argv)
{
    // The -1 keeps the instance type that parseTemplate produced, and the null list means that an
    // empty cell stays empty.
    ioControls.push_back(completedTemplate(*this, argc, argv, TemplateData::IO_CONTROL, -1, nullptr));
    return 0;
}

int QuildaApi::bindIoToPorts(int argc, const char* const* argv)
{
    // Kept apart from ioTemplates. add_lib_item turns to the BOUND_IO kind when the IO template of
    // a type is absent or has no direction.
    boundIos.push_back(completedTemplate(*this, argc, argv, TemplateData::BOUND_IO, 2, &ioCells));
    return 0;
}
