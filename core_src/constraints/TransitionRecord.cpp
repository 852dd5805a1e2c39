/*
 * Turns a transition time, its edge and min/max options and its target objects into one constraint
 * command, and back. read fills the fields from parsed arguments; compose writes them out and
 * omits an option whose field holds the neutral "rise/fall" or "min/max".
 */
#include "constraints/TransitionRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"

namespace {
const QStringList riseFallOptions = {QStringLiteral("-rise"), QStringLiteral("-fall")};
const QStringList minMaxOptions = {QStringLiteral("-min"), QStringLiteral("-max")};
} // namespace

QString TransitionRecord::compose() const
{
    const QString target = objects.isEmpty() ? QString() : SdcScanner::quoted(objects);
    QString line = sdcCommandWord(kind()) + QLatin1Char(' ') + transitionValue.written();
    // The clock form puts a blank after each part and so ends with one; the input form puts a
    // blank before each part.
    if (kind() == SdcCommand::SetClockTransition) {
        line += QLatin1Char(' ');
        if (riseFall != QLatin1String("rise/fall"))
            line += riseFall + QLatin1Char(' ');
        if (minMax != QLatin1String("min/max"))
            line += minMax + QLatin1Char(' ');
        return line + target + QLatin1Char(' ');
    }
    if (riseFall != QLatin1String("rise/fall"))
        line += QLatin1Char(' ') + riseFall;
    if (minMax != QLatin1String("min/max"))
        line += QLatin1Char(' ') + minMax;
    return line + QLatin1Char(' ') + target;
}

const SdcSyntax& TransitionRecord::syntax() const
{
    static const SdcSyntax s{riseFallOptions + minMaxOptions, {}, {riseFallOptions, minMaxOptions}, 2};
    return s;
}

bool TransitionRecord::read(const SdcArguments& args)
{
    // Exactly two positionals are accepted, value first; testing the size first keeps first() off
    // an empty list.
    if (args.positionals.size() != 2 || !transitionValue.read(args.positionals.first()))
        return false;
    objects = args.positionals.at(1);
    riseFall = args.choice(riseFallOptions, QStringLiteral("rise/fall"));
    minMax = args.choice(minMaxOptions, QStringLiteral("min/max"));
    return true;
}
