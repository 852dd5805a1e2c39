#pragma once

#include "sdceditor/ConstraintEditor.h"

class ComboBoxWithCompleter;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// The editor of set_clock_latency: the clock (typed, or chosen among the
// clocks of the file), the latency, the rise/fall, min/max and early/late
// marks, "-source" and the objects. Add needs a clock and the objects.
class ClockLatencyEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    explicit ClockLatencyEditor(SdcEditor* sdcEditor);

    // A fresh record also gets the file's clocks, the first one chosen.
    bool setConstraint(int index) override;

protected:
    void loadForm(const SdcRecord& record) override;
    void readForm(SdcRecord& record) override;
    QString missingField(const SdcRecord& record) const override;
    QStringList rowTexts(const SdcRecord& record) const override;
    QStringList headerLabels() const override;
    QString titleText() const override;
    QString hatText() const override;
    void retranslateForm() override;

private:
    QLabel* clockLabel = nullptr;
    QLabel* delayLabel = nullptr;
    QLabel* minMaxLabel = nullptr;
    QLabel* riseFallLabel = nullptr;
    QLabel* earlyLateLabel = nullptr;
    QLabel* sourceCheckLabel = nullptr;
    QLabel* objectsLabel = nullptr;
    ComboBoxWithCompleter* clockEdit = nullptr;
    QDoubleSpinBox* delaySpinBox = nullptr;
    QCheckBox* sourceCheckBox = nullptr;
    QComboBox* minMaxComboBox = nullptr;
    QComboBox* riseFallComboBox = nullptr;
    QComboBox* earlyLateComboBox = nullptr;
    QLineEdit* objectsEdit = nullptr;
};
