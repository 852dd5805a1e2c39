#pragma once

#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/PathPointFields.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class SpinBoxWithCorrectState;

// The editor of set_multicycle_path: the cycle count, from, through and to
// points with their edges, the setup/hold, rise/fall and start/end marks
// and "-reset_path". Add needs a from or a through point.
class MulticyclePathEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    explicit MulticyclePathEditor(SdcEditor* sdcEditor);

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
    QLabel* cyclesLabel = nullptr;
    SpinBoxWithCorrectState* ncycles = nullptr;
    std::unique_ptr<PathPointFields> points;
    QLabel* setupHoldLabel = nullptr;
    QLabel* riseFallLabel = nullptr;
    QLabel* startEndLabel = nullptr;
    QComboBox* sethold = nullptr;
    QComboBox* risefall = nullptr;
    QComboBox* startEnd = nullptr;
    QCheckBox* resetPath = nullptr;
};
