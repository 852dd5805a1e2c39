// The external tool window: console protocol of a run, argument lists of
// Run and Clean Run, program and folder choice, option boxes and the close
// question.

#include "ToolWindowsFixture.h"

#include "config/ExternalToolData.h"
#include "config/ToolOption.h"
#include "options/ToolOptionWidget.h"
#include "toolwindows/ExternalToolWindow.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Four tools with different option sets. In viewer only -a is marked add_to_clear_run, so a clean
// run passes that row alone. Options -b and -d share grp with -c standing between them, which
// separates file order from group order. Group grp2 has no options_group block of its own. The
// tool bare declares no options.
const char* const kConfig = R"(project C {
}
options_group grp {
    shown_name = Group B
    shown_name_rus = Группа Б
}
tool viewer {
    showing_name = Viewer
    exec = viewer
    option -a {
        type = string
        default_value = one
        default_state = 1
        add_to_clear_run = 1
    }
    option -b {
        type = string
        default_value = two
        default_state = 1
        option_group = grp
    }
    option -c {
        type = single
        default_state = 1
        option_group = grp2
    }
    option -d {
        type = string
        default_value = dd
        default_state = 1
        option_group = grp
    }
}
tool bare {
    showing_name = Bare
    exec = bare
}
tool yosys {
    showing_name = Yosys
    exec = yosys
    option -p {
        type = string
        default_value = help
        default_state = 1
    }
}
tool iverilog {
    showing_name = Icarus
    exec = iverilog
    option source {
        type = string
        without_signature = 1
        default_value = /nonexistent.v
        default_state = 1
    }
}
)";

// What a full run of viewer hands to the process. Signature and value are separate elements, and
// -c, of type single, adds its signature only. The order is that of the configuration, so -d comes
// after -c although it shares a group with -b.
const QStringList kAllArguments = {"-a", "one", "-b", "two", "-c", "-d", "dd"};

// The tool window of the fixture's tool `name`, with the messages it sends.
struct ToolRun {
    // Finds the tool by name and opens its window over main. The fixture has to outlive this
    // object, since the window works on the fixture's data; the tests declare the fixture first
    // for that reason.
    explicit ToolRun(ToolWindowsFixture& fixture, const QString& name)
    {
        // The loop runs to the end, so the last tool of that name would win. With no match tool
        // stays null, and the tests would dereference it, so name must be one from the
        // configuration in use.
        for (ExternalToolData* candidate : fixture.data->__getToolsData()) {
            if (candidate->name == name)
                tool = candidate;
        }
        window = std::make_unique<ExternalToolWindow>(tool, fixture.data.get(), &main);
        // The lambda holds this, so a ToolRun must stay where it was built and may not be copied
        // or moved. Messages sent during the window's construction are not recorded.
        QObject::connect(window.get(), &ExternalToolWindow::signalMessageSent,
                         [this](const QString& text) { messages << text; });
    }

    // Waits for the end message of a run.
    bool finished() const
    {
        // Looks first and waits afterwards, in steps of 20 ms up to 20 seconds. qWait runs the
        // event loop, and without it neither the output nor the end of the process would reach the
        // window.
        for (int waited = 0; waited < 20000; waited += 20) {
            for (const QString& m : messages) {
                // Both conditions are needed. The start message "Viewer -- [STARTING]" also
                // contains " -- [" but has no leading line break, while "\nViewer -- [OK]\n\n" has
                // one. The "File not found" message has none either, so a run that never starts is
                // not reported as finished.
                if (m.startsWith(QLatin1Char('\n')) && m.contains(QStringLiteral(" -- [")))
                    return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

    // Gives the row whose option has this signature, or null. Most callers use the result at once,
    // so the signature must be declared for the tool in the configuration.
    ToolOptionWidget* row(const QString& signature) const
    {
        for (ToolOptionWidget* r : window->optionRows()) {
            if (r->getToolOption()->signature == signature)
                return r;
        }
        return nullptr;
    }

    // Stands for the main window. It is disabled while the tool window is shown, and tests read
    // isEnabled() to see that. It is declared before window and so destroyed after it; a parent
    // destroyed first would delete its child, and the unique_ptr would delete it again.
    QWidget main;
    ExternalToolData* tool = nullptr;
    std::unique_ptr<ExternalToolWindow> window;
    // Messages in the order they were sent. finished() searches the whole list, so it has to be
    // cleared between two runs of one window.
    QStringList messages;
};

} // namespace

// Each test builds its own installation and a ToolRun on top of it. Most replace the tool's exec
// with a small shell script, start the window's slots directly, wait in finished() and then
// compare two records: the launcher's calls, with program and arguments, and the messages sent to
// the console.
class TestExternalToolWindow : public QObject
{
    Q_OBJECT

private slots:
    void consoleProtocol_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("endMessage");
        QTest::newRow("error") << 3 << "\nViewer -- [ERROR]\n\nCode: 3\n";
        QTest::newRow("ok") << 0 << "\nViewer -- [OK]\n\n";
        // A Unix exit status keeps only eight bits, so a script cannot return 62097: 62097 - 242 *
        // 256 = 145. The window then sees an ordinary error with code 145, not the stop code that
        // processEndCodes() delivers whole.
        QTest::newRow("stopped code") << 62097 % 256 << "\nViewer -- [ERROR]\n\nCode: 145\n";
    }

    // Follows one run from start to end message. The first message names program and arguments,
    // the middle ones carry output with the tool's name in front, and the last gives the result,
    // with a code only on failure.
    void consoleProtocol()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, endMessage);
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        // The doubled backslashes leave \n for the shell's printf, which prints the two lines a
        // and b. The exit code fills %1, giving "exit 3" in the first row.
        run.tool->exec = fixture.script(QStringLiteral("viewer.sh"),
                                        QStringLiteral("printf 'a\\nb\\n'\nexit %1\n").arg(exitCode));
        run.window->slotStart();
        QVERIFY(run.finished());

        QCOMPARE(fixture.launcher.calls.size(), 1);
        QCOMPARE(fixture.launcher.calls.first().program, run.tool->exec);
        QCOMPARE(fixture.launcher.calls.first().arguments, kAllArguments);
        // Start, output and end make at least three messages. The check comes before first(),
        // mid() and last(), which rely on them.
        QVERIFY(run.messages.size() >= 3);
        // The message shows one row per line, "-a one", while the process received "-a" and "one"
        // as two arguments.
        QCOMPARE(run.messages.first(), QStringLiteral("Viewer -- [STARTING]\nProgram: %1\nArguments: \n"
                                                      "-a one\n-b two\n-c\n-d dd\n")
                                           .arg(run.tool->exec));
        // Everything between the first and last message is joined, so the result is the same
        // whether the two output lines arrive in one message or in two.
        QCOMPARE(run.messages.mid(1, run.messages.size() - 2).join(QLatin1Char('\n')),
                 QStringLiteral("Viewer: a\nViewer: b"));
        QCOMPARE(run.messages.last(), endMessage);
        QVERIFY(!run.window->isVisible());
    }

    // Sends the end signal from a process that was never started, because no script can exit with
    // 62097. Sender and window live in one thread, so the slot runs inside the emit and the
    // message can be compared without waiting.
    void processEndCodes()
    {
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        QProcess dummy;
        // QOverload picks the signal with code and exit status; Qt 5 also has a finished() with
        // the code alone.
        QObject::connect(&dummy, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), run.window.get(),
                         &ExternalToolWindow::slotProcessFinished);
        emit dummy.finished(62097, QProcess::NormalExit);
        QCOMPARE(run.messages, QStringList({"\nViewer -- [STOPPED]\n\n"}));
    }

    void outputSplitAcrossChunks()
    {
        // A line written in two pieces, a UTF-8 character cut between them, a
        // NUL byte inside a line and a last line without a line break.
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        // The octal bytes \320 and \226 are D0 96, the UTF-8 form of Ж. The sleep between them
        // makes the window read the first byte on its own, so decoding each piece separately would
        // spoil the letter.
        run.tool->exec = fixture.script(
            QStringLiteral("viewer.sh"),
            QStringLiteral("printf 'first \\320'\nsleep 0.3\nprintf '\\226 half\\nx\\000y\\nlast'\nexit 0\n"));
        run.window->slotStart();
        QVERIFY(run.finished());
        // The halves form one line with a single "Viewer: " in front, the NUL is dropped, turning
        // x\0y into xy, and the unfinished "last" is sent when the process ends.
        QCOMPARE(run.messages.mid(1, run.messages.size() - 2).join(QLatin1Char('\n')),
                 QString::fromUtf8("Viewer: first Ж half\nViewer: xy\nViewer: last"));
    }

    void cleanRunPassesOnlyMarkedRows()
    {
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        run.tool->exec = fixture.script(QStringLiteral("viewer.sh"), QStringLiteral("exit 0\n"));
        // The last row is not from the configuration: it takes additional arguments and follows
        // the four declared options.
        ToolOptionWidget* additional = run.window->optionRows().last();
        additional->setData(true, QStringLiteral("extra"));

        run.window->slotStart();
        QVERIFY(run.finished());
        // Without this, finished() would find the end message of the first run and return before
        // the clean run is over.
        run.messages.clear();
        run.window->slotCleanStart();
        QVERIFY(run.finished());

        QCOMPARE(fixture.launcher.calls.size(), 2);
        QCOMPARE(fixture.launcher.calls.at(0).arguments, kAllArguments + QStringList({"extra"}));
        // Only -a is marked for a clean run, so the additional row is left out along with -b, -c
        // and -d.
        QCOMPARE(fixture.launcher.calls.at(1).arguments, QStringList({"-a", "one"}));
        // the started message lists every row also after a clean run
        QVERIFY(run.messages.first().endsWith(QStringLiteral("Arguments: \n-a one\n-b two\n-c\n-d dd\nextra\n")));
        // This list has one string per row, "-a one", unlike the split arguments given to the
        // process.
        QCOMPARE(run.window->toClearRunStringList(true), QStringList({"-a one"}));
    }

    void rowsGroupedAndPreviewFollowsRows()
    {
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        // Four declared options and the row for additional arguments.
        QCOMPARE(run.window->optionRows().size(), 5);
        QGroupBox* grp = run.window->groupBox(QStringLiteral("grp"));
        QVERIFY(grp);
        QVERIFY(run.row(QStringLiteral("-b"))->parentWidget() == grp);
        QVERIFY(run.row(QStringLiteral("-d"))->parentWidget() == grp);
        QVERIFY(run.row(QStringLiteral("-a"))->parentWidget() != grp);
        // An empty group name yields no box; rows without a group are not gathered under a
        // nameless one.
        QVERIFY(!run.window->groupBox(QString()));

        run.window->updateLocale();
        QCOMPARE(grp->title(), QStringLiteral("Group B"));
        // No options_group block describes grp2, so its title falls back to the name used in the
        // option.
        QCOMPARE(run.window->groupBox(QStringLiteral("grp2"))->title(), QStringLiteral("grp2"));
        QCOMPARE(run.window->windowTitle(), QStringLiteral("Viewer"));
        fixture.data->setCurrentLanguage(1);
        run.window->updateLocale();
        QCOMPARE(grp->title(), QString::fromUtf8("Группа Б"));
        // The tool has no Russian name in the configuration, so its title stays the same in both
        // languages.
        QCOMPARE(run.window->windowTitle(), QStringLiteral("Viewer"));

        run.window->show();
        QCOMPARE(run.window->callStringPreview(), QStringLiteral("viewer -a one -b two -c -d dd"));
        // Switching a row off removes signature and value together from the preview, which follows
        // without an explicit update.
        run.row(QStringLiteral("-a"))->setData(false, QStringLiteral("one"));
        QCOMPARE(run.window->callStringPreview(), QStringLiteral("viewer -b two -c -d dd"));
        QVERIFY(!run.main.isEnabled());
        // "No" to the Russian "Tool paths have been changed. Save the changes?": rows back as shown
        fixture.dialogs.answerAll(QString::fromUtf8("Пути к инструментам были изменены."), 1);

        // The answer must be scripted before this call, because the question comes up inside
        // close().
        run.window->close();
        QVERIFY(run.main.isEnabled());
        QCOMPARE(run.row(QStringLiteral("-a"))->getToolOption()->state, QStringLiteral("1"));
    }

    // Only the row for additional arguments exists. While it is empty it adds nothing to either
    // list, and the preview is the bare program name without a trailing space.
    void toolWithoutOptions()
    {
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("bare"));
        QCOMPARE(run.window->optionRows().size(), 1);
        QVERIFY(run.window->toStringList(false).isEmpty());
        QVERIFY(run.window->toStringList(true).isEmpty());
        run.window->updateCallString();
        QCOMPARE(run.window->callStringPreview(), QStringLiteral("bare"));
    }

    // With direct_call set to 1, slotOpen() launches the process before it returns, so the call is
    // counted ahead of any waiting. The window stays hidden, the main window stays enabled and
    // nothing is asked.
    void directCallStartsWithoutShowing()
    {
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        run.tool->exec = fixture.script(QStringLiteral("viewer.sh"), QStringLiteral("exit 0\n"));
        run.tool->direct_call = QStringLiteral("1");
        run.window->slotOpen();
        QVERIFY(!run.window->isVisible());
        QCOMPARE(fixture.launcher.calls.size(), 1);
        QVERIFY(run.finished());
        QVERIFY(fixture.dialogs.requests.isEmpty());
        QVERIFY(run.main.isEnabled());
    }

    void programNotFound()
    {
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        run.tool->exec = QStringLiteral("no-such-tool-xyz");
        run.window->slotStart();
        // The message is there as soon as slotStart() returns. finished() would be no use here, as
        // this text has no leading line break.
        QCOMPARE(run.messages, QStringList({"Viewer -- [ERROR]: File not found: no-such-tool-xyz"}));
        run.tool->root_dir = QStringLiteral("/opt/none");
        run.window->slotCleanStart();
        // With root_dir set, the reported path is root_dir and exec joined by a slash.
        QCOMPARE(run.messages.last(), QStringLiteral("Viewer -- [ERROR]: File not found: /opt/none/no-such-tool-xyz"));
        QVERIFY(fixture.launcher.calls.isEmpty());
    }

    void programChoiceOrder()
    {
        // Run prefers the file under root_dir, Clean Run the one on PATH.
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        const QString inRoot = fixture.script(QStringLiteral("root/viewer-tool"), QStringLiteral("exit 0\n"));
        const QString onPath = fixture.script(QStringLiteral("path/viewer-tool"), QStringLiteral("exit 0\n"));
        const QByteArray path = qgetenv("PATH");
        // The script's folder goes in front of the old PATH, so a search meets this viewer-tool
        // before any other of that name.
        qputenv("PATH", QFileInfo(onPath).absolutePath().toUtf8() + ":" + path);
        run.tool->exec = QStringLiteral("viewer-tool");
        run.tool->root_dir = QFileInfo(inRoot).absolutePath();
        run.window->slotStart();
        QVERIFY(run.finished());
        run.messages.clear();
        run.window->slotCleanStart();
        QVERIFY(run.finished());
        qputenv("PATH", path);
        QCOMPARE(fixture.launcher.calls.size(), 2);
        QCOMPARE(fixture.launcher.calls.at(0).program, inRoot);
        QCOMPARE(fixture.launcher.calls.at(1).program, onPath);
    }

    // An empty folder and a reference that cannot be resolved both leave the process in the
    // current folder; a relative one is taken from the configuration's folder, not from the
    // current one.
    void workingFolder_data()
    {
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<QString>("expected"); // relative to the configuration folder; "." = current folder
        QTest::newRow("none") << "" << ".";
        QTest::newRow("relative") << "work" << "work";
        QTest::newRow("unresolved reference") << "$no_such_variable" << ".";
    }

    void workingFolder()
    {
        QFETCH(QString, workingDir);
        QFETCH(QString, expected);
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        ToolRun run(fixture, QStringLiteral("viewer"));
        // The folder must exist before the run, both for the process to start in it and for
        // canonicalFilePath(), which returns an empty string for a missing path.
        QDir().mkpath(run.tool->configDir + QStringLiteral("/work"));
        run.tool->exec = fixture.script(QStringLiteral("viewer.sh"), QStringLiteral("pwd\n"));
        run.tool->working_dir = workingDir;
        run.window->slotStart();
        QVERIFY(run.finished());
        const QString folder = expected == QLatin1String(".") ? QDir::currentPath()
                                                              : run.tool->configDir + QLatin1Char('/') + expected;
        // Message 0 is the start message, so message 1 holds the line printed by pwd. The expected
        // path has its symbolic links resolved.
        QCOMPARE(run.messages.at(1), QStringLiteral("Viewer: ") + QFileInfo(folder).canonicalFilePath());
    }

    // Runs the installed programs in place of scripts and is skipped unless both are found. The
    // two windows share one launcher, hence first() for yosys and last() for iverilog.
    void realTools()
    {
        ToolWindowsFixture fixture(QString::fromUtf8(kConfig));
        if (QStandardPaths::findExecutable(QStringLiteral("yosys")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("iverilog")).isEmpty())
            QSKIP("yosys or iverilog missing");
        ToolRun yosys(fixture, QStringLiteral("yosys"));
        yosys.window->slotStart();
        QVERIFY(yosys.finished());
        QCOMPARE(fixture.launcher.calls.first().arguments, QStringList({"-p", "help"}));
        QCOMPARE(yosys.messages.last(), QStringLiteral("\nYosys -- [OK]\n\n"));

        ToolRun icarus(fixture, QStringLiteral("iverilog"));
        icarus.window->slotStart();
        QVERIFY(icarus.finished());
        // The option is marked without_signature, so only its value is passed and the word
        // "source" does not appear.
        QCOMPARE(fixture.launcher.calls.last().arguments, QStringList({"/nonexistent.v"}));
        QVERIFY(icarus.messages.join(QString()).contains(QStringLiteral("Icarus: /nonexistent.v: No such file")));
        QCOMPARE(icarus.messages.last(), QStringLiteral("\nIcarus -- [ERROR]\n\nCode: 1\n"));
    }

    // Closes a changed window three ways. Cancel keeps it open and leaves the project file as it
    // was, Yes writes the option into the project file, and Run closes it without a question.
    void cancelledCloseKeepsWindowAndProjectFile()
    {
        ToolWindowsFixture fixture;
        const QString projectFile = fixture.openDemoProject();
        QVERIFY(!projectFile.isEmpty());
        const QString before = ToolWindowsFixture::read(projectFile);
        ToolRun run(fixture, QStringLiteral("iverilog"));
        run.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
        ToolOptionWidget* generation = run.row(QStringLiteral("-g"));
        QVERIFY(generation);
        generation->setData(true, QStringLiteral("2005"));
        // Confirms that the row counts as changed; an unchanged window would close without asking.
        QVERIFY(generation->isDataChanged());

        // Results are button positions: 2 is Cancel here, and 0 further down is Yes.
        fixture.dialogs.answers << DialogAnswer{2, {}, true, {}};
        run.window->close();
        QCOMPARE(fixture.dialogs.requests.size(), 1);
        QCOMPARE(fixture.dialogs.requests.first().text,
                 QStringLiteral("Tool paths have been changed. \nSave the changes?"));
        QVERIFY(run.window->isVisible());
        QVERIFY(!run.main.isEnabled());
        QCOMPARE(ToolWindowsFixture::read(projectFile), before);

        fixture.dialogs.answers << DialogAnswer{0, {}, true, {}};
        run.window->close();
        QVERIFY(!run.window->isVisible());
        QVERIFY(run.main.isEnabled());
        QVERIFY(ToolWindowsFixture::read(projectFile).contains(QStringLiteral("$tool(iverilog).option(-g).value")));

        // a window closed by Run asks nothing
        run.window->show();
        run.tool->exec = QStringLiteral("no-such-tool-xyz");
        generation->setData(true, QStringLiteral("2012"));
        run.window->slotStart();
        // Still the two questions from the earlier closes, although -g was changed again and the
        // program does not exist.
        QCOMPARE(fixture.dialogs.requests.size(), 2);
        QVERIFY(!run.window->isVisible());
    }
};

// Supplies the main function with the application object that widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestExternalToolWindow)
#include "tst_externalToolWindow.moc"
