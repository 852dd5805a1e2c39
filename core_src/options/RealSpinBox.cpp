/*
 * Replaces the text conversion of QDoubleSpinBox with the shortest form that reads back as the
 * same number, in C notation whatever the user's locale: 0.25 gives "0.25" and 1e-12 gives
 * "1e-12".
 */
#include "options/RealSpinBox.h"

#include <QLocale>

#include <limits>

RealSpinBox::RealSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    // the most a QDoubleSpinBox keeps; it rounds its value to this many places
    setDecimals(std::numeric_limits<double>::max_exponent10);
    // Set after the decimals, because QDoubleSpinBox rounds the bounds to the decimals in force.
    setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

QString RealSpinBox::format(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString RealSpinBox::textFromValue(double value) const
{
    return format(value);
}

// Text that is not a number yields 0.
double RealSpinBox::valueFromText(const QString& text) const
{
    return text.trimmed().toDouble();
}

QValidator::State RealSpinBox::validate(QString& text, int&) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    t.toDouble(&ok);
    if (ok)
        return QValidator::Acceptable;
    // "1e" may still grow into a number, so typing goes on; "1x" is refused.
    const QChar last = t.at(t.size() - 1);
    if (last == QLatin1Char('e') || last == QLatin1Char('E') || last == QLatin1Char('.'))
        return QValidator::Intermediate;
    return QValidator::Invalid;
}
