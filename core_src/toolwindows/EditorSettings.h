/*
 * Declares a settings page with a single font row, whose widgets are handed out by plain getters
 * while saving, undoing and change tracking stay in SettingsPage.
 */
#pragma once

#include "toolwindows/SettingsPage.h"

// The editor page of the settings window: the font of the code editors.
class EditorSettings : public SettingsPage
{
    Q_OBJECT

public:
    EditorSettings(ProgramData* programData, QWidget* parent);

    EditFontDialog* getEditorFontDialog() const { return _editorFontDialog; }
    QLineEdit* familyField() const { return _editorCurrentFontFamily; }
    QLineEdit* sizeField() const { return _editorCurrentFontSize; }
    QPushButton* selectButton() const { return _editorFontButton; }
    void updateLocale();

private:
    // These point at widgets made by addFontRow(), and are null until the constructor has called
    // it.
    EditFontDialog* _editorFontDialog = nullptr;
    QLineEdit* _editorCurrentFontFamily = nullptr;
    QLineEdit* _editorCurrentFontSize = nullptr;
    QLabel* _editorFontLabel = nullptr;
    QPushButton* _editorFontButton = nullptr;
};
