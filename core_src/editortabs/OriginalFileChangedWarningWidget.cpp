#include "editortabs/OriginalFileChangedWarningWidget.h"

#include "editor/SCodeEditor.h"
#include "editortabs/LocaleOf.h"
#include "programdata/ProgramData.h"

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
    setMode(FileModified);
}

void OriginalFileChangedWarningWidget::setMode(Mode newMode)
{
    mode = newMode;
    btnReload->setVisible(mode == FileModified);
    updateLocale();
}

void OriginalFileChangedWarningWidget::updateLocale()
{
    const Locale& t = localeOf(programData);
    lWarning->setText(mode == FileModified ? t.messages.Question_FileHasBeenModifiedOutsideTheProgram
                                           : t.messages.Question_FileHasBeenRemovedOutsideTheProgram);
    btnReload->setText(t.buttons.Reload);
    btnSaveCurrent->setText(t.buttons.SaveCurrent);
}

void OriginalFileChangedWarningWidget::slotReload()
{
    if (editor)
        editor->reloadFile();
    hide();
}

void OriginalFileChangedWarningWidget::slotSaveCurrent()
{
    emit signalSaveCurrent(mode);
    hide();
}
