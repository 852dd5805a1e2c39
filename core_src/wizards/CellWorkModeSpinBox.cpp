/*
 * Maps between numbers and display names through "value:name" entries, which textFromValue and
 * valueFromText scan in opposite directions. Validation reads typed text through the same mapping
 * and tests it against range and step, while fixup moves a plain number onto the grid.
 */
#include "wizards/CellWorkModeSpinBox.h"

#include <QLineEdit>

#include <algorithm>

namespace {

int decimal(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CellWorkModeSpinBox::CellWorkModeSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

void CellWorkModeSpinBox::setAcceptedValues(const QStringList& values)
{
    acceptedValues = values;
    // Shows the current value under its (new) name.
    setSpecialValueText(specialValueText());
}

int CellWorkModeSpinBox::step() const
{
    return std::max(1, singleStep());
}

QString CellWorkModeSpinBox::textFromValue(int value) const
{
    // The first match wins: with "3:fast", 3 shows as "fast". An entry without a colon is both
    // number and name.
    for (const QString& entry : acceptedValues) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (decimal(parts.first()) == value)
            return parts.last();
    }
    return QStringLiteral("%1").arg(value);
}

int CellWorkModeSpinBox::valueFromText(const QString& text) const
{
    for (const QString& entry : acceptedValues) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.last() == text)
            return decimal(parts.first());
    }
    return decimal(text);
}

bool CellWorkModeSpinBox::isValid(const QString& text) const
{
    const int v = valueFromText(text);
    // The subtraction runs in 64 bits because a wide range could overflow int.
    return v >= minimum() && v <= maximum() && (qint64(v) - minimum()) % step() == 0;
}

QValidator::State CellWorkModeSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // Never Invalid, so half-typed names and numbers can still be edited.
    return isValid(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void CellWorkModeSpinBox::fixup(QString& input) const
{
    qint64 v = decimal(input);
    if (v > maximum()) {
        v = maximum();
    } else if (v < minimum()) {
        v = minimum();
    } else {
        // Up to the next grid point, or down when that leaves the range.
        const qint64 offset = (v - minimum()) % step();
        // With range 0 to 10 and step 4, 9 has offset 1, goes up to 12, then back to 8.
        if (offset != 0) {
            v += step() - offset;
            if (v > maximum())
                v -= step();
        }
    }
    input = QString::number(v);
}
