#pragma once

#include "sdceditor/ConstraintEditor.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// The editor of set_input_delay and of set_output_delay (one instance
// each): the clock, the objects, the delay, the clock edge it relates to,
// the rise/fall and min/max marks and three flags. Add needs the objects.
class IoDelayEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    // SetInputDelay or SetOutputDelay.
    IoDelayEditor(SdcEditor* sdcEditor, SdcCommand command);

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
    bool isInput() const { return command() == SdcCommand::SetInputDelay; }

    QLabel* clockRefLabel = nullptr;
    QLabel* objectsLabel = nullptr;
    QLabel* delayValueLabel = nullptr;
    QLabel* riseFallLabel = nullptr;
    QLabel* riseFallSpecLabel = nullptr;
    QLabel* minMaxSpecLabel = nullptr;
    QLineEdit* clockRef = nullptr;
    QLineEdit* objectPorts = nullptr;
    QDoubleSpinBox* delayValue = nullptr;
    QComboBox* riseOrFall = nullptr;
    QComboBox* riseOrFallSpecifies = nullptr;
    QComboBox* minOrMaxSpecifies = nullptr;
    QCheckBox* sourceLatencyCheck = nullptr;
    QCheckBox* networkLatencyCheck = nullptr;
    QCheckBox* addDelayCheck = nullptr;
};
