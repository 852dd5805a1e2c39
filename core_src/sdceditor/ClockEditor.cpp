/*
 * Edits one clock record through a form whose three numbers go into the record by the setters
 * given to numberField(), while the names and check boxes are copied by loadForm() and readForm().
 * The record holds nanoseconds throughout; shown() and taken() convert at the boxes when percent
 * is chosen. Edges beyond the period are pulled back only on editingFinished, and the set of
 * edited boxes links that moment with the typing before it. The slots for the unit, the waveform
 * group and the name return early while a form is loading or no record is current.
 */
#include "sdceditor/ClockEditor.h"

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
    // init() creates the widgets that updateLocale() needs for its texts, so the order matters.
    // Both run here because virtual calls made in the base constructor would not reach this
    // class's overrides.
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
    // Period, rise and fall: rise and fall in nanoseconds or in percent of
    // the period; the record always holds nanoseconds.
    periodEdit = numberField(0, maxTime, 6, "periodEdit", [](const SdcRecord& r) { return double(clockOf(r).period); },
                             [](SdcRecord& r, double v) {
                                 // With the waveform group off, typing a period of 10 gives rise 0
                                 // and fall 5; with it on, the edges keep their nanoseconds.
                                 Parameter& clock = clockOf(r);
                                 clock.period = roundSdcNumber(v);
                                 // Without a waveform the clock has the default one.
                                 if (!clock.changeFR) {
                                     clock.rise = 0;
                                     clock.fall = clock.period / 2;
                                 }
                             });
    riseEdit = numberField(0, maxTime, 6, "riseEdit", [this](const SdcRecord& r) { return shown(clockOf(r).rise, r); },
                           [this](SdcRecord& r, double v) { clockOf(r).rise = taken(v, r); });
    fallEdit = numberField(0, maxTime, 6, "fallEdit", [this](const SdcRecord& r) { return shown(clockOf(r).fall, r); },
                           [this](SdcRecord& r, double v) { clockOf(r).fall = taken(v, r); });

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
    // textEdited comes from the user's typing only, so setText() in loadForm() does not come back
    // through these slots.
    connect(nameEdit, &QLineEdit::textEdited, this, &ClockEditor::nameEdited);
    connect(targetsEdit, &QLineEdit::textEdited, this, [this] { graphicParameters(); });
    connect(addCheck, &QCheckBox::stateChanged, this, [this] { graphicParameters(); });
    // Edges beyond the period are clamped when the user has finished a
    // number, never at a keystroke.
    for (SpinBoxWithCorrectState* box : {periodEdit, riseEdit, fallEdit})
        connect(box, &QAbstractSpinBox::editingFinished, this, [this, box] { clampToPeriod(box); });
}

ClockEditor::Parameter& ClockEditor::clockOf(SdcRecord& record)
{
    return static_cast<Parameter&>(record);
}

const ClockEditor::Parameter& ClockEditor::clockOf(const SdcRecord& record)
{
    return static_cast<const Parameter&>(record);
}

double ClockEditor::shown(double edge, const SdcRecord& record) const
{
    if (!percent())
        return edge;
    // An edge of 2.5 in a period of 10 is shown as 25; without a positive period there is no
    // ratio, so 0 is shown.
    const double period = clockOf(record).period;
    return period > 0 ? edge / period * 100 : 0;
}

double ClockEditor::taken(double value, const SdcRecord& record) const
{
    // The inverse of shown(): 25 typed in percent with a period of 10 is stored as 2.5. In percent
    // the period has to be set first, since a period of 0 turns the percentage into 0.
    return roundSdcNumber(percent() ? value / 100 * clockOf(record).period : value);
}

bool ClockEditor::percent() const
{
    // Percent is the last entry of the unit list. The test for an index above 0 keeps a one-entry
    // list in nanoseconds and covers the index -1 of an empty box.
    const QStringList units = texts().sdcEditor.nS_Procent;
    return comboBoxRnF->currentIndex() > 0 && comboBoxRnF->currentIndex() == units.size() - 1;
}

void ClockEditor::showEdges()
{
    const double top = percent() ? 100 : maxTime;
    riseEdit->setLegalRange(0, top);
    fallEdit->setLegalRange(0, top);
    showNumbers();
}

void ClockEditor::loadForm(const SdcRecord& record)
{
    // Setting the unit and the waveform box here can emit their signals; the slots ignore them as
    // long as loading() holds.
    const auto& clock = static_cast<const Parameter&>(record);
    // Every row opens in nanoseconds, with their range (numbers are shown later).
    comboBoxRnF->setCurrentIndex(0);
    riseEdit->setLegalRange(0, maxTime);
    fallEdit->setLegalRange(0, maxTime);
    nameEdit->setText(clock.name);
    targetsEdit->setText(clock.targets);
    addCheck->setChecked(clock.addChecked);
    fallNrise->setChecked(clock.changeFR);
}

void ClockEditor::readForm(SdcRecord& record)
{
    // The three numbers are absent here because their own setters store them. The previews are
    // updated last, as they also take the clock's name.
    auto& clock = static_cast<Parameter&>(record);
    clock.name = nameEdit->text();
    clock.targets = targetsEdit->text();
    clock.changeFR = fallNrise->isChecked();
    clock.addChecked = addCheck->isChecked();
    updateWaveforms();
}

void ClockEditor::formLoaded()
{
    // A mark left from the former record would let a mere loss of focus clamp the new one.
    edited.clear();
    updateWaveforms();
}

void ClockEditor::numberChanged(SpinBoxWithCorrectState* box)
{
    edited.insert(box);
    // A period change moves edges that are not given and the percentages.
    if (box == periodEdit)
        showNumbers(periodEdit);
}

void ClockEditor::clampToPeriod(SpinBoxWithCorrectState* box)
{
    // editingFinished also comes when the focus leaves an untouched box; without a mark to remove,
    // such a box changes nothing. The mark is taken before percent() is tested, so an edit made in
    // percent is used up without clamping.
    if (loading() || !current || !edited.remove(box) || percent())
        return;
    Parameter* p = parameter();
    bool moved = false;
    // A new period is checked against both edges, a new edge only against the period: with edges 1
    // and 5, finishing the period at 4 moves the fall to 4 and leaves the rise.
    if ((box == periodEdit || box == riseEdit) && p->rise > p->period) {
        p->rise = double(p->period);
        moved = true;
    }
    if ((box == periodEdit || box == fallEdit) && p->fall > p->period) {
        p->fall = double(p->period);
        moved = true;
    }
    if (moved) {
        showNumbers();
        graphicParameters();
    }
}

void ClockEditor::changeParamRiseNFall(const QString&)
{
    if (loading() || !current)
        return;
    // The record keeps its nanoseconds; a rise of 2.5 in a period of 10 merely turns from 2.5 to
    // 25 in the box.
    showEdges();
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
        showNumbers();
    }
    graphicParameters();
}

void ClockEditor::nameEdited(const QString& text)
{
    if (loading() || !current)
        return;
    // readForm() replaces the record's name with the text of the box, so the comparison is made
    // before graphicParameters(). The page opens when the name becomes this text, not when it
    // already was.
    const bool magic = text == QLatin1String("SWBWR") && parameter()->name != text;
    graphicParameters();
    if (magic)
        DialogSeam::openUrl(magicPage);
}

void ClockEditor::markNumbers()
{
    const Parameter* p = parameter();
    if (!p)
        return;
    // True is passed for an acceptable number. Zero lies within the range of the box but is no
    // usable period, hence the extra test.
    periodEdit->setTextIsIncorrect(periodEdit->inLegalRange() && p->period > 0);
    // The rise also fails when it is 0 and the fall lies beyond the period: with period 10, rise 0
    // and fall 12, both edges are marked.
    riseEdit->setTextIsIncorrect(riseEdit->inLegalRange() && p->rise >= 0 && p->rise <= p->period
                                 && (p->rise != 0 || p->fall <= p->period));
    fallEdit->setTextIsIncorrect(fallEdit->inLegalRange() && p->fall >= 0 && p->fall <= p->period);
}

void ClockEditor::updateWaveforms()
{
    const Parameter* p = parameter();
    if (!p)
        return;
    // The high time as a share of the period. With a period of 10, edges 2 and 7 give 50; edges 7
    // and 2 wrap round the period's end, 10 - 7 + 2, and give 50 as well. Equal edges count as a
    // full period, 100. A period of 0 leaves 0 and avoids the division.
    dutyCycle = 0;
    if (p->period > 0)
        dutyCycle = (p->rise < p->fall ? p->fall - p->rise : p->period - p->rise + p->fall) / p->period * 100;
    waveformV->setParameters(p->name, p->rise, p->fall, p->period, dutyCycle, false, 1.0);
    waveformV2->setParameters(p->name, p->rise, p->fall, p->period, dutyCycle, false, 5.0);
}

QString ClockEditor::missingField(const SdcRecord& record) const
{
    const auto& clock = static_cast<const Parameter&>(record);
    if (clock.period <= 0)
        return texts().sdcEditor.ClockPeriod;
    return clock.targets.isEmpty() ? texts().sdcEditor.objects : QString();
}

QStringList ClockEditor::rowTexts(const SdcRecord& record) const
{
    const auto& clock = static_cast<const Parameter&>(record);
    // The edges are listed in nanoseconds even while the form shows percent, as they come from the
    // record.
    return {clock.name, clock.period.written(), clock.rise.written(), clock.fall.written(), clock.targets};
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
    // Called directly, since the unit slot does nothing while loading or without a record.
    showEdges();
}
