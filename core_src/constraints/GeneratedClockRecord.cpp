/*
 * Converts create_generated_clock between its text and a record with two modes, chosen by
 * groupBoxCheck: three source edges, or factors with duty cycle and inversion. read() also notes
 * which factors the line named, so that compose() can repeat one that equals its default. Fields
 * are assigned before the checks run, so a false result can leave the record partly filled.
 */
#include "constraints/GeneratedClockRecord.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"

#include <cmath>

QString GeneratedClockRecord::compose() const
{
    QString line = QStringLiteral("create_generated_clock ");
    if (!name.isEmpty())
        line += QStringLiteral("-name ") + SdcScanner::quoted(name);
    if (!source.isEmpty())
        line += QStringLiteral(" -source ") + SdcScanner::quoted(source);
    if (groupBoxCheck) {
        line += QStringLiteral(" -edges {") + shiftEdge1.written() + QLatin1Char(' ') + shiftEdge2.written()
            + QLatin1Char(' ') + shiftEdge3.written() + QLatin1Char('}');
    } else {
        // "-divide_by 1" read from a line is written again, while a factor of 1 that was not given
        // stays out.
        if (devide != 1 || divideGiven)
            line += QStringLiteral(" -divide_by ") + devide.written();
        if (multiply != 1 || multiplyGiven)
            line += QStringLiteral(" -multiply_by ") + multiply.written();
        if (dutyGiven)
            line += QStringLiteral(" -duty_cycle ") + dutyCycle.written();
        if (invert)
            line += QStringLiteral(" -invert");
    }
    if (add)
        line += QStringLiteral(" -add");
    if (!masterClock.isEmpty())
        line += QStringLiteral(" -master_clock ") + SdcScanner::quoted(masterClock);
    // This blank is written even without objects, so the line then ends in one.
    line += QLatin1Char(' ');
    if (!objects.isEmpty())
        line += SdcScanner::quoted(objects);
    return line;
}

const SdcSyntax& GeneratedClockRecord::syntax() const
{
    static const SdcSyntax s{{QStringLiteral("-invert"), QStringLiteral("-add")},
                             {QStringLiteral("-name"), QStringLiteral("-source"), QStringLiteral("-master_clock"),
                              QStringLiteral("-divide_by"), QStringLiteral("-multiply_by"),
                              QStringLiteral("-duty_cycle"), QStringLiteral("-edges")},
                             {},
                             1};
    return s;
}

bool GeneratedClockRecord::read(const SdcArguments& args)
{
    name = args.value(QStringLiteral("-name"));
    source = args.value(QStringLiteral("-source"));
    masterClock = args.value(QStringLiteral("-master_clock"));
    objects = args.positionals.value(0);
    invert = args.flags.contains(QStringLiteral("-invert"));
    add = args.flags.contains(QStringLiteral("-add"));
    divideGiven = args.values.contains(QStringLiteral("-divide_by"));
    multiplyGiven = args.values.contains(QStringLiteral("-multiply_by"));
    dutyGiven = args.values.contains(QStringLiteral("-duty_cycle"));
    // After reading, the two duty flags are opposites; a new record starts with both set.
    dutyDefault = !dutyGiven;
    groupBoxCheck = args.values.contains(QStringLiteral("-edges"));
    if (groupBoxCheck) {
        // Edges replace every factor.
        if (divideGiven || multiplyGiven || dutyGiven || invert)
            return false;
        QVector<double> edges;
        QStringList words;
        if (!parseSdcNumberList(args.value(QStringLiteral("-edges")), &edges, &words) || edges.size() != 3)
            return false;
        // Lets one loop check and fill the three edge fields in the order of the list.
        SdcWhole* fields[] = {&shiftEdge1, &shiftEdge2, &shiftEdge3};
        for (int i = 0; i < 3; ++i) {
            // Whole edge numbers, also when written with decimals ("3.0").
            if (edges.at(i) != std::floor(edges.at(i)) || std::fabs(edges.at(i)) > 1e9)
                return false;
            fields[i]->value = int(edges.at(i));
            fields[i]->word = words.at(i);
        }
        // Edges mode ends here, so the factor fields keep their former numbers.
        return true;
    }
    // The number is read first, so the comparison sees the new value; 0 and negative factors are
    // refused.
    if (divideGiven && (!devide.read(args.value(QStringLiteral("-divide_by"))) || devide < 1))
        return false;
    if (multiplyGiven && (!multiply.read(args.value(QStringLiteral("-multiply_by"))) || multiply < 1))
        return false;
    if (dutyGiven && !dutyCycle.read(args.value(QStringLiteral("-duty_cycle"))))
        return false;
    return true;
}
