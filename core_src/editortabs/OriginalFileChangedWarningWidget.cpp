/*
 * Keeps a warning bar in step with an editor and the state of its file on disk. The mode picks the
 * message and whether Reload is offered, and unsaved edits change the wording for a modified file.
 * Reload acts on the editor directly and asks first if edits would be dropped, while saving is
 * left to whoever receives the signal, which carries the mode.
 */
#include "editortabs/OriginalFileChangedWarningWidget.h"

#include "editor/SCodeEditor.h"
#include "editortabs/LocaleOf.h"
#include "programdata/ProgramData.h"
#include "ui/messageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

OriginalFileChangedWarningWidget::OriginalFileChangedWarningWidget(ProgramData* data, QWidget* parent)
    : QWidget(parent), programData(data)
{
    lWarning = new QLabel(this);
    btnReload = new QPushButton(this);
    btnSaveCurrent = new QPushButton(this);
    btnReload->setMaximumWidth(200);
    btnSaveCurrent->setMaximumWidth(200);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lWarning);
    layout->addWidget(btnReload);
    layout->addWidget(btnSaveCurrent);
    connect(btnReload, &QPushButton::clicked, this, &OriginalFileChangedWarningWidget::slotReload);
    connect(btnSaveCurrent, &QPushButton::clicked, this, &OriginalFileChangedWarningWidget::slotSaveCurrent);
    // Comes last because setMode() already uses the label and both buttons.
    setMode(FileModified);
}

void OriginalFileChangedWarningWidget::setMode(Mode newMode)
{
    mode = newMode;
    // A removed file has nothing on disk to read, so only saving is offered.
    btnReload->setVisible(mode == FileModified);
    updateLocale();
}

void OriginalFileChangedWarningWidget::setEditor(SCodeEditor* pageEditor)
{
    // Cuts the previous editor's connections to this bar, so its typing no longer refreshes the
    // text.
    if (editor)
        disconnect(editor, nullptr, this, nullptr);
    editor = pageEditor;
    if (editor)
        connect(editor, &SCodeEditor::textChanged, this, [this] {
            // A hidden bar skips the refresh on typing; showEvent() brings the text up to date.
            if (!isHidden())
                updateLocale();
        });
}

void OriginalFileChangedWarningWidget::showEvent(QShowEvent* event)
{
    updateLocale();
    QWidget::showEvent(event);
}

void OriginalFileChangedWarningWidget::updateLocale()
{
    const Locale& t = localeOf(programData);
    const bool edits = editor && editor->isModified();
    lWarning->setText(mode == FileRemoved ? t.messages.Question_FileHasBeenRemovedOutsideTheProgram
                      : edits             ? t.messages.Question_FileModifiedOutsideOverEdits
                                          : t.messages.Question_FileHasBeenModifiedOutsideTheProgram);
    btnReload->setText(t.buttons.Reload);
    btnSaveCurrent->setText(t.buttons.SaveCurrent);
}

OriginalFileChangedWarningWidget::ReloadChoice
OriginalFileChangedWarningWidget::askReloadOverEdits(QWidget* parent, const Locale& t, const QString& path)
{
    // The button's position is cast straight to ReloadChoice, so the order of the buttons must
    // match the enum: 0 saves, 1 reloads, 2 keeps both.
    return ReloadChoice(messageBox(parent, QMessageBox::Question, t.messages.Question,
                                   t.messages.Question_ReloadDropsEdits1.arg(path.toHtmlEscaped()),
                                   {t.buttons.SaveOverIt, t.buttons.Reload, t.buttons.Cancel}, KeepBoth, KeepBoth));
}

void OriginalFileChangedWarningWidget::slotReload()
{
    if (editor && editor->isModified()) {
        const ReloadChoice choice = askReloadOverEdits(this, localeOf(programData), editor->filename());
        if (choice == SaveOverIt)
            slotSaveCurrent();
        if (choice != ReloadFile)
            return;
    }
    if (editor)
        editor->reloadFile();
    hide();
}

void OriginalFileChangedWarningWidget::slotSaveCurrent()
{
    emit signalSaveCurrent(mode);
    hide();
}
