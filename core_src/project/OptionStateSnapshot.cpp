/*
 * Copies the text fields of every option it can reach and writes them back on request. Saving and
 * restoring walk the same table of member pointers, so that table alone decides what is covered.
 * The options are held by pointer and must still exist when restore() runs; options added since
 * the snapshot are left as they are.
 */
#include "project/OptionStateSnapshot.h"

#include "config/CompilerData.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ToolOption.h"
#include "programdata/ProgramData.h"

namespace {

// The text fields of an option that loading a project may change.
QString ToolOption::* const kFields[] = {
    &ToolOption::value,         &ToolOption::state,        &ToolOption::default_value,
    &ToolOption::default_state, &ToolOption::strong_value, &ToolOption::values_range,
    &ToolOption::data_type,     &ToolOption::is_static,    &ToolOption::without_signature,
    &ToolOption::not_editable,  &ToolOption::off_on_empty, &ToolOption::quotes,
    &ToolOption::checkable,     &ToolOption::filter,       &ToolOption::option_group,
};

// The order does not matter to the callers, since each saved entry carries its own option pointer.
QList<ToolOption*> everyOption(const ProgramData& data)
{
    QList<ToolOption*> options = data.getGeneralOptions();
    for (const ExternalToolData* tool : data.__getToolsData())
        options << tool->options;
    for (const CompilerData* compiler : data.getCompilersData())
        options << compiler->options;
    for (const KelProjectData* core : data.getKelProjectDataList()) {
        options << core->core_options;
        for (const KelProjectChip* chip : core->core_chips)
            options << chip->chip_options;
    }
    return options;
}

} // namespace

OptionStateSnapshot::OptionStateSnapshot(const ProgramData& data)
{
    for (ToolOption* option : everyOption(data)) {
        Saved entry{option, {}};
        for (QString ToolOption::*field : kFields)
            entry.fields << option->*field;
        saved << entry;
    }
}

void OptionStateSnapshot::restore() const
{
    for (const Saved& entry : saved) {
        // The index follows the field table in the order the constructor used, so fields.at(0)
        // goes back to `value`.
        int i = 0;
        for (QString ToolOption::*field : kFields)
            entry.option->*field = entry.fields.at(i++);
    }
}
