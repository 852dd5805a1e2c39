/*
 * Collects the messages of a netlist reading, raising the matching counter with each entry, and
 * turns them into text with the words of a given language.
 */
#include "hdlnetlist/MessageLog.h"

#include "locale/Locale.h"

void MessageLog::addError(const QString& text)
{
    entries.append({Error, text});
    ++errorCount;
}

void MessageLog::addWarning(const QString& text)
{
    entries.append({Warning, text});
    ++warningCount;
}

void MessageLog::addInfo(const QString& text)
{
    entries.append({Info, text});
    ++infoCount;
}

QString MessageLog::line(const LogMessage& message, const LocaleMessages& texts)
{
    // A type that is neither Error nor Warning reads as information.
    const QString& kind = message.type == Error ? texts.Error : message.type == Warning ? texts.Warning : texts.Info;
    return kind + QStringLiteral(": ") + message.text;
}

QString MessageLog::fill(const QString& pattern, const QStringList& args)
{
    QString result;
    result.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // With the args "a%2" and "b", "%1 %2 %3" gives "a%2 b %3": text put in is not scanned
        // again, and a "%" without a matching argument stays.
        if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
            const int n = pattern.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                result += args.at(n - 1);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
