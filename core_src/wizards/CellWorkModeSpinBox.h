#pragma once

#include <QSpinBox>
#include <QStringList>

// A spin box whose numbers may carry names ("value:name" entries): a named
// number shows its name, a typed name reads back as its number, and input is
// accepted only on the step grid (anchored at the minimum) within the range.
class CellWorkModeSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CellWorkModeSpinBox(QWidget* parent = nullptr);

    void setAcceptedValues(const QStringList& values);
    QStringList getAcceptedValues() const { return acceptedValues; }
    // The text stands for a value on the step grid inside the range.
    bool isValid(const QString& text) const;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;

private:
    int step() const;

    QStringList acceptedValues;
};
