#include "sdceditor/ClockEditor.h"

#include "constraints/SdcNumber.h"
#include "locale/Locale.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"
#include "sdceditor/WaveformView.h"
#include "ui/DialogSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr double maxTime = 10000000;
} // namespace

const QUrl ClockEditor::magicPage(QStringLiteral("https://www.tcl-lang.org/man/tcl8.6/TclCmd/Tcl.htm"));

ClockEditor::ClockEditor(SdcEditor* sdcEditor)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, SdcCommand::CreateClock)
{
    init();
    move(250, 250);
    resize(900, 500);
    updateLocale();
}

void ClockEditor::init()
{
    nameLabel = new QLabel(this);
    periodLabel = new QLabel(this);
    risingLabel = new QLabel(this);
    fallingLabel = new QLabel(this);
    targetsLabel = new QLabel(this);
    nameEdit = new QLineEdit(this);
    nameEdit->setValidator(signalNameValidator);
    targetsEdit = new QLineEdit(this);
    targetsEdit->setValidator(signalNameValidator);
    addCheck = new QCheckBox(this);
    comboBoxRnF = new QComboBox(this);
    for (SpinBoxWithCorrectState** box : {&periodEdit, &riseEdit, &fallEdit}) {
        *box = new SpinBoxWithCorrectState(this);
        (*box)->setObjectName(box == &periodEdit ? QStringLiteral("periodEdit")
                                                 : box == &riseEdit ? QStringLiteral("riseEdit") : QStringLiteral("fallEdit"));
        (*box)->setDecimals(6);
        (*box)->setRange(0, maxTime);
    }
    periodEdit->setValue(10);
    fallEdit->setValue(5);

    fallNrise = new QGroupBox(this);
    fallNrise->setCheckable(true);
    fallNrise->setChecked(false);
    fallNrise->setObjectName(QStringLiteral("fallNrise"));
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    targetsEdit->setObjectName(QStringLiteral("targetsEdit"));
    addCheck->setObjectName(QStringLiteral("addCheck"));
    comboBoxRnF->setObjectName(QStringLiteral("comboBoxRnF"));
    fallNriseLayout = new QGridLayout(fallNrise);
    fallNriseLayout->addWidget(comboBoxRnF, 0, 0);
    fallNriseLayout->addWidget(risingLabel, 1, 0);
    fallNriseLayout->addWidget(riseEdit, 1, 1);
    fallNriseLayout->addWidget(fallingLabel, 2, 0);
    fallNriseLayout->addWidget(fallEdit, 2, 1);

    waveformV = new WaveformView(0, 5, 10, dutyCycle, false, 1.0, this);
    waveformV2 = new WaveformView(0, 5, 10, dutyCycle, false, 5.0, this);
    waveformV->setObjectName(QStringLiteral("waveformV"));
    waveformV2->setObjectName(QStringLiteral("waveformV2"));
    auto* waves = new QWidget(this);
    auto* wavesLayout = new QVBoxLayout(waves);
    wavesLayout->setContentsMargins(0, 0, 0, 0);
    wavesLayout->addWidget(waveformV);
    wavesLayout->addWidget(waveformV2);

    qgridLayout = new QGridLayout;
    qgridLayout->addWidget(nameLabel, 0, 0);
    qgridLayout->addWidget(nameEdit, 0, 1);
    qgridLayout->addWidget(periodLabel, 1, 0);
    qgridLayout->addWidget(periodEdit, 1, 1);
    qgridLayout->addWidget(waves, 0, 3, 4, 1);
    qgridLayout->addWidget(fallNrise, 2, 0, 1, 2);
    qgridLayout->addWidget(addCheck, 4, 0, 1, 2);
    qgridLayout->addWidget(targetsLabel, 5, 0);
    qgridLayout->addWidget(targetsEdit, 5, 1, 1, 3);
    buildWindow(qgridLayout);

    connect(comboBoxRnF, &QComboBox::currentTextChanged, this, &ClockEditor::changeParamRiseNFall);
    connect(fallNrise, &QGroupBox::toggled, this, &ClockEditor::fallChange);
    connect(nameEdit, &QLineEdit::textEdited, this, &ClockEditor::nameEdited);
    connect(targetsEdit, &QLineEdit::textEdited, this, [this] { graphicParameters(); });
    connect(addCheck, &QCheckBox::stateChanged, this, [this] { graphicParameters(); });
    // A period change first moves fixed edges, then checks all three.
    connect(periodEdit, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ClockEditor::periodRelateFall);
    for (SpinBoxWithCorrectState* box : {riseEdit, fallEdit, periodEdit})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ClockEditor::checkCorrectInput);
}

bool ClockEditor::percent() const
{
    const QStringList units = texts().sdcEditor.nS_Procent;
    return comboBoxRnF->currentIndex() > 0 && comboBoxRnF->currentIndex() == units.size() - 1;
}

void ClockEditor::showEdges()
{
    const Parameter* p = parameter();
    if (percent()) {
        riseEdit->setRange(0, 100);
        fallEdit->setRange(0, 100);
        if (p) {
            riseEdit->setValue(p->period > 0 ? p->rise / p->period * 100 : 0);
            fallEdit->setValue(p->period > 0 ? p->fall / p->period * 100 : 0);
        }
    } else {
        riseEdit->setRange(0, maxTime);
        fallEdit->setRange(0, maxTime);
        if (p) {
            riseEdit->setValue(p->rise);
            fallEdit->setValue(p->fall);
        }
    }
}

void ClockEditor::loadForm(const SdcRecord& record)
{
    const auto& clock = static_cast<const Parameter&>(record);
    comboBoxRnF->setCurrentIndex(0);
    periodEdit->setValue(clock.period);
    showEdges();
    nameEdit->setText(clock.name);
    targetsEdit->setText(clock.targets);
    addCheck->setChecked(clock.addChecked);
    fallNrise->setChecked(clock.changeFR);
}

void ClockEditor::readForm(SdcRecord& record)
{
    auto& clock = static_cast<Parameter&>(record);
    clock.name = nameEdit->text();
    clock.targets = targetsEdit->text();
    clock.changeFR = fallNrise->isChecked();
    clock.addChecked = addCheck->isChecked();
    updateWaveforms();
}

void ClockEditor::formLoaded()
{
    markValidity();
    updateWaveforms();
}

void ClockEditor::periodRelateFall()
{
    if (loading() || !current || fallNrise->isChecked())
        return;
    Loading quiet(this);
    riseEdit->setValue(0);
    fallEdit->setValue(percent() ? 50 : periodEdit->value() / 2);
}

void ClockEditor::checkCorrectInput()
{
    if (loading() || !current)
        return;
    Parameter* p = parameter();
    const double period = periodEdit->value();
    if (!percent()) {
        Loading quiet(this);
        if (riseEdit->value() > period)
            riseEdit->setValue(period);
        if (fallEdit->value() > period)
            fallEdit->setValue(period);
    }
    p->period = period;
    if (percent()) {
        p->rise = riseEdit->value() / 100 * period;
        p->fall = fallEdit->value() / 100 * period;
    } else {
        p->rise = riseEdit->value();
        p->fall = fallEdit->value();
    }
    markValidity();
    graphicParameters();
}

void ClockEditor::changeParamRiseNFall(const QString&)
{
    if (loading() || !current)
        return;
    {
        Loading quiet(this);
        showEdges();
    }
    onTextChanged();
}

void ClockEditor::fallChange(bool checked)
{
    if (loading() || !current)
        return;
    Parameter* p = parameter();
    p->changeFR = checked;
    if (!checked) {
        // Without a waveform the clock has the default one.
        p->rise = 0;
        p->fall = p->period / 2;
        Loading quiet(this);
        showEdges();
    }
    markValidity();
    graphicParameters();
}

void ClockEditor::nameEdited(const QString& text)
{
    if (loading() || !current)
        return;
    const bool magic = text == QLatin1String("SWBWR") && parameter()->name != text;
    graphicParameters();
    if (magic)
        DialogSeam::openUrl(magicPage);
}

void ClockEditor::markValidity()
{
    const Parameter* p = parameter();
    if (!p)
        return;
    periodEdit->setTextIsIncorrect(p->period > 0);
    riseEdit->setTextIsIncorrect(p->rise >= 0 && p->rise <= p->period && (p->rise != 0 || p->fall <= p->period));
    fallEdit->setTextIsIncorrect(p->fall >= 0 && p->fall <= p->period);
}

void ClockEditor::updateWaveforms()
{
    const Parameter* p = parameter();
    if (!p)
        return;
    dutyCycle = 0;
    if (p->period > 0)
        dutyCycle = (p->rise < p->fall ? p->fall - p->rise : p->period - p->rise + p->fall) / p->period * 100;
    waveformV->setParameters(p->name, p->rise, p->fall, p->period, dutyCycle, false, 1.0);
    waveformV2->setParameters(p->name, p->rise, p->fall, p->period, dutyCycle, false, 5.0);
}

bool ClockEditor::formComplete() const
{
    const Parameter* p = parameter();
    return p && p->period > 0 && !targetsEdit->text().isEmpty();
}

QStringList ClockEditor::rowTexts(const SdcRecord& record) const
{
    const auto& clock = static_cast<const Parameter&>(record);
    return {clock.name, formatSdcNumber(clock.period), formatSdcNumber(clock.rise), formatSdcNumber(clock.fall),
            clock.targets};
}

QStringList ClockEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelsClk;
}

QString ClockEditor::titleText() const
{
    return texts().sdcEditor.CreateClockItem;
}

QString ClockEditor::hatText() const
{
    return texts().sdcEditor.hatClock;
}

void ClockEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    nameLabel->setText(t.ClockName);
    periodLabel->setText(t.ClockPeriod);
    risingLabel->setText(t.ClockRise);
    fallingLabel->setText(t.ClockFall);
    targetsLabel->setText(t.objects);
    addCheck->setText(t.addChecked);
    fallNrise->setTitle(t.fallCheckBox);
    // The unit starts as nanoseconds on every opening and text refresh.
    comboBoxRnF->clear();
    comboBoxRnF->addItems(t.nS_Procent);
    comboBoxRnF->setCurrentIndex(0);
    showEdges();
}
