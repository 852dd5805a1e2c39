// Editing aids driven through the widget: find and replace, completion,
// auto-indentation, occurrence marking, margins, deletion, the wheel, and the
// banner and template appended to the text.
#include "editor/HeaderBanner.h"
#include "editor/SCodeEditor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

// Drives the editor widget through its public calls, key presses and wheel events, then compares
// the text, the selection and the values the widget reports. Positions are byte offsets in UTF-8,
// so a Cyrillic letter takes two; the numbers in the tables depend on this. The search tests are
// table driven: a slot ending in _data fills the rows and the slot of the same name runs once per
// row. Each test creates its own editors, and only the temporary directory for files to open is
// shared.
class TstEditorAids : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

    // Returns the path even if the file could not be written. The suffix in the name matters,
    // since it decides which keywords the opened editor offers. The directory and its files go
    // away with the test object.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = tmp.path() + "/" + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

    // Ends with an empty selection at the start, so that searches don't depend on where appending
    // left the caret.
    static void setText(SCodeEditor& editor, const QString& text)
    {
        editor.clear();
        editor.append(text);
        editor.setSel(0, 0);
    }

    // Gives the selection as "start-end" in bytes, so one comparison covers both ends; an empty
    // selection at 3 reads "3-3".
    static QString selected(const SCodeEditor& editor)
    {
        return QString::number(editor.selectionStart()) + "-" + QString::number(editor.selectionEnd());
    }

private slots:
    // In these rows the result is 2 for a match and 0 for none; without a match the selection has
    // to stay where it was.
    void findText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("selection");
        // "wire" begins at 0, 8 and 16, and the text is 23 bytes long.
        const QString t = "wire a; wire b; wire c;";
        QTest::newRow("next moves on") << t << 0 << 4 << "wire" << int(SCodeEditor::Next) << false << false << 2 << "8-12";
        QTest::newRow("next wraps to the first") << t << 16 << 20 << "wire" << int(SCodeEditor::Next) << false << false << 2 << "0-4";
        QTest::newRow("previous wraps to the last") << t << 0 << 4 << "wire" << int(SCodeEditor::Previous) << false << false << 2 << "16-20";
        QTest::newRow("previous steps back") << t << 16 << 20 << "wire" << int(SCodeEditor::Previous) << false << false << 2 << "8-12";
        // Standard starts at the selection itself and finds 8-12 again, whereas Next, with a word
        // selected, goes on to the one after it.
        QTest::newRow("standard finds the selection") << t << 8 << 12 << "wire" << int(SCodeEditor::Standard) << false << false << 2 << "8-12";
        QTest::newRow("any case") << t << 0 << 0 << "WIRE" << int(SCodeEditor::Standard) << false << false << 2 << "0-4";
        QTest::newRow("matching case") << t << 3 << 3 << "WIRE" << int(SCodeEditor::Standard) << true << false << 0 << "3-3";
        QTest::newRow("regular expression") << t << 1 << 1 << "[a-c];" << int(SCodeEditor::Next) << false << true << 2 << "5-7";
        // The "b" between word boundaries is the one at 13, after "wire a; wire ".
        QTest::newRow("word boundary") << t << 0 << 0 << "\\bb\\b" << int(SCodeEditor::Next) << false << true << 2 << "13-14";
        // The "wire" at 0 is followed by " a" and is passed over, which leaves the one at 8.
        QTest::newRow("lookahead") << t << 0 << 0 << "wire(?! a)" << int(SCodeEditor::Next) << false << true << 2 << "8-12";
        QTest::newRow("posix group") << t << 0 << 0 << "(wi)re b" << int(SCodeEditor::Standard) << false << true << 2 << "8-14";
        QTest::newRow("nothing") << t << 2 << 2 << "reg" << int(SCodeEditor::Next) << false << false << 0 << "2-2";
        QTest::newRow("empty text") << t << 2 << 2 << "" << int(SCodeEditor::Next) << false << false << 0 << "2-2";
        // The bytes before the match are 2+1+2+1+8+1 = 15, and the four letters take 8 more, so it
        // spans 15-23. With case ignored, the capitalised word at 6-14 is hit first.
        QTest::newRow("cyrillic") << QString::fromUtf8("а б Вход вход") << 0 << 0 << QString::fromUtf8("вход")
                                  << int(SCodeEditor::Next) << true << false << 2 << "15-23";
        QTest::newRow("cyrillic, any case") << QString::fromUtf8("а б Вход вход") << 0 << 0 << QString::fromUtf8("ВХОД")
                                            << int(SCodeEditor::Next) << false << false << 2 << "6-14";
        QTest::newRow("cyrillic, any case, backwards") << QString::fromUtf8("а б Вход вход") << 0 << 0
                                                       << QString::fromUtf8("ВХОД") << int(SCodeEditor::Previous)
                                                       << false << false << 2 << "15-23";
        QTest::newRow("accented, any case") << QString::fromUtf8("x café") << 0 << 0 << QString::fromUtf8("CAFÉ")
                                            << int(SCodeEditor::Standard) << false << false << 2 << "2-7";
    }

    void findText()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, what);
        QFETCH(int, mode);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, regExp);
        QFETCH(int, result);
        QFETCH(QString, selection);
        SCodeEditor editor;
        setText(editor, text);
        // The search starts from the current selection, so it must be set before the call.
        editor.setSel(selStart, selEnd);
        QCOMPARE(editor.findText(what, SCodeEditor::SearchMode(mode), caseSensitive, regExp), result);
        QCOMPARE(selected(editor), selection);
        // After a match the caret stands at its end, the place that replace() is given as its
        // start in the test further down.
        if (result)
            QCOMPARE(editor.currentPos(), editor.selectionEnd());
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<QString>("result");
        // Each of the three letters is replaced once, giving six. Inserted text must not be
        // searched again, or this row would never end.
        QTest::newRow("growing replacement") << "aaa" << "a" << "aa" << false << false << "aaaaaa";
        QTest::newRow("any case") << "Wire wire WIRE" << "wire" << "reg" << false << false << "reg reg reg";
        QTest::newRow("matching case") << "Wire wire WIRE" << "wire" << "reg" << true << false << "Wire reg WIRE";
        // "x*" matches nothing at each place and is replaced by nothing, so the text stays the
        // same and the search still has to move forward.
        QTest::newRow("empty match, empty replacement") << "abc\n" << "x*" << "" << false << true << "abc\n";
        // Three empty matches, before, between and after the letters, give three dashes. Moving on
        // by one byte instead of one character would split a two-byte letter.
        QTest::newRow("empty match, one character further") << QString::fromUtf8("бв") << "x*" << "-" << false << true
                                                             << QString::fromUtf8("-б-в-");
        QTest::newRow("tagged expression") << "a_reg b_reg" << "([a-z]+)_reg" << "\\1_q" << false << true << "a_q b_q";
        QTest::newRow("cyrillic, any case") << QString::fromUtf8("Вход вход") << QString::fromUtf8("ВХОД") << "x" << false
                                            << false << "x x";
        QTest::newRow("line ends") << "a\nb\n" << "\n" << " " << false << false << "a b ";
        QTest::newRow("empty search text") << "abc" << "" << "x" << false << false << "abc";
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, regExp);
        QFETCH(QString, result);
        SCodeEditor editor;
        setText(editor, text);
        // Drops the steps recorded while the text was set up, so that the undo below can only take
        // back the replacement.
        editor.emptyUndoBuffer();
        QElapsedTimer timer;
        timer.start();
        // The return value is 0 even when matches were replaced, so it can't be used as a count;
        // the text shows the outcome.
        QCOMPARE(editor.replaceAll(what, with, caseSensitive, regExp), 0);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(editor.text(), result);
        if (result != text) {
            editor.undo();                      // one step restores the text
            QCOMPARE(editor.text(), text);
        }
    }

    // replace() returns the position just after the inserted text, or 0 if nothing was replaced.
    // "bazz" put in at 0 ends at 4, and "q" put in at 9 ends at 10. The current match has to be
    // selected and its end passed as the start; afterwards the next match is selected, so the same
    // call can be repeated.
    void replaceOneAtATime()
    {
        SCodeEditor editor;
        setText(editor, "foo bar foo");
        editor.setSel(0, 3);
        QCOMPARE(editor.replace("foo", "bazz", false, false, true, int(editor.currentPos())), 4);
        QCOMPARE(editor.text(), QString("bazz bar foo"));
        QCOMPARE(selected(editor), QString("9-12"));   // the next match
        QCOMPARE(editor.replace("foo", "q", false, false, true, int(editor.currentPos())), 10);
        QCOMPARE(editor.text(), QString("bazz bar q"));
        // No "foo" is left, which gives 0, as does an empty search text.
        QCOMPARE(editor.replace("foo", "q", false, false, true, int(editor.currentPos())), 0);
        QCOMPARE(editor.replace("", "q", false, false, true, 0), 0);

        // A regular-expression match longer than its pattern is replaced whole.
        setText(editor, "xxxxxxxxxx;");
        editor.setSel(0, 10);
        QCOMPARE(editor.replace("x+", "y", false, true, true, 10), 1);
        QCOMPARE(editor.text(), QString("y;"));

        // A start before the pattern's length searches from the text start.
        setText(editor, "ab ab");
        QCOMPARE(editor.replace("ab", "c", false, false, false, 1), 1);
        QCOMPARE(editor.text(), QString("c ab"));
    }

    // Deleting without a selection removes a whole character.
    void removeSelectedText()
    {
        SCodeEditor editor;
        setText(editor, QString::fromUtf8("Абв"));
        editor.gotoPos(0);
        editor.removeSelectedText();
        QCOMPARE(editor.text(), QString::fromUtf8("бв"));
        // Two bytes are exactly the first letter, so here the selection path is used and one
        // letter remains.
        editor.setSel(0, 2);
        editor.removeSelectedText();
        QCOMPARE(editor.text(), QString::fromUtf8("в"));
        // There is no character after the caret at the end of the text, so the call changes
        // nothing.
        editor.gotoPos(editor.length());
        editor.removeSelectedText();
        QCOMPARE(editor.text(), QString::fromUtf8("в"));
    }

    // Return copies the leading white space of the line being left, character for character: the
    // tab and two spaces come back as a tab and two spaces, not converted. The caret lands after
    // them, so the next key continues the line. A line without indentation gives an empty new
    // line.
    void autoIndent()
    {
        SCodeEditor editor;
        setText(editor, "\t  x");
        editor.gotoPos(editor.length());
        QTest::keyClick(&editor, Qt::Key_Return);
        QCOMPARE(editor.text(), QString("\t  x\n\t  "));
        QCOMPARE(editor.currentPos(), editor.length());
        QTest::keyClick(&editor, Qt::Key_Y);
        QCOMPARE(editor.text(), QString("\t  x\n\t  y"));

        setText(editor, "x");
        editor.gotoPos(1);
        QTest::keyClick(&editor, Qt::Key_Return);
        QCOMPARE(editor.text(), QString("x\n"));
    }

    // Typing a letter offers the keywords that begin with the word before the caret. "al" matches
    // five Verilog words. The comparison respects case, so "Al" matches none and no list opens,
    // but the typed letter is still inserted.
    void completionWhileTyping()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("c.v", "a"));
        editor.gotoPos(1);
        QTest::keyClick(&editor, Qt::Key_L);
        QCOMPARE(editor.lastAutoCompletionList(), QByteArray("alias always always_comb always_ff always_latch"));
        QVERIFY(editor.autoCActive());

        SCodeEditor upper;
        upper.openFile(writeFile("u.v", "A"));
        upper.gotoPos(1);
        QTest::keyClick(&upper, Qt::Key_L);
        QCOMPARE(upper.lastAutoCompletionList(), QByteArray());
        QVERIFY(!upper.autoCActive());
        QCOMPARE(upper.text(), QString("Al"));
    }

    void completionOnCtrlSpace()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("k.v", "x "));
        editor.gotoPos(2);
        QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
        const QList<QByteArray> all = editor.lastAutoCompletionList().split(' ');
        // The lexer's sets 0 and 1 have 217 and 23 words, 240 together; the three they share are
        // offered once, which leaves 237. The list is sorted across both sets, so it starts with
        // "accept_on" although set 0 itself starts with "always".
        QCOMPARE(all.size(), 237);               // sets 0 and 1, rtran* once
        QCOMPARE(all.first(), QByteArray("accept_on"));
        QCOMPARE(all.last(), QByteArray("xor"));
        QCOMPARE(editor.text(), QString("x "));  // no character typed

        // The text is now "x endm", and only the word at the caret is used as the beginning to
        // match.
        editor.append("endm");
        editor.gotoPos(editor.length());
        QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(editor.lastAutoCompletionList(), QByteArray("endmodule"));

        // A .txt file gets no keywords, so there is nothing to offer and no list opens.
        SCodeEditor plain;
        plain.openFile(writeFile("k.txt", "x "));
        plain.gotoPos(2);
        QTest::keyClick(&plain, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(plain.lastAutoCompletionList(), QByteArray());
        QVERIFY(!plain.autoCActive());
    }

    void occurrencesOfTheSelectedWord()
    {
        SCodeEditor editor;
        editor.resize(600, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        setText(editor, QString::fromUtf8("clk CLK clk_en clk\nclk\nвход ВХОД входы\n"));
        editor.setSel(0, 3);
        editor.slotUpdateUI(0);
        // Reads indicator 1 at a byte position: 1 inside a marked occurrence, 0 elsewhere.
        const auto marked = [&](int pos) { return editor.send(SCodeEditor::SCI_INDICATORVALUEAT, 1, pos); };
        // The selected word at 0 is not marked itself. "CLK" at 4 is, since case is ignored;
        // "clk_en" at 8 is not, since only whole words count. The remaining two begin at 15 and,
        // on the next line, at 19.
        QCOMPARE(marked(0), 0);
        QCOMPARE(marked(4), 1);
        QCOMPARE(marked(8), 0);
        QCOMPARE(marked(15), 1);
        QCOMPARE(marked(19), 1);
        // The Cyrillic line starts at 23. Its first word takes 8 bytes and a space, so the
        // upper-case one begins at cyr + 9 and the longer word, which must stay unmarked, at cyr +
        // 18.
        const int cyr = int(editor.text().toUtf8().indexOf("\xd0\xb2"));
        editor.setSel(cyr, cyr + 8);
        editor.slotUpdateUI(0);
        // Marks of the earlier word have to be gone once another word is selected.
        QCOMPARE(marked(4), 0);
        QCOMPARE(marked(cyr + 9), 1);
        QCOMPARE(marked(cyr + 18), 0);
        // With nothing selected the marks are cleared as well.
        editor.setSel(2, 2);
        editor.slotUpdateUI(0);
        QCOMPARE(marked(cyr + 9), 0);
    }

    void marginsAndFolding()
    {
        SCodeEditor editor;
        editor.openFile(writeFile("m.v", "module m;\n  wire a;\nendmodule\n"));
        QCOMPARE(editor.send(SCodeEditor::SCI_GETMARGINWIDTHN, 0), 25);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETMARGINWIDTHN, 5), 15);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETMARGINWIDTHN, 1), 0);
        // The file has 3 line ends and so 4 lines; 100000 more make 100004. Margin 0 must then fit
        // that number plus 15 pixels, and is never narrower than 25.
        QByteArray many;
        for (int i = 0; i < 100000; ++i)
            many += "wire w;\n";
        editor.append(QString::fromLatin1(many));
        const int wide = QFontMetrics(editor.font()).horizontalAdvance("100004") + 15;
        QCOMPARE(int(editor.send(SCodeEditor::SCI_GETMARGINWIDTHN, 0)), qMax(wide, 25));

        editor.clear();
        editor.append("module m;\n  wire a;\nendmodule\n");
        // Fold levels are set when the text is styled. This editor is never shown, so styling is
        // requested here before the levels are read.
        editor.colourise();
        QVERIFY(editor.send(SCodeEditor::SCI_GETFOLDLEVEL, 0) & SCodeEditor::SC_FOLDLEVELHEADERFLAG);
        editor.slotMarginClicked(3, 0, 1);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETFOLDEXPANDED, 0), 1);
        editor.slotMarginClicked(3, 0, 2);
        QCOMPARE(editor.send(SCodeEditor::SCI_GETFOLDEXPANDED, 0), 0);

        // An editor built with true as its second argument keeps margin 0 at width 0, even with
        // text in it.
        SCodeEditor console(nullptr, true);
        console.append("a\nb\n");
        QCOMPARE(console.send(SCodeEditor::SCI_GETMARGINWIDTHN, 0), 0);
    }

    void wheelNeverZooms()
    {
        SCodeEditor editor;
        QWheelEvent zoom(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.viewport(), &zoom);
        // An event starts out accepted, so finding it not accepted shows that the editor passed it
        // on. The zoom level stays at 0 too.
        QVERIFY(!zoom.isAccepted());
        QCOMPARE(editor.send(SCodeEditor::SCI_GETZOOM), 0);

        // With the vertical scroll bar switched off, a plain wheel turn is passed on in the same
        // way.
        editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWheelEvent plain(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.viewport(), &plain);
        QVERIFY(!plain.isAccepted());
    }

    void bannerAndTemplateAppended()
    {
        const QDateTime clock(QDate(2025, 12, 31), QTime(23, 59, 58));
        SCodeEditor editor;
        editor.append("// top\n");
        // Both additions must reach a read-only editor, and the state must still be read-only at
        // the end.
        editor.setReadOnly(true);
        editor.addHeaderInfo(VHDL, clock);
        editor.addCodeTemplate(VHDL, QString());
        // Banner and template follow the existing text directly; the one blank line comes from the
        // template's own leading line break.
        const QString expected = "// top\n" + headerBannerLines(VHDL, clock).join(QString())
            + "\nentity Top is\nport ();\n\n\nend Top;\n";
        QCOMPARE(editor.text(), expected);
        QVERIFY(editor.text().contains("--##   Date/Time     31.12.2025 / 23:59:58"));
        QVERIFY(editor.readOnly());

        SCodeEditor tcl;
        // An unknown type has no banner and Tcl has no template, so the editor stays empty.
        tcl.addHeaderInfo(UnknownFileType, clock);
        tcl.addCodeTemplate(TCL, "x");
        QCOMPARE(tcl.text(), QString());
        tcl.addHeaderInfo(TCL);
        // Seven banner lines, each with a line break, leave an empty eighth line.
        QCOMPARE(tcl.lineCount(), 8);
    }
};

QTEST_MAIN(TstEditorAids)
#include "tst_editorAids.moc"
