/*
 * Provides one form for two commands, input delay and output delay, which share the record type
 * IoDelayRecord and all fields. The command passed to the constructor decides only between the
 * input and output texts, through isInput. The delay itself is bound to its record member when its
 * field is made, while loadForm and readForm carry the other values and have to name the same
 * members.
 */
#include "sdceditor/IoDelayEditor.h"

#include "constraints/IoDelayRecord.h"
#include "locale/Locale.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Used with both signs, so the field accepts negative delays down to the same magnitude.
constexpr double maxDelay = 10000000;
} // namespace

IoDelayEditor::IoDelayEditor(SdcEditor* sdcEditor, SdcCommand command)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, command)
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    // Creates the labels empty; their texts come from retranslateForm, which is why they must
    // exist before updateLocale at the end.
    for (QLabel** label :
         {&clockRefLabel, &objectsLabel, &delayValueLabel, &riseFallLabel, &riseFallSpecLabel, &minMaxSpecLabel})
        *label = new QLabel(this);
    clockRef = nameField("clockRef");
    objectPorts = nameField("objectPorts");
    // The member pointer ties the field to the record, so the delay appears in neither loadForm
    // nor readForm.
    delayValue = numberField(-maxDelay, maxDelay, "delayValue", &IoDelayRecord::delayValue);
    riseOrFall = choiceField(t.riseFallDelayList, "riseOrFall");
    riseOrFall->setCurrentIndex(0);
    riseOrFallSpecifies = choiceField(t.risefallList, "riseOrFallSpecifies");
    minOrMaxSpecifies = choiceField(t.minMaxList, "minOrMaxSpecifies");
    sourceLatencyCheck = flagField("sourceLatencyCheck");
    networkLatencyCheck = flagField("networkLatencyCheck");
    addDelayCheck = flagField("addDelayCheck");

    auto* grid = new QGridLayout;
    // The order of the pairs is the order of the rows on screen; a new field is added by one more
    // pair.
    const std::pair<QLabel*, QWidget*> rows[] = {{clockRefLabel, clockRef},         {objectsLabel, objectPorts},
                                                 {delayValueLabel, delayValue},     {riseFallLabel, riseOrFall},
                                                 {riseFallSpecLabel, riseOrFallSpecifies},
                                                 {minMaxSpecLabel, minOrMaxSpecifies}};
    int row = 0;
    for (const auto& pair : rows) {
        grid->addWidget(pair.first, row, 0);
        // Fields span columns 1 and 2 because the three flags below need three columns. After the
        // loop row is 6, the line of the flags.
        grid->addWidget(pair.second, row++, 1, 1, 2);
    }
    grid->addWidget(sourceLatencyCheck, row, 0);
    grid->addWidget(networkLatencyCheck, row, 1);
    grid->addWidget(addDelayCheck, row, 2);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    updateLocale();
}

// Choices are set by their text through setChoice and not by index, since the record keeps the
// marks as text.
void IoDelayEditor::loadForm(const SdcRecord& record)
{
    const auto& r = static_cast<const IoDelayRecord&>(record);
    clockRef->setText(r.clockEdge);
    objectPorts->setText(r.objects);
    setChoice(riseOrFall, r.riseFall);
    setChoice(riseOrFallSpecifies, r.risingFalling);
    setChoice(minOrMaxSpecifies, r.minMaxDelayPath);
    networkLatencyCheck->setChecked(r.networkLatency);
    sourceLatencyCheck->setChecked(r.sourceLatency);
    addDelayCheck->setChecked(r.addDelay);
}

// Mirrors loadForm member by member. A field added to one and not the other would either never
// reach the record or never be shown from it.
void IoDelayEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<IoDelayRecord&>(record);
    r.clockEdge = clockRef->text();
    r.minMaxDelayPath = minOrMaxSpecifies->currentText();
    r.objects = objectPorts->text();
    r.riseFall = riseOrFall->currentText();
    r.risingFalling = riseOrFallSpecifies->currentText();
    r.networkLatency = networkLatencyCheck->isChecked();
    r.sourceLatency = sourceLatencyCheck->isChecked();
    r.addDelay = addDelayCheck->isChecked();
}

// Only the objects are checked; an empty clock is accepted. The result is the label of the missing
// field, or an empty string if the form is complete.
QString IoDelayEditor::missingField(const SdcRecord& record) const
{
    return static_cast<const IoDelayRecord&>(record).objects.isEmpty() ? texts().sdcEditor.objects : QString();
}

QStringList IoDelayEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const IoDelayRecord&>(record);
    // The cells follow the order of the headings in interfaceLabelsInOutDelay. The three flags
    // have no column and are seen only in the form.
    return {r.clockEdge, r.minMaxDelayPath, r.delayValue.written(), r.objects, r.riseFall, r.risingFalling};
}

QStringList IoDelayEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelsInOutDelay;
}

QString IoDelayEditor::titleText() const
{
    // Every command other than SetInputDelay counts as output, here and in hatText.
    return isInput() ? texts().sdcEditor.SetInputDelayItem : texts().sdcEditor.SetOutputDelayItem;
}

QString IoDelayEditor::hatText() const
{
    return isInput() ? texts().sdcEditor.hatInput : texts().sdcEditor.hatOutput;
}

// Covers the labels and the flags, the widgets that were made without a text; the choices got
// their entries in the constructor.
void IoDelayEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    clockRefLabel->setText(t.ClockName);
    objectsLabel->setText(t.objects);
    delayValueLabel->setText(t.delayValue);
    riseFallLabel->setText(t.delayRelative);
    riseFallSpecLabel->setText(t.delaySpecifies);
    minMaxSpecLabel->setText(t.delaySpecifies);
    sourceLatencyCheck->setText(t.souceLatency);
    networkLatencyCheck->setText(t.networkLatency);
    addDelayCheck->setText(t.addGenClock);
}
