/*
 * Supplies the form, the table texts and the titles for two commands that share one record type,
 * while ConstraintEditor provides the window around them. The constructor builds the fields,
 * loadForm and readForm move a record's values into and out of them, and rowTexts gives the
 * record's table row. What differs between the two commands is chosen by isClock, which rests on
 * the command given to the base class.
 */
#include "sdceditor/TransitionEditor.h"

#include "constraints/TransitionRecord.h"
#include "locale/Locale.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr double maxTransition = 10000000;
} // namespace

TransitionEditor::TransitionEditor(SdcEditor* sdcEditor, SdcCommand command)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, command)
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    for (QLabel** label : {&transitionValueLabel, &riseFallLabel, &minMaxLabel, &objectsLabel})
        *label = new QLabel(this);
    // The number field is tied to its record member here, which is why loadForm and readForm do
    // not mention the transition value.
    transitionValue = numberField(0, maxTransition, "transitionValue", &TransitionRecord::transitionValue);
    riseFallCombo = choiceField(t.risefallList, "riseFallCombo");
    minMaxCombo = choiceField(t.minMaxList, "minMaxCombo");
    objectsEdit = nameField("objectsEdit");

    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {{transitionValueLabel, transitionValue},
                                                 {riseFallLabel, riseFallCombo},
                                                 {minMaxLabel, minMaxCombo},
                                                 {objectsLabel, objectsEdit}};
    int row = 0;
    for (const auto& pair : rows) {
        grid->addWidget(pair.first, row, 0);
        // The row number goes up only with the second widget, so a label and its field share a
        // row. The field spans columns 1 and 2.
        grid->addWidget(pair.second, row++, 1, 1, 2);
    }
    if (!isClock())
        grid->setColumnStretch(2, 1);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    // The labels were created without text; retranslateForm holds the texts they get.
    updateLocale();
}

void TransitionEditor::loadForm(const SdcRecord& record)
{
    // The cast is not checked: records passed to this editor have to be TransitionRecord objects.
    const auto& r = static_cast<const TransitionRecord&>(record);
    setChoice(riseFallCombo, r.riseFall);
    setChoice(minMaxCombo, r.minMax);
    objectsEdit->setText(r.objects);
}

void TransitionEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<TransitionRecord&>(record);
    r.riseFall = riseFallCombo->currentText();
    r.minMax = minMaxCombo->currentText();
    r.objects = objectsEdit->text();
}

QString TransitionEditor::missingField(const SdcRecord& record) const
{
    // Returns the label of the field that is still empty, or an empty string when the record is
    // complete.
    return static_cast<const TransitionRecord&>(record).objects.isEmpty() ? texts().sdcEditor.objects : QString();
}

QStringList TransitionEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const TransitionRecord&>(record);
    // The order has to match the column labels that headerLabels returns.
    return {r.transitionValue.written(), r.riseFall, r.minMax, r.objects};
}

QStringList TransitionEditor::headerLabels() const
{
    return isClock() ? texts().sdcEditor.interfaceLabelClkTransition : texts().sdcEditor.interfaceLabelInputTransition;
}

QString TransitionEditor::titleText() const
{
    return isClock() ? texts().sdcEditor.ClockTransitionItem : texts().sdcEditor.InputTransitionItem;
}

QString TransitionEditor::hatText() const
{
    return isClock() ? texts().sdcEditor.hatClkTransition : texts().sdcEditor.hatInpTransition;
}

void TransitionEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    transitionValueLabel->setText(t.inpTransitionLabel);
    riseFallLabel->setText(t.inpTransitionSpec);
    minMaxLabel->setText(t.inpTransitionSpec);
    objectsLabel->setText(t.objects);
}
