/*
 * Builds the application page from two font rows and two choosers, and adds language and style to
 * the snapshot, commit and revert steps of SettingsPage. The choosers hold the user's pick until
 * commit() has them store it or revert() has them select the stored value again. A pick that
 * differs from the snapshot sets _isChanged. When a chooser has stored a new value, its signal is
 * passed on as this page's own.
 */
#include "toolwindows/AppSettings.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "toolwindows/EditFontDialog.h"
#include "toolwindows/EditLanguage.h"
#include "toolwindows/EditStyle.h"
#include "toolwindows/WindowSupport.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

AppSettings::AppSettings(ProgramData* programData, QWidget* parent) : SettingsPage(programData, parent)
{
    // Without program data or user data, both rows start from default-constructed fonts.
    UserData* user = programData ? programData->getUserData() : nullptr;
    auto* grid = new QGridLayout(this);
    FontRow* app = addFontRow(grid, 0, user ? user->getApplicationFont() : QFont(),
                              user ? user->getDefaultApplicationFont() : QFont());
    FontRow* console = addFontRow(grid, 2, user ? user->getConsoleFont() : QFont(),
                                  user ? user->getDefaultConsoleFont() : QFont());
    _appEditorFontDialog = app->dialog;
    _appEditLabel = app->caption;
    _consoleEditorFontDialog = console->dialog;
    _consoleEditLabel = console->caption;
    grid->setColumnStretch(0, 8);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);

    _editLanguageDialog = new EditLanguage(programData, this);
    _editStyleDialog = new EditStyle(programData, this);
    grid->addWidget(_editLanguageDialog, 4, 0, 1, 3);
    grid->addWidget(_editStyleDialog, 5, 0, 1, 3, Qt::AlignTop);
    grid->setRowStretch(6, 100);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 7, 0, 1, 3, Qt::AlignBottom);
    addButtonBox(grid, 8, true);

    // The chooser updates its current language before it emits, so the comparison sees the new
    // pick: with a snapshot of 0, picking 1 sets the flag.
    connect(_editLanguageDialog, &EditLanguage::isChanged, this, [this] {
        if (_editLanguageDialog->getCurrentLanguage() != _unchangedLanguage)
            _isChanged = true;
    });
    connect(_editStyleDialog, &EditStyle::isChanged, this, [this] {
        if (_editStyleDialog->getCurrentStyle() != _unchangedStyle)
            _isChanged = true;
    });
    connect(_editLanguageDialog, &EditLanguage::updateLocaleNeeded, this, &AppSettings::updateLocaleNeeded);
    connect(_editStyleDialog, &EditStyle::updateStyleNeeded, this, &AppSettings::updateStyleNeeded);

    takeSnapshot();
    updateLocale();
}

StylesheetWindow* AppSettings::stylesheetWindow() const
{
    return _editStyleDialog->stylesheetWindow();
}

bool AppSettings::matchesSnapshot() const
{
    return SettingsPage::matchesSnapshot() && _editLanguageDialog->getCurrentLanguage() == _unchangedLanguage
           && _editStyleDialog->getCurrentStyle() == _unchangedStyle;
}

void AppSettings::takeSnapshot()
{
    SettingsPage::takeSnapshot();
    // Both values come from the stored data, not from the choosers, so a pick that was not stored
    // still counts as a difference.
    _unchangedLanguage = textsOf(_programData).currentLanguage();
    UserData* user = _programData ? _programData->getUserData() : nullptr;
    _unchangedStyle = user ? user->getApplicationStyle() : QString();
}

void AppSettings::commit()
{
    SettingsPage::commit();
    // Each chooser stores and signals only when its pick differs from the stored value, so an
    // unchanged language causes no relabelling.
    _editLanguageDialog->accept();
    _editStyleDialog->accept();
}

void AppSettings::revert()
{
    SettingsPage::revert();
    // Moving a chooser back makes it emit isChanged again. Its value then equals the snapshot, so
    // the handlers from the constructor do not set _isChanged.
    _editLanguageDialog->reject();
    _editStyleDialog->reject();
}

void AppSettings::updateLocale()
{
    _editLanguageDialog->updateLocale();
    _editStyleDialog->updateLocale();
    updateButtonTexts();
    const auto& texts = textsOf(_programData).mainWindow.menuesAndActions;
    _appEditLabel->setText(texts.Preferences_ApplicationFont);
    _consoleEditLabel->setText(texts.Preferences_ConsoleFont);
}
