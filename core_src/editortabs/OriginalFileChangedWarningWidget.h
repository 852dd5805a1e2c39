#pragma once

#include <QWidget>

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

    OriginalFileChangedWarningWidget(ProgramData* programData, QWidget* parent);

    // The editor that Reload acts on.
    void setEditor(SCodeEditor* pageEditor) { editor = pageEditor; }
    void setMode(Mode newMode);
    Mode getMode() const { return mode; }
    void updateLocale();

    QLabel* label() const { return lWarning; }
    QPushButton* reloadButton() const { return btnReload; }
    QPushButton* saveCurrentButton() const { return btnSaveCurrent; }

signals:
    void signalSaveCurrent(int mode);

public slots:
    void slotReload();
    void slotSaveCurrent();

private:
    ProgramData* programData = nullptr;
    QLabel* lWarning = nullptr;
    QPushButton* btnSaveCurrent = nullptr;
    QPushButton* btnReload = nullptr;
    Mode mode = FileModified;
    SCodeEditor* editor = nullptr;
};
