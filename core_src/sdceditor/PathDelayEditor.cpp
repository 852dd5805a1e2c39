/*
 * Serves both the maximum and the minimum delay constraint with one form over PathDelayRecord, the
 * command only selecting the title and hat texts through isMax. The delay field is bound to its
 * record member, PathPointFields handles the points with their edges, and loadForm and readForm
 * pass the rest.
 */
#include "sdceditor/PathDelayEditor.h"

#include "constraints/PathDelayRecord.h"
#include "locale/Locale.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

namespace {
// Bounds the delay field on both sides of zero.
constexpr double maxDelay = 10000000;
} // namespace

PathDelayEditor::PathDelayEditor(SdcEditor* sdcEditor, SdcCommand command)
    : ConstraintEditor(sdcEditor->programData(), sdcEditor, command)
{
    delayLabel = new QLabel(this);
    // Negative limits are legal (a min delay below zero allows hold slack).
    delayValue = numberField(-maxDelay, maxDelay, "delayValue", &PathDelayRecord::delayValue);
    // Has to exist before place below and before retranslateForm, which both use it unchecked.
    points = std::make_unique<PathPointFields>(this, texts().sdcEditor.transitList);
    resetPath = flagField("resetPath");
    ignoreLatency = flagField("ignoreLatency");

    auto* grid = new QGridLayout;
    grid->addWidget(delayLabel, 0, 0);
    grid->addWidget(delayValue, 0, 1);
    // The points get rows 1 to 3, between the delay in row 0 and the flags in row 4.
    points->place(grid, 1);
    grid->addWidget(resetPath, 4, 0);
    grid->addWidget(ignoreLatency, 4, 1);
    buildWindow(grid);
    move(250, 250);
    resize(900, 500);
    updateLocale();
}

void PathDelayEditor::loadForm(const SdcRecord& record)
{
    const auto& r = static_cast<const PathDelayRecord&>(record);
    points->load(r.from, r.through, r.to, r.transit1, r.transit2, r.transit3);
    resetPath->setChecked(r.resetPath);
    ignoreLatency->setChecked(r.ignoreLatency);
}

void PathDelayEditor::readForm(SdcRecord& record)
{
    auto& r = static_cast<PathDelayRecord&>(record);
    // Same order as in loadForm: the three points first, then their three edges. The delay is
    // missing here because its field stores it.
    points->store(&r.from, &r.through, &r.to, &r.transit1, &r.transit2, &r.transit3);
    r.resetPath = resetPath->isChecked();
    r.ignoreLatency = ignoreLatency->isChecked();
}

QString PathDelayEditor::missingField(const SdcRecord& record) const
{
    const auto& r = static_cast<const PathDelayRecord&>(record);
    const LocaleSdcEditor& t = texts().sdcEditor;
    // Any single point is enough, so the message appears only when all three are empty, and it
    // then lists all three labels joined by slashes.
    const bool none = r.from.isEmpty() && r.through.isEmpty() && r.to.isEmpty();
    return none ? QStringList{t.from, t.through, t.to}.join(QStringLiteral(" / ")) : QString();
}

QStringList PathDelayEditor::rowTexts(const SdcRecord& record) const
{
    const auto& r = static_cast<const PathDelayRecord&>(record);
    // One cell for each heading in interfaceLabelsMinMaxDelay, in the same order; edges and flags
    // are left out.
    return {r.delayValue.written(), r.from, r.through, r.to};
}

QStringList PathDelayEditor::headerLabels() const
{
    return texts().sdcEditor.interfaceLabelsMinMaxDelay;
}

QString PathDelayEditor::titleText() const
{
    // Any command but SetMaxDelay takes the minimum delay texts, as in hatText.
    return isMax() ? texts().sdcEditor.CreateMaxDelayItem : texts().sdcEditor.CreateMinDelayItem;
}

QString PathDelayEditor::hatText() const
{
    return isMax() ? texts().sdcEditor.hatMax : texts().sdcEditor.hatMin;
}

void PathDelayEditor::retranslateForm()
{
    const LocaleSdcEditor& t = texts().sdcEditor;
    delayLabel->setText(t.delayValue);
    points->retranslate(t);
    resetPath->setText(t.resetPath);
    ignoreLatency->setText(t.ignoreLatency);
}
