/*
 * Find and replace, keyword completion, automatic indentation, occurrence marking, margins and
 * wheel handling of the editor. Positions are byte offsets into the UTF-8 document, so lengths are
 * taken from QByteArray and not from QString. Searches go through the single target range of
 * Scintilla: searchInTarget sets it to the match, targetStart and targetEnd read it, and
 * replaceTarget writes over it. Code that searches in passing therefore has to put the target
 * back. The completion list is built from the key words of currentLanguage, both on Ctrl+Space and
 * while typing.
 */
#include "SCodeEditor.h"

#include "HeaderBanner.h"
#include "TextFileCodec.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>

namespace {
const int kOccurrenceIndicator = 1;
// The same margin that applyHighlighter addresses with a literal 2; the two must change together.
const int kFoldMargin = 2;
const int kLineNumberMargin = 0;
const int kSpacerMargin = 5;
// Serves twice: as padding added to the width of the line number and as the width of the spacer
// margin itself.
const int kSpacerWidth = 15;
const int kMinLineNumberWidth = 25;
}

int SCodeEditor::searchFlags(bool caseSensitive, bool regExp) const
{
    int flags = 0;
    if (caseSensitive)
        flags |= SCFIND_MATCHCASE;
    // SCFIND_CXX11REGEX only selects the engine and has an effect only together with
    // SCFIND_REGEXP.
    if (regExp)
        flags |= SCFIND_REGEXP | SCFIND_CXX11REGEX;
    return flags;
}

// Unfolds the line before selecting, as a match may lie inside a contracted fold. The caret ends
// up at `end`, which is where replace expects it.
void SCodeEditor::selectMatch(sptr_t start, sptr_t end)
{
    ensureVisible(lineFromPosition(start));
    setSel(start, end);
}

// Searches from the selection to one end of the text, then wraps round to the other side. Returns
// 2 when a match was selected, 0 when there was none or `str` is empty.
int SCodeEditor::findText(const QString& str, SearchMode mode, bool caseSensitive, bool regExp)
{
    const QByteArray what = str.toUtf8();
    if (what.isEmpty())
        return 0;
    const int flags = searchFlags(caseSensitive, regExp);
    const sptr_t selStart = selectionStart();
    const sptr_t selEnd = selectionEnd();
    const sptr_t end = length();
    // A range with `from` above `to` is searched backwards. With 10 to 14 selected in 100 bytes,
    // Next tries 14 to 100, then 0 to 10; Previous tries 10 down to 0, then 100 down to 14.
    struct Range { sptr_t from, to; };
    Range ranges[2];
    switch (mode) {
    case Next:
        ranges[0] = {selEnd, end};
        ranges[1] = {0, selStart};
        break;
    case Previous:
        ranges[0] = {selStart, 0};
        ranges[1] = {end, selEnd};
        break;
    case Standard:
    default:
        // Starts at the front of the selection, so a match that is already selected can be found
        // again while the search text grows.
        ranges[0] = {selStart, end};
        ranges[1] = {0, selStart};
        break;
    }
    for (const Range& range : ranges) {
        if (searchInTarget(range.from, range.to, what, flags) >= 0) {
            selectMatch(targetStart(), targetEnd());
            return 2;
        }
    }
    return 0;
}

// Replaces the first match at or after the starting point, without wrapping, then moves on to the
// next match. Returns the position behind the new text, or 0 when nothing was replaced.
int SCodeEditor::replace(const QString& str, const QString& newStr, bool caseSensitive, bool regExp,
                         bool moveCursor, int start)
{
    const QByteArray what = str.toUtf8();
    if (what.isEmpty())
        return 0;
    const int flags = searchFlags(caseSensitive, regExp);
    // The bar passes the caret at the end of the selected match: search from
    // the start of that selection, whatever the length of the match.
    sptr_t from = start - what.size();
    // With the pattern "a+" and "aaaa" selected from 6 to 10, the length of the pattern would give
    // 10 - 2 = 8, inside the match; the selection gives 6.
    if (selectionEnd() == start && selectionStart() < selectionEnd())
        from = selectionStart();
    from = qBound<sptr_t>(0, from, length());
    if (searchInTarget(from, length(), what, flags) < 0)
        return 0;
    const sptr_t matchStart = targetStart();
    const sptr_t replaced = replaceTarget(newStr.toUtf8(), regExp);
    // Selecting the new text makes the following Next search start behind it, so `str` is not
    // found again inside `newStr`.
    if (moveCursor)
        selectMatch(matchStart, matchStart + replaced);
    findText(str, Next, caseSensitive, regExp);
    return int(matchStart + replaced);
}

int SCodeEditor::replaceAll(const QString& str, const QString& newStr, bool caseSensitive, bool regExp)
{
    const QByteArray what = str.toUtf8();
    if (what.isEmpty())
        return 0;
    const QByteArray with = newStr.toUtf8();
    const int flags = searchFlags(caseSensitive, regExp);
    // One undo action round the loop, so a single Undo takes back every replacement.
    beginUndoAction();
    sptr_t pos = 0;
    while (pos <= length()) {
        if (searchInTarget(pos, length(), what, flags) < 0)
            break;
        const sptr_t matchStart = targetStart();
        const bool empty = targetEnd() == matchStart;
        // Continues behind the inserted text, which is never searched again: replacing "a" by "aa"
        // in "aa" matches at 0, goes on at 2, matches there, goes on at 4 and ends. length() is
        // read anew each round because replacements change it.
        pos = matchStart + replaceTarget(with, regExp);
        // An empty match, possible with a regular expression, would be found at the same place for
        // ever. At the end of the text `pos + 1` exceeds length() and ends the loop.
        if (empty) {
            // One character further, never into the middle of one.
            const sptr_t after = positionAfter(pos);
            pos = after > pos ? after : pos + 1;
        }
    }
    endUndoAction();
    return 0;
}

// Without a selection the character after the caret is deleted; at the end of the text nothing
// happens.
void SCodeEditor::removeSelectedText()
{
    const sptr_t start = selectionStart();
    sptr_t end = selectionEnd();
    if (end == start)
        end = positionAfter(start);
    if (end > start)
        send(SCI_DELETERANGE, start, end - start);
}

QStringList SCodeEditor::completionWords() const
{
    QStringList words;
    for (int set = 0; set <= 7; ++set)
        words += currentLanguage.getKeyWords(set);
    words.removeDuplicates();
    // Duplicates were removed with regard to case, so "Begin" and "begin" may both remain; the
    // stable sort keeps such words in the order of their sets.
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return words;
}

QByteArray SCodeEditor::completionPrefix() const
{
    const sptr_t caret = currentPos();
    return textRange(wordStartPosition(caret), caret);
}

void SCodeEditor::showCompletion(const QByteArray& prefix, const QStringList& words)
{
    QStringList shown;
    if (prefix.isEmpty()) {
        shown = words;
    } else {
        const QString p = utf8Text(prefix);
        for (const QString& word : words) {
            if (word.startsWith(p, Qt::CaseSensitive))
                shown << word;
        }
    }
    // The first argument is the number of bytes already typed, which Scintilla replaces when a
    // word is chosen. Words are separated by a space, its default separator.
    autoCShow(prefix.size(), shown.join(QLatin1Char(' ')).toUtf8());
}

void SCodeEditor::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_Space) {
        showCompletion(completionPrefix(), completionWords());
        // QScintilla would type the space.
        e->accept();
        return;
    }
    ScintillaEdit::keyPressEvent(e);
}

void SCodeEditor::slotCharAdded(int chr)
{
    // With CR LF line ends only the final '\n' counts, so one line break indents once.
    const int lineEnd = send(SCI_GETEOLMODE) == SC_EOL_CR ? '\r' : '\n';
    if (isAutoIndentEnabled && chr == lineEnd) {
        const sptr_t caret = currentPos();
        const sptr_t line = lineFromPosition(caret);
        if (line > 0) {
            static const QRegularExpression indent(QStringLiteral("^[ \t]+"));
            const QString previous =
                utf8Text(textRange(positionFromLine(line - 1), lineEndPosition(line - 1)));
            const QRegularExpressionMatch match = indent.match(previous);
            if (match.hasMatch()) {
                const QByteArray ws = match.captured(0).toUtf8();
                sendBytes(SCI_INSERTTEXT, caret, ws);
                // Text inserted at the caret goes in behind it, so the caret has to be moved.
                // After a line starting with a tab and two spaces it moves 3 bytes.
                gotoPos(caret + ws.size());
            }
        }
    }

    const QByteArray prefix = completionPrefix();
    // An open list is left to Scintilla, which narrows it as typing goes on.
    if (prefix.isEmpty() || autoCActive())
        return;
    const QString p = utf8Text(prefix);
    QStringList words;
    for (const QString& word : completionWords()) {
        if (word.startsWith(p, Qt::CaseSensitive))
            words << word;
    }
    if (!words.isEmpty())
        showCompletion(prefix, words);
}

// Marks the other occurrences of the selected text, but only in the visible part, to keep the cost
// of each update independent of the file size.
void SCodeEditor::slotUpdateUI(int)
{
    const sptr_t first = send(SCI_POSITIONFROMPOINT, 1, 1);
    const sptr_t firstLine = send(SCI_DOCLINEFROMVISIBLE, send(SCI_GETFIRSTVISIBLELINE));
    const sptr_t lastLine = firstLine + send(SCI_LINESONSCREEN);
    const sptr_t end = lastLine + 1 < lineCount() ? positionFromLine(lastLine + 1) : length();
    if (end < first)
        return;

    const sptr_t savedTargetStart = targetStart();
    const sptr_t savedTargetEnd = targetEnd();
    send(SCI_SETINDICATORCURRENT, kOccurrenceIndicator);
    // Cleared before the selection is looked at, so old marks also go when nothing is selected any
    // more.
    send(SCI_INDICATORCLEARRANGE, first, end - first);
    const sptr_t selStart = selectionStart();
    const sptr_t selEnd = selectionEnd();
    // A selection longer than the visible range cannot occur in it.
    if (selStart != selEnd && selEnd - selStart <= end - first) {
        const QByteArray what = textRange(selStart, selEnd);
        sptr_t pos = first;
        // Whole words only, and without SCFIND_MATCHCASE, so the case of letters is ignored.
        while (pos <= end && searchInTarget(pos, end, what, SCFIND_WHOLEWORD) >= 0) {
            const sptr_t matchStart = targetStart();
            const sptr_t matchEnd = targetEnd();
            // Leaves out the selection itself, which already has its own background.
            if (matchStart != selStart && matchEnd != selEnd)
                send(SCI_INDICATORFILLRANGE, matchStart, matchEnd - matchStart);
            pos = matchEnd > matchStart ? matchEnd : matchEnd + 1;
        }
    }
    send(SCI_SETTARGETRANGE, savedTargetStart, savedTargetEnd);
}

// Clicks on the fold margin arrive because applyHighlighter makes that margin sensitive.
void SCodeEditor::slotMarginClicked(int position, int, int margin)
{
    if (margin == kFoldMargin)
        send(SCI_TOGGLEFOLD, lineFromPosition(position));
}

void SCodeEditor::updateLineNumberMarginVisibility()
{
    if (console) {
        if (send(SCI_GETMARGINWIDTHN, kLineNumberMargin) > 0) {
            send(SCI_SETMARGINWIDTHN, kLineNumberMargin, 0);
            send(SCI_SETMARGINWIDTHN, kSpacerMargin, 0);
        }
        return;
    }
    updateLineNumberMarginWidth(int(send(SCI_GETZOOM)), font(), int(lineCount()));
}

void SCodeEditor::updateLineNumberMarginWidth(int zoom, const QFont& font, int line_count)
{
    // A font sized in pixels has point size -1 and is measured unzoomed. The lower limit of 1 is
    // needed because Qt rejects sizes of 0 and below.
    QFont zoomed(font);
    if (zoomed.pointSize() > 0)
        zoomed.setPointSize(qMax(1, zoomed.pointSize() + zoom));
    // The line count is the longest number to show. If it is 8 pixels wide, 8 + 15 = 23 is raised
    // to 25; at 28 pixels the margin is 43.
    const int width = QFontMetrics(zoomed).horizontalAdvance(QString::number(line_count)) + kSpacerWidth;
    send(SCI_SETMARGINWIDTHN, kLineNumberMargin, qMax(width, kMinLineNumberWidth));
    send(SCI_SETMARGINWIDTHN, kSpacerMargin, kSpacerWidth);
}

void SCodeEditor::wheelEvent(QWheelEvent* e)
{
    const QPoint delta = e->angleDelta();
    if (qAbs(delta.x()) > qAbs(delta.y())) {
        if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            e->ignore();
        else
            QAbstractScrollArea::wheelEvent(e);
        return;
    }
    // An ignored event passes to the parent widget, so Ctrl or Shift with the wheel does not zoom
    // or scroll here. Calling QAbstractScrollArea directly below also bypasses the wheel handling
    // of ScintillaEdit.
    if ((e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        || verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        e->ignore();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void SCodeEditor::addHeaderInfo(FileType syntax)
{
    // The clock is read once, so the whole banner is made from the same moment.
    addHeaderInfo(syntax, QDateTime::currentDateTime());
}

void SCodeEditor::addHeaderInfo(FileType syntax, const QDateTime& now)
{
    for (const QString& line : headerBannerLines(syntax, now))
        append(line);
}

void SCodeEditor::addCodeTemplate(FileType syntax, const QString& entityName)
{
    const QString text = codeTemplateText(syntax, entityName);
    if (!text.isEmpty())
        append(text);
}
