/*
 * Reads an options group: the name comes from the header line, the two shown names from key lines
 * whose values are evaluated first. The header name is taken as written, without evaluation.
 */
#include "config/OptionsGroup.h"

#include "config/ConfigValueEvaluator.h"
#include "foundation/ConfigLine.h"

#include <QRegularExpression>

OptionsGroup::OptionsGroup(const QStringList& lines, ConfigValueEvaluator* evaluator)
{
    initFromConfig(lines, evaluator);
}

void OptionsGroup::initFromConfig(const QStringList& lines, ConfigValueEvaluator* evaluator)
{
    static const QRegularExpression headerSeparators(QStringLiteral("[ \\[\\]\\t]"));
    for (const QString& line : lines) {
        // The header is tested before the equals sign, so a header line is never read as a key.
        if (ConfigLine::hasWord(line, QStringLiteral("options_group"))) {
            const QString piece = ConfigLine::secondPiece(line, headerSeparators);
            // Without a second piece the name stays as it was.
            if (!piece.isNull())
                name = piece.simplified();
            continue;
        }
        if (!line.contains(QLatin1Char('=')))
            continue;
        ConfigLine::store(ConfigLine::key(line), evaluateConfigValue(evaluator, ConfigLine::value(line)),
                          {{"shown_name", &shown_name}, {"shown_name_rus", &shown_name_rus}});
    }
}
