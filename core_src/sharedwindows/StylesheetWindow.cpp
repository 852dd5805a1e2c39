/*
 * Runs an editor for the application's style sheet. Showing the window loads the sheet in force
 * into both the editor and styleBackup; testing puts the editor's text in force, and resetting
 * puts styleBackup back. The editor's modified flag decides whether closing or opening asks about
 * the text and whether a recovery copy is written. Code that replaces the text with a known sheet
 * must therefore clear that flag and the recovery copy as well.
 */
#include "sharedwindows/StylesheetWindow.h"

#include "editor/SCodeEditor.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "recovery/RecoveryWriter.h"
#include "sharedwindows/ProgramLook.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintillabase.h>

StylesheetWindow::StylesheetWindow(ProgramData* data, QWidget* parent) : QWidget(parent), programData(data)
{
    init();
    resize(1000, 800);
    setWindowIcon(iconOf(programData, &ProgramIcons::appStyle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    updateLocale();
}

void StylesheetWindow::init()
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout();
    btnOpen = new QPushButton(iconOf(programData, &ProgramIcons::open), QString(), this);
    btnSaveAs = new QPushButton(iconOf(programData, &ProgramIcons::saveAs), QString(), this);
    btnTest = new QPushButton(iconOf(programData, &ProgramIcons::run), QString(), this);
    btnReset = new QPushButton(iconOf(programData, &ProgramIcons::setToDefaults), QString(), this);
    btnApply = new QPushButton(iconOf(programData, &ProgramIcons::placed), QString(), this);
    for (QPushButton* button : {btnOpen, btnSaveAs, btnTest, btnReset, btnApply})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(btnOpen, &QPushButton::clicked, this, &StylesheetWindow::slotOpen);
    connect(btnSaveAs, &QPushButton::clicked, this, &StylesheetWindow::slotSaveAs);
    connect(btnTest, &QPushButton::clicked, this, &StylesheetWindow::slotTest);
    connect(btnReset, &QPushButton::clicked, this, &StylesheetWindow::slotReset);
    connect(btnApply, &QPushButton::clicked, this, &StylesheetWindow::slotApply);

    editor = new SCodeEditor(this, false);
    // textsOf returns a reference to a lasting object, not a temporary, so its address may be
    // passed on.
    editor->setLocaleData(&textsOf(programData));
    editor->updateStyle();
    editor->setFocus(true);
    layout->addWidget(editor, 80);

    recoveryCopy = new recovery::RecoveryDocument(
        programData, QStringLiteral("stylesheet"),
        [this](recovery::RecoveryCopy* copy) {
            // False means there is nothing to keep, as the text has no unsaved edits.
            if (!editor->isModified())
                return false;
            const QString path = editor->filename();
            if (path.isEmpty()) {
                copy->base = recovery::baseOf(styleBackup.toUtf8());
            } else {
                // canonicalFilePath is empty for a file that no longer exists; the absolute path
                // then stands in.
                const QString real = QFileInfo(path).canonicalFilePath();
                copy->path = real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
                copy->base = recovery::baseOfDigest(editor->diskDigest());
            }
            copy->content = editor->getText();
            return true;
        },
        this);
    if (recoveryCopy->keepsCopies()) {
        connect(editor, &SCodeEditor::textChanged, recoveryCopy, &recovery::RecoveryDocument::changed);
        connect(editor, &SCodeEditor::fileReloaded, recoveryCopy, &recovery::RecoveryDocument::clean);
    }
}

bool StylesheetWindow::restoreRecovered(const QString& entry, const QString& path, QString* reason)
{
    // Showing comes first because showEvent may load the sheet in force and clear the recovery
    // copy, which would wipe out text restored earlier. If adopting fails, the window stays open
    // with what it showed.
    show();
    raise();
    recovery::RecoveryCopy copy;
    if (!recoveryCopy->adopt(entry, &copy, reason))
        return false;
    if (!path.isEmpty()) {
        editor->openFile(path);
        editor->setModified(false);
    }
    editor->showRecoveredText(copy.content);
    // Saves the restored text at once instead of waiting for the next edit.
    recoveryCopy->writeNow();
    return true;
}

void StylesheetWindow::updateLocale()
{
    const Locale& texts = textsOf(programData);
    const auto& own = texts.mainWindow.stylesheetWindow;
    const QList<QPair<QPushButton*, QString>> labels = {
        {btnOpen, own.Open}, {btnSaveAs, own.SaveAs}, {btnTest, own.Test}, {btnReset, own.Reset}, {btnApply, own.Apply}};
    for (const auto& label : labels) {
        label.first->setText(label.second);
        label.first->setToolTip(label.second);
    }
    setWindowTitle(own.Header);
}

void StylesheetWindow::updateStyle()
{
    editor->updateStyle();
}

QString StylesheetWindow::sheetText() const
{
    QByteArray bytes = editor->getText();
    // The sheet ends at the first NUL: the bytes "ab", NUL, "cd" give "ab".
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

void StylesheetWindow::setSheetText(const QString& text)
{
    editor->sendBytes(QsciScintillaBase::SCI_SETTEXT, 0, text.toUtf8());
}

void StylesheetWindow::showEvent(QShowEvent* event)
{
    // Runs on the first show and after a real hide. Setting the text counts as an edit, so the
    // flag is cleared afterwards; otherwise closing an untouched window would ask about saving.
    if (reloadOnShow) {
        reloadOnShow = false;
        styleBackup = qApp->styleSheet();
        setSheetText(styleBackup);
        editor->setModified(false);
        recoveryCopy->clean();
        editor->updateStyle();
    }
    QWidget::showEvent(event);
}

void StylesheetWindow::hideEvent(QHideEvent* event)
{
    // Minimizing hides the window as the window system's event.
    if (!event->spontaneous())
        reloadOnShow = true;
    QWidget::hideEvent(event);
}

// Leaves styleBackup and the modified flag alone, so a reset can still go back and closing still
// asks about unsaved text.
void StylesheetWindow::slotTest()
{
    qApp->setStyleSheet(sheetText());
    editor->updateStyle();
    emit signalUpdateAppStyle();
    emit signalStyleToChoose(QStringLiteral("Custom"));
}

void StylesheetWindow::slotApply()
{
    // The sheet is in force before close() may ask about unsaved text. Cancelling there keeps the
    // window open but does not take the sheet back.
    slotTest();
    close();
}

void StylesheetWindow::slotReset()
{
    setSheetText(styleBackup);
    qApp->setStyleSheet(styleBackup);
    editor->updateStyle();
    editor->setModified(false);
    recoveryCopy->clean();
    emit signalUpdateAppStyle();
}

bool StylesheetWindow::mayDropText()
{
    if (!editor->isModified())
        return true;
    const Locale& texts = textsOf(programData);
    // Escape and closing the box keep the window and its text: Cancel.
    const int answer = messageBox(nullptr, QMessageBox::Question, texts.messages.Question,
                                  texts.messages.StyleHasBeenChangedDoYouWantToSaveIt,
                                  {texts.buttons.Yes, texts.buttons.No, texts.buttons.Cancel}, 0, 2);
    // The answer is the index in the button list: 1 is No, which gives the text up, and only 0,
    // Yes, goes on to save.
    if (answer == 1)
        return true;
    if (answer != 0)
        return false;
    // Taken before saving, because a file read again can also leave the editor unmodified; only
    // the comparison tells that the edits are gone.
    const QByteArray shown = editor->getText();
    slotSaveAs();
    // Not written (the dialog cancelled, a change on disk kept, a failed
    // write), or the file read again over the edits: the window keeps what
    // it shows.
    return !editor->isModified() && editor->getText() == shown;
}

void StylesheetWindow::slotOpen()
{
    if (!mayDropText())
        return;
    const Locale& texts = textsOf(programData);
    const QString start = programData ? programData->getUserProjectsDirPath() : QString();
    const QString file = DialogSeam::getOpenFileName(this, texts.buttons.Open, start, QStringLiteral("All (*)"));
    if (file.isEmpty())
        return;
    editor->openFile(file);
    editor->setModified(false);
    recoveryCopy->clean();
    // The opened file takes effect at once. styleBackup still holds the earlier sheet, so a reset
    // undoes the opening.
    slotTest();
}

void StylesheetWindow::slotSaveAs()
{
    editor->saveAs(QString());
}

void StylesheetWindow::closeEvent(QCloseEvent* event)
{
    if (!mayDropText()) {
        // An ignored close event keeps the window open with its text.
        event->ignore();
        return;
    }
    styleBackup.clear();
    // Closed with its text given up or saved.
    recoveryCopy->clean();
    event->accept();
}
