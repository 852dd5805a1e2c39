/*
 * Builds one tab page, with the warning bar stacked above the editor, and ties the editor to a
 * recovery document. That document gets a callback which fills a copy from the editor's state at
 * the moment it is called. The editor's change and reload signals tell it when its copy is out of
 * date or no longer needed.
 */
#include "editortabs/EditorWidget.h"

#include "editor/SCodeEditor.h"
#include "editortabs/OriginalFileChangedWarningWidget.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "project/ProjectData.h"
#include "recovery/RecoveryWriter.h"

#include <QFileInfo>
#include <QVBoxLayout>

EditorWidget::EditorWidget(ProgramData* programData, QWidget* parent) : QWidget(parent), programData(programData)
{
    editor = new SCodeEditor(this, false);
    if (programData) {
        editor->setLocaleData(programData->getLocale());
        if (programData->getUserData())
            editor->setFont(programData->getUserData()->getEditorFont());
    }
    fileChangedWidget = new OriginalFileChangedWarningWidget(programData, this);
    fileChangedWidget->setEditor(editor);
    // A hidden widget takes no room in a QVBoxLayout, so the editor fills the page until
    // setFileChangedVisible shows the bar.
    fileChangedWidget->hide();
    layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(fileChangedWidget);
    layout->addWidget(editor);

    recoveryCopy = new recovery::RecoveryDocument(
        programData, QStringLiteral("editor"),
        [this](recovery::RecoveryCopy* copy) {
            if (!editor->isModified())
                return false;
            const QString path = editor->filename();
            if (path.isEmpty()) {
                copy->title = unnamedTitle;
            } else {
                const QString real = QFileInfo(path).canonicalFilePath();
                // canonicalFilePath is empty for a file that no longer exists, so a file deleted
                // while open is recorded by its absolute path instead.
                copy->path = real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
                copy->base = recovery::baseOfDigest(editor->diskDigest());
            }
            // The `this->` matters: the constructor's parameter hides the member of the same name,
            // and the lambda captures only `this`.
            if (const ProjectData* project = this->programData ? ProjectData::of(this->programData) : nullptr)
                copy->project = project->fullPath;
            copy->content = editor->getText();
            return true;
        },
        this);
    // A change is a clock read; a save or a reload (the text is the file's
    // again) drops the copy.
    if (recoveryCopy->keepsCopies()) {
        connect(editor, &SCodeEditor::textChanged, recoveryCopy, &recovery::RecoveryDocument::changed);
        connect(editor, &SCodeEditor::fileReloaded, recoveryCopy, &recovery::RecoveryDocument::clean);
    }
}

void EditorWidget::setFileChangedVisible(bool visible)
{
    fileChangedWidget->setVisible(visible);
}

void EditorWidget::updateLocale()
{
    fileChangedWidget->updateLocale();
}
