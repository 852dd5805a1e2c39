#pragma once

#include "sdceditor/ConstraintEditor.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// The editor of set_clock_transition and of set_input_transition (one
// instance each): the transition time, the rise/fall and min/max marks and
// the objects. Add needs the objects.
class TransitionEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    // SetClockTransition or SetInputTransition.
    TransitionEditor(SdcEditor* sdcEditor, SdcCommand command);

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
    bool isClock() const { return command() == SdcCommand::SetClockTransition; }

    QLabel* transitionValueLabel = nullptr;
    QLabel* riseFallLabel = nullptr;
    QLabel* minMaxLabel = nullptr;
    QLabel* objectsLabel = nullptr;
    QDoubleSpinBox* transitionValue = nullptr;
    QComboBox* riseFallCombo = nullptr;
    QComboBox* minMaxCombo = nullptr;
    QLineEdit* objectsEdit = nullptr;
};
