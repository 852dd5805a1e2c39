/*
 * Reads and writes the numbers of constraint lines. A regular expression first decides whether a
 * word has the accepted shape, then Qt converts it; the outputs are written only on success, so
 * callers keep their old values otherwise.
 */
#include "constraints/SdcNumber.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

bool parseSdcNumber(const QString& word, double* value)
{
    static const QRegularExpression rx(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?(ns)?$"));
    if (!rx.match(word).hasMatch())
        return false;
    QString digits = word;
    if (digits.endsWith(QLatin1String("ns")))
        digits.chop(2);
    bool ok = false;
    const double v = digits.toDouble(&ok);
    // A word such as 1e999 has the right shape but exceeds the range of a double.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool parseSdcInteger(const QString& word, int* value)
{
    static const QRegularExpression rx(QStringLiteral("^[+-]?\\d+$"));
    if (!rx.match(word).hasMatch())
        return false;
    bool ok = false;
    const int v = word.toInt(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

bool parseSdcNumberList(const QString& word, QVector<double>* values, QStringList* words)
{
    if (word.size() < 2 || !word.startsWith(QLatin1Char('{')) || !word.endsWith(QLatin1Char('}')))
        return false;
    const QStringList items = word.mid(1, word.size() - 2).split(QRegularExpression(QStringLiteral("[ \\t]+")),
                                                                 Qt::SkipEmptyParts);
    QVector<double> out;
    // `{}` gives an empty list and succeeds; one bad item fails the whole word.
    for (const QString& item : items) {
        double v = 0;
        if (!parseSdcNumber(item, &v))
            return false;
        out.append(v);
    }
    *values = out;
    if (words)
        *words = items;
    return true;
}

QString formatSdcNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Seventeen digits identify any double, so the last form needs no check. For 1234567, six
    // digits give 1.23457e+06, which reads back as 1234570; seven give 1234567.
    for (int precision = 6; precision < 17; ++precision) {
        const QString text = QString::number(value, 'g', precision);
        if (text.toDouble() == value)
            return text;
    }
    return QString::number(value, 'g', 17);
}

double roundSdcNumber(double value)
{
    return QString::number(value, 'g', 6).toDouble();
}
