/*
 * Reads and writes set_max_delay and set_min_delay, which differ here just in the command kind
 * that compose() turns into the first word. A delay value is required, followed by two flags and
 * three optional path points. SdcPathPoint translates each point between its option and a pair of
 * path and edge.
 */
#include "constraints/PathDelayRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcPathPoint.h"

QString PathDelayRecord::compose() const
{
    QString line = sdcCommandWord(kind()) + QLatin1Char(' ') + delayValue.written();
    if (resetPath)
        line += QStringLiteral(" -reset_path");
    if (ignoreLatency)
        line += QStringLiteral(" -ignore_clock_latency");
    line += SdcPathPoint::written(QStringLiteral("from"), from, transit1);
    line += SdcPathPoint::written(QStringLiteral("through"), through, transit2);
    line += SdcPathPoint::written(QStringLiteral("to"), to, transit3);
    // The line ends in a blank even without points.
    return line + QLatin1Char(' ');
}

const SdcSyntax& PathDelayRecord::syntax() const
{
    static const SdcSyntax s = [] {
        SdcSyntax syntax;
        syntax.flags = QStringList{QStringLiteral("-ignore_clock_latency"), QStringLiteral("-reset_path")};
        // Each base adds its options as values and as one exclusive group, so one form of a point
        // can be given per line.
        for (const QString& base : {QStringLiteral("from"), QStringLiteral("through"), QStringLiteral("to")}) {
            syntax.valueOptions += SdcPathPoint::options(base);
            syntax.exclusive.append(SdcPathPoint::options(base));
        }
        syntax.positionals = 1;
        return syntax;
    }();
    return s;
}

bool PathDelayRecord::read(const SdcArguments& args)
{
    // The sole positional word is the limit; the check for an empty list must come first because
    // first() needs an element.
    if (args.positionals.isEmpty() || !delayValue.read(args.positionals.first()))
        return false;
    SdcPathPoint::read(args, QStringLiteral("from"), &from, &transit1);
    SdcPathPoint::read(args, QStringLiteral("through"), &through, &transit2);
    SdcPathPoint::read(args, QStringLiteral("to"), &to, &transit3);
    resetPath = args.flags.contains(QStringLiteral("-reset_path"));
    ignoreLatency = args.flags.contains(QStringLiteral("-ignore_clock_latency"));
    return true;
}
