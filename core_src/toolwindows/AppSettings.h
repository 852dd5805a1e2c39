/*
 * Extends SettingsPage with a language and a style chooser beside two font dialogs. The protected
 * overrides add the choosers' values to the base class's compare, snapshot, commit and revert
 * steps, and the signals pass the choosers' update requests on to the owner of the page.
 */
#pragma once

#include "toolwindows/SettingsPage.h"

class EditLanguage;
class EditStyle;
class StylesheetWindow;

// The application page of the settings window: application font, console
// font, UI language and application style.
class AppSettings : public SettingsPage
{
    Q_OBJECT

public:
    AppSettings(ProgramData* programData, QWidget* parent);

    EditFontDialog* getEditAppFontDialog() const { return _appEditorFontDialog; }
    EditFontDialog* getEditConsoleFontDialog() const { return _consoleEditorFontDialog; }
    EditLanguage* languageChooser() const { return _editLanguageDialog; }
    EditStyle* styleChooser() const { return _editStyleDialog; }
    StylesheetWindow* stylesheetWindow() const;
    void updateLocale();

signals:
    void updateLocaleNeeded();
    void updateStyleNeeded();

protected:
    bool matchesSnapshot() const override;
    void takeSnapshot() override;
    void commit() override;
    void revert() override;

private:
    EditFontDialog* _appEditorFontDialog = nullptr;
    EditFontDialog* _consoleEditorFontDialog = nullptr;
    EditLanguage* _editLanguageDialog = nullptr;
    EditStyle* _editStyleDialog = nullptr;
    QLabel* _appEditLabel = nullptr;
    QLabel* _consoleEditLabel = nullptr;
    // Language and style as last read by takeSnapshot(); matchesSnapshot() compares the choosers'
    // picks with them.
    int _unchangedLanguage = 0;
    QString _unchangedStyle;
};
