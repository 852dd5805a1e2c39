/*
 * Handles set_input_delay and set_output_delay with one class; the command kind given at
 * construction selects the word compose() starts with. The line needs two positional words, the
 * delay and then the objects, while the options may stand anywhere among them. compose() puts the
 * delay first and the objects last. Options that were not given are held as neutral texts or false
 * and are left out.
 */
#include "constraints/IoDelayRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"

namespace {
const QStringList riseFallOptions = {QStringLiteral("-rise"), QStringLiteral("-fall")};
const QStringList minMaxOptions = {QStringLiteral("-min"), QStringLiteral("-max")};
} // namespace

QString IoDelayRecord::compose() const
{
    // Each part up to the objects brings its own trailing blank, so a record without objects ends
    // in a blank.
    QString line = sdcCommandWord(kind()) + QLatin1Char(' ') + delayValue.written() + QLatin1Char(' ');
    if (!clockEdge.isEmpty())
        line += QStringLiteral("-clock ") + SdcScanner::quoted(clockEdge) + QLatin1Char(' ');
    // riseFall is the edge of the clock and becomes -clock_fall; risingFalling below holds the
    // -rise or -fall option itself. The two are independent, and a line can carry both.
    if (riseFall == QLatin1String("fall"))
        line += QStringLiteral("-clock_fall ");
    if (risingFalling != QLatin1String("rise/fall"))
        line += risingFalling + QLatin1Char(' ');
    if (minMaxDelayPath != QLatin1String("min/max"))
        line += minMaxDelayPath + QLatin1Char(' ');
    if (addDelay)
        line += QStringLiteral("-add_delay ");
    if (networkLatency)
        line += QStringLiteral("-network_latency_included ");
    if (sourceLatency)
        line += QStringLiteral("-source_latency_included ");
    if (!objects.isEmpty())
        line += SdcScanner::quoted(objects);
    return line;
}

const SdcSyntax& IoDelayRecord::syntax() const
{
    static const SdcSyntax s{riseFallOptions + minMaxOptions
                                 + QStringList{QStringLiteral("-clock_fall"), QStringLiteral("-add_delay"),
                                               QStringLiteral("-network_latency_included"),
                                               QStringLiteral("-source_latency_included")},
                             {QStringLiteral("-clock")},
                             {riseFallOptions, minMaxOptions},
                             2};
    return s;
}

bool IoDelayRecord::read(const SdcArguments& args)
{
    // The syntax sets an upper limit of two positional words; this check makes both required. In
    // "1.5 -clock clk in1" they are "1.5" and "in1", since "clk" belongs to -clock.
    if (args.positionals.size() != 2 || !delayValue.read(args.positionals.first()))
        return false;
    objects = args.positionals.at(1);
    clockEdge = args.value(QStringLiteral("-clock"));
    // The rising edge has no option of its own, so it is what remains when -clock_fall is missing.
    riseFall = args.flags.contains(QStringLiteral("-clock_fall")) ? QStringLiteral("fall") : QStringLiteral("rise");
    risingFalling = args.choice(riseFallOptions, QStringLiteral("rise/fall"));
    minMaxDelayPath = args.choice(minMaxOptions, QStringLiteral("min/max"));
    addDelay = args.flags.contains(QStringLiteral("-add_delay"));
    networkLatency = args.flags.contains(QStringLiteral("-network_latency_included"));
    sourceLatency = args.flags.contains(QStringLiteral("-source_latency_included"));
    return true;
}
