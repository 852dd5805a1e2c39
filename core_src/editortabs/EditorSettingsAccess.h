#pragma once

#include <QFont>

// What the editor tabs need of the settings window and its editor-font page.
// The main window implements it over its settings window; the page's
// fontSelected / accepted / rejected signals go to MainTabWidget's
// slotCurrentFontChanged / slotFontAccepted / slotFontRejected.
class EditorSettingsAccess
{
public:
    virtual ~EditorSettingsAccess() = default;
    // Shows the settings window on its editor page (index 0).
    virtual void showEditorSettings() = 0;
    // The font the editor-font page shows.
    virtual void setEditorDialogFont(const QFont& font) = 0;
    virtual QFont editorDialogFont() const = 0;
};
