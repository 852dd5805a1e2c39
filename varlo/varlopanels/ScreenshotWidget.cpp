/*
 * Grabs the main window, the workspace or a whole screen into `picture`, previews it scaled and
 * saves it as a PNG. A new shot hides the dialog, waits, then runs shootScreen(), which shows the
 * dialog again. `picture` keeps the full-size original for both preview and saving, until closing
 * drops it. Saving never picks an existing file: `saveCount` and the name field advance together,
 * and `settingName` tells these changes from the user's typing.
 */
#include "ScreenshotWidget.h"

#include "locale/Locale.h"
#include "resources/ProgramIcons.h"
#include "ui/DialogSeam.h"
#include "ui/WidgetHelpers.h"
#include "ui/messageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

ScreenshotWidget::ScreenshotWidget(const Locale* locale, const ProgramIcons* icons, const QString& homeDir,
                                   QWidget* window, QWidget* view)
    : QDialog(window), texts(locale), mainWindow(window), workspace(view)
{
    // The wait is a stored callable; slotNewScreenshot() passes it the milliseconds and the grab
    // to run.
    delayTimer = [](int ms, std::function<void()> shoot) { QTimer::singleShot(ms, std::move(shoot)); };
    auto icon = [icons](QPixmap ProgramIcons::*member) { return icons ? QIcon(icons->*member) : QIcon(); };

    preview = new QLabel(this);
    preview->setAlignment(Qt::AlignCenter);
    // A label showing a pixmap otherwise asks for at least the pixmap's size, and the dialog could
    // not be made smaller than its preview.
    preview->setMinimumSize(1, 1);
    options = new QGroupBox(this);
    options->setCheckable(true);
    options->setChecked(false);
    mode = new QComboBox(options);
    // Placeholders that applyTexts() names. Their indexes 0 to 2 are the cases in shootScreen(),
    // so the order must stay. They are added before the mode signal is connected, so filling the
    // box takes no picture.
    mode->addItems({QString(), QString(), QString()});
    modeLabel = new QLabel(options);
    delay = new QSpinBox(options);
    delay->setMinimum(0);
    delayLabel = new QLabel(options);
    for (QLabel* label : {modeLabel, delayLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* optionsGrid = new QGridLayout(options);
    optionsGrid->setContentsMargins(1, 1, 1, 1);
    optionsGrid->setSpacing(2);
    optionsGrid->addWidget(modeLabel, 0, 0);
    optionsGrid->addWidget(mode, 0, 1);
    optionsGrid->addWidget(delayLabel, 0, 2);
    optionsGrid->addWidget(delay, 0, 3);

    auto* fileWidget = new QWidget(this);
    folderLabel = new QLabel(fileWidget);
    nameLabel = new QLabel(fileWidget);
    for (QLabel* label : {folderLabel, nameLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    folder = new QLineEdit(fileWidget);
    folder->setReadOnly(true);
    folder->setFocusPolicy(Qt::NoFocus);
    QPalette palette = folder->palette();
    palette.setColor(QPalette::Base, QColor(Qt::gray).lighter(150));
    palette.setColor(QPalette::Text, Qt::darkGray);
    folder->setPalette(palette);
    name = new QLineEdit(fileWidget);
    browse = new QPushButton(icon(&ProgramIcons::open), QString(), fileWidget);
    auto* fileGrid = new QGridLayout(fileWidget);
    fileGrid->setContentsMargins(0, 0, 0, 0);
    fileGrid->addWidget(folderLabel, 0, 0);
    fileGrid->addWidget(folder, 0, 1);
    fileGrid->addWidget(browse, 0, 2);
    fileGrid->addWidget(nameLabel, 1, 0);
    fileGrid->addWidget(name, 1, 1);

    auto* buttonWidget = new QWidget(this);
    newShot = new QPushButton(icon(&ProgramIcons::screenshot), QString(), buttonWidget);
    save = new QPushButton(icon(&ProgramIcons::save), QString(), buttonWidget);
    openFolder = new QPushButton(icon(&ProgramIcons::open), QString(), buttonWidget);
    cancel = new QPushButton(icon(&ProgramIcons::prev), QString(), buttonWidget);
    auto* buttons = new QHBoxLayout(buttonWidget);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {newShot, save, openFolder, cancel})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview, 1);
    layout->addWidget(options);
    layout->addWidget(fileWidget);
    layout->addWidget(buttonWidget);

    applyTexts();
    folder->setText(homeDir);
    name->setText(QStringLiteral("Screenshot"));
    connect(newShot, &QPushButton::clicked, this, &ScreenshotWidget::slotNewScreenshot);
    connect(save, &QPushButton::clicked, this, &ScreenshotWidget::slotSaveScreenshot);
    connect(openFolder, &QPushButton::clicked, this, &ScreenshotWidget::slotOpenScreenshotDirectory);
    connect(browse, &QPushButton::clicked, this, &ScreenshotWidget::slotOpen);
    connect(cancel, &QPushButton::clicked, this, &ScreenshotWidget::slotCancel);
    connect(name, &QLineEdit::textChanged, this, &ScreenshotWidget::slotNameChanged);
    connect(options, &QGroupBox::clicked, this, &ScreenshotWidget::slotShowOptions);
    connect(mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ScreenshotWidget::slotModeChanged);

    // Measures what the option editors add to the group's height: a hint of 60 with them and 20
    // without gives 40. slotShowOptions() later grows or shrinks the dialog by this amount.
    const int shownHeight = options->sizeHint().height();
    slotShowOptions(false);
    optionsHeight = shownHeight - options->sizeHint().height();
    adjustSize();
    // Taken with the options folded, so the minimum also suits the smaller form.
    setMinimumSize(sizeHint());
    setWindowIcon(icon(&ProgramIcons::screenshot));
    resize(600, 300);
}

void ScreenshotWidget::applyTexts()
{
    const auto& t = texts->mainWindow.screenshotWidget;
    setWindowTitle(t.Header);
    options->setTitle(t.Options);
    modeLabel->setText(t.Mode);
    delayLabel->setText(t.TimeDelay);
    folderLabel->setText(t.Directory);
    nameLabel->setText(t.Name);
    newShot->setText(t.NewScreenshot);
    save->setText(t.SaveScreenshot);
    openFolder->setText(t.OpenScreenshotDirectory);
    cancel->setText(texts->buttons.Cancel);
    // Renaming entries must not reach slotModeChanged(), which would take a picture. The earlier
    // blocking state is put back afterwards.
    const bool blocked = mode->blockSignals(true);
    mode->setItemText(0, t.Mode_Window);
    mode->setItemText(1, t.Mode_Workspace);
    mode->setItemText(2, t.Mode_Desktop);
    mode->blockSignals(blocked);
}

void ScreenshotWidget::updatePreview()
{
    if (picture.isNull()) {
        preview->setPixmap(QPixmap());
        return;
    }
    // Scaling starts from the original each time, so repeated resizing does not add up losses.
    preview->setPixmap(picture.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ScreenshotWidget::shootScreen()
{
    switch (mode->currentIndex()) {
    case 0: picture = mainWindow->grab(); break;
    case 1: picture = workspace ? workspace->grab() : QPixmap(); break;
    case 2: {
        // The screen the dialog is on, or the primary one while the dialog has no native window
        // yet.
        QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // The beep marks the end of a wait; without a delay there is none.
        if (delay->value() != 0)
            QApplication::beep();
        picture = screen->grabWindow(0);
        break;
    }
    default: break;
    }
    updatePreview();
    // Undoes the hiding and disabling done by slotNewScreenshot(). When called from
    // slotModeChanged() the dialog is already visible and this changes nothing.
    newShot->setEnabled(true);
    show();
}

void ScreenshotWidget::slotNewScreenshot()
{
    // Hidden before the wait starts, to keep the dialog out of the picture. The delay is in
    // seconds, so 3 becomes 3000 ms.
    hide();
    newShot->setEnabled(false);
    delayTimer(delay->value() * 1000, [this]() { shootScreen(); });
}

void ScreenshotWidget::slotModeChanged(int)
{
    // Immediate: neither the delay nor the hiding of slotNewScreenshot() applies.
    shootScreen();
}

void ScreenshotWidget::showEvent(QShowEvent* event)
{
    event->accept();
    // True at the first showing and after a close; when shootScreen() brings the dialog back with
    // a picture, no second one is taken.
    if (picture.isNull())
        shootScreen();
    activateWindow();
}

void ScreenshotWidget::closeEvent(QCloseEvent* event)
{
    // Dropping the picture makes the next showing take a fresh one. A plain hide() keeps it.
    picture = QPixmap();
    updatePreview();
    event->accept();
}

void ScreenshotWidget::slotCancel()
{
    // Goes through close() so that closeEvent() clears the picture.
    close();
}

void ScreenshotWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (resizing || picture.isNull())
        return;
    // The size the preview should have by now: a 1920x1080 picture in a 600x200 label gives
    // 355x200. Rescaling is skipped when the shown pixmap already has it.
    const QSize wanted = picture.size().scaled(preview->size(), Qt::KeepAspectRatio);
    const QPixmap shown = preview->pixmap(Qt::ReturnByValue);
    if (shown.isNull() || shown.size() != wanted)
        updatePreview();
}

// The height change is relative, so calls have to alternate between true and false. With 40
// measured, a 300 high dialog goes to 340 and back. `resizing` stops resizeEvent() from rescaling
// the preview for this change.
void ScreenshotWidget::slotShowOptions(bool shown)
{
    resizing = true;
    options->setStyleSheet(shown ? QString() : QStringLiteral("border:none"));
    resize(width(), height() + (shown ? optionsHeight : -optionsHeight));
    resizing = false;
    options->setFlat(!shown);
    for (QWidget* w : std::initializer_list<QWidget*>{mode, modeLabel, delay, delayLabel})
        w->setVisible(shown);
}

// `count` matters only for an empty name: count 2 gives Screenshot_2.png, whereas the name "pin"
// gives pin.png for each count.
QString ScreenshotWidget::targetPath(int count) const
{
    QString base = name->text();
    if (base.isEmpty())
        base = QStringLiteral("Screenshot_%1").arg(count);
    return folder->text() + QLatin1Char('/') + base + QStringLiteral(".png");
}

void ScreenshotWidget::slotSaveScreenshot()
{
    QString path = targetPath(saveCount);
    // An existing file is kept: the name moves on to the next free number.
    while (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        // If "Screenshot" is taken, the count becomes 1 and the name "Screenshot_1"; if that is
        // taken too, "_1" is cut off and "_2" added. The test for a count above 1 spares a "_0"
        // the user typed. An empty name stays empty, as targetPath() numbers it. A link with no
        // target counts as taken, although exists() denies it.
        ++saveCount;
        QString next = name->text();
        const QString previous = QStringLiteral("_%1").arg(saveCount - 1);
        if (saveCount > 1 && next.endsWith(previous))
            next.truncate(next.lastIndexOf(previous));
        if (!next.isEmpty())
            next += QStringLiteral("_%1").arg(saveCount);
        // Without the flag slotNameChanged() would reset the count, and the next round would build
        // "Screenshot_1_1".
        settingName = true;
        name->setText(next);
        settingName = false;
        path = targetPath(saveCount);
    }
    // A missing picture and a failed write give the same message. The count and name stay at the
    // path just tried, so another attempt starts there.
    if (picture.isNull() || !picture.save(path, "PNG")) {
        messageBox(this, QMessageBox::Critical, texts->messages.Error, texts->messages.FileCannotBeCreated1.arg(path),
                   texts->buttons.Ok);
        return;
    }
    ++saveCount;
    messageBox(this, QMessageBox::Information, texts->messages.Info,
               texts->messages.Info_ScreenshotSavedSuccessfully1.arg(path), texts->buttons.Ok);
    // Prepares the next save: after "Screenshot_2" is written the count is 3 and the field reads
    // "Screenshot_3".
    QString next = name->text();
    const QString previous = QStringLiteral("_%1").arg(saveCount - 1);
    if (saveCount > 1 && next.endsWith(previous))
        next.truncate(next.lastIndexOf(previous));
    next += QStringLiteral("_%1").arg(saveCount);
    settingName = true;
    name->setText(next);
    settingName = false;
}

void ScreenshotWidget::slotNameChanged(const QString&)
{
    // A name typed by the user starts a new series, so numbering begins again at 0.
    if (!settingName)
        saveCount = 0;
}

void ScreenshotWidget::slotOpen()
{
    const QString chosen = DialogSeam::getExistingDirectory(this, QStringLiteral("Open Directory"), QDir::currentPath());
    // An empty result, as from a cancelled dialog, keeps the present folder.
    if (!chosen.isEmpty())
        folder->setText(chosen);
}

void ScreenshotWidget::slotOpenScreenshotDirectory()
{
    // Uses the folder now in the field, which may have changed since the last save.
    OpenDirectory(folder->text());
}
