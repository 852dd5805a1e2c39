#include "editortabs/EditorWidget.h"

#include "editor/SCodeEditor.h"
#include "editortabs/OriginalFileChangedWarningWidget.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"

#include <QVBoxLayout>

EditorWidget::EditorWidget(ProgramData* programData, QWidget* parent) : QWidget(parent)
{
    editor = new SCodeEditor(this, false);
    if (programData) {
        editor->setLocaleData(programData->getLocale());
        if (programData->getUserData())
            editor->setFont(programData->getUserData()->getEditorFont());
    }
    fileChangedWidget = new OriginalFileChangedWarningWidget(programData, this);
    fileChangedWidget->setEditor(editor);
    fileChangedWidget->hide();
    layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(fileChangedWidget);
    layout->addWidget(editor);
}

void EditorWidget::setFileChangedVisible(bool visible)
{
    fileChangedWidget->setVisible(visible);
}

void EditorWidget::updateLocale()
{
    fileChangedWidget->updateLocale();
}
