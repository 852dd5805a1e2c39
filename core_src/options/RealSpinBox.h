#pragma once

#include <QDoubleSpinBox>

// A double spin box that shows and keeps every significant digit of its
// value (shortest round-trip form), so a value is never rounded on its way
// through the editor.
class RealSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit RealSpinBox(QWidget* parent = nullptr);

    // The text of a value as it is written back into an option.
    static QString format(double value);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};
