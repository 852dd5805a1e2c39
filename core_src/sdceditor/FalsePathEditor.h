#pragma once

#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/PathPointFields.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;

// The editor of set_false_path: from, through and to points with their
// edges, the setup/hold and rise/fall marks and "-reset_path". Add needs
// at least one point.
class FalsePathEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    explicit FalsePathEditor(SdcEditor* sdcEditor);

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
    std::unique_ptr<PathPointFields> points;
    QComboBox* sethold = nullptr;
    QComboBox* risefall = nullptr;
    QCheckBox* resetPathCheckBox = nullptr;
    QLabel* setHoldCheckLabel = nullptr;
    QLabel* setholdLabel = nullptr;
    QLabel* riseFallCheckLabel = nullptr;
    QLabel* risefallLabel = nullptr;
};
