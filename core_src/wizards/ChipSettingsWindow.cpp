/*
 * Wraps the chip selector in a dialog whose OK either applies the chip to the open project or only
 * hands it back. An accepted chip and its family are remembered, and later shows put the selector
 * back to them. slotOk and slotCancel set the dialog result before closing, and chooseChip reads
 * it from exec. While the dialog is shown its parent is disabled; closeEvent enables it again.
 */
#include "wizards/ChipSettingsWindow.h"

#include "foundation/FatalExit.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "ui/messageBox.h"
#include "wizards/ChipSelectWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ChipSettingsWindow* ChipSettingsWindow::chipSettings = nullptr;

ChipSettingsWindow::ChipSettingsWindow(int forGui, ProgramData* data, QWidget* parent)
    : QDialog(parent), programData(data), isForGui(forGui)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    chipSettings = this;
    if (!programData)
        fatalExit(1, QStringLiteral("ChipSettingsWindow: no program data"));
    localeData = programData->getLocale();

    chipWidget = new QWidget(this);
    auto* column = new QVBoxLayout(chipWidget);
    column->setContentsMargins(0, 0, 0, 0);
    lInfo = new QLabel(chipWidget);
    lInfo->setAlignment(Qt::AlignCenter);
    auto* line = new QFrame(chipWidget);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    chipSelect = new ChipSelectWindow(programData, this);
    column->addWidget(lInfo);
    column->addWidget(line);
    // The layout moves the selector under chipWidget, and the new parent resets its window type:
    // the former dialog becomes a plain part of this window and leaves Escape to it.
    column->addWidget(chipSelect);

    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* grid = new QGridLayout(this);
    grid->addWidget(chipWidget, 0, 0, 3, 2);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(btnOk, &QPushButton::clicked, this, &ChipSettingsWindow::slotOk);
    connect(btnCancel, &QPushButton::clicked, this, &ChipSettingsWindow::slotCancel);
    connect(chipSelect, &ChipSelectWindow::chipDoubleClicked, this, &ChipSettingsWindow::slotDoubleClickOnChip);
    connect(chipSelect, &ChipSelectWindow::selectionChanged, this, &ChipSettingsWindow::updateOkButton);
    resize(900, 400);
    updateLocale();
    updateOkButton();
}

ChipSettingsWindow::~ChipSettingsWindow()
{
    // A newer dialog may have registered itself since; destroying an older one must not drop it.
    if (chipSettings == this)
        chipSettings = nullptr;
}

void ChipSettingsWindow::updateLocale()
{
    if (localeData) {
        lInfo->setText(localeData->chipSettings.Text);
        btnOk->setText(localeData->buttons.Ok);
        btnCancel->setText(localeData->buttons.Cancel);
    }
    chipSelect->updateLocale();
}

void ChipSettingsWindow::updateOkButton()
{
    // No chip, no OK: applying "" would ask for another chip from inside
    // this very dialog.
    btnOk->setEnabled(!chipSelect->getCurrentChip().isEmpty());
}

void ChipSettingsWindow::setChip(const QString& chip)
{
    chipSelect->setChip(chip);
    updateOkButton();
}

void ChipSettingsWindow::setFamily(const QString& family)
{
    chipSelect->setFamily(family);
    updateOkButton();
}

void ChipSettingsWindow::slotOk()
{
    const QString chip = chipSelect->getCurrentChip();
    if (chip.isEmpty())
        return;
    // Choosing a replacement chip for a project being opened changes no
    // project here: the project takes the answer itself.
    if (!forNewProject && !staticCall) {
        const int answer = messageBox(
            nullptr, QMessageBox::Question, localeData ? localeData->messages.Question : QStringLiteral("Question"),
            localeData ? localeData->messages.Question_AfterChangingTheChipRunSettingsWillBeResetToDefaultsContinue
                       : QString(),
            localeData ? localeData->buttons.Cancel : QStringLiteral("Cancel"),
            localeData ? localeData->buttons.Continue : QStringLiteral("Continue"));
        // Answers count the buttons in the order passed, so 0 is Cancel: nothing is applied and
        // the dialog stays open.
        if (answer == 0)
            return;
    }
    // Skipping the question holds for one accepted chip; setForNewProject has to be called again
    // for the next.
    forNewProject = false;
    if (isForGui && !staticCall) {
        if (ProjectBase* project = programData->getProjectData())
            project->setChip(chip);
    }
    // A later show, or a Cancel without isForGui, goes back to this pair. A chooseChip run updates
    // it too.
    prevFamilyName = chipSelect->getCurrentFamily();
    prevChipName = chip;
    if (!staticCall)
        emit chipChanged(chipSelect->getCurrentFamily(), chip);
    // close() ends a running exec, which returns the result, so the result has to be set first.
    setResult(QDialog::Accepted);
    close();
}

void ChipSettingsWindow::slotCancel()
{
    if (isForGui) {
        chipSelect->cancelForGui();
    } else {
        // Family first: setFamily selects the first row of a family it makes current, so setChip
        // must come last.
        chipSelect->setFamily(prevFamilyName);
        chipSelect->setChip(prevChipName);
    }
    updateOkButton();
    setResult(QDialog::Rejected);
    close();
}

void ChipSettingsWindow::slotDoubleClickOnChip(const QString& family, const QString& chip)
{
    currentFamily = family;
    currentChip = chip;
    slotOk();
}

void ChipSettingsWindow::closeEvent(QCloseEvent* event)
{
    if (QWidget* parent = parentWidget())
        parent->setEnabled(true);
    // QDialog::closeEvent is deliberately left out: on a visible dialog it calls reject(), which
    // would run slotCancel and turn an accepted choice into a cancelled one.
    event->accept();
}

void ChipSettingsWindow::reject()
{
    // Escape is Cancel: the selection goes back and the dialog closes.
    slotCancel();
}

void ChipSettingsWindow::showEvent(QShowEvent* event)
{
    // The first show records the selector's state as the one to go back to; later shows restore
    // the remembered pair, dropping a selection left behind by the title bar's close button.
    if (!prevFamilyName.isEmpty())
        chipSelect->setFamily(prevFamilyName);
    else
        prevFamilyName = chipSelect->getCurrentFamily();
    if (!prevChipName.isEmpty())
        chipSelect->setChip(prevChipName);
    else
        prevChipName = chipSelect->getCurrentChip();
    updateOkButton();

    const QRect own = frameGeometry();
    if (QWidget* parent = parentWidget()) {
        const QRect outer = parent->frameGeometry();
        move((outer.left() + outer.right()) / 2 - (own.right() - own.left()) / 2,
             (outer.top() + outer.bottom()) / 2 - (own.bottom() - own.top()) / 2);
        parent->setEnabled(false);
    } else {
        move((own.left() + own.right()) / 2, (own.top() + own.bottom()) / 2);
    }
    // Disabling the parent also disables its children, this dialog included, so it has to be
    // enabled again explicitly.
    setEnabled(true);
    QDialog::showEvent(event);
}

QString ChipSettingsWindow::showChipSettingsDialog()
{
    return chipSettings ? chipSettings->chooseChip() : QString();
}

QString ChipSettingsWindow::chooseChip()
{
    QWidget* parent = parentWidget();
    // With no parent set, showEvent and closeEvent leave the former parent's enabled state alone.
    setParent(nullptr);
    move(0, 0);
    staticCall = true;
    const int result = exec();
    // The window type must be named: setParent without flags would embed the dialog in its parent.
    setParent(parent, Qt::Dialog);
    staticCall = false;
    // Closing by the title bar leaves the rejected result that exec starts with, so it yields ""
    // as well.
    return result == QDialog::Accepted ? chipSelect->getCurrentChip() : QString();
}
