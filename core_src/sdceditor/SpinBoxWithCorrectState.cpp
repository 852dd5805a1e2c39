#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

SpinBoxWithCorrectState::SpinBoxWithCorrectState(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    repolish();
    // The application's own sheets carry a rule for the mark; without one
    // the box brings its own.
    if (qApp && qApp->styleSheet().isEmpty())
        setStyleSheet(QStringLiteral("SpinBoxWithCorrectState[textIsCorrect=false] {background-color: lightcoral; }"));
}

void SpinBoxWithCorrectState::setLegalRange(double minimum, double maximum)
{
    legalMinimum = minimum;
    legalMaximum = maximum;
    setRange(minimum, maximum);
}

void SpinBoxWithCorrectState::showValue(double number)
{
    // Beyond any time a form means, a number is shown at this bound (the
    // digits of a larger one would size the box past the screen).
    constexpr double shownLimit = 1e15;
    const double shown = std::max(-shownLimit, std::min(shownLimit, number));
    setRange(std::min(legalMinimum, shown), std::max(legalMaximum, shown));
    setValue(shown);
    setTextIsIncorrect(inLegalRange() && shown == number);
}

void SpinBoxWithCorrectState::setTextIsIncorrect(bool valid)
{
    _textIsCorrect = valid;
    repolish();
}

void SpinBoxWithCorrectState::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
    update();
}

QString SpinBoxWithCorrectState::textFromValue(double value) const
{
    QString text = locale().toString(value, 'f', decimals());
    if (!isGroupSeparatorShown())
        text.remove(locale().groupSeparator());
    const QString point = locale().decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}
