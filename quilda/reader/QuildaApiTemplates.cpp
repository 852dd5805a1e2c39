// The template commands of the mapper object.
#include "parser.h"
#include "TemplateParser.h"
#include "quilda_api.h"

namespace {

// The words parsed into a template of the kind: without a cell it takes the
// first of `defaultCells` (when given), and its instance type is set unless
// `instanceType` is -1.
TemplateData completedTemplate(QuildaApi& api, int argc, const char* const* argv, TemplateData::Type type,
                               int instanceType, const StringList* defaultCells)
{
    TemplateData t = parseTemplate(&api, argc, argv);
    if (t.cell.empty() && defaultCells && !defaultCells->empty())
        t.cell = defaultCells->front();
    if (instanceType >= 0)
        t.instanceType = instanceType;
    t.type = type;
    return t;
}

} // namespace

int QuildaApi::setLutTemplate(int argc, const char* const* argv)
{
    lutTemplate = completedTemplate(*this, argc, argv, TemplateData::LUT, 1, &leCells);
    return 0;
}

int QuildaApi::setDffTemplate(int argc, const char* const* argv)
{
    dffTemplate = completedTemplate(*this, argc, argv, TemplateData::DFF, 1, &leCells);
    return 0;
}

int QuildaApi::addIoTemplate(int argc, const char* const* argv)
{
    TemplateData t = completedTemplate(*this, argc, argv, TemplateData::IO, 2, &ioCells);
    ioTemplates.push_back(t);
    if (t.isDefault) {
        t.type = TemplateData::DEFAULT_IO;
        defaultIoTemplates.push_back(t);
    }
    return 0;
}

int QuildaApi::addIoControlTemplate(int argc, const char* const* argv)
{
    TemplateData t = completedTemplate(*this, argc, argv, TemplateData::IO_CONTROL_TEMPLATE, 4, nullptr);
    if (t.cell.empty() && t.libCell.empty())
        parserFatal(this, "Error: zkm_addIoControlTemplate command: Cell and library cell are not specified. You "
                          "need specify at least one of these fields.\n");
    ioControlTemplates.push_back(t);
    return 0;
}

int QuildaApi::addIoControl(int argc, const char* const* argv)
{
    ioControls.push_back(completedTemplate(*this, argc, argv, TemplateData::IO_CONTROL, -1, nullptr));
    return 0;
}

int QuildaApi::bindIoToPorts(int argc, const char* const* argv)
{
    boundIos.push_back(completedTemplate(*this, argc, argv, TemplateData::BOUND_IO, 2, &ioCells));
    return 0;
}
