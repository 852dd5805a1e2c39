#pragma once

#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/PathPointFields.h"

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

// The editor of set_max_delay and of set_min_delay (one instance each):
// the delay, from, through and to points with their edges, "-reset_path"
// and "-ignore_clock_latency". Add needs at least one point.
class PathDelayEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    // SetMaxDelay or SetMinDelay.
    PathDelayEditor(SdcEditor* sdcEditor, SdcCommand command);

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
    bool isMax() const { return command() == SdcCommand::SetMaxDelay; }

    QLabel* delayLabel = nullptr;
    QDoubleSpinBox* delayValue = nullptr;
    std::unique_ptr<PathPointFields> points;
    QCheckBox* resetPath = nullptr;
    QCheckBox* ignoreLatency = nullptr;
};
