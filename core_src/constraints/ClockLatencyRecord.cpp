/*
 * Turns the arguments of a set_clock_latency command into fields and writes the fields back as a
 * command line in a fixed order. A choice that was not given is kept as a joined word such as
 * "rise/fall", so these words must be the same in read, in compose and in the field defaults.
 */
#include "constraints/ClockLatencyRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"

namespace {
const QStringList riseFallOptions = {QStringLiteral("-rise"), QStringLiteral("-fall")};
const QStringList minMaxOptions = {QStringLiteral("-min"), QStringLiteral("-max")};
const QStringList earlyLateOptions = {QStringLiteral("-early"), QStringLiteral("-late")};
} // namespace

QString ClockLatencyRecord::compose() const
{
    QString line = QStringLiteral("set_clock_latency ") + delayValue.written();
    // The fields hold the option with its dash: "-max" in minOrMax adds " -max", while "min/max"
    // adds nothing.
    if (riseOrFall != QLatin1String("rise/fall"))
        line += QLatin1Char(' ') + riseOrFall;
    if (minOrMax != QLatin1String("min/max"))
        line += QLatin1Char(' ') + minOrMax;
    if (earlyOrLate != QLatin1String("early/late"))
        line += QLatin1Char(' ') + earlyOrLate;
    if (sourceCheck)
        line += QStringLiteral(" -source");
    if (!clockValue.isEmpty())
        line += QStringLiteral(" -clock ") + SdcScanner::quoted(clockValue);
    if (!objects.isEmpty())
        line += QLatin1Char(' ') + SdcScanner::quoted(objects);
    return line;
}

const SdcSyntax& ClockLatencyRecord::syntax() const
{
    // The three groups are the same lists that read hands to args.choice; -source is a plain flag,
    // -clock carries a value.
    static const SdcSyntax s{riseFallOptions + minMaxOptions + earlyLateOptions
                                 + QStringList{QStringLiteral("-source")},
                             {QStringLiteral("-clock")},
                             {riseFallOptions, minMaxOptions, earlyLateOptions},
                             2};
    return s;
}

bool ClockLatencyRecord::read(const SdcArguments& args)
{
    // Expects the delay first and the objects second. Otherwise it fails before objects and the
    // options are touched.
    if (args.positionals.size() != 2 || !delayValue.read(args.positionals.first()))
        return false;
    objects = args.positionals.at(1);
    clockValue = args.value(QStringLiteral("-clock"));
    riseOrFall = args.choice(riseFallOptions, QStringLiteral("rise/fall"));
    minOrMax = args.choice(minMaxOptions, QStringLiteral("min/max"));
    earlyOrLate = args.choice(earlyLateOptions, QStringLiteral("early/late"));
    sourceCheck = args.flags.contains(QStringLiteral("-source"));
    return true;
}
