#include "config/OptionTreeGroup.h"

#include "foundation/ConfigLine.h"
#include "programdata/ProgramData.h"

OptionTreeGroup::OptionTreeGroup(const QStringList& lines)
{
    initFromConfig(lines);
}

void OptionTreeGroup::initFromConfig(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.contains(QLatin1Char('=')))
            continue;
        ConfigLine::store(ConfigLine::key(line), evaluateConfigValue(ConfigLine::value(line)),
                          {{"name", &name},
                           {"alt_name", &altName},
                           {"filter", &filter},
                           {"from", &from},
                           {"parent", &parent},
                           {"auto_selection", &auto_selection},
                           {"open_button", &open_button},
                           {"variants", &variants},
                           {"value", &value}});
    }
}
