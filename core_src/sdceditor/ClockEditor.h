#pragma once

#include "constraints/ClockRecord.h"
#include "sdceditor/ConstraintEditor.h"

#include <QSet>
#include <QUrl>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class SpinBoxWithCorrectState;
class WaveformView;

// The editor of create_clock: name, period, the waveform (rise and fall in
// nanoseconds or in percent of the period, changeable only when the group
// box is checked; otherwise rise 0 and fall half the period, written as no
// waveform), "-add", the objects, validity marks on the three numbers and
// two previews of one and five periods. A number the user types changes
// only its own value (in percent: only that edge, in six significant
// digits); when the user has finished a number in nanoseconds, an edge
// beyond the period is set to the period.
class ClockEditor : public ConstraintEditor
{
    Q_OBJECT

public:
    using Parameter = ClockRecord;

    explicit ClockEditor(SdcEditor* sdcEditor);

    // The fixed page that the name "SWBWR" opens when the user types it.
    static const QUrl magicPage;

protected:
    void loadForm(const SdcRecord& record) override;
    void readForm(SdcRecord& record) override;
    void formLoaded() override;
    void numberChanged(SpinBoxWithCorrectState* box) override;
    void markNumbers() override;
    QString missingField(const SdcRecord& record) const override;
    QStringList rowTexts(const SdcRecord& record) const override;
    QStringList headerLabels() const override;
    QString titleText() const override;
    QString hatText() const override;
    void retranslateForm() override;

private slots:
    void changeParamRiseNFall(const QString& unit);
    void fallChange(bool checked);
    void nameEdited(const QString& text);

private:
    void init();
    Parameter* parameter() const { return static_cast<Parameter*>(current); }
    static Parameter& clockOf(SdcRecord& record);
    static const Parameter& clockOf(const SdcRecord& record);
    bool percent() const;
    // An edge in the unit shown, and a value typed in it in nanoseconds.
    double shown(double edge, const SdcRecord& record) const;
    double taken(double value, const SdcRecord& record) const;
    // The boxes show the record's rise and fall in the current unit.
    void showEdges();
    void clampToPeriod(SpinBoxWithCorrectState* box);
    void updateWaveforms();

    QLabel* nameLabel = nullptr;
    QLabel* periodLabel = nullptr;
    QLabel* risingLabel = nullptr;
    QLabel* fallingLabel = nullptr;
    QLabel* targetsLabel = nullptr;
    QCheckBox* addCheck = nullptr;
    QGroupBox* fallNrise = nullptr;
    QGridLayout* fallNriseLayout = nullptr;
    QGridLayout* qgridLayout = nullptr;
    QLineEdit* nameEdit = nullptr;
    SpinBoxWithCorrectState* periodEdit = nullptr;
    SpinBoxWithCorrectState* riseEdit = nullptr;
    SpinBoxWithCorrectState* fallEdit = nullptr;
    QLineEdit* targetsEdit = nullptr;
    QComboBox* comboBoxRnF = nullptr;
    WaveformView* waveformV = nullptr;
    WaveformView* waveformV2 = nullptr;
    double dutyCycle = 50.0;
    QSet<const QObject*> edited; // boxes changed since the user last finished them
};
