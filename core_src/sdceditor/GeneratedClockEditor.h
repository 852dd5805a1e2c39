#pragma once

#include "sdceditor/ConstraintEditor.h"

class ComboBoxWithCompleter;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class SpinBoxWithCorrectState;
class WaveformView;

// The editor of create_generated_clock: name, source clock (typed, or
// chosen among the clocks of the file), master clock, either factors
// (frequency mode: divide, multiply, duty cycle, inversion) or three source
// edges (edges mode), chosen by two checkable group boxes, "-add" and the
// objects. Two waveform views show the source clock above the derived one
// over the same time; a source that is no clock of the file (by master
// clock, clock name or the clock's objects) shows as unknown. Add needs the
// source and the objects.
class GeneratedClockEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    explicit GeneratedClockEditor(SdcEditor* sdcEditor);

    // A fresh record also gets the file's clocks, the first one its source.
    bool setConstraint(int index) override;

protected:
    void loadForm(const SdcRecord& record) override;
    void readForm(SdcRecord& record) override;
    void formLoaded() override;
    QString missingField(const SdcRecord& record) const override;
    QStringList rowTexts(const SdcRecord& record) const override;
    QStringList headerLabels() const override;
    QString titleText() const override;
    QString hatText() const override;
    void retranslateForm() override;

private:
    // A click on either group box makes it the active mode.
    void changeGroupBox(QGroupBox* clicked);
    // The source clock of the record under edit over one period of the
    // slower clock, the derived clock below it.
    void setWaveForm();

    QLabel* nameLabel = nullptr;
    QLabel* sourceLabel = nullptr;
    QLabel* masterClockLabel = nullptr;
    QLabel* multiplyLabel = nullptr;
    QLabel* devideLabel = nullptr;
    QLabel* dutyLabel = nullptr;
    QLabel* edgeLabels[3] = {};
    QLabel* objectsLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    ComboBoxWithCompleter* existClocks = nullptr;
    QLineEdit* masterClockEdit = nullptr;
    QGroupBox* frequencyGroupBox = nullptr;
    QGroupBox* edgesGroupBox = nullptr;
    SpinBoxWithCorrectState* multiplySpinBox = nullptr;
    SpinBoxWithCorrectState* devideSpinBox = nullptr;
    SpinBoxWithCorrectState* dutyCycleSpinBox = nullptr;
    QCheckBox* invertCheckBox = nullptr;
    SpinBoxWithCorrectState* shiftEdgeBoxes[3] = {};
    QLineEdit* objectsEdit = nullptr;
    QCheckBox* addBox = nullptr;
    WaveformView* waveformV = nullptr;
    WaveformView* waveformV2 = nullptr;
};
