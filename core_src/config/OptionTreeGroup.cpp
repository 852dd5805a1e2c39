/*
 * Fills a tree group from the lines of its block. Each key line is split into key and value, the
 * value is evaluated, and the result is stored in the field its key names. A field whose key does
 * not occur keeps its earlier value or its default.
 */
#include "config/OptionTreeGroup.h"

#include "config/ConfigValueEvaluator.h"
#include "foundation/ConfigLine.h"

OptionTreeGroup::OptionTreeGroup(const QStringList& lines, ConfigValueEvaluator* evaluator)
{
    initFromConfig(lines, evaluator);
}

void OptionTreeGroup::initFromConfig(const QStringList& lines, ConfigValueEvaluator* evaluator)
{
    for (const QString& line : lines) {
        // The header and brace lines carry no equals sign and drop out here.
        if (!line.contains(QLatin1Char('=')))
            continue;
        ConfigLine::store(ConfigLine::key(line), evaluateConfigValue(evaluator, ConfigLine::value(line)),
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
