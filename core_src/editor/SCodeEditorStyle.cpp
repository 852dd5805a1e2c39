/*
 * Turns colour roles into the look of the editor. colorScheme holds one colour for each role:
 * seedColorScheme fills it with defaults, setColor replaces single entries, and applyHighlighter
 * or applyDisabledLook sends the result to Scintilla. The style tables link the style numbers of
 * each lexer to roles, so they contain no colours themselves. Order matters when sending:
 * SCI_STYLECLEARALL copies the default style over all the others, so the default comes first and
 * special styles follow. Changes of lexer, font, wrap mode or enabled state end in a full repaint
 * for that reason.
 */
#include "SCodeEditor.h"

#include <QEvent>
#include <QFontInfo>

QString SCodeEditor::currentStyle = QStringLiteral("Default");

namespace {
using Role = EditorComponents;

// One lexer style with the role that colours it and its weight and slant. A style number without a
// row keeps the default look left by SCI_STYLECLEARALL, as 7 does in the VHDL table.
struct StyleRow {
    int style;
    Role role;
    bool bold;
    bool italic;
};

// Style numbers of Scintilla's console ("verilog"), Verilog, VHDL and Tcl
// lexers.
const StyleRow kConsoleStyles[] = {
    {0, Role::Default, false, false},
    {5, Role::Error, false, false},
    {7, Role::Warning, false, false},
    {8, Role::Ok, false, false},
};

// Several styles may share a role: 5, 8, 19, 21, 22 and 23 all follow the Keyword colour here, and
// 5 and 8 stand out by bold or italic type.
const StyleRow kVerilogStyles[] = {
    {0, Role::Default, false, false},   {1, Role::Comment, false, true},
    {2, Role::Comment, false, true},    {3, Role::Comment, false, true},
    {4, Role::Number, false, false},    {5, Role::Keyword, true, false},
    {6, Role::String, false, false},    {7, Role::Keyword3, false, false},
    {8, Role::Keyword, true, true},     {9, Role::Preprocessor, false, false},
    {10, Role::Operator, false, false}, {11, Role::Identifier, false, false},
    {19, Role::Keyword, false, false},  {21, Role::Keyword, false, false},
    {22, Role::Keyword, false, false},  {23, Role::Keyword, false, false},
};

const StyleRow kVhdlStyles[] = {
    {0, Role::Default, false, false},  {1, Role::Comment, false, true},
    {2, Role::Comment, false, true},   {3, Role::Number, false, false},
    {4, Role::String, false, false},   {5, Role::Operator, false, false},
    {6, Role::Identifier, false, false}, {8, Role::Keyword, true, false},
    {9, Role::Keyword2, false, false}, {10, Role::Keyword3, true, false},
    {11, Role::Keyword, true, false},  {12, Role::Keyword4, false, false},
    {13, Role::Keyword5, false, false}, {14, Role::Keyword3, true, false},
    {15, Role::Comment, false, true},
};

const StyleRow kTclStyles[] = {
    {0, Role::Default, false, false},  {1, Role::Comment, false, true},
    {2, Role::Comment, false, true},   {3, Role::Number, false, false},
    {4, Role::String, false, false},   {5, Role::String, false, false},
    {6, Role::Operator, false, false}, {7, Role::Identifier, false, false},
    {12, Role::Keyword, true, false},  {20, Role::Comment, false, true},
    {21, Role::Comment, false, true},
};

// Start value of one role. A role that applyHighlighter or applyDisabledLook reads needs a row in
// the table below, or its colour is invalid until a style sheet sets it.
struct ColorSeed {
    Role role;
    int r, g, b;
};

// The colours of the light style sheets, so that an application without one
// of the built-in sheets still gets a readable editor.
const ColorSeed kLightColors[] = {
    {Role::Default, 32, 32, 32},
    {Role::Comment, 0, 128, 0},
    {Role::Number, 192, 48, 48},
    {Role::String, 190, 60, 0},
    {Role::Operator, 128, 128, 128},
    {Role::Identifier, 32, 32, 32},
    {Role::Keyword, 92, 92, 255},
    {Role::Keyword2, 255, 0, 0},
    {Role::Keyword3, 179, 0, 0},
    {Role::Keyword4, 139, 0, 0},
    {Role::Keyword5, 139, 0, 139},
    {Role::Preprocessor, 192, 92, 192},
    {Role::Error, 224, 64, 64},
    {Role::Warning, 255, 192, 0},
    {Role::Ok, 0, 150, 36},
    {Role::Background, 255, 255, 255},
    {Role::Selection, 200, 200, 255},
    {Role::CurrentLine, 255, 255, 210},
    {Role::ScintillaCurrentLine, 248, 248, 248},
    {Role::ScintillaDisabledBackgroundColor, 240, 240, 240},
    {Role::ScintillaDisabledForegroundColor, 192, 192, 192},
    {Role::ScintillaFoldingColor, 32, 32, 32},
    {Role::ScintillaFoldingBackColor, 255, 255, 255},
    {Role::ScintillaCurrentFoldingColor, 45, 45, 150},
    {Role::ScintillaLineNumber, 32, 32, 32},
    {Role::ScintillaLineNumberArea, 250, 250, 250},
    {Role::ScintillaCaret, 0, 0, 0},
    {Role::ScintillaFoldingMargin, 250, 250, 250},
    {Role::ScintillaFoldingMarginHighlight, 250, 250, 250},
};

// Fold markers: folder, open folder, folder end and open folder mid carry a
// foreground; all seven a background and a highlight background.
using Sci = QsciScintillaBase;
// The order matters, because the markers with a foreground are taken from the front of the array.
const int kFoldMarkers[] = {Sci::SC_MARKNUM_FOLDER,     Sci::SC_MARKNUM_FOLDEROPEN,
                            Sci::SC_MARKNUM_FOLDEREND,  Sci::SC_MARKNUM_FOLDEROPENMID,
                            Sci::SC_MARKNUM_FOLDERSUB,  Sci::SC_MARKNUM_FOLDERMIDTAIL,
                            Sci::SC_MARKNUM_FOLDERTAIL};
// Counts the leading entries of kFoldMarkers: indexes 0 to 3 get a foreground, 4 to 6 do not.
const int kFoldMarkersWithForeground = 4;

// N is deduced from the table, so rows can be added without keeping a count. Only foreground, bold
// and italic are set; font and background stay as the default style gave them.
template <std::size_t N>
void applyStyles(ScintillaEdit& edit, const StyleRow (&rows)[N], const SCodeEditor& editor)
{
    for (const StyleRow& row : rows) {
        edit.styleSetFore(row.style, editor.color(row.role));
        edit.send(ScintillaEdit::SCI_STYLESETBOLD, row.style, row.bold ? 1 : 0);
        edit.send(ScintillaEdit::SCI_STYLESETITALIC, row.style, row.italic ? 1 : 0);
    }
}
}

// Overwrites what is there, so it has to run before the style sheet delivers its colours; run
// later, it would undo them.
void SCodeEditor::seedColorScheme()
{
    for (const ColorSeed& seed : kLightColors)
        colorScheme.insert(seed.role, QColor(seed.r, seed.g, seed.b));
}

// Gives an invalid QColor for a role that was neither seeded nor set.
QColor SCodeEditor::color(EditorComponents role) const
{
    return colorScheme.value(role);
}

void SCodeEditor::setColor(EditorComponents role, const QColor& colour)
{
    // "rgb()" in a style sheet gives no colour: the role keeps its value.
    if (colour.isValid())
        colorScheme.insert(role, colour);
}

// Changes no colour and repaints nothing; updateStyle does that for each editor.
void SCodeEditor::setStyle(const QString& style)
{
    currentStyle = style;
}

void SCodeEditor::updateStyle()
{
    // An editor not shown yet takes the sheet's colours when it is polished.
    ensurePolished();
    applyHighlighter();
}

void SCodeEditor::setLexer(const Lexer& lexer)
{
    // Stored before applyHighlighter runs, which takes the style table and the key words from
    // currentLanguage.
    currentLanguage = lexer;
    const bool plain = lexer.getName() == QLatin1String("default");
    // Idle styling colours the rest of a long text in the background instead of holding up the
    // display; plain text has nothing to colour.
    send(SCI_SETIDLESTYLING, plain ? SC_IDLESTYLING_NONE : SC_IDLESTYLING_ALL);
    applyHighlighter();
}

// Builds the whole look anew from colorScheme, currentLanguage and the console flag. Colours
// changed since the last run take effect here, and styles set by hand elsewhere are lost.
void SCodeEditor::applyHighlighter()
{
    const QColor background = color(Role::Background);
    send(SCI_STYLECLEARALL);
    styleSetBack(STYLE_DEFAULT, background);
    styleSetFore(STYLE_DEFAULT, color(Role::Default));
    // Spreads the colours just set to every style. The line number, control character and lexer
    // styles are also overwritten by it, so they have to be set afterwards.
    send(SCI_STYLECLEARALL);
    send(SCI_SETCARETFORE, colourValue(color(Role::ScintillaCaret)));
    send(SCI_SETCARETLINEVISIBLE, 1);
    send(SCI_SETCARETLINEBACK, colourValue(color(Role::CurrentLine)));
    styleSetBack(STYLE_CONTROLCHAR, background);
    styleSetFore(STYLE_CONTROLCHAR, color(Role::Comment));
    // These line number and fold margin colours last only in a console; an editor replaces them
    // further down.
    styleSetBack(STYLE_LINENUMBER, background);
    styleSetFore(STYLE_LINENUMBER, color(Role::Default));
    send(SCI_SETFOLDMARGINCOLOUR, 1, colourValue(background));
    send(SCI_SETFOLDMARGINHICOLOUR, 1, colourValue(background));
    send(SCI_SETSELBACK, 1, colourValue(color(Role::Selection)));

    const QString name = currentLanguage.getName();
    // Tested first, so a console uses its own table whatever its language is called. A language
    // without a table shows all its text in the default colour.
    if (console)
        applyStyles(*this, kConsoleStyles, *this);
    else if (name == QLatin1String("verilog"))
        applyStyles(*this, kVerilogStyles, *this);
    else if (name == QLatin1String("vhdl"))
        applyStyles(*this, kVhdlStyles, *this);
    else if (name == QLatin1String("tcl"))
        applyStyles(*this, kTclStyles, *this);

    if (name == QLatin1String("verilog"))
        setLexerProperty("fold.verilog.flags", "1");
    // Scintilla takes each set as one string separated by spaces: "begin" and "end" go in as
    // "begin end".
    for (int set = 0; set <= 7; ++set) {
        const QStringList words = currentLanguage.getKeyWords(set);
        if (!words.isEmpty())
            setKeyWords(set, words.join(QLatin1Char(' ')).toUtf8());
    }
    // What follows sets up folding and the line number colours, which a console does without.
    if (console)
        return;

    setLexerProperty("fold", "1");
    // Blank lines after a block stay visible when the block is folded.
    setLexerProperty("fold.compact", "0");
    setLexerProperty("fold.comment", "1");
    // Lets the fold block around the caret be drawn in the selected background set for each marker
    // below.
    send(SCI_MARKERENABLEHIGHLIGHT, 1);
    // Margin 2 is kFoldMargin in SCodeEditorAids.cpp, where slotMarginClicked compares against it.
    send(SCI_SETMARGINWIDTHN, 2, 18);
    styleSetBack(STYLE_LINENUMBER, color(Role::ScintillaLineNumberArea));
    styleSetFore(STYLE_LINENUMBER, color(Role::ScintillaLineNumber));
    send(SCI_SETFOLDMARGINCOLOUR, 1, colourValue(color(Role::ScintillaFoldingMargin)));
    send(SCI_SETFOLDMARGINHICOLOUR, 1, colourValue(color(Role::ScintillaFoldingMarginHighlight)));
    send(SCI_SETFOLDFLAGS, SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    // Without this, clicks in the margin are not reported and slotMarginClicked cannot toggle a
    // fold.
    send(SCI_SETMARGINSENSITIVEN, 2, 1);
    // Restricts the margin to the fold markers, so that other markers do not show up in it.
    send(SCI_SETMARGINMASKN, 2, sptr_t(SC_MASK_FOLDERS));

    // Closed folds point right and open ones down, nested or not; the last three symbols draw the
    // lines that join a block to its end.
    send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDER, SC_MARK_ARROW);
    send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDEROPEN, SC_MARK_ARROWDOWN);
    send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDEREND, SC_MARK_ARROW);
    send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDEROPENMID, SC_MARK_ARROWDOWN);
    send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE);
    send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER);
    send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNER);
    for (int i = 0; i < kFoldMarkersWithForeground; ++i)
        send(SCI_MARKERSETFORE, kFoldMarkers[i], colourValue(color(Role::ScintillaFoldingBackColor)));
    for (int marker : kFoldMarkers) {
        send(SCI_MARKERSETBACK, marker, colourValue(color(Role::ScintillaFoldingColor)));
        send(SCI_MARKERSETBACKSELECTED, marker, colourValue(color(Role::ScintillaCurrentFoldingColor)));
    }
}

// Paints everything in one pair of colours. colorScheme is only read, so applyHighlighter can
// bring the normal look back when the editor is enabled again.
void SCodeEditor::applyDisabledLook()
{
    const QColor back = color(Role::ScintillaDisabledBackgroundColor);
    const QColor fore = color(Role::ScintillaDisabledForegroundColor);
    styleSetBack(STYLE_DEFAULT, back);
    styleSetFore(STYLE_DEFAULT, fore);
    // Also drops the syntax colours, bold and italic of the lexer styles, which is what makes the
    // text uniform.
    send(SCI_STYLECLEARALL);
    styleSetBack(STYLE_LINENUMBER, back);
    styleSetBack(STYLE_CONTROLCHAR, back);
    send(SCI_SETFOLDMARGINCOLOUR, 1, colourValue(back));
    send(SCI_SETFOLDMARGINHICOLOUR, 1, colourValue(back));
    for (int i = 0; i < kFoldMarkersWithForeground; ++i)
        send(SCI_MARKERSETFORE, kFoldMarkers[i], colourValue(back));
    for (int marker : kFoldMarkers) {
        send(SCI_MARKERSETBACK, marker, colourValue(fore));
        // The same colour as the normal marker background, so the block around the caret does not
        // stand out.
        send(SCI_MARKERSETBACKSELECTED, marker, colourValue(fore));
    }
}

void SCodeEditor::changeEvent(QEvent* e)
{
    // Qt sends this event after the state has changed, so isEnabled already gives the new one. It
    // also comes when a parent widget is enabled or disabled.
    if (e->type() == QEvent::EnabledChange) {
        if (isEnabled())
            applyHighlighter();
        else
            applyDisabledLook();
    }
    ScintillaEdit::changeEvent(e);
}

void SCodeEditor::setFont(const QFont& font)
{
    // A font sized in pixels reports -1 points, so the size is then taken from the resolved font:
    // 16 pixels at 96 dpi give 12 points.
    const int size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    sendBytes(SCI_STYLESETFONT, STYLE_DEFAULT, font.family().toUtf8());
    send(SCI_STYLESETSIZE, STYLE_DEFAULT, size);
    // Carries the font over to every style but wipes their colours as well, which the
    // applyHighlighter call at the end restores.
    send(SCI_STYLECLEARALL);
    // Has to come before the margin update, which measures the line number with font().
    QWidget::setFont(font);
    updateLineNumberMarginVisibility();
    applyHighlighter();
}

void SCodeEditor::setWordWrap(int mode)
{
    // The values of WordWrapMode are passed to Scintilla unchanged. A mode outside 0 to 3, such as
    // 4, leaves the wrapping as it was.
    if (mode >= NoWrap && mode <= WhitespaceWrap)
        send(SCI_SETWRAPMODE, mode);
    applyHighlighter();
}

// Line ends and white space are switched together; SCWS_VISIBLEALWAYS shows the blanks of the
// indentation too.
void SCodeEditor::setHiddenCharactersVisible(bool visible)
{
    send(SCI_SETVIEWEOL, visible ? 1 : 0);
    send(SCI_SETVIEWWS, visible ? SCWS_VISIBLEALWAYS : SCWS_INVISIBLE);
}
