#pragma once

#include "sdceditor/ConstraintEditor.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// The editor of set_clock_uncertainty: the value, the rise/fall and
// setup/hold marks, and either objects or a from and a to point, chosen by
// two checkable group boxes of which exactly one is checked. Add needs the
// objects, or a from or a to point.
class ClockUncertaintyEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    explicit ClockUncertaintyEditor(SdcEditor* sdcEditor);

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
    // A click on either group box makes it the active mode.
    void changeGroupBox(QGroupBox* clicked);

    QLabel* uncertaintyLabel = nullptr;
    QLabel* riseFallLabel = nullptr;
    QLabel* setupHoldLabel = nullptr;
    QLabel* fromLabel = nullptr;
    QLabel* toLabel = nullptr;
    QLabel* transitionLabel1 = nullptr;
    QLabel* transitionLabel2 = nullptr;
    QLabel* objectsLabel = nullptr;
    QDoubleSpinBox* uncertaintySpinBox = nullptr;
    QComboBox* riseFallBox = nullptr;
    QComboBox* setupHoldBox = nullptr;
    QComboBox* transition1 = nullptr;
    QComboBox* transition2 = nullptr;
    QLineEdit* fromEdit = nullptr;
    QLineEdit* toEdit = nullptr;
    QLineEdit* objectsEdit = nullptr;
    QGroupBox* objectsGroup = nullptr;
    QGroupBox* toFromGroup = nullptr;
};
