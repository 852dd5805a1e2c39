/*
 * Splits the words of a command into flags, option values and positional words according to a
 * syntax table, and answers which option of a group was given.
 */
#include "constraints/SdcArguments.h"

#include "constraints/SdcNumber.h"

QString SdcArguments::chosen(const QStringList& group) const
{
    // Once read() has checked the group as exclusive, at most one option can match, so the order
    // does not matter.
    for (const QString& option : group) {
        if (has(option))
            return option;
    }
    return QString();
}

QString SdcArguments::choice(const QStringList& group, const QString& neutral) const
{
    const QString option = chosen(group);
    return option.isEmpty() ? neutral : option;
}

bool SdcArguments::read(const QStringList& words, const SdcSyntax& syntax, SdcArguments* out)
{
    SdcArguments args;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (syntax.flags.contains(word)) {
            // A repeated flag is harmless, since the set holds it once.
            args.flags.insert(word);
        } else if (syntax.valueOptions.contains(word)) {
            if (i + 1 >= words.size() || args.values.contains(word))
                return false;
            // The next word is taken whatever it looks like, even with a leading dash.
            args.values.insert(word, words.at(++i));
        } else {
            // A dash also starts a negative number: "-0.5" is positional, while an unknown "-foo"
            // fails.
            double number = 0;
            if (word.startsWith(QLatin1Char('-')) && !parseSdcNumber(word, &number))
                return false;
            if (args.positionals.size() >= syntax.positionals)
                return false;
            args.positionals.append(word);
        }
    }
    // `out` is written after this check, so a failed read leaves it untouched.
    for (const QStringList& group : syntax.exclusive) {
        int given = 0;
        for (const QString& option : group)
            given += args.has(option) ? 1 : 0;
        if (given > 1)
            return false;
    }
    *out = args;
    return true;
}
