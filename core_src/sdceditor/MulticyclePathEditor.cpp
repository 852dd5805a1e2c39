/*
 * Edits the record of a multicycle path constraint. The cycle count has its own functions to show
 * and store it, the path points are left to a PathPointFields helper, and loadForm and readForm
 * handle that helper together with the three marks and the reset flag. The helper has to exist
 * before it is placed in the grid or given its texts.
 */
#include "sdceditor/MulticyclePathEditor.h"

#include "constraints/MulticyclePathRecord.h"
#include "locale/Locale.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

MulticyclePathEditor::MulticyclePathEditor(SdcEditor* sdcEditor)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, SdcCommand::SetMulticyclePath)
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    for (QLabel** label : {&cyclesLabel, &setupHoldLabel, &riseFallLabel, &startEndLabel})
        *label = new QLabel(this);
    // A count the user sets is written unless it is 0; a count read from
    // the file stays as given.
    using R = MulticyclePathRecord;
    // The count is stored here and not in readForm, so that only an edit of this field changes
    // countGiven. Entering 3 stores 3 and sets the mark; entering 0 stores 0 and clears it.
    ncycles = numberField(
        0, 1000000, 0, "ncycles", [](const SdcRecord& r) { return double(static_cast<const R&>(r).ncycles); },
        [](SdcRecord& r, double v) {
            auto& m = static_cast<R&>(r);
            m.ncycles = typedNumber<int>(v);
            m.countGiven = m.ncycles != 0;
        });
    // Made ahead of the layout and of updateLocale, because place and retranslateForm go through
    // this pointer without a check.
    points = std::make_unique<PathPointFields>(this, t.transitList);
    sethold = choiceField(t.setupholdList, "sethold");
    risefall = choiceField(t.risefallList, "risefall");
    startEnd = choiceField(t.startEndList, "startEnd");
    resetPath = flagField("resetPath");

    auto* grid = new QGridLayout;
    grid->addWidget(cyclesLabel, 0, 0);
    grid->addWidget(ncycles, 0, 1);
    // The points start at row 1 and have rows 1 to 3 to themselves; the marks below continue at
    // the fixed row 4.
    points->place(grid, 1);
    grid->addWidget(setupHoldLabel, 4, 0);
    grid->addWidget(sethold, 4, 1);
    grid->addWidget(riseFallLabel, 5, 0);
    grid->addWidget(risefall, 5, 1);
    grid->addWidget(startEndLabel, 6, 0);
    grid->addWidget(startEnd, 6, 1);
    grid->addWidget(resetPath, 7, 0, 1, 2);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    updateLocale();
}

void MulticyclePathEditor::loadForm(const SdcRecord& record)
{
    const auto& r = static_cast<const MulticyclePathRecord&>(record);
    // The order of these six arguments must stay the same as in the store call in readForm, or
    // points and edges would change places between loading and saving.
    points->load(r.from, r.through, r.to, r.transit1, r.transit2, r.transit3);
    setChoice(sethold, r.setuphold);
    setChoice(risefall, r.riseFall);
    setChoice(startEnd, r.startEnd);
    resetPath->setChecked(r.resetPath);
}

void MulticyclePathEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<MulticyclePathRecord&>(record);
    // Takes addresses because the helper writes all six strings straight into the record.
    points->store(&r.from, &r.through, &r.to, &r.transit1, &r.transit2, &r.transit3);
    r.setuphold = sethold->currentText();
    r.riseFall = risefall->currentText();
    r.startEnd = startEnd->currentText();
    r.resetPath = resetPath->isChecked();
}

QString MulticyclePathEditor::missingField(const SdcRecord& record) const
{
    const auto& r = static_cast<const MulticyclePathRecord&>(record);
    const LocaleSdcEditor& t = texts().sdcEditor;
    // An end point alone is not enough: with only a to point the result names both the from and
    // the through field, as either would do. An empty result means the record is complete.
    return r.from.isEmpty() && r.through.isEmpty() ? t.from + QStringLiteral(" / ") + t.through : QString();
}

QStringList MulticyclePathEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const MulticyclePathRecord&>(record);
    // The cells follow the headings in interfaceLabelsMultiPath. The edges, the marks and the
    // reset flag are not listed.
    return {r.ncycles.written(), r.from, r.through, r.to};
}

QStringList MulticyclePathEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelsMultiPath;
}

QString MulticyclePathEditor::titleText() const
{
    return texts().sdcEditor.CreateMultiCyclePathItem;
}

QString MulticyclePathEditor::hatText() const
{
    return texts().sdcEditor.hatMult;
}

void MulticyclePathEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    cyclesLabel->setText(t.ncycles);
    // The helper sets the texts of its own widgets, so this method handles only those the editor
    // made itself.
    points->retranslate(t);
    setupHoldLabel->setText(t.setholdCheckFalsePath);
    riseFallLabel->setText(t.risefallCheckFalsePath);
    startEndLabel->setText(t.setholdCheckFalsePath);
    resetPath->setText(t.resetPath);
}
