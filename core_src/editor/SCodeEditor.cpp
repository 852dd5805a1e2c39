/*
 * Wraps a Scintilla widget as an editor for one file, or as a read-only console, and keeps track
 * of how its text relates to the file on disk. openFile and reloadFile read the bytes, note them
 * in diskCopy and pass them to loadText; save consults diskCopy before it writes and notes the new
 * bytes afterwards. An outside change stops the watcher and sets originalFileChanged; a reload, a
 * save or clearDiskChangeIfSame clears the flag and starts the watcher again. Edits made by code
 * go through whileWritable, since Scintilla refuses changes while it is read-only.
 */
#include "SCodeEditor.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"

#include "locale/Locale.h"
#include "SaveFileDialog.h"
#include "TextFileCodec.h"
#include "ui/messageBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include <fcntl.h>
#include <limits>
#include <unistd.h>

const LexersFabric SCodeEditor::lexersFabric;

namespace {
const char* const kSaveAsFilter =
    "All (*);;Verilog (*.v);;System Verilog (*.sv);;VHDL (*.vhd);; Text (*.txt)";
// The editor reads files of any size it can hold.
const qint64 kAnySize = std::numeric_limits<qint64>::max();
}

SCodeEditor::SCodeEditor(QWidget* parent, bool isConsole) : ScintillaEdit(parent), console(isConsole)
{
    setObjectName(QStringLiteral("SCodeEditor"));
    seedColorScheme();
    // Only text changes reach the modification handler.
    send(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);

    // The console runs on the Verilog lexer with the "console" description; its text arrives
    // through append, which lifts the read-only state for a moment.
    if (console) {
        setReadOnly(true);
        needToScrollDown = true;
        installLexer(QStringLiteral("verilog"));
        setLexer(lexersFabric.getLexer(QStringLiteral("console")));
    }

    send(SCI_SETMULTIPLESELECTION, 1);
    send(SCI_SETADDITIONALSELECTIONTYPING, 1);
    send(SCI_SETMULTIPASTE, SC_MULTIPASTE_EACH);
    send(SCI_SETVIRTUALSPACEOPTIONS, SCVS_RECTANGULARSELECTION);
    // The document is UTF-8, so text handed to Scintilla has to be UTF-8 too, as in loadText,
    // append and showRecoveredText.
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);

    if (!console) {
        send(SCI_SETMARGINS, 6);
        send(SCI_SETMARGINWIDTHN, 1, 0);
        send(SCI_SETMARGINTYPEN, 5, SC_MARGIN_RTEXT);
        send(SCI_SETWRAPVISUALFLAGS, SC_WRAPVISUALFLAG_MARGIN);
    }

    send(SCI_SETENDATLASTLINE, 1);
    send(SCI_SETEOLMODE, SC_EOL_LF);
    send(SCI_SETCARETWIDTH, 2);
    setFont(QFont(QStringLiteral("Courier")));
    send(SCI_SETTABWIDTH, 4);
    send(SCI_INDICSETSTYLE, 1, INDIC_FULLBOX);
    send(SCI_INDICSETHOVERSTYLE, 1, INDIC_FULLBOX);
    send(SCI_INDICSETALPHA, 1, 120);
    send(SCI_INDICSETUNDER, 1, 1);
    send(SCI_SETFONTQUALITY, SC_EFF_QUALITY_LCD_OPTIMIZED);

    connect(this, &ScintillaEdit::modified, this, &SCodeEditor::slotModified);
    connect(this, &ScintillaEdit::charAdded, this, &SCodeEditor::slotCharAdded);
    connect(this, &ScintillaEdit::updateUi, this, &SCodeEditor::slotUpdateUI);
    connect(this, &ScintillaEdit::marginClicked, this, &SCodeEditor::slotMarginClicked);
}

SCodeEditor::~SCodeEditor() = default;

// Only the pointer is kept, so the Locale has to outlive its use here. Null is allowed and makes
// texts() fall back on a default Locale.
void SCodeEditor::setLocaleData(const Locale* locale)
{
    localeData = locale;
}

const Locale& SCodeEditor::texts() const
{
    if (localeData)
        return *localeData;
    static const Locale english;
    return english;
}

// Read-only is put back only if it was set on entry, so an editable document stays editable.
template <class F> void SCodeEditor::whileWritable(F change)
{
    const bool wasReadOnly = readOnly();
    if (wasReadOnly)
        setReadOnly(false);
    change();
    if (wasReadOnly)
        setReadOnly(true);
}

QByteArray SCodeEditor::getValidCodec(const QByteArray& text) const
{
    return detectTextCodec(text);
}

QString SCodeEditor::convertToUnicode(const QByteArray& text) const
{
    return convertBytesToUnicode(text);
}

// Replaces the whole text and returns false when the bytes did not decode without loss. codecName
// changes even then; the callers pass the result to applyEncodingGuard, which blocks saving.
bool SCodeEditor::loadText(const QByteArray& bytes, bool undoable)
{
    const DecodedText decoded = decodeTextFile(bytes);
    codecName = decoded.saveCodec;
    if (undoable) {
        // The whole text replaced in one step: Undo brings the old one back.
        whileWritable([&] {
            beginUndoAction();
            send(SCI_SETTARGETRANGE, 0, length());
            replaceTarget(decoded.utf8, false);
            endUndoAction();
        });
        return decoded.lossless;
    }
    whileWritable([this] { clearAll(); });
    // The load cannot be undone: no copy of the text in the undo history.
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_ALLOCATE, decoded.utf8.size() + 1);
    whileWritable([&] { appendBytes(decoded.utf8); });
    send(SCI_SETUNDOCOLLECTION, 1);
    // Drops the deletion that clearAll recorded while undo was still being collected; otherwise
    // Undo could bring back the former text.
    emptyUndoBuffer();
    return decoded.lossless;
}

// A file that is not valid text in its codec would be changed by a save: it
// is shown read-only until a valid file is loaded.
void SCodeEditor::applyEncodingGuard(bool lossless)
{
    // lossyText makes save refuse, whatever the target. readOnlyForEncoding is set only when this
    // method itself locked the editor, so a later valid file does not unlock one that was
    // read-only for another reason, such as the console.
    lossyText = !lossless;
    if (!lossless) {
        if (!readOnly()) {
            setReadOnly(true);
            readOnlyForEncoding = true;
        }
        const Locale& t = texts();
        messageBox(this, QMessageBox::Warning, t.messages.Warning,
                   t.messages.FileOpenedReadOnly12.arg(filePath, QString::fromLatin1(codecName)), t.buttons.Ok);
    } else if (readOnlyForEncoding) {
        setReadOnly(false);
        readOnlyForEncoding = false;
    }
}

void SCodeEditor::installLexerForFile()
{
    const Lexer lexer = lexersFabric.getLexerForFile(filePath);
    installLexer(lexer.getName());
    setLexer(lexer);
}

// A failed read returns before anything is touched, so the former file, its text and its watcher
// stay. filePath is set before the lexer, the watcher and the encoding message, which all read it.
void SCodeEditor::openFile(const QString& filepath)
{
    if (filepath.isEmpty())
        return;
    QByteArray bytes;
    QString reason;
    FileStamp stamp;
    if (!readRegularFile(filepath, kAnySize, &bytes, &reason, &stamp))
        return;

    stopFileWatcher();
    filePath = filepath;
    diskCopy.note(bytes, stamp);
    clear();
    const bool lossless = loadText(bytes, false);
    if (!console) {
        installLexerForFile();
        startFileWatcher();
    }
    applyEncodingGuard(lossless);
}

void SCodeEditor::reloadFile()
{
    if (filePath.isEmpty())
        return;
    QByteArray bytes;
    QString reason;
    FileStamp stamp;
    if (!readRegularFile(filePath, kAnySize, &bytes, &reason, &stamp))
        return;
    diskCopy.note(bytes, stamp);

    // With signals blocked, slotModified does not run during the load, so the line number margin
    // is updated by hand below. Blocking ends before fileReloaded is emitted, or its listeners
    // would miss it.
    const bool wasBlocked = blockSignals(true);
    stopFileWatcher();
    // Unsaved edits are not dropped for good: the reload can be undone.
    const bool lossless = loadText(bytes, textModified);
    textModified = false;
    originalFileChanged = false;
    if (!console) {
        if (lexersFabric.getLexerForFile(filePath).getName() != currentLanguage.getName())
            installLexerForFile();
        startFileWatcher();
    }
    updateLineNumberMarginVisibility();
    blockSignals(wasBlocked);
    applyEncodingGuard(lossless);
    emit fileReloaded();
}

// Returns the path written, or an empty string when nothing was saved. With no target it hands
// over to saveAs, which calls back with the chosen name.
QString SCodeEditor::save(const QString& dir, const QString& newFileName)
{
    const QString target = newFileName.isEmpty() ? filePath : newFileName;
    if (target.isEmpty())
        return saveAs(dir);

    const Locale& t = texts();
    if (lossyText) {
        messageBox(this, QMessageBox::Critical, t.messages.Error,
                   t.messages.FileOpenedReadOnly12.arg(filePath, QString::fromLatin1(codecName)), t.buttons.Ok);
        return QString();
    }

    // Saving over the file: a change made on disk since it was read is not
    // overwritten unasked. Cancel loses nothing: the default, also Escape's.
    if (target == filePath && compareWithDisk() == DiskState::Changed) {
        // Answers are button positions: 0 saves over the file, 1 reloads, 2 cancels; only 0 goes
        // on to write. A file removed from disk raises no question and is written again.
        const int answer =
            keepingDiskChange ? 2
                              : messageBox(this, QMessageBox::Question, t.messages.Question,
                                           t.messages.Question_FileChangedOnDiskBeforeSave1.arg(filePath.toHtmlEscaped()),
                                           {t.buttons.SaveOverIt, t.buttons.Reload, t.buttons.Cancel}, 2, 2);
        if (answer == 1)
            reloadFile();
        if (answer != 0)
            return QString();
    }

    // The editor's own write must not come back as an outside change. After a failed write the
    // watch resumes only if no outside change is pending.
    stopFileWatcher();
    // The codec is handled in a copy and stored in codecName once the file is written, so a failed
    // save leaves the field unchanged.
    QByteArray codec = codecName;
    const QByteArray bytes = encodeTextFile(text(), codec);
    QString reason;
    bool written = false;
    // Written but its folder not synced: saved, with a warning.
    const bool synced = AtomicFileWriter::save(target, bytes, &reason, &written);
    if (!written) {
        if (!originalFileChanged)
            startFileWatcher();
        messageBox(this, QMessageBox::Critical, t.messages.Error,
                   t.messages.FileCannotBeSaved12.arg(target, reason), t.buttons.Ok);
        return QString();
    }
    filePath = target;
    diskCopy.note(bytes, currentFileStamp(target));
    codecName = codec;
    textModified = false;
    originalFileChanged = false;
    // Saved under another name: the highlighting of the new suffix.
    if (!console && lexersFabric.getLexerForFile(filePath).getName() != currentLanguage.getName())
        installLexerForFile();
    startFileWatcher();
    emit fileReloaded();
    if (!synced)
        messageBox(this, QMessageBox::Warning, t.messages.Warning,
                   t.messages.FileSavedWithWarning12.arg(target, reason), t.buttons.Ok);
    return filePath;
}

QString SCodeEditor::saveAs(const QString& dir)
{
    const QString startDir = filePath.isEmpty() ? dir : filePath.left(filePath.lastIndexOf('/'));
    SaveFileDialog dialog(this);
    const QString answer = dialog.getFileName(QStringLiteral("Save As"), startDir, QString::fromLatin1(kSaveAsFilter));
    if (answer.isEmpty())
        return QString();
    // Choosing the current file saves it but returns an empty string, so a non-empty result means
    // the editor moved to another path.
    if (answer == filePath) {
        save(QString(), QString());
        return QString();
    }
    return save(QString(), answer);
}

void SCodeEditor::showRecoveredText(const QByteArray& utf8)
{
    whileWritable([&] {
        beginUndoAction();
        send(SCI_SETTARGETRANGE, 0, length());
        replaceTarget(utf8, false);
        endUndoAction();
    });
    // Set by hand because replacing empty text with empty text raises no modification. filePath
    // and diskCopy are left alone, so a later save still compares with the file as last noted.
    textModified = true;
    emit textChanged();
}

bool SCodeEditor::checkFileCanBeOpened() const
{
    // Nothing is opened, so nothing is made where the file was removed and
    // no device or FIFO put in its place is touched: a regular file that
    // this user may read and write (the open's own check of the ids).
    if (filePath.isEmpty() || !regularFileProblem(filePath).isEmpty())
        return false;
    // AT_EACCESS tests the effective ids, where plain access() would test the real ones.
    return ::faccessat(AT_FDCWD, QFile::encodeName(filePath).constData(), R_OK | W_OK, AT_EACCESS) == 0;
}

SCodeEditor::DiskState SCodeEditor::compareWithDisk() const
{
    return filePath.isEmpty() ? DiskState::Same : diskCopy.compare(filePath);
}

void SCodeEditor::acceptDiskChange()
{
    diskCopy.noteCurrent(filePath);
}

// Makes save take its Cancel path without asking until control is back in the event loop, where
// the zero timer clears the flag. Passing this as context drops the callback if the editor is
// destroyed first.
void SCodeEditor::keepDiskChangeForNow()
{
    if (keepingDiskChange)
        return;
    keepingDiskChange = true;
    QTimer::singleShot(0, this, [this] { keepingDiskChange = false; });
}

// Returns true only when a pending change was cleared because the disk matches again. The watcher
// has to be restarted, since slotExternalFileChange stopped it.
bool SCodeEditor::clearDiskChangeIfSame()
{
    if (!originalFileChanged || compareWithDisk() != DiskState::Same)
        return false;
    originalFileChanged = false;
    startFileWatcher();
    return true;
}

void SCodeEditor::slotModified(int type, int, int, int linesAdded, const QByteArray&, int, int, int)
{
    if (linesAdded != 0) {
        updateLineNumberMarginVisibility();
        if (needToScrollDown)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) {
        textModified = true;
        emit textChanged();
    }
}

void SCodeEditor::startFileWatcher()
{
    if (!fileWatcher) {
        fileWatcher = new QFileSystemWatcher(this);
        connect(fileWatcher, &QFileSystemWatcher::fileChanged, this, &SCodeEditor::slotExternalFileChange);
    }
    stopFileWatcher();
    if (!filePath.isEmpty())
        fileWatcher->addPath(filePath);
}

void SCodeEditor::stopFileWatcher()
{
    if (fileWatcher && !fileWatcher->files().isEmpty())
        fileWatcher->removePaths(fileWatcher->files());
}

void SCodeEditor::slotExternalFileChange(const QString&)
{
    const DiskState state = compareWithDisk();
    if (state == DiskState::Same) {
        // A change of permissions or time, or the same bytes written again:
        // the watch goes on (a replaced file is watched anew).
        if (fileWatcher && !fileWatcher->files().contains(filePath))
            fileWatcher->addPath(filePath);
        return;
    }
    // The watch stops after one report, so further writes raise no more signals until the change
    // is settled. The flag is set first so that handlers already see it.
    stopFileWatcher();
    originalFileChanged = true;
    if (state == DiskState::Removed)
        emit signalOriginalFileRemoved();
    else
        emit signalOriginalFileChanged();
}

void SCodeEditor::append(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    whileWritable([&] { appendBytes(bytes); });
}

void SCodeEditor::clear()
{
    whileWritable([this] { clearAll(); });
    if (console)
        needToScrollDown = true;
}

void SCodeEditor::scrollContentsBy(int dx, int dy)
{
    // dy is the old scroll value minus the new one: going from 100 to 90 gives 10 and stops
    // following the output, and scrolling down to the maximum resumes it. The jump to the end in
    // slotModified therefore keeps the console following.
    if (console) {
        if (dy > 0)
            needToScrollDown = false;
        else if (dy < 0 && verticalScrollBar()->value() == verticalScrollBar()->maximum())
            needToScrollDown = true;
    }
    ScintillaEdit::scrollContentsBy(dx, dy);
}

// An ignored drag is left to a parent widget, so this editor does not take dropped files itself.
void SCodeEditor::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->ignore();
}

void SCodeEditor::dropEvent(QDropEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->ignore();
}
