// The console widget with a scripted interpreter: edit zone, keys, history,
// completion, results, messages, output and the recorded script.
#include "console/qconsole.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMap>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <functional>

namespace {

// Drives a QConsole whose interpreter is replaced by a table of prepared answers, so that editing,
// history, completion and output are tested without Tcl. Keys, pastes, drops or execCommand go in;
// the console hands the command to the overridden interpretCommand, which records it and returns
// the answer. The tests then compare the document's lines, their colours, the history and the
// recorded script. Each test builds its own console, so no order between them is needed; what they
// share is the system clipboard, which is set or cleared before a check relies on it.
struct Answer {
    int code = 0;
    QString text;
};

class ScriptedConsole : public QConsole
{
public:
    // A fresh console holds the lines "Welcome" and ">>> ". In document positions "Welcome" takes
    // 0 to 6, the line break 7 and the prompt 8 to 11, so the edit zone starts at 12.
    ScriptedConsole() : QConsole(nullptr, QStringLiteral("Welcome")) { setPrompt(QStringLiteral(">>> "), true); }

    // A command missing from the map gets a default Answer, code 0 with empty text, so tests list
    // just the commands that fail or print something.
    QMap<QString, Answer> answers;
    QStringList interpreted;
    QStringList suggestions;
    QString suggestionPrefix;
    QString suggestedFor;
    // Runs inside interpretCommand before the answer is returned, so what it writes lands between
    // the command line and the result.
    std::function<void()> whileRunning;

    // Compares the number of opening and closing braces, which is enough for these tests: "proc p
    // {} {" has two against one and is incomplete, while the same text with a final "}" is
    // complete.
    bool isCommandComplete(const QString& command) override
    {
        return command.count(QLatin1Char('{')) == command.count(QLatin1Char('}'));
    }
    // Notes the command first, so that it is recorded whatever its code is, then runs the hook and
    // looks up the answer.
    QString interpretCommand(const QString& command, int* res) override
    {
        interpreted << command;
        if (whileRunning)
            whileRunning();
        const Answer answer = answers.value(command);
        *res = answer.code;
        // The code is stored before this call because the base class gets the same pointer and can
        // read it. The text the base returns is dropped in favour of the prepared answer.
        QConsole::interpretCommand(command, res);
        return answer.text;
    }
    // Remembers the text it was asked about and hands back the fixed prefix and list; nothing is
    // filtered, so a test decides alone how many candidates the console sees.
    QStringList suggestCommand(const QString& cmd, QString& prefix) override
    {
        suggestedFor = cmd;
        prefix = suggestionPrefix;
        return suggestions;
    }

    // An empty last block gives an empty last entry, so a document that ends without a prompt can
    // be told from one that ends with ">>> ".
    QStringList lines() const { return toPlainText().split(QLatin1Char('\n')); }
    QString lastLine() const { return document()->lastBlock().text(); }
    QStringList historyEntries() const { return history; }
    QStringList script() const { return recordedScript; }
    void output(const QString& text, const QColor& color) { writeOutput(text, color); }
    void flush() { flushOutput(); }
    using QConsole::dragMoveEvent;
    using QConsole::dropEvent;

    // Colour of the first character of the line holding `text`.
    QColor colorOf(const QString& text) const
    {
        // The whole line must equal the text, and the search goes from the top, so the first of
        // several equal lines gives the colour.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            if (b.text() == text)
                return b.begin().fragment().charFormat().foreground().color();
        }
        // An invalid colour differs from the valid ones the tests expect, so a missing line fails
        // the comparison.
        return QColor();
    }

    void type(const QString& text) { QTest::keyClicks(this, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(this, k, m); }
    // Return runs the text only if the console finds it complete; otherwise the command goes on
    // with the next entered line.
    void enter(const QString& text)
    {
        type(text);
        key(Qt::Key_Return);
    }
    // The position counts from the start of the document, not of the line. textCursor() returns a
    // copy, so the moved cursor has to be set back; moving it without an anchor also drops a
    // selection.
    void putCursorAt(int position)
    {
        QTextCursor c = textCursor();
        c.setPosition(position);
        setTextCursor(c);
    }
};

}

class TestQConsole : public QObject
{
    Q_OBJECT

private slots:
    void startsWithWelcomeAndPrompt();
    void editZoneIsProtected();
    void homeAndShiftHome();
    void historyBrowsing();
    void multiLineCommand();
    void tabCompletion();
    void resultsAndCodes();
    void writeCommandMovesHalfTypedLine();
    void correctPathName_data();
    void correctPathName();
    void sendMessageColours_data();
    void sendMessageColours();
    void outputStreamsAndStaysAbovePrompt();
    void clipboardRespectsEditZone();
    void copyKeysInOldOutput();
    void dragAndDrop();
    void saveScript();
    void resetEmptiesHistory();
};

void TestQConsole::startsWithWelcomeAndPrompt()
{
    ScriptedConsole c;
    QCOMPARE(c.objectName(), QStringLiteral("TclConsole"));
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> "}));
    QCOMPARE(c.lineWrapMode(), QTextEdit::NoWrap);
    // The colours are read by property name, so this also checks that both names exist: an unknown
    // one would give an invalid colour.
    QCOMPARE(c.property("errorColor").value<QColor>(), QColor(Qt::red));
    QCOMPARE(c.property("warningColor").value<QColor>(), QColor(255, 128, 0));
}

void TestQConsole::editZoneIsProtected()
{
    ScriptedConsole c;
    c.show();
    // Backspace right after the prompt deletes nothing.
    c.key(Qt::Key_Backspace);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> "));

    c.type("ab");
    c.key(Qt::Key_Backspace);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> a"));

    // Typing inside earlier output goes to the end of the command line.
    c.putCursorAt(2);
    // Position 2 lies inside "Welcome", yet the "x" must land behind the "a" on the command line.
    c.type("x");
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> ax"}));

    // Backspace, delete and cut inside earlier output change nothing.
    c.putCursorAt(3);
    c.key(Qt::Key_Backspace);
    QTextCursor sel = c.textCursor();
    sel.setPosition(0);
    // Selects positions 0 to 4, the text "Welc" of the welcome line, which lies wholly outside the
    // edit zone.
    sel.setPosition(4, QTextCursor::KeepAnchor);
    c.setTextCursor(sel);
    c.del();
    c.cut();
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> ax"}));
    // The cut removed nothing from the document but still put the selected text on the clipboard,
    // as a copy does.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Welc"));
}

void TestQConsole::homeAndShiftHome()
{
    ScriptedConsole c;
    c.type("cmd");
    c.key(Qt::Key_Home);
    // Column 4 is the first one behind the four characters of ">>> ": Home stops at the start of
    // the command, not of the line.
    QCOMPARE(c.textCursor().positionInBlock(), 4);
    c.key(Qt::Key_End);
    c.key(Qt::Key_Home, Qt::ShiftModifier);
    // Shift+Home has the same limit, so the selection holds the three typed characters and no part
    // of the prompt.
    QCOMPARE(c.textCursor().selectedText(), QStringLiteral("cmd"));
    QCOMPARE(c.lastLine(), QStringLiteral(">>> cmd"));
    // A selected command can be deleted with Backspace.
    c.key(Qt::Key_Backspace);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> "));
}

void TestQConsole::historyBrowsing()
{
    ScriptedConsole c;
    c.key(Qt::Key_Up);   // empty history: nothing
    QCOMPARE(c.lastLine(), QStringLiteral(">>> "));
    c.enter("a");
    c.enter("b");
    c.enter("b");
    // Both equal commands reach the interpreter; repeats are skipped in browsing, not in running.
    QCOMPARE(c.interpreted, QStringList({"a", "b", "b"}));

    // Down right after a command shows the newest entry again.
    c.key(Qt::Key_Down);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> b"));
    c.key(Qt::Key_Down);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> b"));

    // Nothing is typed here, so Return submits the "b" recalled by the Down key. The walk below
    // then starts from a new prompt.
    c.enter("");
    const struct {
        Qt::Key key;
        const char* shown;
    } steps[] = {
        {Qt::Key_Up, ">>> b"},   // the newest
        {Qt::Key_Up, ">>> a"},   // the second b is skipped
        {Qt::Key_Up, ">>> a"},   // stays at the oldest
        {Qt::Key_Down, ">>> b"},
        {Qt::Key_Down, ">>> b"}, // never empties the line
    };
    // The steps build on each other: each key starts from the history position the one before it
    // left, so their order matters.
    for (const auto& step : steps) {
        c.key(step.key);
        QCOMPARE(c.lastLine(), QString::fromLatin1(step.shown));
    }
}

void TestQConsole::multiLineCommand()
{
    ScriptedConsole c;
    c.enter("proc p {} {");
    // After the first line there are two opening braces against one closing, so Return must not
    // run anything yet. The third entered line evens the count.
    QVERIFY(c.interpreted.isEmpty());
    c.enter("  return 1");
    c.enter("}");
    QCOMPARE(c.interpreted, QStringList({"proc p {} {\n  return 1\n}"}));
    // The interpreter got real line feeds, but the history holds a backslash and an "n" in their
    // place, which keeps a command of several lines on one line.
    QCOMPARE(c.historyEntries(), QStringList({"proc p {} {\\n  return 1\\n}"}));
    QCOMPARE(c.lastLine(), QStringLiteral(">>> "));
}

void TestQConsole::tabCompletion()
{
    ScriptedConsole c;
    // Several candidates: one line listing them, the common beginning kept.
    c.suggestions = QStringList({"string", "split"});
    c.type("s");
    c.key(Qt::Key_Tab);
    // The text to complete is passed without the prompt.
    QCOMPARE(c.suggestedFor, QStringLiteral("s"));
    QCOMPARE(c.lines().mid(1), QStringList({">>> s", "string, split", ">>> s"}));

    // One candidate completes in place, after the prefix.
    c.suggestions = QStringList({"string"});
    // The prefix and the candidate together replace the whole command line: the typed "s" gives
    // way to "lsort [" followed by "string".
    c.suggestionPrefix = "lsort [";
    c.key(Qt::Key_Tab);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> lsort [string"));

    // None: a tab character.
    c.suggestions.clear();
    c.key(Qt::Key_Tab);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> lsort [string\t"));
}

void TestQConsole::resultsAndCodes()
{
    ScriptedConsole c;
    c.answers["quiet"] = Answer{0, ""};
    c.answers["loud"] = Answer{0, "1\n2"};
    c.answers["bad"] = Answer{1, "broken"};

    // A marker value: it must survive both successful commands, since the result parameter is
    // filled for a failing one.
    QString result = "untouched";
    QCOMPARE(c.execCommand("quiet", true, true, &result), 0);
    QCOMPARE(c.execCommand("loud", true, true, &result), 0);
    QCOMPARE(result, QStringLiteral("untouched"));
    QCOMPARE(c.execCommand("bad", true, true, &result), 1);
    QCOMPARE(result, QStringLiteral("broken"));
    // The empty result of "quiet" adds no line, not even a blank one, while "1\n2" is split into
    // two lines.
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> quiet", ">>> loud", "1", "2", ">>> bad", "broken", ">>> "}));
    QCOMPARE(c.colorOf("2"), QColor(Qt::blue));
    QCOMPARE(c.colorOf("broken"), QColor(Qt::red));
    // Only the successful commands are recorded in the script.
    QCOMPARE(c.script(), QStringList({"quiet", "loud"}));
    // The history also keeps the failed command, so that it can be recalled and corrected.
    QCOMPARE(c.historyEntries(), QStringList({"quiet", "loud", "bad"}));

    // Windows paths reach the interpreter with slashes.
    c.execCommand("read C:\\data\\x.v", true, true, nullptr);
    QCOMPARE(c.interpreted.last(), QStringLiteral("read C:/data/x.v"));

    // Without a prompt the console waits for the caller.
    c.execCommand("quiet", true, false, nullptr);
    // A null QString compares equal to an empty one, so this asks for an empty last line, which
    // displayPrompt then fills.
    QCOMPARE(c.lastLine(), QString());
    c.displayPrompt();
    QCOMPARE(c.lastLine(), QStringLiteral(">>> "));
}

void TestQConsole::writeCommandMovesHalfTypedLine()
{
    ScriptedConsole c;
    QSignalSpy before(&c, &QConsole::commandWillBeExecuted);
    QSignalSpy after(&c, &QConsole::commandExecuted);
    c.type("half");
    c.execCommand("run", true, true, nullptr);
    // The unfinished text is not run or erased: it stays as an ordinary line, the command gets a
    // prompt line of its own and the new prompt is empty.
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> half", ">>> run", ">>> "}));
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(after.first().first().toString(), QStringLiteral("run"));
}

void TestQConsole::correctPathName_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("drive path") << "read C:\\data\\x.v" << "read C:/data/x.v";
    // Conversion ends at the space, even between quotes, so the backslash in "b\c" stays.
    QTest::newRow("quoted") << "open \"d:\\a b\\c\"" << "open \"d:/a b\\c\"";
    QTest::newRow("two paths") << "cp C:\\a E:\\b\\c" << "cp C:/a E:/b/c";
    QTest::newRow("in brackets") << "source [list C:\\x\\y.tcl]" << "source [list C:/x/y.tcl]";
    // "e:\" looks like a drive, but the letter belongs to the word "Time", so the "\t" must stay
    // an escape.
    QTest::newRow("tcl escape after colon") << "puts \"Time:\\t5\"" << "puts \"Time:\\t5\"";
    QTest::newRow("other backslashes") << "puts \"a\\tb\" C:\\x" << "puts \"a\\tb\" C:/x";
    QTest::newRow("no path") << "set a b\\c" << "set a b\\c";
}

void TestQConsole::correctPathName()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The string is changed in place, so "in" holds the result that is compared next.
    QConsole::correctPathName(in);
    QCOMPARE(in, out);
}

void TestQConsole::sendMessageColours_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    const QColor warning(255, 128, 0);
    QTest::newRow("error") << "Error: file missing" << QColor(Qt::red);
    // The text holds both words, and the warning colour wins over the error colour.
    QTest::newRow("warning before error") << "Error and Warning" << warning;
    QTest::newRow("info") << "info: done" << QColor(Qt::blue);
    QTest::newRow("plain") << "Loaded 3 cells" << QColor(Qt::darkGreen);
    QTest::newRow("russian error") << "Ошибка: файл" << QColor(Qt::red);
    QTest::newRow("russian warning") << "Внимание: x" << warning;
    QTest::newRow("russian info") << "Сообщение" << QColor(Qt::blue);
    // "info" occurs here in the middle of a word, so the message gets the plain colour.
    QTest::newRow("word inside another") << "Sinformation" << QColor(Qt::darkGreen);
}

void TestQConsole::sendMessageColours()
{
    QFETCH(QString, message);
    QFETCH(QColor, color);
    ScriptedConsole c;
    c.type("typed");
    c.sendMessage(message);
    // A message takes the place of the half-typed line, and the prompt below it is empty. Output
    // through writeOutput differs: it leaves the typed text alone.
    QCOMPARE(c.lines(), QStringList({"Welcome", message, ">>> "}));
    QCOMPARE(c.colorOf(message), color);
}

void TestQConsole::outputStreamsAndStaysAbovePrompt()
{
    ScriptedConsole c;
    // While a command runs, output follows the command line; writes continue
    // the open line and every line feed starts a new one.
    c.answers["run"] = Answer{0, "done"};
    // "a" leaves its line open, so the next write makes it "ab"; the lone line feed gives an empty
    // line, and "done" follows on a line of its own.
    c.whileRunning = [&c] {
        c.output("a", Qt::blue);
        c.output("b\nc\n", Qt::blue);
        c.output("\n", Qt::blue);
        c.output("err\n", Qt::red);
    };
    c.enter("run");
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> run", "ab", "c", "", "err", "done", ">>> "}));
    QCOMPARE(c.colorOf("err"), QColor(Qt::red));
    QCOMPARE(c.colorOf("c"), QColor(Qt::blue));
    // Without this the Return at the end of the test would write the same output again.
    c.whileRunning = nullptr;

    // At the prompt, output goes above it and the typed text stays.
    c.type("half");
    c.output("x", Qt::blue);
    c.output("y\nz\n", Qt::blue);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> half"));
    // The first seven lines, "Welcome" to "done", were checked above, hence mid(7). The comparison
    // is retried while events are handled, because output at the prompt may appear later than the
    // write.
    QTRY_COMPARE(c.lines().mid(7), QStringList({"xy", "z", ">>> half"}));
    c.output("w", Qt::red);
    // Forces the pending text into the document, so the next comparison needs no waiting. "z" had
    // ended with a line feed, so "w" starts a new line.
    c.flush();
    QCOMPARE(c.lines().mid(7), QStringList({"xy", "z", "w", ">>> half"}));
    c.type("!");
    c.key(Qt::Key_Return);
    QCOMPARE(c.interpreted.last(), QStringLiteral("half!"));
}

void TestQConsole::clipboardRespectsEditZone()
{
    ScriptedConsole c;
    c.show();
    QApplication::clipboard()->setText("pasted");
    c.putCursorAt(1);
    c.paste();
    // Unlike typed characters, text pasted inside earlier output is not moved to the command line:
    // it is ignored.
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> "}));
    c.key(Qt::Key_End);
    // characterCount() includes the closing paragraph separator, so the last valid cursor position
    // is one less.
    c.putCursorAt(c.document()->characterCount() - 1);
    c.paste();
    QCOMPARE(c.lastLine(), QStringLiteral(">>> pasted"));

    // Middle click pastes where it is pressed, only inside the edit zone.
    QApplication::clipboard()->setText("MID");
    // cursorRect() is given in viewport coordinates, which is why the click goes to the viewport
    // and not to the console itself.
    const QRect end = c.cursorRect();
    QTest::mouseClick(c.viewport(), Qt::MiddleButton, Qt::NoModifier, end.center());
    QCOMPARE(c.lastLine(), QStringLiteral(">>> pastedMID"));
    c.putCursorAt(0);
    QApplication::clipboard()->setText("OUT");
    QTest::mouseClick(c.viewport(), Qt::MiddleButton, Qt::NoModifier, c.cursorRect().center());
    QCOMPARE(c.lines().first(), QStringLiteral("Welcome"));
}

void TestQConsole::copyKeysInOldOutput()
{
    ScriptedConsole c;
    QTextCursor sel = c.textCursor();
    sel.setPosition(0);
    sel.setPosition(7, QTextCursor::KeepAnchor);
    c.setTextCursor(sel);
    // Pressing Ctrl on its own keeps the selection.
    c.key(Qt::Key_Control);
    QVERIFY(c.textCursor().hasSelection());
    // Emptied so that the check below cannot pass on text left by an earlier copy.
    QApplication::clipboard()->clear();
    c.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Welcome"));
    // Ctrl+X outside the edit zone copies and cuts nothing.
    QApplication::clipboard()->clear();
    c.key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Welcome"));
    // Word and line deletions leave earlier output alone.
    c.key(Qt::Key_Backspace, Qt::ControlModifier);
    c.key(Qt::Key_Delete, Qt::ControlModifier);
    c.key(Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> "}));
}

void TestQConsole::dragAndDrop()
{
    ScriptedConsole c;
    c.resize(400, 200);
    c.show();
    c.type("cmd ");
    QMimeData mime;
    mime.setText("dropped");
    // A cursor made from the document stands at position 0, in the welcome line; the console's own
    // cursor stands behind "cmd ", in the edit zone.
    const QPoint inOutput = c.cursorRect(QTextCursor(c.document())).center();
    const QPoint inZone = c.cursorRect().center();

    QDragMoveEvent overOutput(inOutput, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The handlers are called directly, without a real drag, which the using declarations in
    // ScriptedConsole make possible.
    c.dragMoveEvent(&overOutput);
    QVERIFY(!overOutput.isAccepted());
    QDragMoveEvent overZone(inZone, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    c.dragMoveEvent(&overZone);
    QVERIFY(overZone.isAccepted());

    QDropEvent outside(inOutput, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    c.dropEvent(&outside);
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> cmd "}));
    QDropEvent inside(inZone, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    c.dropEvent(&inside);
    QCOMPARE(c.lines(), QStringList({"Welcome", ">>> cmd dropped"}));
}

void TestQConsole::saveScript()
{
    ScriptedConsole c;
    c.answers["bad"] = Answer{1, "no"};
    c.enter("set a 1");
    c.enter("bad");
    c.execCommand("puts é", true, true, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("script.tcl");
    QCOMPARE(c.saveScript(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed "bad" is left out, each saved command ends with a line feed, and the "é" shows
    // that the file is written as UTF-8.
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("set a 1\nputs é\n"));
    // A folder cannot be opened as a file, and in the next line the missing parent folder is not
    // created; both give -1.
    QCOMPARE(c.saveScript(dir.path()), -1);
    QCOMPARE(c.saveScript(dir.filePath("missing/x.tcl")), -1);
}

void TestQConsole::resetEmptiesHistory()
{
    ScriptedConsole c;
    c.enter("a");
    c.reset(QString());
    QVERIFY(c.historyEntries().isEmpty());
    QVERIFY(c.script().isEmpty());
    c.displayPrompt();
    // Resetting with an empty text leaves no welcome line, so the new prompt is the whole
    // document.
    QCOMPARE(c.toPlainText(), QStringLiteral(">>> "));
    c.key(Qt::Key_Up);
    QCOMPARE(c.lastLine(), QStringLiteral(">>> "));
}

// Creates the QApplication that widgets and the clipboard need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestQConsole)
#include "tst_qconsole.moc"
