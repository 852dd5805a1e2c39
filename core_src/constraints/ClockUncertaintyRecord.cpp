/*
 * Converts set_clock_uncertainty between its text and a record that holds one of two forms: a
 * value on objects, or a value between a from point and a to point. read() decides the form from
 * the options present and stores it in uncertaintyTypeCheck, which compose() later uses to pick
 * what to write. The point options are kept as words, so "-rise_from" comes back as "-rise_from"
 * and not as "-from".
 */
#include "constraints/ClockUncertaintyRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"

namespace {
const QStringList riseFallOptions = {QStringLiteral("-rise"), QStringLiteral("-fall")};
const QStringList setupHoldOptions = {QStringLiteral("-setup"), QStringLiteral("-hold")};
const QStringList fromOptions = {QStringLiteral("-from"), QStringLiteral("-rise_from"), QStringLiteral("-fall_from"),
                                 QStringLiteral("-from_clock")};
const QStringList toOptions = {QStringLiteral("-to"), QStringLiteral("-rise_to"), QStringLiteral("-fall_to"),
                               QStringLiteral("-to_clock")};
} // namespace

QString ClockUncertaintyRecord::compose() const
{
    QString line = QStringLiteral("set_clock_uncertainty ") + uncertaintyValue.written() + QLatin1Char(' ');
    if (setuphold != QLatin1String("setup/hold"))
        line += setuphold + QLatin1Char(' ');
    if (riseFall != QLatin1String("rise/fall"))
        line += riseFall + QLatin1Char(' ');
    // The object form ends here and ignores from and to. The extra blank puts two before the
    // objects, as in "0.5  clk".
    if (uncertaintyTypeCheck) {
        line += QLatin1Char(' ');
        if (!objects.isEmpty())
            line += SdcScanner::quoted(objects);
        return line;
    }
    if (!from.isEmpty())
        line += transit1 + QLatin1Char(' ') + SdcScanner::quoted(from) + QLatin1Char(' ');
    if (!to.isEmpty())
        line += transit2 + QLatin1Char(' ') + SdcScanner::quoted(to);
    return line;
}

const SdcSyntax& ClockUncertaintyRecord::syntax() const
{
    // Each list is its own exclusive group: "-from a -rise_from b" is refused, while "-from a
    // -rise_to b" passes. The two positional words are the value and the objects.
    static const SdcSyntax s{riseFallOptions + setupHoldOptions, fromOptions + toOptions,
                             {riseFallOptions, setupHoldOptions, fromOptions, toOptions}, 2};
    return s;
}

bool ClockUncertaintyRecord::read(const SdcArguments& args)
{
    if (args.positionals.isEmpty() || !uncertaintyValue.read(args.positionals.first()))
        return false;
    objects = args.positionals.value(1);
    const QString fromOption = args.chosen(fromOptions);
    const QString toOption = args.chosen(toOptions);
    // Being equal to objects.isEmpty() means both forms or neither: "0.2 -from a clk" compares
    // false with false and is refused, as is a bare "0.2".
    uncertaintyTypeCheck = fromOption.isEmpty() && toOption.isEmpty();
    // Objects and points exclude each other; one of them is needed.
    if (uncertaintyTypeCheck == objects.isEmpty())
        return false;
    // A point that was not given leaves its field and option word as they were.
    if (!fromOption.isEmpty()) {
        transit1 = fromOption;
        from = args.value(fromOption);
    }
    if (!toOption.isEmpty()) {
        transit2 = toOption;
        to = args.value(toOption);
    }
    riseFall = args.choice(riseFallOptions, QStringLiteral("rise/fall"));
    setuphold = args.choice(setupHoldOptions, QStringLiteral("setup/hold"));
    return true;
}
