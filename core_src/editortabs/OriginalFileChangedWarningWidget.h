#pragma once

#include <QWidget>

class Locale;
class ProgramData;
class QLabel;
class QPushButton;
class SCodeEditor;

// The bar above an editor whose file changed or vanished on disk: reload the
// file, or save the editor's text.
class OriginalFileChangedWarningWidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode { FileModified = 0, FileRemoved = 1 };
    // The answers of the question before a reload over unsaved edits.
    enum ReloadChoice { SaveOverIt = 0, ReloadFile = 1, KeepBoth = 2 };

    // Asks whether to reload `path`, changed on disk, over the unsaved edits
    // of its tab (a reload drops them; Undo brings them back). Keep both is
    // the default.
    static ReloadChoice askReloadOverEdits(QWidget* parent, const Locale& texts, const QString& path);

    OriginalFileChangedWarningWidget(ProgramData* programData, QWidget* parent);

    // The editor that Reload acts on; the bar's text says whether a reload
    // would drop its unsaved edits.
    void setEditor(SCodeEditor* pageEditor);
    void setMode(Mode newMode);
    Mode getMode() const { return mode; }
    void updateLocale();

    QLabel* label() const { return lWarning; }
    QPushButton* reloadButton() const { return btnReload; }
    QPushButton* saveCurrentButton() const { return btnSaveCurrent; }

signals:
    void signalSaveCurrent(int mode);

public slots:
    // Over unsaved edits it asks first: Save over it saves as Save current
    // does, Cancel keeps the bar.
    void slotReload();
    void slotSaveCurrent();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ProgramData* programData = nullptr;
    QLabel* lWarning = nullptr;
    QPushButton* btnSaveCurrent = nullptr;
    QPushButton* btnReload = nullptr;
    Mode mode = FileModified;
    SCodeEditor* editor = nullptr;
};
