/*
 * Edits a clock uncertainty that applies either to objects or to a from/to pair, shown as two
 * checkable groups of which one is active. changeGroupBox() keeps them exclusive when the user
 * clicks, and the record stores the choice as the single flag uncertaintyTypeCheck. The texts of
 * both groups are loaded and stored whichever is active, while missingField() looks at the active
 * one only. The number reaches the record through the member pointer given to numberField().
 */
#include "sdceditor/ClockUncertaintyEditor.h"

#include "constraints/ClockUncertaintyRecord.h"
#include "locale/Locale.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr double maxUncertainty = 10000000;
} // namespace

ClockUncertaintyEditor::ClockUncertaintyEditor(SdcEditor* sdcEditor)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, SdcCommand::SetClockUncertainty)
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    for (QLabel** label : {&uncertaintyLabel, &riseFallLabel, &setupHoldLabel, &fromLabel, &toLabel, &transitionLabel1,
                           &transitionLabel2, &objectsLabel})
        *label = new QLabel(this);
    uncertaintySpinBox =
        numberField(0, maxUncertainty, "uncertaintySpinBox", &ClockUncertaintyRecord::uncertaintyValue);
    riseFallBox = choiceField(t.risefallList, "riseFallBox");
    setupHoldBox = choiceField(t.setupholdList, "setupHoldBox");
    transition1 = choiceField(t.transitionUncertainty1, "transition1");
    transition1->setCurrentIndex(0);
    transition2 = choiceField(t.transitionUncertainty2, "transition2");
    transition2->setCurrentIndex(0);
    fromEdit = nameField("fromEdit");
    toEdit = nameField("toEdit");
    objectsEdit = nameField("objectsEdit");

    objectsGroup = new QGroupBox(this);
    objectsGroup->setObjectName(QStringLiteral("objectsGroup"));
    auto* objectsGrid = new QGridLayout(objectsGroup);
    objectsGrid->addWidget(objectsLabel, 0, 0);
    objectsGrid->addWidget(objectsEdit, 0, 1);
    toFromGroup = new QGroupBox(this);
    toFromGroup->setObjectName(QStringLiteral("toFromGroup"));
    auto* toFromGrid = new QGridLayout(toFromGroup);
    toFromGrid->addWidget(fromLabel, 0, 0);
    toFromGrid->addWidget(fromEdit, 0, 1);
    toFromGrid->addWidget(transitionLabel1, 0, 2);
    toFromGrid->addWidget(transition1, 0, 3);
    toFromGrid->addWidget(toLabel, 1, 0);
    toFromGrid->addWidget(toEdit, 1, 1);
    toFromGrid->addWidget(transitionLabel2, 1, 2);
    toFromGrid->addWidget(transition2, 1, 3);
    for (QGroupBox* group : {objectsGroup, toFromGroup}) {
        // A checkable group box starts checked, so both are on until loadForm() picks one.
        group->setCheckable(true);
        // clicked comes from the user alone; with toggled, the setChecked() calls in the handler
        // would call it again.
        connect(group, &QGroupBox::clicked, this, [this, group] { changeGroupBox(group); });
    }

    auto* grid = new QGridLayout;
    grid->addWidget(uncertaintyLabel, 0, 0);
    grid->addWidget(uncertaintySpinBox, 0, 1, 1, 3);
    grid->addWidget(riseFallLabel, 1, 0);
    grid->addWidget(riseFallBox, 1, 1, 1, 3);
    grid->addWidget(setupHoldLabel, 2, 0);
    grid->addWidget(setupHoldBox, 2, 1, 1, 3);
    grid->addWidget(objectsGroup, 3, 0, 2, 4);
    grid->addWidget(toFromGroup, 5, 0, 2, 4);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    // Needs the labels created above, and a call made in the base constructor would not reach this
    // class's retranslateForm().
    updateLocale();
}

void ClockUncertaintyEditor::changeGroupBox(QGroupBox* clicked)
{
    if (loading() || !current)
        return;
    {
        // Both boxes change within one loading state, so a half-finished combination is not taken
        // for an edit. The inner block ends that state before graphicParameters() runs.
        Loading quiet(this);
        // Clicking the group that is already on has just switched it off; setting it by comparison
        // turns it back on, so one group is checked at the end in either case.
        objectsGroup->setChecked(clicked == objectsGroup);
        toFromGroup->setChecked(clicked == toFromGroup);
    }
    graphicParameters();
}

void ClockUncertaintyEditor::loadForm(const SdcRecord& record)
{
    const auto& r = static_cast<const ClockUncertaintyRecord&>(record);
    setChoice(riseFallBox, r.riseFall);
    setChoice(setupHoldBox, r.setuphold);
    objectsEdit->setText(r.objects);
    fromEdit->setText(r.from);
    toEdit->setText(r.to);
    setChoice(transition1, r.transit1);
    setChoice(transition2, r.transit2);
    // The two boxes are set from one flag and its negation, so a loaded form never shows both or
    // neither.
    objectsGroup->setChecked(r.uncertaintyTypeCheck);
    toFromGroup->setChecked(!r.uncertaintyTypeCheck);
}

void ClockUncertaintyEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<ClockUncertaintyRecord&>(record);
    r.riseFall = riseFallBox->currentText();
    r.setuphold = setupHoldBox->currentText();
    // The texts of the inactive group are kept too, so switching to the other group and back does
    // not lose them.
    r.objects = objectsEdit->text();
    r.from = fromEdit->text();
    r.to = toEdit->text();
    r.transit1 = transition1->currentText();
    r.transit2 = transition2->currentText();
    // One box is enough, as the other is its opposite.
    r.uncertaintyTypeCheck = objectsGroup->isChecked();
}

QString ClockUncertaintyEditor::missingField(const SdcRecord& record) const
{
    const auto& r = static_cast<const ClockUncertaintyRecord&>(record);
    const LocaleSdcEditor& t = texts().sdcEditor;
    // With the objects group active, the objects are required. Otherwise one end is enough: a from
    // alone passes, and only when both are empty are the two labels returned, joined by a slash.
    if (r.uncertaintyTypeCheck)
        return r.objects.isEmpty() ? t.objects : QString();
    return r.from.isEmpty() && r.to.isEmpty() ? t.from + QStringLiteral(" / ") + t.to : QString();
}

QStringList ClockUncertaintyEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const ClockUncertaintyRecord&>(record);
    // Both groups have columns, so texts of the inactive one appear in the row as well.
    return {r.uncertaintyValue.written(), r.riseFall, r.setuphold, r.objects, r.from, r.to};
}

QStringList ClockUncertaintyEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelClkUncertainty;
}

QString ClockUncertaintyEditor::titleText() const
{
    return texts().sdcEditor.ClockUncertaintyItem;
}

QString ClockUncertaintyEditor::hatText() const
{
    return texts().sdcEditor.hatClkUncertainty;
}

void ClockUncertaintyEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    uncertaintyLabel->setText(t.uncertaintyValueLabel);
    riseFallLabel->setText(t.uncertaintySetHoldLabel);
    setupHoldLabel->setText(t.uncertaintySetHoldLabel);
    fromLabel->setText(t.from);
    toLabel->setText(t.to);
    transitionLabel1->setText(t.transition);
    transitionLabel2->setText(t.transition);
    objectsLabel->setText(t.objects);
}
