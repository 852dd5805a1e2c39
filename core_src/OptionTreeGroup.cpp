/*
 * Fills one option-tree group from "key=value" configuration lines: the key selects a field, the
 * value is evaluated and stored there as text.
 */
#include "OptionTreeGroup.h"

#include "ConfigLine.h"
#include "ProgramData.h"

OptionTreeGroup::OptionTreeGroup(const QStringList& lines)
{
    initFromConfig(lines);
}

void OptionTreeGroup::initFromConfig(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.contains(QLatin1Char('=')))
            continue;
        const QString key = ConfigLine::key(line);
        // Evaluated once, at construction, through globalProgramData; while that is null the raw
        // text is stored. A key that matches no branch is dropped, and a repeated key overwrites
        // the earlier value.
        const QString text = evaluateConfigValue(ConfigLine::value(line));
        if (key == QLatin1String("name"))
            name = text;
        else if (key == QLatin1String("alt_name"))
            altName = text;
        else if (key == QLatin1String("filter"))
            filter = text;
        else if (key == QLatin1String("from"))
            from = text;
        else if (key == QLatin1String("parent"))
            parent = text;
        else if (key == QLatin1String("auto_selection"))
            auto_selection = text;
        else if (key == QLatin1String("open_button"))
            open_button = text;
        else if (key == QLatin1String("variants"))
            variants = text;
        else if (key == QLatin1String("value"))
            value = text;
    }
}
