#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>

// Typed calls over QScintilla's message interface: the editor widget speaks
// to Scintilla only through these. Positions are byte positions of the UTF-8
// document. Colours go to Scintilla as 0xBBGGRR.
class ScintillaEdit : public QsciScintillaBase
{
    Q_OBJECT

public:
    using sptr_t = std::intptr_t;

    explicit ScintillaEdit(QWidget* parent = nullptr);

    // Raw message; the overloads of SendScintilla are ambiguous with plain
    // int arguments.
    sptr_t send(unsigned int msg, sptr_t wParam = 0, sptr_t lParam = 0) const;
    sptr_t sendBytes(unsigned int msg, sptr_t wParam, const QByteArray& bytes) const;

    static sptr_t colourValue(const QColor& colour);

    // Installs the built-in lexer of that name; "default" and unknown names
    // install the null lexer (no styling). True when a real lexer is in place.
    bool installLexer(const QString& name);
    QString lexerLanguage() const;

    sptr_t length() const;
    QByteArray textRange(sptr_t start, sptr_t end) const;
    QByteArray getText() const;
    QString text() const;
    void appendBytes(const QByteArray& bytes);
    void clearAll();
    void emptyUndoBuffer();
    void setReadOnly(bool readOnly);
    bool readOnly() const;

    sptr_t currentPos() const;
    sptr_t anchor() const;
    sptr_t selectionStart() const;
    sptr_t selectionEnd() const;
    void setSel(sptr_t anchor, sptr_t caret);
    QByteArray getSelText() const;
    void gotoPos(sptr_t pos);
    void gotoLine(sptr_t line);
    sptr_t positionFromLine(sptr_t line) const;
    sptr_t lineFromPosition(sptr_t pos) const;
    sptr_t lineEndPosition(sptr_t line) const;
    sptr_t lineCount() const;
    sptr_t positionAfter(sptr_t pos) const;
    sptr_t wordStartPosition(sptr_t pos) const;
    void ensureVisible(sptr_t line);
    // Scintilla's focus flag; QWidget's setFocus stays available.
    void setFocus(bool focus);
    using QWidget::setFocus;

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    void beginUndoAction();
    void endUndoAction();

    // Target search: the match lies in [targetStart, targetEnd] afterwards.
    // Returns the match start or -1. A range with start > end searches
    // backwards.
    sptr_t searchInTarget(sptr_t start, sptr_t end, const QByteArray& what, int flags);
    sptr_t targetStart() const;
    sptr_t targetEnd() const;
    // Replaces the target; returns the length of the replacement in bytes.
    sptr_t replaceTarget(const QByteArray& with, bool regExp);

    void styleSetFore(int style, const QColor& colour);
    void styleSetBack(int style, const QColor& colour);
    sptr_t styleGetFore(int style) const;
    sptr_t styleGetBack(int style) const;
    void setLexerProperty(const char* key, const char* value);
    QByteArray lexerProperty(const char* key) const;
    void setKeyWords(int set, const QByteArray& words);
    void colourise(sptr_t start = 0, sptr_t end = -1);

    // Shows an auto-completion list (words separated by single spaces); an
    // empty list cancels any list. The last list asked for is kept.
    void autoCShow(sptr_t lengthEntered, const QByteArray& words);
    bool autoCActive() const;
    QByteArray lastAutoCompletionList() const { return lastAutoCList; }

signals:
    // SCN_MODIFIED in the order the editor's handler takes it.
    void modified(int type, int position, int length, int linesAdded, const QByteArray& text,
                  int line, int foldNow, int foldPrev);
    void charAdded(int ch);
    void updateUi(int updated);
    void marginClicked(int position, int modifiers, int margin);

private slots:
    void onModified(int position, int type, const char* text, int length, int linesAdded, int line,
                    int foldNow, int foldPrev, int token, int annotationLinesAdded);

private:
    sptr_t foldedSearch(sptr_t start, sptr_t end, const QByteArray& what, bool wholeWord);

    QByteArray lastAutoCList;
};
