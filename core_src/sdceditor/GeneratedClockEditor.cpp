#include "sdceditor/GeneratedClockEditor.h"

#include "constraints/GeneratedClockRecord.h"
#include "constraints/SdcNumber.h"
#include "locale/Locale.h"
#include "options/ComboBoxWithCompleter.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/WaveformView.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int maxFactor = 999;
constexpr int maxEdge = 10000000;
} // namespace

GeneratedClockEditor::GeneratedClockEditor(SdcEditor* sdcEditor)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, SdcCommand::CreateGeneratedClock)
{
    for (QLabel** label : {&nameLabel, &sourceLabel, &masterClockLabel, &multiplyLabel, &devideLabel, &dutyLabel,
                           &edgeLabels[0], &edgeLabels[1], &edgeLabels[2], &objectsLabel})
        *label = new QLabel(this);
    nameEdit = nameField("nameEdit");
    existClocks = clockField("existClocks");
    masterClockEdit = nameField("masterClockEdit");
    objectsEdit = nameField("objectsEdit");
    addBox = flagField("addBox");
    invertCheckBox = flagField("invertCheckBox");
    dutyCycleSpinBox = valueField(0, 100, "dutyCycleSpinBox");
    auto intBox = [this](int minimum, int maximum, const QString& name) {
        auto* box = new QSpinBox(this);
        box->setObjectName(name);
        box->setRange(minimum, maximum);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { graphicParameters(); });
        return box;
    };
    multiplySpinBox = intBox(1, maxFactor, QStringLiteral("multiplySpinBox"));
    devideSpinBox = intBox(1, maxFactor, QStringLiteral("devideSpinBox"));
    for (int i = 0; i < 3; ++i)
        shiftEdgeBoxes[i] = intBox(0, maxEdge, QStringLiteral("shiftEdgeBox%1").arg(i + 1));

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
        connect(group, &QGroupBox::clicked, this, [this, group] { changeGroupBox(group); });
    }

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
    grid->addWidget(waves, 0, 2, 6, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    updateLocale();
}

bool GeneratedClockEditor::setConstraint(int index)
{
    if (!ConstraintEditor::setConstraint(index))
        return false;
    if (index < 0)
        refillClocks(existClocks);
    setWaveForm();
    return true;
}

void GeneratedClockEditor::changeGroupBox(QGroupBox* clicked)
{
    if (loading() || !current)
        return;
    {
        Loading quiet(this);
        frequencyGroupBox->setChecked(clicked == frequencyGroupBox);
        edgesGroupBox->setChecked(clicked == edgesGroupBox);
    }
    graphicParameters();
}

void GeneratedClockEditor::loadForm(const SdcRecord& record)
{
    const auto& r = static_cast<const GeneratedClockRecord&>(record);
    nameEdit->setText(r.name);
    existClocks->setEditText(r.source);
    masterClockEdit->setText(r.masterClock);
    multiplySpinBox->setValue(r.multiply);
    devideSpinBox->setValue(r.devide);
    dutyCycleSpinBox->setValue(r.dutyCycle);
    invertCheckBox->setChecked(r.invert);
    const int edges[] = {r.shiftEdge1, r.shiftEdge2, r.shiftEdge3};
    for (int i = 0; i < 3; ++i)
        shiftEdgeBoxes[i]->setValue(edges[i]);
    objectsEdit->setText(r.objects);
    addBox->setChecked(r.add);
    edgesGroupBox->setChecked(r.groupBoxCheck);
    frequencyGroupBox->setChecked(!r.groupBoxCheck);
}

void GeneratedClockEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<GeneratedClockRecord&>(record);
    r.name = nameEdit->text();
    r.source = existClocks->currentText();
    r.masterClock = masterClockEdit->text();
    // Factors the user sets are written unless they are 1; the duty cycle
    // goes with an undivided clock. What a file gave stays as given.
    const double duty = editedValue(dutyCycleSpinBox, r.dutyCycle);
    if (multiplySpinBox->value() != r.multiply || devideSpinBox->value() != r.devide || duty != r.dutyCycle) {
        r.multiply = multiplySpinBox->value();
        r.devide = devideSpinBox->value();
        r.dutyCycle = duty;
        r.multiplyGiven = r.multiply != 1;
        r.divideGiven = r.devide != 1;
        r.dutyGiven = r.devide == 1;
    }
    r.invert = invertCheckBox->isChecked();
    int* edges[] = {&r.shiftEdge1, &r.shiftEdge2, &r.shiftEdge3};
    for (int i = 0; i < 3; ++i)
        *edges[i] = shiftEdgeBoxes[i]->value();
    r.objects = objectsEdit->text();
    r.add = addBox->isChecked();
    r.groupBoxCheck = edgesGroupBox->isChecked();
    setWaveForm();
}

void GeneratedClockEditor::formLoaded()
{
    setWaveForm();
}

void GeneratedClockEditor::setWaveForm()
{
    const auto* r = static_cast<const GeneratedClockRecord*>(current);
    if (!r)
        return;
    const QVector<SdcClockEdges> clocks = sdcEditor->existingRFInfo();
    const SdcClockEdges* source = nullptr;
    for (const SdcClockEdges& clock : clocks) {
        if (clock.name == existClocks->currentText())
            source = &clock;
    }
    if (!source)
        return;
    const double m = r->multiply;
    const double d = r->devide;
    double derivedRepeats = m / d;
    double sourceRepeats = 1.0;
    if (derivedRepeats <= 1.0) {
        derivedRepeats = 1.0;
        sourceRepeats = d / m;
    }
    double sourceDuty = 0;
    if (source->period > 0) {
        const double high = source->rise > source->fall ? source->period - source->rise + source->fall
                                                        : source->fall - source->rise;
        sourceDuty = high / source->period * 100;
    }
    waveformV->setParameters(source->name, source->rise, source->fall, source->period, sourceDuty, false,
                             sourceRepeats);
    const double scale = d / m;
    waveformV2->setParameters(r->name, source->rise * scale, source->fall * scale, source->period * scale,
                              r->dutyCycle, r->invert, derivedRepeats);
}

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
    return {r.name,
            r.masterClock,
            r.source,
            QString::number(r.devide),
            QString::number(r.multiply),
            formatSdcNumber(r.dutyCycle),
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
