#pragma once

#include "EditorComponents.h"
#include "foundation/Enums.h"
#include "foundation/RegularFile.h"
#include "Lexer.h"
#include "LexersFabric.h"
#include "ScintillaEdit.h"

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QString>

class Locale;
class QFileSystemWatcher;

// The text-editing widget of both windowed programs: source files in the
// editor tabs, read-only output views in console mode. Colours come from the
// application style sheet through the colour properties (rule
// "#SCodeEditor") and reach the display at the next applyHighlighter.
class SCodeEditor : public ScintillaEdit
{
    Q_OBJECT
    Q_PROPERTY(QColor defaultColor READ defaultColor WRITE setDefaultColor)
    Q_PROPERTY(QColor commentColor READ commentColor WRITE setCommentColor)
    Q_PROPERTY(QColor numberColor READ numberColor WRITE setNumberColor)
    Q_PROPERTY(QColor stringColor READ stringColor WRITE setStringColor)
    Q_PROPERTY(QColor operatorColor READ operatorColor WRITE setOperatorColor)
    Q_PROPERTY(QColor identifierColor READ identifierColor WRITE setIdentifierColor)
    Q_PROPERTY(QColor keywordColor READ keywordColor WRITE setKeywordColor)
    Q_PROPERTY(QColor keyword2Color READ keyword2Color WRITE setKeyword2Color)
    Q_PROPERTY(QColor keyword3Color READ keyword3Color WRITE setKeyword3Color)
    Q_PROPERTY(QColor keyword4Color READ keyword4Color WRITE setKeyword4Color)
    Q_PROPERTY(QColor keyword5Color READ keyword5Color WRITE setKeyword5Color)
    Q_PROPERTY(QColor preprocessorColor READ preprocessorColor WRITE setPreprocessorColor)
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor)
    Q_PROPERTY(QColor warningColor READ warningColor WRITE setWarningColor)
    Q_PROPERTY(QColor okColor READ okColor WRITE setOkColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor)
    Q_PROPERTY(QColor currentLineColor READ currentLineColor WRITE setCurrentLineColor)
    Q_PROPERTY(QColor scintillaEdgeColor READ scintillaEdgeColor WRITE setScintillaEdgeColor)
    Q_PROPERTY(QColor scintillaPaperColor READ scintillaPaperColor WRITE setScintillaPaperColor)
    Q_PROPERTY(QColor scintillaMarginColor READ scintillaMarginColor WRITE setScintillaMarginColor)
    Q_PROPERTY(QColor scintillaControlCharColor READ scintillaControlCharColor WRITE setScintillaControlCharColor)
    Q_PROPERTY(QColor scintillaIndentGuideColor READ scintillaIndentGuideColor WRITE setScintillaIndentGuideColor)
    Q_PROPERTY(QColor scintillaCurrentLineColor READ scintillaCurrentLineColor WRITE setScintillaCurrentLineColor)
    Q_PROPERTY(QColor scintillaUrlHighlightColor READ scintillaUrlHighlightColor WRITE setScintillaUrlHighlightColor)
    Q_PROPERTY(QColor scintillaOccurrencesHighlightColor READ scintillaOccurrencesHighlightColor WRITE setScintillaOccurrencesHighlightColor)
    Q_PROPERTY(QColor scintillaDisabledBackgroundColor READ scintillaDisabledBackgroundColor WRITE setScintillaDisabledBackgroundColor)
    Q_PROPERTY(QColor scintillaDisabledForegroundColor READ scintillaDisabledForegroundColor WRITE setScintillaDisabledForegroundColor)
    Q_PROPERTY(QColor scintillaFoldingColor READ scintillaFoldingColor WRITE setScintillaFoldingColor)
    Q_PROPERTY(QColor scintillaFoldingBackColor READ scintillaFoldingBackColor WRITE setScintillaFoldingBackColor)
    Q_PROPERTY(QColor scintillaCurrentFoldingColor READ scintillaCurrentFoldingColor WRITE setScintillaCurrentFoldingColor)
    Q_PROPERTY(QColor scintillaLineNumberColor READ scintillaLineNumberColor WRITE setScintillaLineNumberColor)
    Q_PROPERTY(QColor scintillaLineNumberAreaColor READ scintillaLineNumberAreaColor WRITE setScintillaLineNumberAreaColor)
    Q_PROPERTY(QColor scintillaCaretColor READ scintillaCaretColor WRITE setScintillaCaretColor)
    Q_PROPERTY(QColor scintillaFoldingMarginColor READ scintillaFoldingMarginColor WRITE setScintillaFoldingMarginColor)
    Q_PROPERTY(QColor scintillaFoldingMarginHighColor READ scintillaFoldingMarginHighColor WRITE setScintillaFoldingMarginHighColor)

public:
    enum SearchMode { Standard = 0, Previous = 1, Next = 2 };
    enum WordWrapMode { NoWrap = 0, WordWrap = 1, CharWrap = 2, WhitespaceWrap = 3 };

    // The one table of lexer descriptions.
    static const LexersFabric lexersFabric;
    // Name of the application style; stored only.
    static QString currentStyle;

    explicit SCodeEditor(QWidget* parent = nullptr, bool isConsole = false);
    ~SCodeEditor() override;

    // Texts of the messages the editor shows (English when none is given).
    void setLocaleData(const Locale* locale);

    // Loading and saving.
    void openFile(const QString& filepath);
    // Reads the file again. Over unsaved edits the text is replaced as one
    // undoable step (Undo brings the edits back); else the undo history is
    // emptied, as after a load.
    void reloadFile();
    // The path written; empty when nothing was written (the user was told,
    // the text stays modified).
    QString save(const QString& dir = QString(), const QString& newFileName = QString());
    QString saveAs(const QString& dir = QString());
    bool checkFileCanBeOpened() const;
    bool isOriginalFileChanged() const { return originalFileChanged; }
    // The file on disk against what the editor last read or wrote: the same
    // content (a change of permissions or time alone is none), changed, or
    // gone. Content is compared up to maxDigestBytes, beyond by size and time.
    using DiskState = DiskCopy::State;
    DiskState compareWithDisk() const;
    // The user chose to write over the file as it is on disk now: the next
    // save does not ask about that change.
    void acceptDiskChange();
    // The user chose to keep both the edits and the change on disk: saves
    // until the event loop runs again write nothing over it and do not ask
    // (the saves of one action take the one answer).
    void keepDiskChangeForNow();
    bool isKeepingDiskChange() const { return keepingDiskChange; }
    // Clears the changed-on-disk flag when the file is as it was read again
    // (a folder moved away and back); true when cleared.
    bool clearDiskChangeIfSame();
    static constexpr qint64 maxDigestBytes = 64 * 1024 * 1024;
    // The SHA-1 digest of the file as the editor last read or wrote it;
    // empty for a file larger than maxDigestBytes, or none.
    QByteArray diskDigest() const { return diskCopy.contentDigest(); }
    // Puts `utf8` (the work of an earlier run) in place of the text as one
    // undo step: Undo brings the text back; the text counts as modified.
    void showRecoveredText(const QByteArray& utf8);
    QString filename() const { return filePath; }
    bool isModified() const { return textModified; }
    void setModified(bool modified) { textModified = modified; }
    bool isConsole() const { return console; }
    // The codec the file is written back with.
    QByteArray fileCodec() const { return codecName; }
    QByteArray getValidCodec(const QByteArray& text) const;
    QString convertToUnicode(const QByteArray& text) const;
    void startFileWatcher();
    void stopFileWatcher();

    // The console's output path.
    void append(const QString& s);
    void clear();

    // Colours and highlighting.
    void applyHighlighter();
    void updateStyle();
    void setLexer(const Lexer& lexer);
    Lexer language() const { return currentLanguage; }
    static void setStyle(const QString& style);
    using QWidget::setStyle;
    void setFont(const QFont& font);
    void setWordWrap(int mode);
    void setHiddenCharactersVisible(bool visible);
    QColor color(EditorComponents role) const;
    void setColor(EditorComponents role, const QColor& colour);

    QColor defaultColor() const { return color(EditorComponents::Default); }
    void setDefaultColor(const QColor& c) { setColor(EditorComponents::Default, c); }
    QColor commentColor() const { return color(EditorComponents::Comment); }
    void setCommentColor(const QColor& c) { setColor(EditorComponents::Comment, c); }
    QColor numberColor() const { return color(EditorComponents::Number); }
    void setNumberColor(const QColor& c) { setColor(EditorComponents::Number, c); }
    QColor stringColor() const { return color(EditorComponents::String); }
    void setStringColor(const QColor& c) { setColor(EditorComponents::String, c); }
    QColor operatorColor() const { return color(EditorComponents::Operator); }
    void setOperatorColor(const QColor& c) { setColor(EditorComponents::Operator, c); }
    QColor identifierColor() const { return color(EditorComponents::Identifier); }
    void setIdentifierColor(const QColor& c) { setColor(EditorComponents::Identifier, c); }
    QColor keywordColor() const { return color(EditorComponents::Keyword); }
    void setKeywordColor(const QColor& c) { setColor(EditorComponents::Keyword, c); }
    QColor keyword2Color() const { return color(EditorComponents::Keyword2); }
    void setKeyword2Color(const QColor& c) { setColor(EditorComponents::Keyword2, c); }
    QColor keyword3Color() const { return color(EditorComponents::Keyword3); }
    void setKeyword3Color(const QColor& c) { setColor(EditorComponents::Keyword3, c); }
    QColor keyword4Color() const { return color(EditorComponents::Keyword4); }
    void setKeyword4Color(const QColor& c) { setColor(EditorComponents::Keyword4, c); }
    QColor keyword5Color() const { return color(EditorComponents::Keyword5); }
    void setKeyword5Color(const QColor& c) { setColor(EditorComponents::Keyword5, c); }
    QColor preprocessorColor() const { return color(EditorComponents::Preprocessor); }
    void setPreprocessorColor(const QColor& c) { setColor(EditorComponents::Preprocessor, c); }
    QColor errorColor() const { return color(EditorComponents::Error); }
    void setErrorColor(const QColor& c) { setColor(EditorComponents::Error, c); }
    QColor warningColor() const { return color(EditorComponents::Warning); }
    void setWarningColor(const QColor& c) { setColor(EditorComponents::Warning, c); }
    QColor okColor() const { return color(EditorComponents::Ok); }
    void setOkColor(const QColor& c) { setColor(EditorComponents::Ok, c); }
    QColor backgroundColor() const { return color(EditorComponents::Background); }
    void setBackgroundColor(const QColor& c) { setColor(EditorComponents::Background, c); }
    QColor selectionColor() const { return color(EditorComponents::Selection); }
    void setSelectionColor(const QColor& c) { setColor(EditorComponents::Selection, c); }
    QColor currentLineColor() const { return color(EditorComponents::CurrentLine); }
    void setCurrentLineColor(const QColor& c) { setColor(EditorComponents::CurrentLine, c); }
    QColor scintillaEdgeColor() const { return color(EditorComponents::ScintillaEdge); }
    void setScintillaEdgeColor(const QColor& c) { setColor(EditorComponents::ScintillaEdge, c); }
    QColor scintillaPaperColor() const { return color(EditorComponents::ScintillaPaper); }
    void setScintillaPaperColor(const QColor& c) { setColor(EditorComponents::ScintillaPaper, c); }
    QColor scintillaMarginColor() const { return color(EditorComponents::ScintillaMargin); }
    void setScintillaMarginColor(const QColor& c) { setColor(EditorComponents::ScintillaMargin, c); }
    QColor scintillaControlCharColor() const { return color(EditorComponents::ScintillaControlChar); }
    void setScintillaControlCharColor(const QColor& c) { setColor(EditorComponents::ScintillaControlChar, c); }
    QColor scintillaIndentGuideColor() const { return color(EditorComponents::ScintillaIndentGuide); }
    void setScintillaIndentGuideColor(const QColor& c) { setColor(EditorComponents::ScintillaIndentGuide, c); }
    QColor scintillaCurrentLineColor() const { return color(EditorComponents::ScintillaCurrentLine); }
    void setScintillaCurrentLineColor(const QColor& c) { setColor(EditorComponents::ScintillaCurrentLine, c); }
    QColor scintillaUrlHighlightColor() const { return color(EditorComponents::ScintillaUrlHighlight); }
    void setScintillaUrlHighlightColor(const QColor& c) { setColor(EditorComponents::ScintillaUrlHighlight, c); }
    QColor scintillaOccurrencesHighlightColor() const { return color(EditorComponents::ScintillaOccurrencesHighlight); }
    void setScintillaOccurrencesHighlightColor(const QColor& c) { setColor(EditorComponents::ScintillaOccurrencesHighlight, c); }
    QColor scintillaDisabledBackgroundColor() const { return color(EditorComponents::ScintillaDisabledBackgroundColor); }
    void setScintillaDisabledBackgroundColor(const QColor& c) { setColor(EditorComponents::ScintillaDisabledBackgroundColor, c); }
    QColor scintillaDisabledForegroundColor() const { return color(EditorComponents::ScintillaDisabledForegroundColor); }
    void setScintillaDisabledForegroundColor(const QColor& c) { setColor(EditorComponents::ScintillaDisabledForegroundColor, c); }
    QColor scintillaFoldingColor() const { return color(EditorComponents::ScintillaFoldingColor); }
    void setScintillaFoldingColor(const QColor& c) { setColor(EditorComponents::ScintillaFoldingColor, c); }
    QColor scintillaFoldingBackColor() const { return color(EditorComponents::ScintillaFoldingBackColor); }
    void setScintillaFoldingBackColor(const QColor& c) { setColor(EditorComponents::ScintillaFoldingBackColor, c); }
    QColor scintillaCurrentFoldingColor() const { return color(EditorComponents::ScintillaCurrentFoldingColor); }
    void setScintillaCurrentFoldingColor(const QColor& c) { setColor(EditorComponents::ScintillaCurrentFoldingColor, c); }
    QColor scintillaLineNumberColor() const { return color(EditorComponents::ScintillaLineNumber); }
    void setScintillaLineNumberColor(const QColor& c) { setColor(EditorComponents::ScintillaLineNumber, c); }
    QColor scintillaLineNumberAreaColor() const { return color(EditorComponents::ScintillaLineNumberArea); }
    void setScintillaLineNumberAreaColor(const QColor& c) { setColor(EditorComponents::ScintillaLineNumberArea, c); }
    QColor scintillaCaretColor() const { return color(EditorComponents::ScintillaCaret); }
    void setScintillaCaretColor(const QColor& c) { setColor(EditorComponents::ScintillaCaret, c); }
    QColor scintillaFoldingMarginColor() const { return color(EditorComponents::ScintillaFoldingMargin); }
    void setScintillaFoldingMarginColor(const QColor& c) { setColor(EditorComponents::ScintillaFoldingMargin, c); }
    QColor scintillaFoldingMarginHighColor() const { return color(EditorComponents::ScintillaFoldingMarginHighlight); }
    void setScintillaFoldingMarginHighColor(const QColor& c) { setColor(EditorComponents::ScintillaFoldingMarginHighlight, c); }

    // Editing aids.
    int findText(const QString& str, SearchMode mode, bool caseSensitive, bool regExp);
    int replace(const QString& str, const QString& newStr, bool caseSensitive, bool regExp,
                bool moveCursor, int start);
    int replaceAll(const QString& str, const QString& newStr, bool caseSensitive, bool regExp);
    void removeSelectedText();
    void updateLineNumberMarginVisibility();
    void updateLineNumberMarginWidth(int zoom, const QFont& font, int line_count);
    // Keyword sets 0 to 7 of the current lexer, sorted without regard to case.
    QStringList completionWords() const;
    void addHeaderInfo(FileType syntax);
    void addHeaderInfo(FileType syntax, const QDateTime& now);
    void addCodeTemplate(FileType syntax, const QString& entityName);

signals:
    void textChanged();
    void signalOriginalFileChanged();
    void fileReloaded();
    void signalOriginalFileRemoved();

public slots:
    void slotModified(int type, int position, int length, int linesAdded, const QByteArray& text,
                      int line, int foldNow, int foldPrev);
    void slotCharAdded(int chr);
    void slotUpdateUI(int updated);
    void slotMarginClicked(int position, int modifiers, int margin);
    void slotExternalFileChange(const QString& filePath);

protected:
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    const Locale& texts() const;
    // Runs `change` with read-only lifted, then restores it.
    template <class F> void whileWritable(F change);
    // Puts the decoded file in place of the document's text; false when the
    // file is not valid text in its codec. `undoable`: one undo step brings
    // the replaced text back, else the undo history is emptied.
    bool loadText(const QByteArray& bytes, bool undoable);
    void installLexerForFile();
    void applyEncodingGuard(bool lossless);
    void applyDisabledLook();
    void seedColorScheme();
    void showCompletion(const QByteArray& prefix, const QStringList& words);
    QByteArray completionPrefix() const;
    int searchFlags(bool caseSensitive, bool regExp) const;
    void selectMatch(sptr_t start, sptr_t end);

    QString filePath;
    bool isAutoIndentEnabled = true;
    bool textModified = false;
    bool originalFileChanged = false;
    // The file as the editor last read or wrote it.
    DiskCopy diskCopy{maxDigestBytes};
    bool keepingDiskChange = false;
    Lexer currentLanguage;
    QFileSystemWatcher* fileWatcher = nullptr;
    bool console = false;
    bool needToScrollDown = false;
    QMap<EditorComponents, QColor> colorScheme;
    QByteArray codecName = "UTF-8";
    bool lossyText = false;           // not valid text in its codec: never saved
    bool readOnlyForEncoding = false; // made read-only for that reason
    const Locale* localeData = nullptr;
};
