/*
 * Connects a latency record with its form. loadForm() and readForm() carry the texts, the choices
 * and the source flag, while the delay travels by the member pointer handed to numberField(). The
 * clock box has a second source: setConstraint() refills it with the file's clocks once the base
 * class has accepted the index. missingField() decides what a record lacks, and the remaining
 * overrides supply the texts of the table and the window.
 */
#include "sdceditor/ClockLatencyEditor.h"

#include "constraints/ClockLatencyRecord.h"
#include "locale/Locale.h"
#include "options/ComboBoxWithCompleter.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr double maxLatency = 10000000;
} // namespace

ClockLatencyEditor::ClockLatencyEditor(SdcEditor* sdcEditor)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, SdcCommand::SetClockLatency)
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    // The list holds the addresses of the members, so each new label lands in its own field.
    for (QLabel** label :
         {&clockLabel, &delayLabel, &minMaxLabel, &riseFallLabel, &earlyLateLabel, &sourceCheckLabel, &objectsLabel})
        *label = new QLabel(this);
    clockEdit = clockField("clockEdit");
    // Latencies below zero are legal.
    delaySpinBox = numberField(-maxLatency, maxLatency, "delaySpinBox", &ClockLatencyRecord::delayValue);
    sourceCheckBox = flagField("sourceCheckBox");
    minMaxComboBox = choiceField(t.minMaxList, "minMaxComboBox");
    riseFallComboBox = choiceField(t.risefallList, "riseFallComboBox");
    earlyLateComboBox = choiceField(t.earlyLateList, "earlyLateComboBox");
    objectsEdit = nameField("objectsEdit");

    auto* grid = new QGridLayout;
    grid->addWidget(clockLabel, 0, 0);
    grid->addWidget(clockEdit, 0, 1);
    grid->addWidget(delayLabel, 0, 2, Qt::AlignRight);
    grid->addWidget(delaySpinBox, 0, 3);
    grid->addWidget(minMaxLabel, 1, 0);
    grid->addWidget(minMaxComboBox, 1, 1);
    grid->addWidget(riseFallLabel, 1, 2, Qt::AlignRight);
    grid->addWidget(riseFallComboBox, 1, 3);
    grid->addWidget(earlyLateLabel, 2, 0);
    grid->addWidget(earlyLateComboBox, 2, 1);
    grid->addWidget(sourceCheckBox, 2, 2, Qt::AlignRight);
    grid->addWidget(sourceCheckLabel, 2, 3);
    grid->addWidget(objectsLabel, 3, 0);
    grid->addWidget(objectsEdit, 3, 1, 1, 3);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    // Comes last, because the labels must exist before they get their texts, and this class's
    // overrides cannot be reached from the base constructor.
    updateLocale();
}

bool ClockLatencyEditor::setConstraint(int index)
{
    if (!ConstraintEditor::setConstraint(index))
        return false;
    // A negative index stands for a fresh record, for which the first clock is chosen; an existing
    // record keeps its own clock.
    refillClocks(clockEdit, index < 0);
    return true;
}

void ClockLatencyEditor::loadForm(const SdcRecord& record)
{
    const auto& r = static_cast<const ClockLatencyRecord&>(record);
    setChoice(riseFallComboBox, r.riseOrFall);
    setChoice(minMaxComboBox, r.minOrMax);
    setChoice(earlyLateComboBox, r.earlyOrLate);
    // Set as edit text, since the record's clock may be a typed name that the list does not hold.
    clockEdit->setEditText(r.clockValue);
    sourceCheckBox->setChecked(r.sourceCheck);
    objectsEdit->setText(r.objects);
}

void ClockLatencyEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<ClockLatencyRecord&>(record);
    r.sourceCheck = sourceCheckBox->isChecked();
    r.clockValue = clockEdit->currentText();
    r.minOrMax = minMaxComboBox->currentText();
    r.riseOrFall = riseFallComboBox->currentText();
    r.earlyOrLate = earlyLateComboBox->currentText();
    r.objects = objectsEdit->text();
}

QString ClockLatencyEditor::missingField(const SdcRecord& record) const
{
    const auto& r = static_cast<const ClockLatencyRecord&>(record);
    const LocaleSdcEditor& t = texts().sdcEditor;
    // The clock is asked for before the objects; an empty result means that nothing is lacking.
    // The delay is not checked, as zero and negative values are legal.
    if (r.clockValue.isEmpty())
        return t.ClocksItem;
    return r.objects.isEmpty() ? t.objects : QString();
}

QStringList ClockLatencyEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const ClockLatencyRecord&>(record);
    // One text per table column, so the order has to agree with headerLabels().
    return {r.clockValue, r.delayValue.written(), r.riseOrFall, r.minOrMax, r.earlyOrLate, r.objects};
}

QStringList ClockLatencyEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelsClkLatency;
}

QString ClockLatencyEditor::titleText() const
{
    return texts().sdcEditor.SetClockLatencyItem;
}

QString ClockLatencyEditor::hatText() const
{
    return texts().sdcEditor.hatClkLatency;
}

void ClockLatencyEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    clockLabel->setText(t.ClocksItem);
    delayLabel->setText(t.latencyValueLabel);
    minMaxLabel->setText(t.latencySpecifiedBy);
    riseFallLabel->setText(t.latencySpecifiedBy);
    earlyLateLabel->setText(t.latencySpecifiedBy);
    sourceCheckLabel->setText(t.sourceCheckLabel);
    objectsLabel->setText(t.objects);
}
