#pragma once

#include <QDoubleSpinBox>

// A number box that can mark its value as not valid. The mark is the
// property "textIsCorrect"; style sheets select
// SpinBoxWithCorrectState[textIsCorrect=false], so the class keeps this
// name, outside any namespace. Decimals are shown without trailing zeros.
class SpinBoxWithCorrectState : public QDoubleSpinBox
{
    Q_OBJECT
    Q_PROPERTY(bool textIsCorrect READ textIsCorrect)

public:
    explicit SpinBoxWithCorrectState(QWidget* parent = nullptr);

    bool textIsCorrect() const { return _textIsCorrect; }
    // Marks the value valid (true) or not (false) and re-styles the box.
    void setTextIsIncorrect(bool valid);

    QString textFromValue(double value) const override;

private:
    void repolish();

    bool _textIsCorrect = true;
};
