/*
 * Turns a create_clock line into a record and back. The syntax() table allows one positional word,
 * the targets; read() fills the fields from arguments split beforehand, and compose() writes them
 * out in a fixed order. When read() returns false, some fields may already have changed.
 */
#include "constraints/ClockRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"

QString ClockRecord::compose() const
{
    QString line = QStringLiteral("create_clock ");
    if (!name.isEmpty())
        line += QStringLiteral("-name ") + SdcScanner::quoted(name) + QLatin1Char(' ');
    line += QStringLiteral("-period ") + period.written();
    if (changeFR)
        line += QStringLiteral(" -waveform {") + rise.written() + QLatin1Char(' ') + fall.written() + QLatin1Char('}');
    // The blank after -add comes on top of the one before the targets; without targets it is
    // chopped again, so the line ends in "-add".
    if (addChecked)
        line += QStringLiteral(" -add ");
    if (!targets.isEmpty())
        line += QLatin1Char(' ') + SdcScanner::quoted(targets);
    else if (addChecked)
        line.chop(1);
    return line;
}

const SdcSyntax& ClockRecord::syntax() const
{
    static const SdcSyntax s{{QStringLiteral("-add")},
                             {QStringLiteral("-name"), QStringLiteral("-period"), QStringLiteral("-waveform")},
                             {},
                             1};
    return s;
}

bool ClockRecord::read(const SdcArguments& args)
{
    if (!period.read(args.value(QStringLiteral("-period"))))
        return false;
    changeFR = args.values.contains(QStringLiteral("-waveform"));
    if (changeFR) {
        QVector<double> edges;
        QStringList words;
        if (!parseSdcNumberList(args.value(QStringLiteral("-waveform")), &edges, &words) || edges.size() != 2)
            return false;
        rise.read(words.at(0));
        fall.read(words.at(1));
    } else {
        // The default waveform depends on the period read above: 10 gives edges 0 and 5.
        rise = 0;
        fall = period / 2;
    }
    // Without -name or a positional word the lookups give empty strings, which compose() leaves
    // out.
    name = args.value(QStringLiteral("-name"));
    targets = args.positionals.value(0);
    addChecked = args.flags.contains(QStringLiteral("-add"));
    return true;
}
