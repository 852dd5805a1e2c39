#include "config/OptionsGroup.h"

#include "foundation/ConfigLine.h"
#include "programdata/ProgramData.h"

#include <QRegularExpression>

OptionsGroup::OptionsGroup(const QStringList& lines)
{
    initFromConfig(lines);
}

void OptionsGroup::initFromConfig(const QStringList& lines)
{
    static const QRegularExpression headerSeparators(QStringLiteral("[ \\[\\]\\t]"));
    for (const QString& line : lines) {
        if (ConfigLine::hasWord(line, QStringLiteral("options_group"))) {
            const QString piece = ConfigLine::secondPiece(line, headerSeparators);
            if (!piece.isNull())
                name = piece.simplified();
            continue;
        }
        if (!line.contains(QLatin1Char('=')))
            continue;
        ConfigLine::store(ConfigLine::key(line), evaluateConfigValue(ConfigLine::value(line)),
                          {{"shown_name", &shown_name}, {"shown_name_rus", &shown_name_rus}});
    }
}
