#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>

class Locale;
struct ProgramIcons;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The screenshot dialog: captures the main window, the workspace (the view)
// or the screen, previews it and saves it as a PNG under a name numbered
// after each save; an existing file is never overwritten.
class ScreenshotWidget : public QDialog
{
    Q_OBJECT

public:
    // Runs `shoot` after `ms` milliseconds (a single-shot timer by default).
    using DelayTimer = std::function<void(int ms, std::function<void()> shoot)>;

    // `folder`: where pictures go first; `workspace`: the view.
    ScreenshotWidget(const Locale* texts, const ProgramIcons* icons, const QString& folder, QWidget* mainWindow,
                     QWidget* workspace);

    void applyTexts();
    void setDelayTimer(DelayTimer timer) { delayTimer = std::move(timer); }

    const QPixmap& currentPicture() const { return picture; }
    QComboBox* modeBox() const { return mode; }
    QSpinBox* delayBox() const { return delay; }
    QLineEdit* folderField() const { return folder; }
    QLineEdit* nameField() const { return name; }
    QGroupBox* optionsGroup() const { return options; }
    QPushButton* newButton() const { return newShot; }
    int savedCount() const { return saveCount; }

public slots:
    void slotNewScreenshot();
    void slotSaveScreenshot();
    void slotOpenScreenshotDirectory();
    void slotCancel();
    void slotOpen();
    void shootScreen();
    void slotNameChanged(const QString& text);
    void slotShowOptions(bool shown);
    void slotModeChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePreview();
    QString targetPath(int count) const;

    const Locale* texts;
    QWidget* mainWindow;
    QWidget* workspace;
    QPixmap picture;
    QLabel* preview;
    QComboBox* mode;
    QLabel* modeLabel;
    QSpinBox* delay;
    QLabel* delayLabel;
    QLabel* folderLabel;
    QLabel* nameLabel;
    QLineEdit* folder;
    QLineEdit* name;
    QPushButton* browse;
    QPushButton* openFolder;
    QPushButton* newShot;
    QPushButton* save;
    QPushButton* cancel;
    QGroupBox* options;
    int optionsHeight = 0;
    int saveCount = 0;
    bool resizing = false;
    bool settingName = false;
    DelayTimer delayTimer;
};
