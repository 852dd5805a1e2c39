// Unsaved work kept through a kill: the real program (driven by the test's
// plugin, tests/terrant/driver) types into two file tabs, a new tab and the
// style-sheet window, or edits the SDC editor's rows, and is killed with
// SIGKILL once its copies are written. While it lives, its copies are not
// offered; once it is gone, the next start asks about them at the opening
// of the project: Later keeps them, Restore shows the work as unsaved edits
// over the files (Undo goes back to the file's text; a file changed on disk
// since is shown beside the recovered text, not replaced), Discard removes
// them. A copy that cannot be written is told once.
#include "ProgramManager.h"
#include "StartWidget.h"
#include "TerrantResources.h"
#include "ZK_GUI.h"

#include "consolepanel/ConsoleWidget.h"
#include "constraints/SdcCommand.h"
#include "editor/SCodeEditor.h"
#include "editortabs/EditorWidget.h"
#include "editortabs/MainTabWidget.h"
#include "recovery/RecoveryQuestion.h"
#include "recovery/RecoveryStore.h"
#include "sdceditor/SdcEditor.h"
#include "sdceditor/SdcEditorWindows.h"
#include "sharedwindows/StylesheetWindow.h"
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/AppSettings.h"
#include "wizards/BlockWizardWindow.h"
#include "wizards/WizardWindows.h"
#include "workspace/WindowSet.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;
using recovery::RecoveryStore;

namespace {

const QString kQuestion = QStringLiteral("An earlier run of the program ended without saving this work");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void appendTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

int tabTitled(MainTabWidget* tabs, const QString& title)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove(QLatin1Char('*')) == title)
            return i;
    return -1;
}

StylesheetWindow* styleSheetWindow(ZK_GUI* gui)
{
    return gui->settingsWindow()->appSettings()->stylesheetWindow();
}

// The program that leaves the work: the real terrant beside a copy of the
// demo configuration, the plugin driving it in `mode`.
class FirstRun
{
public:
    FirstRun(const QString& bin, const QString& mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", buildPath("/tests/terrant/driver-plugins"));
        env.insert("QT_QPA_GENERIC_PLUGINS", "terrantrecovery:" + mode);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        started = QDateTime::currentMSecsSinceEpoch();
        process.start(bin + "/terrant", QStringList());
    }
    ~FirstRun() { kill(); }

    // Its driver has typed; false when it ended or told of a box first.
    bool typed()
    {
        return QTest::qWaitFor([this] {
            out += process.readAllStandardOutput();
            return out.contains("typed\n") || out.contains("other-box") || process.state() == QProcess::NotRunning;
        }, 60000) && out.contains("typed\n") && !out.contains("other-box");
    }
    void kill()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
        killed = QDateTime::currentMSecsSinceEpoch();
    }

    QProcess process;
    QByteArray out;
    qint64 started = 0;
    qint64 killed = 0;
};

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QString project;
    QString folder;
    QString bin;
    RecoveryStore store;
    QByteArray top, counter, sdc;

    QString topPath() const { return folder + "/src/top.v"; }
    QString counterPath() const { return folder + "/src/counter.v"; }
    QString sdcPath() const { return folder + "/sdc/demo.sdc"; }

    QList<RecoveryStore::Entry> copies() const { return store.list(QStringLiteral("terrant")); }
    bool waitForCopies(int count) const
    {
        return QTest::qWaitFor([&] { return copies().size() == count; }, 20000);
    }

    // The program started again, the project opened from the start page;
    // the question (when the script answers it) asked once the opening is done.
    ProgramManager* start(ScriptedDialogs& dialogs, bool asked)
    {
        ProgramManager* program = openFromHistory(project);
        if (!program->g_gui || !QTest::qWaitForWindowExposed(program->g_gui))
            return program;
        if (asked)
            (void)QTest::qWaitFor([&] { return !dialogs.requests.isEmpty(); }, 10000);
        else
            QTest::qWait(300);
        return program;
    }

    // Closes the main window as Quit does, its questions answered No.
    void quitWithoutSaving(ProgramManager* program)
    {
        ScriptedDialogs dialogs;
        dialogs.answerAll(QStringLiteral("Style sheet has been changed"), 1); // No
        dialogs.answerAll(QStringLiteral("been changed. Do you want to save"), 0); // the tabs' box: No
        program->g_gui->action("aQuit")->trigger();
        QVERIFY(!program->g_gui->isVisible());
        dropProgram(program);
    }

private slots:
    void initTestCase()
    {
        initTerrantResources();
        freshUserFolder();
        store = RecoveryStore(recovery::defaultFolder());
        QDir(store.folder()).removeRecursively();
        folder = tmp.filePath("demo");
        project = demoProject(folder);
        QVERIFY(!project.isEmpty());
        // The demo's two sources open as tabs.
        appendTo(project, "tab_file=/opt/terrant/demo/project/src/top.v\n"
                          "tab_file=/opt/terrant/demo/project/src/counter.v\n");
        writeHistory({{"demo", "01.01.2024 10:00:00", project}});
        bin = tmp.filePath("bin");
        QVERIFY(QDir().mkpath(bin));
        // A link where the file system allows, as the program's scripts do.
        if (::link(TERRANT, QFile::encodeName(bin + "/terrant").constData()) != 0)
            QVERIFY(QFile::copy(QString::fromUtf8(TERRANT), bin + "/terrant"));
        QVERIFY(copyTree(sourcePath("/demo/configs"), tmp.filePath("configs")));
        top = readFile(topPath());
        counter = readFile(counterPath());
        sdc = readFile(sdcPath());
        QVERIFY(!top.isEmpty() && !counter.isEmpty() && !sdc.isEmpty());
    }

    // Each case starts from the demo's sources and no copy.
    void init()
    {
        QDir(store.folder()).removeRecursively();
        for (const char* file : {"/src/top.v", "/src/counter.v", "/sdc/demo.sdc"}) {
            QFile::remove(folder + file);
            QVERIFY(QFile::copy(sourcePath("/demo/project") + file, folder + file));
        }
    }
    void cleanup() { QDir(store.folder()).removeRecursively(); }

    // The editor tabs and the style-sheet window of a run that was killed.
    void workOfAKilledRunComesBack()
    {
        FirstRun run(bin, "tabs");
        QVERIFY2(run.typed(), run.out.constData());
        QVERIFY(waitForCopies(4));

        // A live program's copies are neither offered nor touched.
        {
            ScriptedDialogs dialogs;
            ProgramManager* program = start(dialogs, false);
            QVERIFY(program->g_gui);
            QVERIFY(dialogs.requests.isEmpty());
            QCOMPARE(program->g_gui->editorTabs()->count(), 2);
            QVERIFY(!program->g_gui->editorTabs()->isModified(0));
            dropProgram(program);
        }
        QCOMPARE(copies().size(), 4);
        run.kill();
        QCOMPARE(store.leftBehind(QStringLiteral("terrant")).size(), 4);
        appendTo(counterPath(), "// changed on disk\n");
        const QByteArray counterNow = readFile(counterPath());

        // Later: every copy stays, nothing changes; the question lists each
        // document with the time of its last change.
        {
            ScriptedDialogs dialogs;
            dialogs.answerAll(kQuestion, 2);
            ProgramManager* program = start(dialogs, true);
            QCOMPARE(dialogs.requests.size(), 1);
            const QString text = dialogs.requests.first().text;
            QCOMPARE(dialogs.requests.first().buttons, (QStringList{"Restore", "Discard", "Later"}));
            for (const RecoveryStore::Entry& entry : copies()) {
                QVERIFY(entry.copy.changed >= run.started && entry.copy.changed <= run.killed);
                QVERIFY2(text.contains(", last changed " + recovery::changeTime(entry.copy.changed)), qPrintable(text));
            }
            const auto item = [](const QString& document, const char* rest) {
                return QRegularExpression("<b>" + QRegularExpression::escape(document) + "</b>, last changed [0-9: -]+"
                                          + QString::fromLatin1(rest));
            };
            const QString topFile = QFileInfo(topPath()).canonicalFilePath();
            const QString counterFile = QFileInfo(counterPath()).canonicalFilePath();
            for (const QRegularExpression& listed :
                 {item(topFile, "(<br>|$)"), item("(?), an unnamed tab of project demo", "(<br>|$)"),
                  item("the style sheet", "(<br>|$)"),
                  item(counterFile, ": the file has changed on disk since; both are shown side by side")})
                QVERIFY2(text.contains(listed), qPrintable(listed.pattern() + "\n" + text));
            QCOMPARE(program->g_gui->editorTabs()->count(), 2);
            QVERIFY(!program->g_gui->editorTabs()->isModified(0));
            dropProgram(program);
        }
        QCOMPARE(store.leftBehind(QStringLiteral("terrant")).size(), 4);

        // Restore: the work as unsaved edits, the files untouched.
        ScriptedDialogs dialogs;
        dialogs.answerAll(kQuestion, 0);
        ProgramManager* program = start(dialogs, true);
        QCOMPARE(dialogs.requests.size(), 1);
        ZK_GUI* gui = program->g_gui;
        MainTabWidget* tabs = gui->editorTabs();
        QCOMPARE(tabs->count(), 4);

        const int topTab = tabs->indexOfFile(topPath());
        QVERIFY(topTab >= 0);
        SCodeEditor* editor = tabs->getEditor(topTab);
        QVERIFY(editor->isModified());
        QCOMPARE(tabs->tabText(topTab), QString("*top.v"));
        QCOMPARE(editor->text(), QString::fromUtf8(this->top) + "\n// typed in top.v");
        QCOMPARE(readFile(topPath()), this->top);
        // Undo goes back to the file's text, Redo to the work.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(topTab).center());
        QCOMPARE(tabs->currentIndex(), topTab);
        tabs->aUndo->trigger();
        QCOMPARE(editor->text(), QString::fromUtf8(this->top));
        tabs->aRedo->trigger();
        QCOMPARE(editor->text(), QString::fromUtf8(this->top) + "\n// typed in top.v");

        // The file changed on disk: shown as it is, the work beside it.
        const int counterTab = tabs->indexOfFile(counterPath());
        QVERIFY(counterTab >= 0);
        QVERIFY(!tabs->isModified(counterTab));
        QCOMPARE(tabs->getEditor(counterTab)->text(), QString::fromUtf8(counterNow));
        QCOMPARE(readFile(counterPath()), counterNow);
        const int beside = tabTitled(tabs, "counter.v (recovered)");
        QVERIFY(beside >= 0);
        QVERIFY(tabs->isModified(beside));
        QVERIFY(tabs->getEditor(beside)->filename().isEmpty());
        QCOMPARE(tabs->getEditor(beside)->text(), QString::fromUtf8(this->counter) + "\n// typed in counter.v");

        const int unnamed = tabTitled(tabs, "(?)");
        QVERIFY(unnamed >= 0);
        QVERIFY(tabs->isModified(unnamed));
        QCOMPARE(tabs->getEditor(unnamed)->text(), QString("typed in a new tab"));

        StylesheetWindow* sheet = styleSheetWindow(gui);
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->codeEditor()->isModified());
        QCOMPARE(sheet->sheetText(), qApp->styleSheet() + "\n/* typed in the style sheet */");

        // The copies are this program's now; a save removes its document's.
        QCOMPARE(copies().size(), 4);
        QVERIFY(store.leftBehind(QStringLiteral("terrant")).isEmpty());
        // (A save saves every tab: the two without a file ask for a name,
        // which is not given.)
        dialogs.answerAll(QStringLiteral("Save As"), DialogAnswer{});
        tabs->aSave->trigger();
        QCOMPARE(readFile(topPath()), this->top + "\n// typed in top.v");
        QVERIFY(waitForCopies(3));
        QCOMPARE(dialogs.messageTexts().size(), 1);

        // Closed without saving: the copies go with their documents.
        quitWithoutSaving(program);
        QVERIFY(waitForCopies(0));
        QCOMPARE(readFile(counterPath()), counterNow);
    }

    // The SDC editor's rows of a run that was killed.
    void sdcWorkOfAKilledRunComesBack()
    {
        FirstRun run(bin, "sdc");
        QVERIFY2(run.typed(), run.out.constData());
        QVERIFY(waitForCopies(1));
        run.kill();

        ScriptedDialogs dialogs;
        dialogs.answerAll(kQuestion, 0);
        ProgramManager* program = start(dialogs, true);
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY(dialogs.requests.first().text.contains(
            "<b>" + QFileInfo(sdcPath()).canonicalFilePath() + " in the SDC editor</b>, last changed "));
        auto* window = program->g_gui->registeredWindows().window<SdcEditor>(QLatin1String(kSdcEditorWindowId));
        QVERIFY(window->isVisible());
        QVERIFY(window->isFileChanged());
        QCOMPARE(window->filePath(), sdcPath());
        QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 0);
        QCOMPARE(window->document().rowCount(SdcCommand::SetInputDelay), 1);
        QCOMPARE(readFile(sdcPath()), sdc);
        QCOMPARE(copies().size(), 1);

        // Its window closed with No: the edits and the copy go.
        {
            ScriptedDialogs no;
            no.answerAll(QStringLiteral("Do you want to save file?"), 1);
            window->close();
        }
        QVERIFY(!window->isVisible());
        QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 1);
        QVERIFY(waitForCopies(0));
        QCOMPARE(readFile(sdcPath()), sdc);
        dropProgram(program);
    }

    // A copy that a process left as it ended: Discard removes it, unread.
    void discardRemovesTheCopies()
    {
        QString reason;
        QVERIFY(store.prepare(&reason));
        const pid_t child = ::fork();
        if (child == 0) {
            recovery::RecoveryCopy copy;
            copy.program = QStringLiteral("terrant");
            copy.owner = filesafety::thisProcess();
            copy.kind = QStringLiteral("editor");
            copy.path = QFileInfo(topPath()).canonicalFilePath();
            copy.project = project;
            copy.base = recovery::baseOf(top);
            copy.changed = QDateTime::currentMSecsSinceEpoch();
            copy.content = "discarded";
            ::_exit(store.write(RecoveryStore::copyName(copy.program, copy.owner, 1), copy, nullptr) ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        QCOMPARE(status, 0);
        QCOMPARE(store.leftBehind(QStringLiteral("terrant")).size(), 1);

        ScriptedDialogs dialogs;
        dialogs.answerAll(kQuestion, 1);
        ProgramManager* program = start(dialogs, true);
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY(copies().isEmpty());
        MainTabWidget* tabs = program->g_gui->editorTabs();
        QCOMPARE(tabs->count(), 2);
        QVERIFY(!tabs->isModified(tabs->indexOfFile(topPath())));
        QCOMPARE(readFile(topPath()), top);
        dropProgram(program);

        // Nothing is left to ask about.
        ScriptedDialogs none;
        dropProgram(start(none, false));
        QVERIFY(none.requests.isEmpty());
    }

    // Two ended processes each left a block wizard's cell: Restore shows
    // one in the wizard and the other beside it, in a tab of its own; both
    // copies are this program's now, neither is lost.
    void twoBlockCellsOfEndedRunsBothComeBack()
    {
        QString reason;
        QVERIFY(store.prepare(&reason));
        for (const char* name : {"first_cell", "second_cell"}) {
            const pid_t child = ::fork();
            if (child == 0) {
                recovery::RecoveryCopy copy;
                copy.program = QStringLiteral("terrant");
                copy.owner = filesafety::thisProcess();
                copy.kind = QStringLiteral("blockcell");
                copy.title = QString::fromLatin1(name);
                copy.project = project;
                copy.changed = QDateTime::currentMSecsSinceEpoch();
                copy.content = QByteArray("page\t0\nname\t") + name + '\n';
                ::_exit(store.write(RecoveryStore::copyName(copy.program, copy.owner, 1), copy, nullptr) ? 0 : 1);
            }
            int status = -1;
            ::waitpid(child, &status, 0);
            QCOMPARE(status, 0);
        }
        QCOMPARE(store.leftBehind(QStringLiteral("terrant")).size(), 2);

        ScriptedDialogs dialogs;
        dialogs.answerAll(kQuestion, 0);
        ProgramManager* program = start(dialogs, true);
        QCOMPARE(dialogs.requests.size(), 1);
        auto* wizard =
            program->g_gui->registeredWindows().window<BlockWizardWindow>(QLatin1String(kBlockWizardWindowId));
        QVERIFY(wizard->isVisible());
        const QString shown = wizard->nameField()->text();
        QVERIFY2(shown == "first_cell" || shown == "second_cell", qPrintable(shown));
        const QString other = shown == "first_cell" ? "second_cell" : "first_cell";
        MainTabWidget* tabs = program->g_gui->editorTabs();
        const int beside = tabTitled(tabs, other + " (recovered)");
        QVERIFY(beside >= 0);
        QVERIFY(tabs->isModified(beside));
        QCOMPARE(tabs->getEditor(beside)->text(), "page\t0\nname\t" + other + "\n");
        QVERIFY(waitForCopies(2));
        QVERIFY(store.leftBehind(QStringLiteral("terrant")).isEmpty());
        wizard->close();
        dialogs.answerAll(QStringLiteral("File has been modified. Save the changes?"), 1); // No
        tabs->closeTab(beside, false);
        QVERIFY(waitForCopies(0));
        dropProgram(program);
    }

    // Where no copy can be written the status bar and the Output panel say
    // so once; the editing goes on.
    void copyThatCannotBeWrittenIsToldOnce()
    {
        QVERIFY(QDir().mkpath(QFileInfo(store.folder()).absolutePath()));
        {
            QFile blocker(store.folder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        ScriptedDialogs dialogs;
        ProgramManager* program = start(dialogs, false);
        ZK_GUI* gui = program->g_gui;
        SCodeEditor* editor = gui->editorTabs()->getEditor(0);
        const QString said =
            "Unsaved work cannot be kept in " + store.folder() + " (it is no folder): a crash would lose it. "
            "Editing goes on; save your work.";
        for (const char* typed : {"// one", "// two"}) {
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(editor, typed);
            QTest::qWait(2600);
        }
        QVERIFY(QTest::qWaitFor([&] { return gui->QMainWindow::statusBar()->currentMessage() == said; }, 5000));
        QCOMPARE(gui->console()->output()->text().count(said), 1);
        QVERIFY(editor->text().endsWith("// one// two"));
        QVERIFY(dialogs.requests.isEmpty());

        // Once the folder can be made the copy follows.
        QVERIFY(QFile::remove(store.folder()));
        QTest::keyClicks(editor, "// three");
        QVERIFY(waitForCopies(1));
        quitWithoutSaving(program);
        QVERIFY(waitForCopies(0));
    }
};

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
