#pragma once

#include <QDoubleSpinBox>

// A number box that can mark its value as not valid. The mark is the
// property "textIsCorrect"; style sheets select
// SpinBoxWithCorrectState[textIsCorrect=false], so the class keeps this
// name, outside any namespace. Decimals are shown without trailing zeros.
//
// A box with a legal range shows a value outside it that it is given
// (a number read from a file) as it is, marked, instead of clamping it;
// typed values stay within the legal range or the value so shown.
class SpinBoxWithCorrectState : public QDoubleSpinBox
{
    Q_OBJECT
    Q_PROPERTY(bool textIsCorrect READ textIsCorrect)

public:
    explicit SpinBoxWithCorrectState(QWidget* parent = nullptr);

    bool textIsCorrect() const { return _textIsCorrect; }
    // Marks the value valid (true) or not (false) and re-styles the box.
    void setTextIsIncorrect(bool valid);

    // The range of valid values; the box's range becomes it.
    void setLegalRange(double minimum, double maximum);
    // Sets the value, widening the range to hold it when it lies outside
    // the legal range, and marks it.
    void showValue(double value);
    bool inLegalRange() const { return value() >= legalMinimum && value() <= legalMaximum; }

    QString textFromValue(double value) const override;

private:
    void repolish();

    bool _textIsCorrect = true;
    double legalMinimum = 0;
    double legalMaximum = 99.99;
};
