// The Tcl console: evaluation in the one interpreter, its output channels, its
// three commands, completion and the busy guard. The console exists once per
// process, so every case runs on the same console, in order; the last one
// destroys it.
#include "console/qtclconsole.h"
#include "console/tclnotify.h"
#include "foundation/commandsHandler.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

namespace {

// Runs real Tcl commands through the one QtclConsole and checks what a user would see: output
// lines and their colours, error texts, prompts and completions. Commands enter through run, which
// calls execCommand, or through typeLine, which sends keys; outputOf then cuts the lines below the
// command out of the document, and tclVar looks into the interpreter itself. Console, interpreter,
// history and prompt carry over from case to case, so a case that leaves text or another prompt
// behind has to tidy up. The last case deletes the console and checks that the interpreter goes on
// without it.
QString lastLine(QtclConsole* c)
{
    return c->document()->lastBlock().text();
}

QStringList lines(QtclConsole* c)
{
    return c->toPlainText().split(QLatin1Char('\n'));
}

// The lines after the last line that starts with ">>> " + `command`.
QStringList outputOf(QtclConsole* c, const QString& command)
{
    // A line must equal the prompt plus the command completely, and the last such line counts, so
    // a repeated command gives its latest output. This works only while the prompt is ">>> ".
    const QStringList all = lines(c);
    const int at = all.lastIndexOf(">>> " + command);
    // The list without entries means that the command line was not found; a command that printed
    // nothing gives the new prompt as its one entry.
    return at < 0 ? QStringList() : all.mid(at + 1);
}

QColor colorOf(QtclConsole* c, const QString& text)
{
    // Searches from the end, so that a text printed by several cases gives the colour of its
    // latest line.
    for (QTextBlock b = c->document()->lastBlock(); b.isValid(); b = b.previous()) {
        if (b.text() == text)
            return b.begin().fragment().charFormat().foreground().color();
    }
    return QColor();
}

// Goes through the key handling, unlike run: the text is added to whatever stands at the prompt,
// and Return submits it only once it is complete.
void typeLine(QtclConsole* c, const QString& text)
{
    QTest::keyClicks(c, text);
    QTest::keyClick(c, Qt::Key_Return);
}

// Reads a global variable from the handler's interpreter. An unset variable and an empty one both
// give an empty string, so the tests set non-empty values where the difference matters.
QString tclVar(const char* name)
{
    Tcl_Interp* interp = CommandsHandler::getInstance()->tclInterp();
    const char* v = Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY);
    return v ? QString::fromUtf8(v) : QString();
}

}

class TestQtclConsole : public QObject
{
    Q_OBJECT

    QtclConsole* console = nullptr;
    // Lives as long as the test object, so files written by one case stay until the end and are
    // then removed with the folder.
    QTemporaryDir dir;

    // Returns the Tcl code, 0 for success and 1 for an error, and has the console show a new
    // prompt afterwards.
    int run(const QString& command, QString* result = nullptr)
    {
        return console->execCommand(command, true, true, result);
    }

private slots:
    void initTestCase();
    void welcomeNamesLinkedTcl();
    void everyCommandIsEvaluated();
    void exitDoesNotEnd();
    void consoleCommandsUsage_data();
    void consoleCommandsUsage();
    void historyAndSetPrompt();
    void saveScriptWritesSuccessfulCommands();
    void outputKeepsEveryWrite();
    void outputWhileWaitingAtPrompt();
    void multiLineTypedCommand();
    void busyGuard();
    void completion();
    void completionNeverEvaluates();
    void textsNestedTooDeep();
    void valuesBuiltTooDeep();
    void channelsAfterDestruction();
};

void TestQtclConsole::initTestCase()
{
    QVERIFY(dir.isValid());
    console = QtclConsole::getInstance(nullptr, "Tcl console (Tcl ver 8.5.19);\n");
    QVERIFY(console);
    // A second call returns the existing console and does not apply its other welcome text.
    QCOMPARE(QtclConsole::getInstance(nullptr, "other"), console);
    // The cases below need both event systems to work together: `after` timers must fire while
    // Qt's loop runs, and Qt timers while Tcl sits in `vwait`.
    Tcl_SetServiceMode(TCL_SERVICE_ALL);
    Qtk_InitNotifier(qApp);
    console->resize(600, 400);
    console->show();
}

void TestQtclConsole::welcomeNamesLinkedTcl()
{
    const QString version = QString::fromUtf8(Tcl_GetVar(console->getInterp(), "tcl_patchLevel", TCL_GLOBAL_ONLY));
    QVERIFY(version.startsWith("8."));
    // The console was created with a fixed version in its text, but the first line must name the
    // version of the Tcl library in use.
    QCOMPARE(lines(console).first(), QStringLiteral("Tcl console (Tcl ver %1);").arg(version));
    QCOMPARE(QtclConsole::defaultWelcomeText(), QStringLiteral("Tcl console (Tcl ver %1);\n").arg(version));
    QCOMPARE(lastLine(console), QStringLiteral(">>> "));
    QCOMPARE(console->getInterp(), CommandsHandler::getInstance()->tclInterp());
}

void TestQtclConsole::everyCommandIsEvaluated()
{
    // Lines with puts anywhere are evaluated like any other.
    QCOMPARE(run("foreach i {1 2} {puts $i}"), 0);
    QCOMPARE(outputOf(console, "foreach i {1 2} {puts $i}"), QStringList({"1", "2", ">>> "}));
    QCOMPARE(run("set x 5; puts $x"), 0);
    // The result of puts is empty and adds no line, so just the printed text stands above the new
    // prompt.
    QCOMPARE(outputOf(console, "set x 5; puts $x"), QStringList({"5", ">>> "}));
    QCOMPARE(run("puts \"quoted\""), 0);
    QCOMPARE(outputOf(console, "puts \"quoted\""), QStringList({"quoted", ">>> "}));

    QString result;
    QCOMPARE(run("expr {6*7}"), 0);
    QCOMPARE(outputOf(console, "expr {6*7}"), QStringList({"42", ">>> "}));
    QCOMPARE(colorOf(console, "42"), QColor(Qt::blue));
    QCOMPARE(run("error boom", &result), 1);
    // The prefix belongs to the text handed to the caller too, not just to the line shown in the
    // console.
    QCOMPARE(result, QStringLiteral("[ERROR]: boom"));
    QCOMPARE(colorOf(console, "[ERROR]: boom"), QColor(Qt::red));
    QCOMPARE(run("string length é", &result), 0);
    // "é" takes two bytes in UTF-8; a length of 1 shows that the command reached Tcl as one
    // character.
    QCOMPARE(outputOf(console, "string length é").first(), QStringLiteral("1"));
}

void TestQtclConsole::exitDoesNotEnd()
{
    typeLine(console, "exit");
    // Here `exit` ends up calling dbgExit, which this program does not define, so the user gets an
    // error and the process goes on.
    QCOMPARE(outputOf(console, "exit"), QStringList({"[ERROR]: invalid command name \"dbgExit\"", ">>> "}));
}

void TestQtclConsole::consoleCommandsUsage_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("usage");
    QTest::newRow("set_prompt") << "set_prompt" << "Usage: set_prompt new_prompt";
    QTest::newRow("set_prompt two") << "set_prompt a b" << "Usage: set_prompt new_prompt";
    QTest::newRow("save_script") << "save_script" << "Usage: save_script script_file_name";
    QTest::newRow("history") << "history 1" << "Usage: history";
}

void TestQtclConsole::consoleCommandsUsage()
{
    QFETCH(QString, command);
    QFETCH(QString, usage);
    QString result;
    QCOMPARE(run(command, &result), 1);
    // The usage text ends with a line feed, which is part of the result.
    QCOMPARE(result, "[ERROR]: " + usage + "\n");
}

void TestQtclConsole::historyAndSetPrompt()
{
    // Clearing empties the history as well, which is why the numbering below starts at 1 although
    // earlier cases ran commands.
    console->clear();
    console->displayPrompt();
    QCOMPARE(console->toPlainText(), QStringLiteral(">>> "));
    run("set a 1");
    run("set b 2");
    run("history");
    // The running `history` command is not part of its own listing.
    QCOMPARE(outputOf(console, "history"), QStringList({"1\tset a 1", "2\tset b 2", ">>> "}));

    // The braces keep the trailing space, which is part of the prompt.
    QCOMPARE(run("set_prompt {% }"), 0);
    QCOMPARE(lastLine(console), QStringLiteral("% "));
    QCOMPARE(console->getPrompt(), QStringLiteral("% "));
    // Puts the usual prompt back, because outputOf looks for ">>> " in the cases that follow.
    typeLine(console, "set_prompt {>>> }");
    QCOMPARE(lastLine(console), QStringLiteral(">>> "));
}

void TestQtclConsole::saveScriptWritesSuccessfulCommands()
{
    // Drops the commands recorded by earlier cases; otherwise they would be saved in front of the
    // two expected here.
    console->clear();
    console->displayPrompt();
    run("set s 1");
    run("nosuchcommand");
    run("set t \"é\"");
    const QString path = dir.filePath("script.tcl");
    QString result = "untouched";
    QCOMPARE(run("save_script " + path, &result), 0);
    QCOMPARE(outputOf(console, "save_script " + path), QStringList({">>> "}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Neither the failed command nor the running save_script is in the file.
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("set s 1\nset t \"é\"\n"));
    QCOMPARE(run("save_script " + dir.path(), &result), 1);
    QCOMPARE(result, QStringLiteral("[ERROR]: couldn't save the script to \"%1\": it is a folder").arg(dir.path()));
    // A folder the user may not write in: the system's reason.
    QCOMPARE(run("save_script /proc/no/such/script.tcl", &result), 1);
    // The reason's wording depends on the system, so only its presence is checked: the fixed
    // beginning has 65 characters, and a size above 70 leaves at least six for the reason.
    QVERIFY2(result.startsWith(QStringLiteral("[ERROR]: couldn't save the script to \"/proc/no/such/script.tcl\": "))
                 && result.size() > 70,
             qPrintable(result));
}

void TestQtclConsole::outputKeepsEveryWrite()
{
    const QString file = dir.filePath("procs.tcl");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The procedures come from a file, so the commands typed later contain no "puts" and their
    // output cannot be recognised from the command text.
    f.write("proc two {} { puts one; puts two }\n"
            "proc mixed {} { puts -nonewline first; puts second; puts third }\n");
    f.close();
    QCOMPARE(run("source " + file), 0);

    run("two");
    QCOMPARE(outputOf(console, "two"), QStringList({"one", "two", ">>> "}));
    QCOMPARE(colorOf(console, "two"), QColor(Qt::blue));
    run("mixed");
    QCOMPARE(outputOf(console, "mixed"), QStringList({"firstsecond", "third", ">>> "}));

    // Longer than the channel buffer: written in several pieces.
    run("puts [string repeat x 5000]; puts ok");
    QCOMPARE(outputOf(console, "puts [string repeat x 5000]; puts ok"),
             QStringList({QString(5000, 'x'), "ok", ">>> "}));
    // A two-byte character split between two pieces.
    const QString accents = "x" + QString(3000, QChar(0xe9));
    run("puts \"x[string repeat é 3000]\"");
    QCOMPARE(outputOf(console, "puts \"x[string repeat é 3000]\"").first(), accents);

    run("puts -nonewline a; puts b");
    QCOMPARE(outputOf(console, "puts -nonewline a; puts b"), QStringList({"ab", ">>> "}));

    run("puts stderr oops; puts fine");
    QCOMPARE(outputOf(console, "puts stderr oops; puts fine"), QStringList({"oops", "fine", ">>> "}));
    // Both streams share one sequence of lines, and the colour alone tells them apart.
    QCOMPARE(colorOf(console, "oops"), QColor(Qt::red));
    QCOMPARE(colorOf(console, "fine"), QColor(Qt::blue));
}

void TestQtclConsole::outputWhileWaitingAtPrompt()
{
    // The command itself returns at once; the text is printed 30 ms later, when "half" already
    // stands at the prompt.
    run("after 30 {puts late}");
    QTest::keyClicks(console, "half");
    QTRY_COMPARE(lines(console).mid(lines(console).size() - 2), QStringList({"late", ">>> half"}));
    // Four presses remove "half", since the next case types at the same prompt.
    QTest::keyClick(console, Qt::Key_Backspace);
    QTest::keyClick(console, Qt::Key_Backspace);
    QTest::keyClick(console, Qt::Key_Backspace);
    QTest::keyClick(console, Qt::Key_Backspace);
    QCOMPARE(lastLine(console), QStringLiteral(">>> "));
}

void TestQtclConsole::multiLineTypedCommand()
{
    typeLine(console, "proc addone {v} {");
    typeLine(console, "return [expr {$v + 1}]");
    typeLine(console, "}");
    // outputOf searches for a single line and cannot find a command typed over three, so the
    // procedure is checked by calling it.
    typeLine(console, "addone 41");
    QCOMPARE(outputOf(console, "addone 41"), QStringList({"42", ">>> "}));
}

void TestQtclConsole::busyGuard()
{
    // A command entered from a nested event loop while another evaluation
    // runs is refused with code 1; the running one then finishes normally.
    QString refused;
    // Starts at a value that is neither success nor error, so the 1 expected below must have been
    // written by the refusal.
    int refusedCode = -1;
    // Fires inside `vwait`, while the outer command is still being evaluated, and tries both ways
    // in: a direct call and typed keys.
    QTimer::singleShot(50, this, [&] {
        refused = console->interpretCommand("set never 1", &refusedCode);
        typeLine(console, "set never 2");
        // Ends the `vwait`; without it the outer command would not return. It comes last so that
        // both attempts happen during the run.
        Tcl_SetVar(console->getInterp(), "done", "1", TCL_GLOBAL_ONLY);
    });
    QCOMPARE(run("vwait ::done"), 0);
    QCOMPARE(refusedCode, 1);
    QCOMPARE(refused, QStringLiteral("Command cannot be executed!"));
    QVERIFY(lines(console).contains("Command cannot be executed!"));
    QCOMPARE(colorOf(console, "Command cannot be executed!"), QColor(Qt::red));
    // Neither the 1 nor the 2 was stored, so both refusals came before evaluation.
    QCOMPARE(tclVar("never"), QString());
    // The guard is released once the outer command has ended.
    QCOMPARE(run("set after 1"), 0);
}

void TestQtclConsole::completion()
{
    run("proc zzalpha {} {}; proc zzbeta {} {}");
    QTest::keyClicks(console, "zz");
    QTest::keyClick(console, Qt::Key_Tab);
    const QStringList all = lines(console);
    const QStringList listed = all.at(all.size() - 2).split(", ");
    // Compared as sets because the order of the candidates does not matter here.
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), QSet<QString>({"zzalpha", "zzbeta"}));
    QCOMPARE(lastLine(console), QStringLiteral(">>> zz"));
    QTest::keyClicks(console, "a");
    QTest::keyClick(console, Qt::Key_Tab);
    QCOMPARE(lastLine(console), QStringLiteral(">>> zzalpha"));
    // Runs the completed procedure, whose body is empty, and so brings back an empty prompt.
    QTest::keyClick(console, Qt::Key_Return);

    QTest::keyClicks(console, "lsort [strin");
    QTest::keyClick(console, Qt::Key_Tab);
    QCOMPARE(lastLine(console), QStringLiteral(">>> lsort [string"));
    QString prefix;
    // Just the word behind the open bracket is completed; the text before it comes back as the
    // prefix, so that the console can rebuild the line.
    QCOMPARE(console->suggestCommand("lsort [strin", prefix), QStringList({"string"}));
    QCOMPARE(prefix, QStringLiteral("lsort ["));
    QVERIFY(console->suggestCommand("nothing_like_this", prefix).isEmpty());
    // The prefix left by the call before is overwritten even when nothing is found.
    QCOMPARE(prefix, QString());
    console->clear();
    console->displayPrompt();
}

void TestQtclConsole::completionNeverEvaluates()
{
    const QString victim = dir.filePath("victim.txt");
    QFile f(victim);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The braces and brackets are unbalanced on purpose: if completion pasted the text into a Tcl
    // script, they would close its quoting early and `file delete` would run.
    const QStringList typed = {
        "x}] ; file delete " + victim + " ; list {",
        "x}] [file delete " + victim + "] {",
        "lsort [x}] ; file delete " + victim,
    };
    QString prefix;
    for (const QString& text : typed) {
        QTest::keyClicks(console, text);
        QTest::keyClick(console, Qt::Key_Tab);
        console->suggestCommand(text, prefix);
        // The file is the witness: it has to survive both the Tab key and the direct call.
        QVERIFY2(QFile::exists(victim), qPrintable(text));
        console->clear();
        console->displayPrompt();
    }
}

void TestQtclConsole::textsNestedTooDeep()
{
    // Tcl's parser would overflow the stack: refused before anything runs,
    // whether typed (its completeness is not asked of Tcl) or sourced.
    const QString deep = QStringLiteral("[").repeated(25000) + QStringLiteral("list") + QStringLiteral("]").repeated(25000);
    const QString file = dir.filePath("deep.tcl");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The harmless first line would set "sourced" if the file were evaluated up to the deep line;
    // the variable staying unset shows that the file is refused as a whole.
    f.write(("set sourced 1\nset x " + deep + "\n").toUtf8());
    f.close();
    const QString reason = QStringLiteral("brackets, braces or array indices nested more than 1000 deep (a brace counts twice)");
    // The brackets are unbalanced, yet the text counts as complete. That way Return submits it and
    // the user sees the refusal, instead of a continuation line waiting for more.
    QVERIFY(console->isCommandComplete("set x " + QStringLiteral("[").repeated(25000)));
    QString result;
    QCOMPARE(run("set typed 1; set x " + deep, &result), 1);
    QCOMPARE(result, "[ERROR]: " + reason + "; the command is not evaluated");
    QCOMPARE(tclVar("typed"), QString());
    QCOMPARE(run("source " + file, &result), 1);
    QCOMPARE(result, "[ERROR]: " + reason + "; the file is not evaluated");
    QCOMPARE(tclVar("sourced"), QString());
    QVERIFY2(tclVar("errorInfo").contains(QStringLiteral("(file \"%1\" line 2)").arg(file)),
             qPrintable(tclVar("errorInfo")));
    console->clear();
    console->displayPrompt();
}

void TestQtclConsole::valuesBuiltTooDeep()
{
    // Typed texts that build a value Tcl's parser or its regular expression
    // compiler would overflow the stack on: each command refuses it, the
    // console shows why and takes the next command.
    const QString deep = QStringLiteral("[string repeat {[} %1]");
    // arg() replaces both places marked %1 with the same depth, so the groups stay balanced around
    // the "a".
    const QString groups = QStringLiteral("[string repeat ( %1]a[string repeat ) %1]");
    // The typed text itself is short and shallow; the depth arises when Tcl evaluates `string
    // repeat`, so a check of the typed text would not find it. The second field is how the message
    // begins, up to its colon.
    const struct {
        QString typed;
        QString refusal;
    } forms[] = {
        {"catch " + deep, "catch"},
        {"eval " + deep, "eval"},
        {"subst " + deep, "subst"},
        {"uplevel #0 " + deep, "uplevel"},
        {"if 1 " + deep, "if"},
        {"if " + deep + " {}", "if"},
        {"while " + deep + " {}", "while"},
        {"proc p {} " + deep, "proc"},
        {"apply [list {} " + deep + "]", "apply"},
        {"namespace eval n " + deep, "namespace eval"},
        {"expr [string repeat {[expr } %1]1[string repeat {]} %1]", "expr"},
        {"catch [string repeat {$a(} %1]x[string repeat ) %1]", "catch"},
        {"catch [string repeat {\"[} %1]", "catch"},
        {"info complete " + deep, "info complete"},
        {"interp eval {} " + deep, "interp"},
        {"interp create kid; kid eval " + deep, "eval"},
        // Tcl's compiler of regular expressions (the program's) refuses them.
        {"regexp " + groups + " a", "couldn't compile regular expression pattern"},
        {"regsub " + groups + " a b", "couldn't compile regular expression pattern"},
        {"lsearch -regexp {a} " + groups, "couldn't compile regular expression pattern"},
        {"switch -regexp a " + groups + " {}", "couldn't compile regular expression pattern"},
        // Routes past the commands first listed: TclOO's `self`, `case`,
        // glob's braces, groups one after another.
        {"oo::class create C; set ::d " + deep + "; oo::define C {self $::d}", "self"},
        {"case a a " + deep, "case"},
        {"glob -nocomplain [string repeat \"{a,\" %1]b[string repeat \"}\" %1]", "glob"},
        {"regexp [string repeat (a) %1] [string repeat a %1]", "couldn't compile regular expression pattern"},
    };
    for (const int depth : {30000, 100000}) {
        for (const auto& form : forms) {
            const QString typed = form.typed.arg(depth);
            // Starts each form on an empty console, so the output found belongs to this round.
            console->clear();
            console->displayPrompt();
            typeLine(console, typed);
            const QStringList shown = outputOf(console, typed);
            QVERIFY2(!shown.isEmpty() && shown.first().startsWith("[ERROR]: " + form.refusal + ": "),
                     qPrintable(typed + " -> " + shown.join('|')));
            // A refusal must leave the interpreter usable, so a plain command follows each form.
            typeLine(console, "expr {6 * 7}");
            QCOMPARE(outputOf(console, "expr {6 * 7}"), QStringList({"42", ">>> "}));
            // Some forms create the interpreter "kid" or the class "C". Left in place, they would
            // make the creation fail at the second depth, before the deep value is reached; catch
            // covers the forms that create neither.
            run("catch {interp delete kid}; catch {C destroy}");
        }
    }
    console->clear();
    console->displayPrompt();
}

void TestQtclConsole::channelsAfterDestruction()
{
    // Turns null when the console is destroyed, which is how the deletion is confirmed without
    // touching the dead object.
    QPointer<QtclConsole> guard(console);
    delete console;
    console = nullptr;
    QVERIFY(!guard);
    // Asking without arguments after the deletion gives null and does not create a new console.
    QCOMPARE(QtclConsole::getInstance(), nullptr);
    // The interpreter is reached through the handler, since it outlives the console.
    Tcl_Interp* interp = CommandsHandler::getInstance()->tclInterp();
    // Writing to both channels must still succeed with no console to show the text.
    QCOMPARE(Tcl_Eval(interp, "puts gone; puts stderr gone"), TCL_OK);
    QCOMPARE(Tcl_Eval(interp, "info commands save_script"), TCL_OK);
    // `info commands` gives an empty list for an unknown name, so the console's own command went
    // away with it.
    QCOMPARE(QString::fromUtf8(Tcl_GetStringResult(interp)), QString());
}

// Qt Test runs the private slots in the order of their declaration, which the shared console
// relies on; a new case belongs before channelsAfterDestruction.
QTEST_MAIN(TestQtclConsole)
#include "tst_qtclconsole.moc"
