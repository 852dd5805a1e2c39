/*
 * Builds the form for a generated clock, moves its values to and from a GeneratedClockRecord, and
 * draws the source clock above the derived one. The constructor gives the number fields their own
 * access to the record, so loadForm and readForm carry only the texts, the flags and the mode. The
 * mode is the single flag groupBoxCheck, shown by two group boxes of which changeGroupBox keeps
 * exactly one checked. setWaveForm draws from the record under edit and not from the widgets, so
 * it has to run after the record has been updated.
 */
#include "sdceditor/GeneratedClockEditor.h"

#include "constraints/GeneratedClockRecord.h"
#include "constraints/SdcClocks.h"
#include "locale/Locale.h"
#include "options/ComboBoxWithCompleter.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"
#include "sdceditor/WaveformView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Upper bound of both factor fields; their lower bound of 1 keeps a zero, which setWaveForm would
// divide by, from being entered.
constexpr int maxFactor = 999;
constexpr int maxEdge = 10000000;
} // namespace

GeneratedClockEditor::GeneratedClockEditor(SdcEditor* sdcEditor)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, SdcCommand::CreateGeneratedClock)
{
    // The loop goes over the addresses of the members, so each new label lands in its own pointer.
    // The labels stay without text until retranslateForm runs.
    for (QLabel** label : {&nameLabel, &sourceLabel, &masterClockLabel, &multiplyLabel, &devideLabel, &dutyLabel,
                           &edgeLabels[0], &edgeLabels[1], &edgeLabels[2], &objectsLabel})
        *label = new QLabel(this);
    nameEdit = nameField("nameEdit");
    existClocks = clockField("existClocks");
    masterClockEdit = nameField("masterClockEdit");
    objectsEdit = nameField("objectsEdit");
    addBox = flagField("addBox");
    invertCheckBox = flagField("invertCheckBox");
    // Factors the user sets are written unless they are 1; a duty cycle
    // nobody gave goes with an undivided clock. What a file gave or the user
    // set stays.
    using R = GeneratedClockRecord;
    // Makes the function that shows one integer member of the record. The member pointer is
    // captured by value because the returned lambda outlives this call. The cast holds only for a
    // GeneratedClockRecord.
    const auto show = [](SdcValue<int> R::*field) {
        return [field](const SdcRecord& r) { return double((static_cast<const R&>(r).*field).value); };
    };
    multiplySpinBox = numberField(1, maxFactor, 0, "multiplySpinBox", show(&R::multiply),
                                  [](SdcRecord& record, double v) {
                                      auto& r = static_cast<R&>(record);
                                      r.multiply = typedNumber<int>(v);
                                      r.multiplyGiven = r.multiply != 1;
                                  });
    devideSpinBox = numberField(1, maxFactor, 0, "devideSpinBox", show(&R::devide), [](SdcRecord& record, double v) {
        auto& r = static_cast<R&>(record);
        r.devide = typedNumber<int>(v);
        r.divideGiven = r.devide != 1;
        // While the duty cycle is still a default, its mark follows the divisor: dividing by 2
        // clears dutyGiven, and going back to 1 sets it again.
        if (r.dutyDefault)
            r.dutyGiven = r.devide == 1;
    });
    dutyCycleSpinBox = numberField(
        0, 100, 6, "dutyCycleSpinBox", [](const SdcRecord& r) { return double(static_cast<const R&>(r).dutyCycle); },
        [](SdcRecord& record, double v) {
            auto& r = static_cast<R&>(record);
            r.dutyCycle = typedNumber<double>(v);
            r.dutyGiven = true;
            // From here on a change of the divisor no longer touches dutyGiven, so a duty cycle
            // typed by the user survives it.
            r.dutyDefault = false;
        });
    SdcValue<int> R::*edgeFields[] = {&R::shiftEdge1, &R::shiftEdge2, &R::shiftEdge3};
    const char* edgeNames[] = {"shiftEdgeBox1", "shiftEdgeBox2", "shiftEdgeBox3"};
    // The edge fields need no store function of their own, since no mark in the record depends on
    // them; the member pointer is enough.
    for (int i = 0; i < 3; ++i)
        shiftEdgeBoxes[i] = numberField(0, maxEdge, edgeNames[i], edgeFields[i]);

    frequencyGroupBox = new QGroupBox(this);
    frequencyGroupBox->setObjectName(QStringLiteral("frequencyGroupBox"));
    auto* frequencyGrid = new QGridLayout(frequencyGroupBox);
    frequencyGrid->addWidget(multiplyLabel, 0, 0);
    frequencyGrid->addWidget(multiplySpinBox, 0, 1);
    frequencyGrid->addWidget(devideLabel, 1, 0);
    frequencyGrid->addWidget(devideSpinBox, 1, 1);
    frequencyGrid->addWidget(dutyLabel, 2, 0);
    frequencyGrid->addWidget(dutyCycleSpinBox, 2, 1);
    frequencyGrid->addWidget(invertCheckBox, 3, 0);
    frequencyGrid->setColumnStretch(4, 2);
    edgesGroupBox = new QGroupBox(this);
    edgesGroupBox->setObjectName(QStringLiteral("edgesGroupBox"));
    auto* edgesGrid = new QGridLayout(edgesGroupBox);
    for (int i = 0; i < 3; ++i) {
        edgesGrid->addWidget(edgeLabels[i], i, 0);
        edgesGrid->addWidget(shiftEdgeBoxes[i], i, 1);
    }
    edgesGrid->setColumnStretch(4, 2);
    for (QGroupBox* group : {frequencyGroupBox, edgesGroupBox}) {
        group->setCheckable(true);
        // QGroupBox emits clicked for a user's click but not for setChecked, so loadForm and
        // changeGroupBox can set the boxes without coming back here.
        connect(group, &QGroupBox::clicked, this, [this, group] { changeGroupBox(group); });
    }

    // These numbers are only a start picture; setWaveForm replaces them as soon as there is a
    // record to draw.
    waveformV = new WaveformView(0, 5, 10, 50, false, 1.0, this);
    waveformV2 = new WaveformView(0, 5, 10, 50, false, 1.0, this);
    waveformV->setObjectName(QStringLiteral("waveformV"));
    waveformV2->setObjectName(QStringLiteral("waveformV2"));
    auto* waves = new QWidget(this);
    auto* wavesLayout = new QVBoxLayout(waves);
    wavesLayout->setContentsMargins(0, 0, 0, 0);
    wavesLayout->addWidget(waveformV);
    wavesLayout->addWidget(waveformV2);

    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {nameLabel, nameEdit}, {sourceLabel, existClocks}, {masterClockLabel, masterClockEdit}};
    int row = 0;
    for (const auto& pair : rows) {
        grid->addWidget(pair.first, row, 0);
        grid->addWidget(pair.second, row++, 1);
    }
    grid->addWidget(frequencyGroupBox, 3, 0);
    grid->addWidget(edgesGroupBox, 3, 1);
    grid->addWidget(objectsLabel, 4, 0);
    grid->addWidget(objectsEdit, 4, 1);
    grid->addWidget(addBox, 5, 0);
    // The waveforms fill the third column beside all six rows of the form.
    grid->addWidget(waves, 0, 2, 6, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    // Comes last because retranslateForm writes to labels and boxes that must exist by then.
    updateLocale();
}

bool GeneratedClockEditor::setConstraint(int index)
{
    if (!ConstraintEditor::setConstraint(index))
        return false;
    refillClocks(existClocks, index < 0);
    // Drawn after the refill because a fresh record may get its source there, and setWaveForm
    // looks the source up by what the record holds.
    setWaveForm();
    return true;
}

// Qt has already toggled the clicked box when this runs. Clicking the active box would leave both
// off, so both states are set from which box was clicked, and that one ends up checked either way.
void GeneratedClockEditor::changeGroupBox(QGroupBox* clicked)
{
    if (loading() || !current)
        return;
    {
        Loading quiet(this);
        frequencyGroupBox->setChecked(clicked == frequencyGroupBox);
        edgesGroupBox->setChecked(clicked == edgesGroupBox);
    }
    // Stays outside the block above so that the Loading guard has ended before the change of mode
    // is passed on.
    graphicParameters();
}

// Factors, duty cycle and edges are left out because their fields show themselves through the
// functions given in the constructor. Exactly one group box ends up checked, as both are set from
// the same flag.
void GeneratedClockEditor::loadForm(const SdcRecord& record)
{
    const auto& r = static_cast<const GeneratedClockRecord&>(record);
    nameEdit->setText(r.name);
    existClocks->setEditText(r.source);
    masterClockEdit->setText(r.masterClock);
    invertCheckBox->setChecked(r.invert);
    objectsEdit->setText(r.objects);
    addBox->setChecked(r.add);
    edgesGroupBox->setChecked(r.groupBoxCheck);
    frequencyGroupBox->setChecked(!r.groupBoxCheck);
}

// The number fields are not copied here either. Storing the duty cycle along with the texts, for
// instance, would mark it as given although the user never touched it.
void GeneratedClockEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<GeneratedClockRecord&>(record);
    r.name = nameEdit->text();
    r.source = existClocks->currentText();
    r.masterClock = masterClockEdit->text();
    r.invert = invertCheckBox->isChecked();
    r.objects = objectsEdit->text();
    r.add = addBox->isChecked();
    r.groupBoxCheck = edgesGroupBox->isChecked();
    // Must follow the assignments above: with the record under edit passed in, the views then show
    // the new source, name and inversion.
    setWaveForm();
}

void GeneratedClockEditor::formLoaded()
{
    setWaveForm();
}

// Works in three steps: find the source clock, derive rise, fall, period and duty in the active
// mode, then choose how often each wave repeats so that both views cover the same time. Without a
// record the views stay as they are.
void GeneratedClockEditor::setWaveForm()
{
    const auto* r = static_cast<const GeneratedClockRecord*>(current);
    if (!r)
        return;
    const QVector<SdcClock> clocks = sdcEditor->existingRFInfo();
    const int found = sdcSourceClock(clocks, r->source, r->masterClock);
    if (found < 0 || !clocks.at(found).known) {
        // Nothing is made up for a clock whose source is not known.
        const QString note = texts().sdcEditor.sourceUnknown;
        // A clock that was found but has no known timing is shown by its own name; if none was
        // found, the text of the source field stands in.
        waveformV->setUnknown(found < 0 ? r->source : clocks.at(found).name, note);
        waveformV2->setUnknown(r->name, note);
        return;
    }
    const SdcClock& source = clocks.at(found);
    const double sourcePeriod = source.period;
    double sourceDuty = 0;
    if (sourcePeriod > 0) {
        // A clock that rises after it falls is high across the period boundary. With period 10,
        // rise 8 and fall 3 it is high for 10 - 8 + 3 = 5, a duty of 50.
        const double high = source.rise > source.fall ? sourcePeriod - source.rise + source.fall
                                                      : source.fall - source.rise;
        sourceDuty = high / sourcePeriod * 100;
    }
    double rise = 0;
    double fall = 0;
    double period = 0;
    double duty = 0;
    double sourceRepeats = 1.0;
    double derivedRepeats = 1.0;
    if (r->groupBoxCheck) {
        // Edges count the source's edges from its first rising one: odd
        // numbers rise, even numbers fall.
        const double fallAfterRise = source.fall >= source.rise ? source.fall : source.fall + sourcePeriod;
        // Edges 1 and 2 belong to cycle 0, edges 3 and 4 to cycle 1. For a source with period 10,
        // rise 0 and fall 5, edges 1, 3, 5 lie at 0, 10 and 20, giving a derived period of 20, a
        // duty of 50 and two source periods in view.
        const auto at = [&](int edge) {
            const int cycle = (edge - 1) / 2;
            return cycle * sourcePeriod + (edge % 2 == 1 ? source.rise : fallAfterRise);
        };
        const double first = at(r->shiftEdge1);
        const double second = at(r->shiftEdge2);
        period = at(r->shiftEdge3) - first;
        // The third edge must come later than the first, and edge numbers start at 1. Otherwise
        // rise, fall, period and duty all go to the view as 0.
        if (period > 0 && r->shiftEdge1 >= 1) {
            // Brings the edges back into the first derived period: edges 3, 4, 5 of that source
            // lie at 10, 15 and 20, so rise becomes 0 and fall 5.
            rise = std::fmod(first, period);
            fall = std::fmod(second, period);
            duty = (second - first) / period * 100;
            if (sourcePeriod > 0 && period >= sourcePeriod)
                sourceRepeats = period / sourcePeriod;
            else if (sourcePeriod > 0)
                derivedRepeats = sourcePeriod / period;
        } else {
            period = 0;
        }
    } else {
        const double m = r->multiply;
        const double d = r->devide;
        // The faster clock repeats to fill one period of the slower one. Dividing by 2 gives 0.5,
        // so the source is drawn twice and the derived clock once; multiplying by 3 draws the
        // source once and the derived clock three times.
        derivedRepeats = m / d;
        if (derivedRepeats <= 1.0) {
            derivedRepeats = 1.0;
            sourceRepeats = d / m;
        }
        // The period scales by the inverse of the frequency ratio: a source period of 10 with
        // divisor 2 becomes 20, and rise and fall move in proportion.
        const double scale = d / m;
        rise = source.rise * scale;
        fall = source.fall * scale;
        period = sourcePeriod * scale;
        // Without a duty cycle the derived clock keeps its source's.
        duty = r->dutyGiven ? double(r->dutyCycle) : sourceDuty;
    }
    waveformV->setParameters(sdcWordValue(source.name), source.rise, source.fall, sourcePeriod, sourceDuty, false,
                             sourceRepeats);
    // Inversion belongs to the frequency mode, so in edges mode the flag has no effect on the
    // drawing.
    waveformV2->setParameters(r->name, rise, fall, period, duty, r->invert && !r->groupBoxCheck, derivedRepeats);
}

// Names one missing field at a time, the source before the objects; an empty result means that
// nothing is missing.
QString GeneratedClockEditor::missingField(const SdcRecord& record) const
{
    const auto& r = static_cast<const GeneratedClockRecord&>(record);
    const LocaleSdcEditor& t = texts().sdcEditor;
    if (r.source.isEmpty())
        return t.source;
    return r.objects.isEmpty() ? t.objects : QString();
}

QStringList GeneratedClockEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const GeneratedClockRecord&>(record);
    // The order must match the headings in interfaceLabelsGenClk. The duty cycle cell stays blank
    // in edges mode and when no duty cycle is given.
    return {r.name,
            r.masterClock,
            r.source,
            r.devide.written(),
            r.multiply.written(),
            r.dutyGiven && !r.groupBoxCheck ? r.dutyCycle.written() : QString(),
            r.invert ? QStringLiteral("Inverted") : QString(),
            r.add ? QStringLiteral("Add") : QString(),
            r.objects};
}

QStringList GeneratedClockEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelsGenClk;
}

QString GeneratedClockEditor::titleText() const
{
    return texts().sdcEditor.CreateGeneratedClockItem;
}

QString GeneratedClockEditor::hatText() const
{
    return texts().sdcEditor.hatGenClock;
}

void GeneratedClockEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    nameLabel->setText(t.ClockName);
    sourceLabel->setText(t.source);
    masterClockLabel->setText(t.masterClock);
    multiplyLabel->setText(t.multiplyNumber);
    devideLabel->setText(t.devideNumber);
    dutyLabel->setText(t.dutyCycles);
    edgeLabels[0]->setText(t.shiftEdgeLabel1);
    edgeLabels[1]->setText(t.shiftEdgeLabel2);
    edgeLabels[2]->setText(t.shiftEdgeLabel3);
    objectsLabel->setText(t.objects);
    invertCheckBox->setText(t.inverted);
    addBox->setText(t.addGenClock);
}
