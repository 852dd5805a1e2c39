/*
 * Runs a command console inside one QTextEdit, where earlier output, the prompt and the text being
 * typed share a single document. promptParagraph and promptLength mark where the editable text
 * starts, and the key, mouse, clipboard and drop handlers check against them before changing
 * anything. Return takes the typed text through execCommand and interpretCommand to writeResult,
 * which prints the result and can show a new prompt. Output arriving through writeOutput is queued
 * and inserted later, above the prompt line while promptActive is set and at the end of the
 * document otherwise. Code that writes to the document directly has to flush that queue first to
 * keep the order.
 */
#include "console/qconsole.h"

#include "foundation/AtomicFileWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextStream>
#include <QTimer>

namespace {

// Keeps the view at the bottom when it was there before the document grew.
class StickToBottom
{
public:
    // The position is read here, so the object has to be made before the text is inserted. With a
    // value of 80 and a maximum of 100 the user has scrolled up, and the view is left alone.
    explicit StickToBottom(QScrollBar* bar)
        : bar(bar), atBottom(bar->value() >= bar->maximum()) {}
    ~StickToBottom()
    {
        if (atBottom)
            bar->setValue(bar->maximum());
    }

private:
    QScrollBar* bar;
    bool atBottom;
};

// Tells keys that only modify others from keys that type, so that pressing Ctrl for a copy does
// not move the cursor and lose the selection.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
        || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

}

QConsole::QConsole(QWidget* parent, const QString& welcomeText)
    : QTextEdit(parent),
      defaultColor(Qt::darkGreen),
      errorColor(Qt::red),
      infoColor(Qt::blue),
      warningColor(255, 128, 0),
      completionColor(Qt::darkMagenta),
      commandColor(Qt::darkGreen)
{
    // The timer has to exist before reset() below, which reaches flushOutput through
    // appendParagraph and stops it there. With an interval of 0 it fires once control is back in
    // the event loop.
    outputTimer = new QTimer(this);
    outputTimer->setSingleShot(true);
    outputTimer->setInterval(0);
    connect(outputTimer, &QTimer::timeout, this, &QConsole::flushOutput);
    setObjectName(QStringLiteral("TclConsole"));
    setLineWrapMode(QTextEdit::NoWrap);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    reset(welcomeText);
    // Measured after reset(), which sets the console font; a tab is as wide as four letters of
    // that font.
    setTabStopDistance(4 * QFontMetricsF(currentFont()).horizontalAdvance(QLatin1Char('a')));
}

QConsole::~QConsole() = default;

void QConsole::reset(const QString& welcomeText)
{
    QTextEdit::clear();
    // Output still queued belongs to the old contents. It is dropped before appendParagraph, which
    // would otherwise flush it into the emptied document.
    pendingOutput.clear();
    promptActive = false;
    outputLineOpen = false;
    promptParagraph = 0;
    QFont font;
    font.setFamily(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    setCurrentFont(font);
    setFont(font);
    appendParagraph(welcomeText);
    appendParagraph(QString());
    historyIndex = 0;
    history.clear();
    recordedScript.clear();
}

// Applies the font to the text already shown as well as to text typed later. Merging a format that
// holds only font properties leaves the colours of the output as they are.
void QConsole::setFont(const QFont& f)
{
    const bool undo = isUndoRedoEnabled();
    // Switching undo off also empties the undo stack, so the font change cannot be undone, and
    // neither can edits made before it.
    setUndoRedoEnabled(false);
    const QTextCursor saved = textCursor();
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(f);
    all.mergeBlockCharFormat(format);
    all.mergeCharFormat(format);
    setTextCursor(saved);
    setCurrentFont(f);
    setUndoRedoEnabled(undo);
}

void QConsole::setPrompt(const QString& newPrompt, bool display)
{
    prompt = newPrompt;
    promptLength = newPrompt.length();
    if (display)
        displayPrompt();
}

// Opens a new edit zone at the end of the document. Queued output is flushed first so that it
// lands above the prompt, and the prompt's place is recorded only after the insertion, when its
// paragraph number is known.
void QConsole::displayPrompt()
{
    flushOutput();
    moveCursorToEnd();
    if (!textCursor().block().text().isEmpty()) {
        // The prompt always starts its own line.
        appendParagraph(QString());
        moveCursorToEnd();
    }
    setTextColor(defaultColor);
    // Turning undo off around the insertion clears the stack, so undo reaches back no further than
    // the prompt and cannot remove it or earlier output.
    setUndoRedoEnabled(false);
    insertPlainText(prompt);
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::EndOfBlock);
    setTextCursor(cursor);
    promptParagraph = cursor.blockNumber();
    // Set again here because startRunningLine puts it to 0 for a line without a prompt.
    promptLength = prompt.length();
    setUndoRedoEnabled(true);
    setTextColor(commandColor);
    promptActive = true;
    outputLineOpen = false;
}

// Runs one command from echo to result. Calls can nest, since events may be handled while
// interpretCommand is working; `executing` holds the depth. `result` is filled only when the
// command fails, and the return value is the interpreter's code, 0 for success.
int QConsole::execCommand(const QString& command, bool writeCommand, bool showPrompt, QString* result)
{
    QString cmd = command;
    correctPathName(cmd);
    // A command typed while another runs is refused: nothing is told of it.
    if (executing == 0)
        emit commandWillBeExecuted(cmd);

    if (writeCommand)
        this->writeCommand(cmd);
    else
        flushOutput();

    // From here the command line is finished text. With the prompt inactive, output of the command
    // goes after that line instead of above it.
    promptActive = false;
    outputLineOpen = false;
    int res = 0;
    ++executing;
    const QString text = interpretCommand(cmd, &res);
    // Only the outermost command takes the line back; an inner one ends while the outer still
    // runs.
    const QString typed = executing == 1 ? takeRunningLine() : QString();
    --executing;
    if (res != 0 && result)
        *result = text;
    writeResult(text, res != 0, showPrompt);
    // What was typed during the run is put on the new prompt unexecuted, so the user can go on
    // with it.
    if (showPrompt && !typed.isEmpty()) {
        moveCursorToEnd();
        setTextColor(commandColor);
        insertPlainText(typed);
    }
    return res;
}

// Gives the user a line to type on while a command runs. It has no prompt text, so promptLength is
// 0 and the whole paragraph is editable, and output is inserted above it as with a normal prompt.
// Does nothing when no command runs or the line is already there.
void QConsole::startRunningLine()
{
    if (runningLine || executing == 0)
        return;
    flushOutput();
    appendParagraph(QString());
    moveCursorToEnd();
    setTextColor(commandColor);
    promptParagraph = textCursor().blockNumber();
    promptLength = 0;
    promptActive = true;
    outputLineOpen = false;
    runningLine = true;
}

// Removes the line made by startRunningLine and returns its text, so that the result can follow
// the output directly. Returns an empty string when there is no such line, or when it is no longer
// the active one.
QString QConsole::takeRunningLine()
{
    if (!runningLine)
        return QString();
    runningLine = false;
    // Flushed while the line is still active: the output goes above it and promptParagraph moves
    // along, so the removal below starts at the right paragraph.
    flushOutput();
    QString typed;
    if (promptActive) {
        typed = getCurrentCommand();
        // The line and the line feed before it.
        const QTextBlock block = document()->findBlockByNumber(promptParagraph);
        QTextCursor cursor(document());
        cursor.setPosition(qMax(0, block.position() - 1));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    promptActive = false;
    promptLength = prompt.length();
    moveCursorToEnd();
    return typed;
}

// Echoes a command that was not typed. An unused prompt is filled in; if something is already
// typed, that text stays on its line and the command gets a new prompt below.
void QConsole::writeCommand(const QString& command)
{
    flushOutput();
    if (!promptActive || !getCurrentCommand().isEmpty()) {
        if (promptActive)
            appendParagraph(QString());
        displayPrompt();
    }
    moveCursorToEnd();
    setTextColor(commandColor);
    insertPlainText(command);
    promptActive = false;
    outputLineOpen = false;
}

void QConsole::writeResult(const QString& result, bool error, bool showPrompt)
{
    QString text = result;
    // Has to come before appendParagraph, which takes its colour from the current character
    // format.
    setTextColor(error ? errorColor : infoColor);
    // The closing line feed leaves an empty last paragraph for displayPrompt to use: "42" becomes
    // a line "42" with the prompt right under it.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    appendParagraph(text);
    moveCursorToEnd();
    if (showPrompt)
        displayPrompt();
}

void QConsole::correctPathName(QString& pathName)
{
    // A drive letter that starts a word (after a blank, quote, brace or
    // bracket), a colon and a backslash, up to the end of that word.
    static const QRegularExpression drivePath(
        QStringLiteral("(?<![^\\s\"{\\[])[A-Za-z]:\\\\[^\\s\"{}\\[\\];]*"));
    QRegularExpressionMatchIterator it = drivePath.globalMatch(pathName);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        for (int i = m.capturedStart(); i < m.capturedEnd(); ++i) {
            // Backslashes are replaced one for one, so the match offsets stay valid while the
            // string changes. `source C:\a\b.tcl` becomes `source C:/a/b.tcl`, while a backslash
            // outside such a path keeps its meaning as an escape.
            if (pathName.at(i) == QLatin1Char('\\'))
                pathName[i] = QLatin1Char('/');
        }
    }
}

// Prints a message in a colour chosen by the words in it. When idle it takes the place of the
// prompt line and a new prompt follows; during a command it is treated as output.
void QConsole::sendMessage(const QString& command)
{
    QString text = command;
    correctPathName(text);
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');

    // Unicode properties make \b count Cyrillic letters as parts of words.
    const auto options = QRegularExpression::CaseInsensitiveOption
                       | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression warning(QStringLiteral("\\b(Warning)|(Внимание)\\b"), options);
    static const QRegularExpression error(QStringLiteral("\\b(Error)|(Ошибка)\\b"), options);
    static const QRegularExpression info(QStringLiteral("\\b(Info)|(Сообщение)\\b"), options);
    QColor color = defaultColor;
    // The first match decides, so a text with both "Warning" and "Error" is shown in the warning
    // colour.
    if (warning.match(text).hasMatch())
        color = warningColor;
    else if (error.match(text).hasMatch())
        color = errorColor;
    else if (info.match(text).hasMatch())
        color = infoColor;

    flushOutput();
    // While a command runs, a message is its output: above the line typed
    // on, and no prompt before the command is over.
    if (executing > 0) {
        insertOutput(text, color);
        return;
    }

    // Drop the prompt line with whatever is typed on it.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (promptActive) {
        const QTextBlock promptBlock = document()->findBlockByNumber(promptParagraph);
        // One position before the paragraph is the line feed that precedes it. It is removed too,
        // because appendParagraph adds its own and a blank line would remain; qMax covers a prompt
        // in the very first paragraph.
        cursor.setPosition(qMax(0, promptBlock.position() - 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (cursor.block().text().isEmpty() && cursor.position() > 0) {
        // An empty last paragraph, as writeResult leaves when it shows no prompt, is removed for
        // the same reason.
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    promptActive = false;
    moveCursorToEnd();
    setTextColor(color);
    appendParagraph(text);
    moveCursorToEnd();
    displayPrompt();
}

// Writes the recorded commands as UTF-8, each ended by a line feed. Returns 0 when saved and -1
// otherwise; `reason` may be null for the two checks made here.
int QConsole::saveScript(const QString& fileName, QString* reason)
{
    QString why;
    if (fileName.isEmpty())
        why = QStringLiteral("no file name");
    else if (QFileInfo(fileName).isDir())
        why = QStringLiteral("it is a folder");
    if (!why.isEmpty()) {
        if (reason)
            *reason = why;
        return -1;
    }
    QByteArray text;
    for (const QString& line : qAsConst(recordedScript))
        text += line.toUtf8() + '\n';
    return AtomicFileWriter::save(fileName, text, reason) ? 0 : -1;
}

// Accepts any text, so Return runs it at once. An answer of false makes handleReturnKeyPress open
// another line of the same command instead.
bool QConsole::isCommandComplete(const QString&)
{
    return true;
}

// Records the command without evaluating it. `res` is read as well as passed: the command joins
// the script only if it comes in as 0, which is how execCommand calls it.
QString QConsole::interpretCommand(const QString& command, int* res)
{
    if (res && *res == 0)
        recordedScript.append(command);
    QString entry = command;
    // A history entry is kept on one line, with each line feed written as a backslash and an n.
    // The recorded script keeps the real line feeds.
    entry.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    history.append(entry);
    // One past the newest entry, so the next Up starts with the command just run.
    historyIndex = history.size();
    emit commandExecuted(entry);
    return QString();
}

// Offers no candidates, which makes the Tab key insert a tab character.
QStringList QConsole::suggestCommand(const QString&, QString& prefix)
{
    prefix.clear();
    return QStringList();
}

// ---- Edit zone --------------------------------------------------------------

int QConsole::promptEndPosition() const
{
    const QTextBlock block = document()->findBlockByNumber(promptParagraph);
    if (!block.isValid())
        return 0;
    // A block's length counts its separator, so length() - 1 is the end of its text. With the
    // block at 100 and a prompt of 2, the result is 102; if only one character is left on the
    // line, it is 101 and stays inside the paragraph.
    return qMin(block.position() + promptLength, block.position() + block.length() - 1);
}

bool QConsole::isInEditionZone(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const int number = block.blockNumber();
    // Paragraphs below the prompt belong to the zone too, as a command may span several lines.
    return number > promptParagraph
        || (number == promptParagraph && position - block.position() >= promptLength);
}

bool QConsole::isCursorInEditionZone() const
{
    return isInEditionZone(textCursor().position());
}

bool QConsole::isSelectionInEditionZone() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return isInEditionZone(cursor.position());
    // Both ends must lie in the zone; a selection that starts in earlier output would take that
    // output with it when replaced.
    return isInEditionZone(cursor.selectionStart()) && isInEditionZone(cursor.selectionEnd());
}

QString QConsole::getCurrentCommand() const
{
    QTextCursor cursor(document());
    cursor.setPosition(promptEndPosition());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // Going through the fragment turns paragraph breaks into '\n'; selectedText() would give
    // Unicode paragraph separators, which a command interpreter does not expect.
    return cursor.selection().toPlainText();
}

void QConsole::replaceCurrentCommand(const QString& newCommand)
{
    QTextCursor cursor(document());
    cursor.setPosition(promptEndPosition());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat format = currentCharFormat();
    format.setForeground(commandColor);
    // Inserting over the selection replaces everything after the prompt, further lines included.
    cursor.insertText(newCommand, format);
    setTextCursor(cursor);
}

void QConsole::moveCursorToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

// Adds text as a new paragraph at the end, in the current character format. An empty document
// already has one empty paragraph, so there the text goes into it and no blank line appears on
// top.
void QConsole::appendParagraph(const QString& text)
{
    flushOutput();
    StickToBottom stick(verticalScrollBar());
    const QTextCharFormat format = currentCharFormat();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertBlock(textCursor().blockFormat(), format);
    cursor.insertText(text, format);
    outputLineOpen = false;
}

// Queues output instead of inserting it, so that many small writes cost one change of the
// document. Neighbouring pieces of one colour are joined: "a" and "b" in green, then "c" in red,
// make two pieces.
void QConsole::writeOutput(const QString& text, const QColor& color)
{
    if (text.isEmpty())
        return;
    if (!pendingOutput.isEmpty() && pendingOutput.last().color == color)
        pendingOutput.last().text += text;
    else
        pendingOutput.append(PendingOutput{text, color});
    if (!outputTimer->isActive())
        outputTimer->start();
}

void QConsole::flushOutput()
{
    outputTimer->stop();
    // The queue is taken over whole before anything is inserted; output queued meanwhile waits for
    // the next flush.
    const QList<PendingOutput> pending = std::move(pendingOutput);
    pendingOutput.clear();
    for (const PendingOutput& piece : pending)
        insertOutput(piece.text, piece.color);
}

// Inserts one piece of output. A final line feed is not inserted but remembered in outputLineOpen:
// after "a\nb" the line stays open, "c\n" completes it to "bc", and only the next piece starts a
// new paragraph.
void QConsole::insertOutput(const QString& text, const QColor& color)
{
    StickToBottom stick(verticalScrollBar());
    const bool undo = isUndoRedoEnabled();
    // Keeps output out of the undo history; as the stack is emptied, edits typed before this point
    // can no longer be undone.
    setUndoRedoEnabled(false);

    QTextCharFormat format = currentCharFormat();
    format.setForeground(color);
    const bool endsLine = text.endsWith(QLatin1Char('\n'));
    const QString shown = endsLine ? text.left(text.size() - 1) : text;

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (promptActive) {
        // Above the prompt line: continue the open output line there, or
        // open a new line right before the prompt.
        const QTextBlock promptBlock = document()->findBlockByNumber(promptParagraph);
        if (outputLineOpen && promptBlock.position() > 0) {
            // The end of the paragraph above the prompt, just before its line feed, where the open
            // line goes on.
            cursor.setPosition(promptBlock.position() - 1);
        } else {
            cursor.setPosition(promptBlock.position());
            // The new block pushes the prompt down one paragraph, and stepping back one character
            // puts the cursor in the empty paragraph left above it.
            cursor.insertBlock(promptBlock.blockFormat(), format);
            cursor.movePosition(QTextCursor::PreviousCharacter);
        }
    } else {
        cursor.movePosition(QTextCursor::End);
        if (!outputLineOpen && !document()->isEmpty())
            cursor.insertBlock(textCursor().blockFormat(), format);
    }
    // Line feeds become new paragraphs.
    cursor.insertText(shown, format);
    cursor.endEditBlock();
    if (promptActive)
        promptParagraph = cursor.blockNumber() + 1;
    outputLineOpen = !endsLine;
    setUndoRedoEnabled(undo);
}

// ---- Keys -------------------------------------------------------------------

void QConsole::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool hasSelection = textCursor().hasSelection();

    if (hasSelection && event->modifiers() == Qt::ControlModifier) {
        if (event->matches(QKeySequence::Cut)) {
            if (isCursorInEditionZone())
                QTextEdit::cut();
            else
                copy();
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            copy();
        } else {
            // Word and line deletions would remove earlier output.
            const bool deletes = event->matches(QKeySequence::DeleteStartOfWord)
                              || event->matches(QKeySequence::DeleteEndOfWord)
                              || event->matches(QKeySequence::DeleteEndOfLine)
                              || event->matches(QKeySequence::DeleteCompleteLine);
            if (!deletes || isSelectionInEditionZone())
                QTextEdit::keyPressEvent(event);
            return;
        }
    }

    if ((event->modifiers() & Qt::ControlModifier) && key == Qt::Key_C) {
        if (isSelectionInEditionZone())
            copy();
        else
            QTextEdit::keyPressEvent(event);
        return;
    }

    switch (key) {
    case Qt::Key_Tab:
        if (isSelectionInEditionZone())
            handleTabKeyPress();
        return;
    case Qt::Key_Backspace:
        setTextColor(commandColor);
        // At the end of the prompt the key is swallowed, since the deletion would eat into the
        // prompt.
        if (handleBackspaceKeyPress() || !isSelectionInEditionZone())
            return;
        QTextEdit::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isSelectionInEditionZone())
            handleReturnKeyPress();
        return;
    case Qt::Key_Home:
        setHome(event->modifiers() & Qt::ShiftModifier);
        return;
    case Qt::Key_Up:
        if (isCursorInEditionZone())
            handleUpKeyPress();
        return;
    case Qt::Key_Down:
        if (isCursorInEditionZone())
            handleDownKeyPress();
        return;
    // These keys may leave the edit zone, so earlier output can be reached and selected from the
    // keyboard.
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        QTextEdit::keyPressEvent(event);
        return;
    default:
        break;
    }

    // A modifier pressed on its own must not drop a selection about to be
    // copied.
    if (!isModifierKey(key) && !isSelectionInEditionZone())
        moveCursorToEnd();
    QTextEdit::keyPressEvent(event);
}

void QConsole::setHome(bool select)
{
    const QTextCursor::MoveMode mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock, mode);
    // On the prompt's paragraph Home stops after the prompt; on others it goes to the true start
    // of the line.
    if (cursor.blockNumber() == promptParagraph)
        cursor.movePosition(QTextCursor::Right, mode, promptLength);
    setTextCursor(cursor);
}

bool QConsole::handleBackspaceKeyPress() const
{
    const QTextCursor cursor = textCursor();
    // With a selection the answer is false: Backspace then deletes the selection, which the caller
    // allows only inside the edit zone.
    return !cursor.hasSelection() && cursor.blockNumber() == promptParagraph
        && cursor.positionInBlock() == promptLength;
}

void QConsole::handleReturnKeyPress()
{
    const QString command = getCurrentCommand();
    if (isCommandComplete(command)) {
        // The text is already on the screen, so it is not echoed again.
        execCommand(command, false, true, nullptr);
    } else {
        appendParagraph(QString());
        moveCursorToEnd();
    }
}

// Steps back to the nearest entry that differs from the current line, so repeats are passed over.
// With a, b, b and an empty line, the first Up shows the last b and the second goes straight to a.
// At the oldest entry it stays there.
void QConsole::handleUpKeyPress()
{
    if (history.isEmpty())
        return;
    const QString current = getCurrentCommand();
    historyIndex = qBound(0, historyIndex, history.size());
    while (historyIndex > 0) {
        --historyIndex;
        if (history.at(historyIndex) != current)
            break;
    }
    replaceCurrentCommand(history.at(qMin(historyIndex, history.size() - 1)));
}

void QConsole::handleDownKeyPress()
{
    if (history.isEmpty())
        return;
    const QString current = getCurrentCommand();
    historyIndex = qBound(-1, historyIndex, history.size());
    for (;;) {
        ++historyIndex;
        // Past the newest entry the index returns to it, so Down ends on the last command and not
        // on an empty line.
        if (historyIndex >= history.size()) {
            historyIndex = history.size() - 1;
            break;
        }
        if (history.at(historyIndex) != current)
            break;
    }
    replaceCurrentCommand(history.at(historyIndex));
}

// Completes the command from suggestCommand. A single candidate replaces the whole command, so
// `prefix` has to hold the part in front of it. Several are listed above a new prompt, which gets
// the prefix and the beginning they share.
void QConsole::handleTabKeyPress()
{
    QString prefix;
    const QStringList candidates = suggestCommand(getCurrentCommand(), prefix);
    if (candidates.isEmpty()) {
        insertPlainText(QStringLiteral("\t"));
        return;
    }
    if (candidates.size() == 1) {
        replaceCurrentCommand(prefix + candidates.first());
        return;
    }
    QString common = candidates.first();
    // `common` shrinks with each candidate: command, commit and compare give "command", then
    // "comm", then "com".
    for (const QString& candidate : candidates) {
        int n = 0;
        while (n < common.size() && n < candidate.size() && common.at(n) == candidate.at(n))
            ++n;
        common.truncate(n);
    }
    setTextColor(commandColor);
    appendParagraph(candidates.join(QStringLiteral(", ")) + QLatin1Char('\n'));
    moveCursorToEnd();
    displayPrompt();
    insertPlainText(prefix + common);
}

// ---- Mouse, menu, clipboard, drag and drop -----------------------------------

void QConsole::mousePressEvent(QMouseEvent* event)
{
    // Kept for dropEvent, which puts the cursor back here after a refused drop.
    oldPosition = textCursor().position();
    // The selection is copied before the cursor moves, because moving it clears the selection. The
    // paste then goes through insertFromMimeData and has no effect outside the edit zone.
    if (event->button() == Qt::MiddleButton) {
        copy();
        setTextCursor(cursorForPosition(event->pos()));
        paste();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void QConsole::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto add = [&menu](const QString& text, const QString& shortcut, auto receiver, auto slot) {
        QAction* action = menu.addAction(text);
        action->setShortcut(QKeySequence(shortcut));
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, receiver, slot);
    };
    add(tr("Undo"), tr("Ctrl+Z"), this, [this] { undo(); });
    add(tr("Redo"), tr("Ctrl+Y"), this, [this] { redo(); });
    menu.addSeparator();
    add(tr("Cut"), tr("Ctrl+X"), this, [this] { cut(); });
    add(tr("Copy"), tr("Ctrl+Ins"), this, [this] { copy(); });
    add(tr("Paste"), tr("Ctrl+V"), this, [this] { paste(); });
    add(tr("Delete"), tr("Del"), this, [this] { del(); });
    menu.addSeparator();
    add(tr("Select All"), tr("Ctrl+A"), this, [this] { selectAll(); });
    // exec() returns only when the menu closes, so the local menu outlives the actions triggered
    // from it.
    menu.exec(event->globalPos());
}

// Outside the edit zone the text is copied and left in place.
void QConsole::cut()
{
    if (isSelectionInEditionZone())
        QTextEdit::cut();
    else
        copy();
}

void QConsole::del()
{
    if (!isSelectionInEditionZone())
        return;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deleteChar();
    setTextCursor(cursor);
}

void QConsole::insertFromMimeData(const QMimeData* source)
{
    // Both paste and drop arrive here, so this check covers the two; inserting replaces the
    // selection, hence both its ends are tested.
    if (isSelectionInEditionZone())
        QTextEdit::insertFromMimeData(source);
}

void QConsole::dragMoveEvent(QDragMoveEvent* event)
{
    const QTextCursor cursor = cursorForPosition(event->pos());
    const QRect rect = cursorRect(cursor);
    // The answer is given for the rectangle of the text position under the pointer, so it can
    // change as the pointer moves to another one.
    if (isInEditionZone(cursor.position()))
        event->accept(rect);
    else
        event->ignore(rect);
}

void QConsole::dropEvent(QDropEvent* event)
{
    const QTextCursor target = cursorForPosition(event->pos());
    if (isInEditionZone(target.position())) {
        // Text dragged out of earlier output is copied, never moved away.
        if (event->source() == this && !isSelectionInEditionZone())
            event->setDropAction(Qt::CopyAction);
        QTextEdit::dropEvent(event);
        return;
    }
    if (!isCursorInEditionZone()) {
        QTextCursor cursor = textCursor();
        // characterCount() includes the final paragraph separator, so the last valid position is
        // one less. The bound matters when the document has become shorter since the mouse press.
        cursor.setPosition(qBound(0, oldPosition, document()->characterCount() - 1));
        setTextCursor(cursor);
    }
    // The base class gets no drop event here, so it is told that the drag has left and can end its
    // own drag handling.
    QDragLeaveEvent leave;
    QTextEdit::dragLeaveEvent(&leave);
    event->ignore();
}
