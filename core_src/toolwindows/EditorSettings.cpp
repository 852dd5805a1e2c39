/*
 * Builds the page for the code editors' font from one font row and a button box, both made by the
 * base class. The page copies the row's pointers, so the page and the row refer to the same
 * widgets. Texts are filled in last, because the caption and the buttons are created empty.
 */
#include "toolwindows/EditorSettings.h"

#include "locale/Locale.h"
#include "programdata/UserData.h"
#include "programdata/ProgramData.h"
#include "toolwindows/WindowSupport.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

EditorSettings::EditorSettings(ProgramData* programData, QWidget* parent) : SettingsPage(programData, parent)
{
    // Without program data or user data the page still opens, and shows the application's default
    // QFont as both current and default font.
    UserData* user = programData ? programData->getUserData() : nullptr;
    const QFont current = user ? user->getEditorFont() : QFont();
    const QFont defaults = user ? user->getDefaultEditorFont() : QFont();

    auto* grid = new QGridLayout(this);
    FontRow* row = addFontRow(grid, 0, current, defaults);
    _editorFontDialog = row->dialog;
    _editorFontLabel = row->caption;
    _editorCurrentFontFamily = row->family;
    _editorCurrentFontSize = row->size;
    _editorFontButton = row->select;
    grid->setAlignment(_editorFontLabel, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(0, 8);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 3, Qt::AlignBottom);
    addButtonBox(grid, 3, false);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 100);
    updateLocale();
}

void EditorSettings::updateLocale()
{
    updateButtonTexts();
    _editorFontLabel->setText(textsOf(_programData).mainWindow.menuesAndActions.View_EditorFont);
}
