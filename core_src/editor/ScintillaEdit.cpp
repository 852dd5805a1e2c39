/*
 * Wraps Scintilla messages in typed methods and turns its notifications into Qt signals. Calls
 * with numbers go through send, those with text through sendBytes or SendScintilla directly; the
 * document, selection, undo history and search target all live inside Scintilla. The target is the
 * state shared between calls: searchInTarget sets it, targetStart and targetEnd read it, and
 * replaceTarget overwrites it, so a search has to come before a replacement.
 */
#include "ScintillaEdit.h"

#include "TextFileCodec.h"

#include <QSet>

#include <algorithm>

namespace {
// Scintilla's own lexer names for the languages the editor knows.
const QSet<QString>& knownLexers()
{
    static const QSet<QString> names{"verilog", "vhdl", "tcl"};
    return names;
}
}

ScintillaEdit::ScintillaEdit(QWidget* parent) : QsciScintillaBase(parent)
{
    // SCN_MODIFIED takes a detour through a slot because its arguments are reordered and its text
    // is wrapped; the other notifications are forwarded signal to signal.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &ScintillaEdit::onModified);
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &ScintillaEdit::charAdded);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &ScintillaEdit::updateUi);
    connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this, &ScintillaEdit::marginClicked);
}

ScintillaEdit::sptr_t ScintillaEdit::send(unsigned int msg, sptr_t wParam, sptr_t lParam) const
{
    return SendScintilla(msg, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

ScintillaEdit::sptr_t ScintillaEdit::sendBytes(unsigned int msg, sptr_t wParam, const QByteArray& bytes) const
{
    return SendScintilla(msg, static_cast<uintptr_t>(wParam), bytes.constData());
}

ScintillaEdit::sptr_t ScintillaEdit::colourValue(const QColor& colour)
{
    // An invalid colour becomes 0, which is black. Otherwise red lands in the low byte: (255, 128,
    // 0) gives 0x0080FF.
    if (!colour.isValid())
        return 0;
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

bool ScintillaEdit::installLexer(const QString& name)
{
    const bool known = knownLexers().contains(name);
    // The name match is case-sensitive, so "Verilog" gets the null lexer too.
    sendBytes(SCI_SETLEXERLANGUAGE, 0, known ? name.toUtf8() : QByteArray("null"));
    return known;
}

QString ScintillaEdit::lexerLanguage() const
{
    // The first call has a null buffer and returns only the length, which leaves out the closing
    // NUL; hence the extra byte.
    const sptr_t n = send(SCI_GETLEXERLANGUAGE, 0, 0);
    QByteArray buf(int(n) + 1, '\0');
    SendScintilla(SCI_GETLEXERLANGUAGE, 0ul, static_cast<void*>(buf.data()));
    return QString::fromUtf8(buf.constData());
}

ScintillaEdit::sptr_t ScintillaEdit::length() const
{
    return send(SCI_GETLENGTH);
}

QByteArray ScintillaEdit::textRange(sptr_t start, sptr_t end) const
{
    // Both ends are clamped, the end against the clamped start. In a document of 10 bytes, (-3,
    // 50) reads 0 to 10, and (8, 5) becomes the empty range at 8.
    const sptr_t len = length();
    start = qBound<sptr_t>(0, start, len);
    end = qBound<sptr_t>(start, end, len);
    // Scintilla writes a NUL after the text, so the buffer needs one byte more, chopped off below.
    // NUL bytes within the text survive.
    QByteArray buf(int(end - start) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, long(start), long(end), buf.data());
    buf.chop(1);
    return buf;
}

QByteArray ScintillaEdit::getText() const
{
    return textRange(0, length());
}

QString ScintillaEdit::text() const
{
    return utf8Text(getText());
}

void ScintillaEdit::appendBytes(const QByteArray& bytes)
{
    // The explicit size lets text with NUL bytes through whole.
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
}

void ScintillaEdit::clearAll()
{
    send(SCI_CLEARALL);
}

void ScintillaEdit::emptyUndoBuffer()
{
    // This also moves the save point, so the document counts as unmodified afterwards.
    send(SCI_EMPTYUNDOBUFFER);
}

void ScintillaEdit::setReadOnly(bool readOnly)
{
    // The flag blocks changes made by code as well as typing: appendBytes and clearAll have no
    // effect while it is set.
    send(SCI_SETREADONLY, readOnly ? 1 : 0);
}

bool ScintillaEdit::readOnly() const
{
    return send(SCI_GETREADONLY) != 0;
}

ScintillaEdit::sptr_t ScintillaEdit::currentPos() const
{
    return send(SCI_GETCURRENTPOS);
}

ScintillaEdit::sptr_t ScintillaEdit::anchor() const
{
    return send(SCI_GETANCHOR);
}

ScintillaEdit::sptr_t ScintillaEdit::selectionStart() const
{
    return send(SCI_GETSELECTIONSTART);
}

ScintillaEdit::sptr_t ScintillaEdit::selectionEnd() const
{
    return send(SCI_GETSELECTIONEND);
}

void ScintillaEdit::setSel(sptr_t anchor, sptr_t caret)
{
    send(SCI_SETSEL, anchor, caret);
}

QByteArray ScintillaEdit::getSelText() const
{
    // Start and end come ordered from Scintilla, so this also works when the caret stands before
    // the anchor.
    return textRange(selectionStart(), selectionEnd());
}

void ScintillaEdit::gotoPos(sptr_t pos)
{
    send(SCI_GOTOPOS, pos);
}

void ScintillaEdit::gotoLine(sptr_t line)
{
    send(SCI_GOTOLINE, line);
}

ScintillaEdit::sptr_t ScintillaEdit::positionFromLine(sptr_t line) const
{
    return send(SCI_POSITIONFROMLINE, line);
}

ScintillaEdit::sptr_t ScintillaEdit::lineFromPosition(sptr_t pos) const
{
    return send(SCI_LINEFROMPOSITION, pos);
}

ScintillaEdit::sptr_t ScintillaEdit::lineEndPosition(sptr_t line) const
{
    return send(SCI_GETLINEENDPOSITION, line);
}

ScintillaEdit::sptr_t ScintillaEdit::lineCount() const
{
    return send(SCI_GETLINECOUNT);
}

ScintillaEdit::sptr_t ScintillaEdit::positionAfter(sptr_t pos) const
{
    // Steps over a whole character: from before a two-byte letter at 5 it returns 7. Adding 1
    // could land inside a character.
    return send(SCI_POSITIONAFTER, pos);
}

ScintillaEdit::sptr_t ScintillaEdit::wordStartPosition(sptr_t pos) const
{
    return send(SCI_WORDSTARTPOSITION, pos, 1);
}

void ScintillaEdit::ensureVisible(sptr_t line)
{
    send(SCI_ENSUREVISIBLEENFORCEPOLICY, line);
}

void ScintillaEdit::setFocus(bool focus)
{
    send(SCI_SETFOCUS, focus ? 1 : 0);
}

void ScintillaEdit::undo()
{
    send(SCI_UNDO);
}

void ScintillaEdit::redo()
{
    send(SCI_REDO);
}

bool ScintillaEdit::canUndo() const
{
    return send(SCI_CANUNDO) != 0;
}

bool ScintillaEdit::canRedo() const
{
    return send(SCI_CANREDO) != 0;
}

void ScintillaEdit::beginUndoAction()
{
    // Each call needs a matching endUndoAction; the edits in between are undone as one step.
    send(SCI_BEGINUNDOACTION);
}

void ScintillaEdit::endUndoAction()
{
    send(SCI_ENDUNDOACTION);
}

// Scintilla folds only ASCII letters when it ignores case: a text with other
// letters is searched through QString's case folding instead.
ScintillaEdit::sptr_t ScintillaEdit::foldedSearch(sptr_t start, sptr_t end, const QByteArray& what, bool wholeWord)
{
    // The order of the arguments gives the direction; the text itself is taken from the ordered
    // range.
    const bool forward = start <= end;
    const sptr_t low = qMin(start, end);
    const QString hay = utf8Text(textRange(low, qMax(start, end)));
    const QString needle = utf8Text(what);
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    int at = forward ? hay.indexOf(needle, 0, Qt::CaseInsensitive)
                     : hay.lastIndexOf(needle, -1, Qt::CaseInsensitive);
    while (at >= 0 && wholeWord) {
        const int after = at + needle.size();
        const bool startsWord = at == 0 || !isWordChar(hay.at(at - 1));
        const bool endsWord = after >= hay.size() || !isWordChar(hay.at(after));
        if (startsWord && endsWord)
            break;
        // A match at 0 must end a backward search here: lastIndexOf takes -1 as the last character
        // and would start over from the end, looping forever.
        at = forward ? hay.indexOf(needle, at + 1, Qt::CaseInsensitive)
                     : (at == 0 ? -1 : hay.lastIndexOf(needle, at - 1, Qt::CaseInsensitive));
    }
    if (at < 0)
        return -1;
    // QString indexes are turned back into byte positions by measuring the UTF-8 before the match.
    // With low = 100, "да Ёж" and needle "ёж", at is 3, the prefix takes 5 bytes, and the match is
    // 105 to 109.
    const sptr_t matchStart = low + hay.leftRef(at).toUtf8().size();
    // Measured on the text found, not on the needle, since two cases of a letter can differ in
    // UTF-8 length.
    const sptr_t matchEnd = matchStart + hay.midRef(at, needle.size()).toUtf8().size();
    send(SCI_SETTARGETRANGE, matchStart, matchEnd);
    return matchStart;
}

ScintillaEdit::sptr_t ScintillaEdit::searchInTarget(sptr_t start, sptr_t end, const QByteArray& what, int flags)
{
    const bool plainIgnoringCase = !(flags & (SCFIND_MATCHCASE | SCFIND_REGEXP));
    // A set high bit marks a byte of a non-ASCII character. Case-sensitive and regular expression
    // searches stay with Scintilla.
    if (plainIgnoringCase && std::any_of(what.begin(), what.end(), [](char c) { return c & 0x80; }))
        return foldedSearch(start, end, what, flags & SCFIND_WHOLEWORD);
    send(SCI_SETSEARCHFLAGS, flags);
    send(SCI_SETTARGETRANGE, start, end);
    return SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(what.size()), what.constData());
}

ScintillaEdit::sptr_t ScintillaEdit::targetStart() const
{
    return send(SCI_GETTARGETSTART);
}

ScintillaEdit::sptr_t ScintillaEdit::targetEnd() const
{
    return send(SCI_GETTARGETEND);
}

ScintillaEdit::sptr_t ScintillaEdit::replaceTarget(const QByteArray& with, bool regExp)
{
    // The regular expression form fills in \1 to \9 from the last regular expression search. An
    // empty replacement deletes the target.
    return SendScintilla(regExp ? SCI_REPLACETARGETRE : SCI_REPLACETARGET,
                         static_cast<uintptr_t>(with.size()), with.constData());
}

void ScintillaEdit::styleSetFore(int style, const QColor& colour)
{
    send(SCI_STYLESETFORE, style, colourValue(colour));
}

void ScintillaEdit::styleSetBack(int style, const QColor& colour)
{
    send(SCI_STYLESETBACK, style, colourValue(colour));
}

ScintillaEdit::sptr_t ScintillaEdit::styleGetFore(int style) const
{
    return send(SCI_STYLEGETFORE, style);
}

ScintillaEdit::sptr_t ScintillaEdit::styleGetBack(int style) const
{
    return send(SCI_STYLEGETBACK, style);
}

void ScintillaEdit::setLexerProperty(const char* key, const char* value)
{
    SendScintilla(SCI_SETPROPERTY, key, value);
}

QByteArray ScintillaEdit::lexerProperty(const char* key) const
{
    // As in lexerLanguage, a null buffer asks for the length first; an unset property gives an
    // empty result.
    const sptr_t n = SendScintilla(SCI_GETPROPERTY, reinterpret_cast<uintptr_t>(key), static_cast<const char*>(nullptr));
    QByteArray buf(int(n) + 1, '\0');
    SendScintilla(SCI_GETPROPERTY, reinterpret_cast<uintptr_t>(key), buf.data());
    buf.truncate(int(n));
    return buf;
}

void ScintillaEdit::setKeyWords(int set, const QByteArray& words)
{
    sendBytes(SCI_SETKEYWORDS, set, words);
}

void ScintillaEdit::colourise(sptr_t start, sptr_t end)
{
    send(SCI_COLOURISE, start, end);
}

void ScintillaEdit::autoCShow(sptr_t lengthEntered, const QByteArray& words)
{
    // Stored before the check, so after a cancel the remembered list is empty.
    lastAutoCList = words;
    if (words.isEmpty()) {
        send(SCI_AUTOCCANCEL);
        return;
    }
    sendBytes(SCI_AUTOCSHOW, lengthEntered, words);
}

bool ScintillaEdit::autoCActive() const
{
    return send(SCI_AUTOCACTIVE) != 0;
}

void ScintillaEdit::onModified(int position, int type, const char* text, int length, int linesAdded,
                               int line, int foldNow, int foldPrev, int, int)
{
    // Valid only while the signal runs; a load would copy the whole file.
    const QByteArray bytes = text ? QByteArray::fromRawData(text, length) : QByteArray();
    // The bytes are not copied, so a receiver that keeps them, or is reached by a queued
    // connection, would need a deep copy of its own.
    emit modified(type, position, length, linesAdded, bytes, line, foldNow, foldPrev);
}
