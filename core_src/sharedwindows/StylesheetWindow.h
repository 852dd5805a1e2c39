#pragma once

#include <QString>
#include <QWidget>

class ProgramData;
class QPushButton;
class SCodeEditor;
namespace recovery {
class RecoveryDocument;
}

// Edits the application's style sheet as text: Test tries it on the running
// application, Apply tries it and closes, Reset goes back to the sheet that
// was in force when the window was shown, Open loads and applies a file,
// Save As writes the text to a file. Opening a file and closing ask first
// about unsaved text, which a recovery copy keeps meanwhile (with the file
// opened, or the sheet in force when the window was shown, as its base).
class StylesheetWindow : public QWidget
{
    Q_OBJECT

public:
    StylesheetWindow(ProgramData* programData, QWidget* parent);

    void updateLocale();
    void updateStyle();

    SCodeEditor* codeEditor() const { return editor; }
    QString backup() const { return styleBackup; }
    // The editor's text as UTF-8, up to the first NUL.
    QString sheetText() const;
    void setSheetText(const QString& text);

    recovery::RecoveryDocument* recovery() const { return recoveryCopy; }
    // Shows the window with the work of an earlier run (the copy `entry`,
    // which it takes over) as unsaved text over the sheet in force, or
    // over the file `path` when it is not empty (Undo goes back to it).
    // False with `*reason` when the copy is gone or cannot be read.
    bool restoreRecovered(const QString& entry, const QString& path, QString* reason);

public slots:
    void slotOpen();
    void slotSaveAs();
    void slotTest();
    void slotApply();
    void slotReset();

signals:
    void signalUpdateAppStyle();
    // The window's own sheet is in force: names the style to select,
    // always "Custom".
    void signalStyleToChoose(const QString& name);

protected:
    // A show after a hide or a close takes the sheet in force; a restore
    // from minimized (the window system's show) keeps the text.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void init();
    // The question before unsaved text goes (an opening, the close): Yes
    // saves it through Save As, No gives it up; false when cancelled or not
    // saved, and the text stays.
    bool mayDropText();

    SCodeEditor* editor = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnReset = nullptr;
    QString styleBackup;
    // The next show reads the sheet in force: none yet, or hidden since.
    bool reloadOnShow = true;
    ProgramData* programData = nullptr;
    recovery::RecoveryDocument* recoveryCopy = nullptr;
};
