/*
 * Ties the set_false_path form to its record. The constructor creates the fields, hands the
 * finished grid to buildWindow and calls updateLocale last, since that uses the widgets made by
 * buildWindow. Later the base class calls loadForm on opening and readForm on form changes; both
 * cover the same record fields, so a field added to one belongs in the other too.
 */
#include "sdceditor/FalsePathEditor.h"

#include "constraints/FalsePathRecord.h"
#include "locale/Locale.h"
#include "sdceditor/SdcEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

FalsePathEditor::FalsePathEditor(SdcEditor* sdcEditor)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, SdcCommand::SetFalsePath)
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    points = std::make_unique<PathPointFields>(this, t.transitList);
    sethold = choiceField(t.setupholdList, "sethold");
    risefall = choiceField(t.risefallList, "risefall");
    resetPathCheckBox = flagField("resetPathCheckBox");
    setHoldCheckLabel = new QLabel(this);
    setholdLabel = new QLabel(this);
    riseFallCheckLabel = new QLabel(this);
    risefallLabel = new QLabel(this);

    auto* grid = new QGridLayout;
    // The path points start at row 0 and the rows below are numbered from 3, so anything placed
    // beyond row 2 would overlap the setup/hold line.
    points->place(grid, 0);
    grid->addWidget(setHoldCheckLabel, 3, 0);
    grid->addWidget(sethold, 3, 1);
    grid->addWidget(setholdLabel, 3, 2);
    grid->addWidget(riseFallCheckLabel, 4, 0);
    grid->addWidget(risefall, 4, 1);
    grid->addWidget(risefallLabel, 4, 2);
    grid->addWidget(resetPathCheckBox, 5, 0, 1, 2);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    updateLocale();
}

void FalsePathEditor::loadForm(const SdcRecord& record)
{
    // The cast relies on the SetFalsePath command given to the base class, by which records are
    // created and looked up.
    const auto& r = static_cast<const FalsePathRecord&>(record);
    points->load(r.fromPath, r.throughPath, r.toPath, r.transit1, r.transit2, r.transit3);
    setChoice(sethold, r.setuphold);
    setChoice(risefall, r.riseFall);
    resetPathCheckBox->setChecked(r.resetPathCheck);
}

void FalsePathEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<FalsePathRecord&>(record);
    points->store(&r.fromPath, &r.throughPath, &r.toPath, &r.transit1, &r.transit2, &r.transit3);
    r.setuphold = sethold->currentText();
    r.riseFall = risefall->currentText();
    r.resetPathCheck = resetPathCheckBox->isChecked();
}

QString FalsePathEditor::missingField(const SdcRecord& record) const
{
    const auto& r = static_cast<const FalsePathRecord&>(record);
    const LocaleSdcEditor& t = texts().sdcEditor;
    // One point is enough: with only toPath set this is false and the result is empty. With all
    // three empty the result is the three labels joined by slashes, as one missing field.
    const bool none = r.fromPath.isEmpty() && r.throughPath.isEmpty() && r.toPath.isEmpty();
    return none ? QStringList{t.from, t.through, t.to}.join(QStringLiteral(" / ")) : QString();
}

QStringList FalsePathEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const FalsePathRecord&>(record);
    // These go into the columns by position, so their order has to match the labels from
    // headerLabels.
    return {r.fromPath, r.throughPath, r.toPath};
}

QStringList FalsePathEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelsFalsePath;
}

QString FalsePathEditor::titleText() const
{
    return texts().sdcEditor.CreateFalsePathItem;
}

QString FalsePathEditor::hatText() const
{
    return texts().sdcEditor.hatFalse;
}

void FalsePathEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    points->retranslate(t);
    setHoldCheckLabel->setText(t.setholdCheckFalsePath);
    setholdLabel->setText(t.setholdFalsePathLabel);
    riseFallCheckLabel->setText(t.risefallCheckFalsePath);
    risefallLabel->setText(t.risefallFalsePathLabel);
    resetPathCheckBox->setText(t.resetPath);
}
