// Colours from the built-in style sheets, lexer styles on real sources,
// folding set-up, the disabled look and the font.
#include "resources/CoreResources.h"
#include "editor/SCodeEditor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A missing file reads as empty, so a misspelt sheet name acts like no sheet at all.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// An empty name takes the sheet away. The sheet belongs to the whole application, so it reaches
// each editor alive at the time.
void applySheet(const QString& name)
{
    qApp->setStyleSheet(name.isEmpty() ? QString() : readText(":/RC/styles/" + name + ".qss"));
}

// 0xBBGGRR as Scintilla keeps colours.
long bgr(int r, int g, int b)
{
    // Red goes in the low byte: bgr(176, 82, 121) is 0x7952B0.
    return r | (g << 8) | (b << 16);
}
}

// The tests share the application's style sheet as well as the temporary folder; cleanup resets
// the sheet after each one, so the order of tests does not matter to the colours.
class TstEditorStyle : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

    // The suffix in the name matters, since openFile picks the lexer by it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = tmp.path() + "/" + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private slots:
    // The sheets are read from ":/RC" resource paths, which have to be there before the first
    // applySheet.
    void initTestCase() { initCoreResources(); }
    void cleanup() { applySheet(QString()); }

    void sheetColoursReachScintilla_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<long>("background");
        QTest::addColumn<long>("keyword");
        QTest::addColumn<long>("lineNumberArea");
        QTest::newRow("Dark") << "Dark" << bgr(48, 48, 48) << bgr(176, 82, 121) << bgr(56, 56, 56);
        QTest::newRow("Light") << "Light" << bgr(255, 255, 255) << bgr(92, 92, 255) << bgr(250, 250, 250);
        // Fusion shares its three colours with Light, and Dark Neon differs from Dark only in the
        // keyword.
        QTest::newRow("Fusion") << "Fusion" << bgr(255, 255, 255) << bgr(92, 92, 255) << bgr(250, 250, 250);
        QTest::newRow("Dark Neon") << "Dark Neon" << bgr(48, 48, 48) << bgr(249, 38, 114) << bgr(56, 56, 56);
    }

    void sheetColoursReachScintilla()
    {
        QFETCH(QString, sheet);
        QFETCH(long, background);
        QFETCH(long, keyword);
        QFETCH(long, lineNumberArea);
        SCodeEditor editor;
        editor.openFile(writeFile("top.v", "module top;\nendmodule\n"));
        applySheet(sheet);
        // A new sheet alone does not recolour the editor; updateStyle hands its colours to
        // Scintilla, and colourise then styles the text so that the style at position 0 can be
        // read.
        editor.updateStyle();
        editor.colourise();
        QCOMPARE(long(editor.send(SCodeEditor::SCI_GETSTYLEAT, 0)), 5L);
        // 32 is Scintilla's default style and 33 that of the line numbers; 5 is the style just
        // found on "module".
        QCOMPARE(long(editor.styleGetBack(32)), background);
        QCOMPARE(long(editor.styleGetBack(5)), background);
        QCOMPARE(long(editor.styleGetFore(5)), keyword);
        QCOMPARE(long(editor.styleGetBack(33)), lineNumberArea);
        QCOMPARE(editor.send(SCodeEditor::SCI_STYLEGETBOLD, 5), 1);
        QCOMPARE(editor.send(SCodeEditor::SCI_STYLEGETITALIC, 1), 1);
    }

    // Switching sheets: colours follow at the next updateStyle; a sheet's
    // "rgb()" entries leave the role as it was.
    void switchingSheets()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("sw.v", "module m;\nendmodule\n"));
        applySheet("Light");
        editor.updateStyle();
        QCOMPARE(long(editor.styleGetBack(32)), bgr(255, 255, 255));
        applySheet("Dark");
        // Still the Light background: the sheet has changed, but updateStyle has not run yet.
        QCOMPARE(long(editor.styleGetBack(32)), bgr(255, 255, 255));
        editor.updateStyle();
        QCOMPARE(long(editor.styleGetBack(32)), bgr(48, 48, 48));
        QCOMPARE(long(editor.styleGetFore(5)), bgr(176, 82, 121));
        QCOMPARE(editor.scintillaEdgeColor(), QColor());

        // "rgb()" holds no numbers, so the background stays at the 48, 48, 48 taken from Dark,
        // although that sheet is gone. The keyword entry beside it is complete and takes effect.
        qApp->setStyleSheet("#SCodeEditor { qproperty-keywordColor: rgb(1, 2, 3); qproperty-backgroundColor: rgb(); }");
        editor.updateStyle();
        QCOMPARE(long(editor.styleGetFore(5)), bgr(1, 2, 3));
        QCOMPARE(long(editor.styleGetBack(32)), bgr(48, 48, 48));
    }

    // Without any sheet the editor draws in the light colours, not black.
    void readableWithoutASheet()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("plain.v", "module m;\nendmodule\n"));
        // Read without any updateStyle call, so these colours are in place as soon as the file is
        // open.
        QCOMPARE(long(editor.styleGetBack(32)), bgr(255, 255, 255));
        QCOMPARE(long(editor.styleGetFore(32)), bgr(32, 32, 32));
        QCOMPARE(long(editor.styleGetFore(5)), bgr(92, 92, 255));
        QCOMPARE(long(editor.send(SCodeEditor::SCI_GETCARETFORE)), 0L);
        SCodeEditor console(nullptr, true);
        QCOMPARE(long(console.styleGetBack(32)), bgr(255, 255, 255));
        // The console gives style 5 a colour of its own, not the editor's keyword colour, even
        // though both use the Verilog lexer.
        QCOMPARE(long(console.styleGetFore(5)), bgr(224, 64, 64));
    }

    // The keyword style number belongs to the lexer, so it differs per language: 5, 8 and 12.
    void keywordStylesOnRealSources_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lexer");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("style");
        QTest::newRow("simlib.v module") << "/usr/share/yosys/simlib.v" << "verilog" << "module" << 5;
        QTest::newRow("numeric_std package") << "/usr/lib/ghdl/src/ieee2008/numeric_std.vhdl" << "vhdl"
                                             << "package" << 8;
        QTest::newRow("clock.tcl proc") << "/usr/share/tcltk/tcl8.6/clock.tcl" << "tcl" << "proc" << 12;
    }

    void keywordStylesOnRealSources()
    {
        QFETCH(QString, file);
        QFETCH(QString, lexer);
        QFETCH(QString, word);
        QFETCH(int, style);
        if (!QFile::exists(file))
            QSKIP("source not installed");
        SCodeEditor editor;
        editor.openFile(file);
        QCOMPARE(editor.language().getName(), lexer);
        QCOMPARE(editor.lexerLanguage(), lexer);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETIDLESTYLING), long(SCodeEditor::SC_IDLESTYLING_ALL));
        // Idle styling would leave the rest of the file for later; this styles it now, so that
        // each line can be checked.
        editor.colourise();
        int lines = 0;
        const QByteArray w = word.toUtf8();
        for (int line = 0; line < editor.lineCount(); ++line) {
            const auto start = editor.positionFromLine(line);
            const QByteArray text = editor.textRange(start, editor.lineEndPosition(line));
            // Takes only lines that begin with the word and a space. Indented uses and longer
            // words are passed over, as they could be part of something else.
            if (!text.startsWith(w + ' '))
                continue;
            ++lines;
            for (int i = 0; i < w.size(); ++i)
                QCOMPARE(int(editor.send(SCodeEditor::SCI_GETSTYLEAT, start + i)), style);
            // The character after the word is the space matched above; its style must differ, so
            // the keyword ends exactly there.
            QVERIFY(editor.send(SCodeEditor::SCI_GETSTYLEAT, start + w.size()) != style);
        }
        // With no matching line the loop would have checked nothing and passed.
        QVERIFY2(lines >= 1, qPrintable(QString::number(lines)));
    }

    void tclQuotedTextIsString()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("q.tcl", "set a \"text here\"\n"));
        editor.colourise();
        // Position 8 is the "e" of "text": the quote stands at 6 and the word begins at 7. Either
        // string style will do, because the checks below require both to have the string colour.
        const int style = int(editor.send(SCodeEditor::SCI_GETSTYLEAT, 8));
        QVERIFY(style == 4 || style == 5);
        QCOMPARE(editor.styleGetFore(style), editor.styleGetFore(5));
        QCOMPARE(editor.styleGetFore(4), ScintillaEdit::colourValue(editor.stringColor()));
    }

    // Margin 2 holds the fold marks: it has no width in the console and is 18 wide and clickable
    // in an editor.
    void foldingOnlyInEditors()
    {
        SCodeEditor console(nullptr, true);
        QCOMPARE(console.send(SCodeEditor::SCI_GETMARGINWIDTHN, 2), 0);
        QCOMPARE(console.lexerProperty("fold"), QByteArray());
        QCOMPARE(console.styleGetBack(33), console.styleGetBack(32));
        QCOMPARE(console.lexerLanguage(), QString("verilog"));

        SCodeEditor editor;
        editor.openFile(writeFile("f.v", "module m;\nendmodule\n"));
        QCOMPARE(editor.send(SCodeEditor::SCI_GETMARGINWIDTHN, 2), 18);
        QCOMPARE(editor.lexerProperty("fold"), QByteArray("1"));
        QCOMPARE(editor.lexerProperty("fold.compact"), QByteArray("0"));
        QCOMPARE(editor.lexerProperty("fold.verilog.flags"), QByteArray("1"));
        // The mask has its top bit set and may come back as a negative number; keeping the low 32
        // bits makes the two sides comparable.
        QCOMPARE(editor.send(SCodeEditor::SCI_GETMARGINMASKN, 2) & 0xFFFFFFFFL, 0xFE000000L);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETMARGINSENSITIVEN, 2), 1);
    }

    // A file of no known kind: no lexer, no lexer styles, no idle styling.
    void unlexedFiles()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("c.sdc", "create_clock -period 10 [get_ports clk]\n"));
        QCOMPARE(editor.language().getName(), QString("default"));
        QCOMPARE(editor.lexerLanguage(), QString("null"));
        QCOMPARE(editor.send(SCodeEditor::SCI_GETIDLESTYLING), 0);
        // With no lexer styles set up, style 5 is simply the default one.
        QCOMPARE(editor.styleGetFore(5), editor.styleGetFore(32));
        QCOMPARE(editor.styleGetBack(33), ScintillaEdit::colourValue(editor.scintillaLineNumberAreaColor()));
    }

    void disabledLook()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("d.v", "module m;\nendmodule\n"));
        applySheet("Dark");
        editor.updateStyle();
        // Disabling and enabling take effect by themselves, with no updateStyle in between.
        // Keywords lose their own colour while disabled and get the Dark one back afterwards.
        editor.setEnabled(false);
        QCOMPARE(long(editor.styleGetBack(32)), bgr(56, 56, 56));
        QCOMPARE(long(editor.styleGetFore(32)), bgr(64, 64, 64));
        QCOMPARE(long(editor.styleGetFore(5)), bgr(64, 64, 64));
        QCOMPARE(long(editor.styleGetBack(33)), bgr(56, 56, 56));
        editor.setEnabled(true);
        QCOMPARE(long(editor.styleGetFore(5)), bgr(176, 82, 121));
        QCOMPARE(long(editor.styleGetBack(32)), bgr(48, 48, 48));
    }

    void wrapFontAndHiddenCharacters()
    {
        SCodeEditor editor;
        editor.setWordWrap(SCodeEditor::WordWrap);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETWRAPMODE), 1);
        // A value that is no known mode must not turn wrapping off: the mode still reads 1.
        editor.setWordWrap(7);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETWRAPMODE), 1);
        editor.setWordWrap(SCodeEditor::NoWrap);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETWRAPMODE), 0);

        editor.setHiddenCharactersVisible(true);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETVIEWEOL), 1);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETVIEWWS), 1);
        editor.setHiddenCharactersVisible(false);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETVIEWWS), 0);

        editor.setFont(QFont("DejaVu Sans Mono", 14));
        QCOMPARE(editor.send(SCodeEditor::SCI_STYLEGETSIZE, 32), 14);
        // Lexer styles must follow the font as well, or keywords would keep their old size.
        QCOMPARE(editor.send(SCodeEditor::SCI_STYLEGETSIZE, 5), 14);
        QCOMPARE(editor.font().pointSize(), 14);

        // The overload with an argument sets Scintilla's own focus state, so the editor need not
        // be shown.
        editor.setFocus(true);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETFOCUS), 1);
        editor.setFocus();                      // QWidget's, still reachable

        // The style name is static, one for all editors.
        SCodeEditor::setStyle("Dark");
        QCOMPARE(SCodeEditor::currentStyle, QString("Dark"));
    }
};

QTEST_MAIN(TstEditorStyle)
#include "tst_editorStyle.moc"
