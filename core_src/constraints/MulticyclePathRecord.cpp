/*
 * Reads and writes set_multicycle_path: an optional cycle count, choices for check, edge and start
 * or end, and three path points. Each choice holds either the option word or a neutral text such
 * as "start/end", which compose() compares against to decide whether to write it. SdcPathPoint
 * handles the points, each a path with its edge. The count goes first and the points last,
 * whatever order the line had.
 */
#include "constraints/MulticyclePathRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcPathPoint.h"

namespace {
const QStringList setupHold = {QStringLiteral("-setup"), QStringLiteral("-hold")};
const QStringList riseFallOptions = {QStringLiteral("-rise"), QStringLiteral("-fall")};
const QStringList startEndOptions = {QStringLiteral("-start"), QStringLiteral("-end")};
} // namespace

QString MulticyclePathRecord::compose() const
{
    QString line = QStringLiteral("set_multicycle_path");
    // A count of 0 is written if the line had it: "set_multicycle_path 0" keeps its 0, while a new
    // record writes no count.
    if (ncycles != 0 || countGiven)
        line += QLatin1Char(' ') + ncycles.written();
    if (setuphold != QLatin1String("setup/hold"))
        line += QLatin1Char(' ') + setuphold;
    if (riseFall != QLatin1String("rise/fall"))
        line += QLatin1Char(' ') + riseFall;
    if (startEnd != QLatin1String("start/end"))
        line += QLatin1Char(' ') + startEnd;
    if (resetPath)
        line += QStringLiteral(" -reset_path");
    line += SdcPathPoint::written(QStringLiteral("from"), from, transit1);
    line += SdcPathPoint::written(QStringLiteral("through"), through, transit2);
    line += SdcPathPoint::written(QStringLiteral("to"), to, transit3);
    // The closing blank is always added, also when no point is set.
    return line + QLatin1Char(' ');
}

const SdcSyntax& MulticyclePathRecord::syntax() const
{
    static const SdcSyntax s = [] {
        SdcSyntax syntax;
        syntax.flags = setupHold + riseFallOptions + startEndOptions + QStringList{QStringLiteral("-reset_path")};
        for (const QString& base : {QStringLiteral("from"), QStringLiteral("through"), QStringLiteral("to")}) {
            syntax.valueOptions += SdcPathPoint::options(base);
            syntax.exclusive.append(SdcPathPoint::options(base));
        }
        // Each list goes in as one group, making six with the three point groups. "-setup -end" is
        // therefore accepted and "-start -end" refused.
        syntax.exclusive << setupHold << riseFallOptions << startEndOptions;
        syntax.positionals = 1;
        return syntax;
    }();
    return s;
}

bool MulticyclePathRecord::read(const SdcArguments& args)
{
    // A missing count is accepted and leaves ncycles as it was; a count that is present but cannot
    // be read fails before any of the other options are stored.
    countGiven = !args.positionals.isEmpty();
    if (countGiven && !ncycles.read(args.positionals.first()))
        return false;
    SdcPathPoint::read(args, QStringLiteral("from"), &from, &transit1);
    SdcPathPoint::read(args, QStringLiteral("through"), &through, &transit2);
    SdcPathPoint::read(args, QStringLiteral("to"), &to, &transit3);
    setuphold = args.choice(setupHold, QStringLiteral("setup/hold"));
    riseFall = args.choice(riseFallOptions, QStringLiteral("rise/fall"));
    startEnd = args.choice(startEndOptions, QStringLiteral("start/end"));
    resetPath = args.flags.contains(QStringLiteral("-reset_path"));
    return true;
}
