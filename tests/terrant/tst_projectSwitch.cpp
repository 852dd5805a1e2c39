// Projects opened and switched as a user does: the start page and the main
// window open through one path (one load, one announcement each); a window
// added through the registry alone; every window open across a switch; a
// failed switch that keeps the open project.
#include "ProgramManager.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "editor/SCodeEditor.h"
#include "editortabs/MainTabWidget.h"
#include "flow/DesignFlowRunner.h"
#include "locale/Locale.h"
#include "panels/ProjectTreeWidget.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "toolwindows/ExternalToolWindow.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowSet.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "DialogTestSupport.h"
#include "ProcessTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

// The project model, counting the reads of project files.
class CountingProject : public ProjectData
{
public:
    CountingProject(ProgramData* data, int* loads)
        : ProjectData(data, QString())
        , loads(loads)
    {
    }
    using ProjectData::load;
    // The count goes up before the read, so a load that fails is counted as well. The
    // using-declaration above keeps the base class's other overloads of load callable, which this
    // override would otherwise hide.
    int load(const QString& path) override
    {
        ++*loads;
        return ProjectData::load(path);
    }

private:
    // Not owned. It points at the test object's counter, so the total carries on when one project
    // object replaces another.
    int* loads;
};

// A file that can't be opened gives an empty array, so a check on its content then fails instead
// of crashing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Separators become "---", so one list comparison checks the names, the order and the grouping of
// a menu.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

} // namespace

// The slots share one manager and run in the order declared, each starting from the state the last
// one left. The first ends with project a open, the third needs a and switches to b, and the
// fourth needs b.
class ProjectSwitchTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    ProgramManager* manager = nullptr;
    ProjectSession* session = nullptr;
    QString a, b;
    // Never reset, so the checks compare a running total: 1, 2, 3.
    int loads = 0;
    // What the test-only window was told.
    QStringList applied;
    int reTexted = 0;

    ZK_GUI* gui() const { return manager->g_gui; }
    QString openPath() const { return manager->g_programData->getProjectData()->fullPath; }

    // The callbacks capture this, so the test object has to outlive the registry entry and the
    // windows made from it.
    WindowEntry testEntry()
    {
        WindowEntry entry;
        entry.id = QStringLiteral("aTestWindow");
        entry.menu = WindowMenu::Tools;
        entry.position = 160;
        entry.onToolBar = true;
        entry.disabledDuringRun = true;
        // A function rather than a fixed string, so the text can be asked for again after a
        // language change.
        entry.text = [](const Locale& texts) {
            return texts.currentLanguage() == 1 ? QStringLiteral("Test window ru") : QStringLiteral("Test window");
        };
        entry.create = [this](const WindowContext& context) -> QWidget* {
            auto* window = new QWidget(context.parent, Qt::Window);
            ProjectSession* owner = context.session;
            // The project comes from the session, on every apply.
            connect(owner, &ProjectSession::aboutToClose, window, [this] { applied << QStringLiteral("closing"); });
            // applyProject is handed only the window, so the session travels with it as a
            // property. It is stored as a plain QObject pointer and cast back there.
            window->setProperty("session", QVariant::fromValue<QObject*>(owner));
            return window;
        };
        entry.updateLocale = [this](QWidget*) { ++reTexted; };
        // Logs the path the session reports at that moment, or "none" without a session or
        // project. With the "closing" entries this gives one ordered record of a switch.
        entry.applyProject = [this](QWidget* window, bool) {
            auto* owner = qobject_cast<ProjectSession*>(window->property("session").value<QObject*>());
            applied << (owner && owner->project() ? owner->project()->fullPath : QStringLiteral("none"));
        };
        return entry;
    }

private slots:
    void initTestCase()
    {
        initTerrantResources();
        freshUserFolder();
        a = demoProject(tmp.filePath("a"));
        b = demoProject(tmp.filePath("b"));
        manager = new ProgramManager(0, nullptr);
        session = manager->projectSession();
        QVERIFY(session);
        // The entry is registered before the first project is opened, so it is in place when the
        // main window is first used.
        QVERIFY(manager->windowRegistry()->add(testEntry()));
        // Set before the first open, so that load is counted too.
        manager->g_programData->setProjectFactory(
            [this](ProgramData* data) -> ProjectBase* { return new CountingProject(data, &loads); });
    }

    void startPageAndMainWindowOpenThroughOnePath()
    {
        QSignalSpy opened(session, &ProjectSession::opened);
        StartWidget* start = manager->g_startWidget;
        start->openProject(a);
        QVERIFY(gui());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(loads, 1);
        QVERIFY(!start->isVisible());

        start->openProject(a);   // the open project: nothing
        QCOMPARE(opened.count(), 1);
        QCOMPARE(loads, 1);

        ZK_GUI* window = gui();
        window->loadProject(b, false);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(loads, 2);
        QCOMPARE(openPath(), b);

        // File > Open Project, then an existing project chosen on the page.
        window->action("aOpenProject")->trigger();
        QVERIFY(start->isVisible());
        // The answers must be queued before the click, because the file dialog is asked for while
        // the click is being handled.
        ScriptedDialogs dialogs;
        DialogAnswer pick;
        pick.paths = QStringList{a};
        dialogs.answers << pick;
        start->openExistingButton()->click();
        QCOMPARE(opened.count(), 3);
        QCOMPARE(loads, 3);
        QCOMPARE(openPath(), a);
        QVERIFY(!start->isVisible());
        QVERIFY(window->isEnabled());
        QCOMPARE(gui(), window);   // every project goes to the same main window
        QCOMPARE(window->windowTitle(), QString("Project: demo"));
        // The first open has nothing to close, and opening a again adds nothing. Each of the two
        // switches then logs "closing" before the new path, which proves the old project is
        // announced as closing before the new one is applied.
        QCOMPARE(applied, (QStringList{a, "closing", b, "closing", a}));
    }

    void windowAddedThroughTheRegistryAlone()
    {
        QMenu* tools = gui()->QMainWindow::menuBar()->actions().at(5)->menu();
        QStringList expected{"Settings", "---", "Block wizard", "Icarus Verilog", "GHDL", "SDC editor",
                             "Floor Planner", "Code analysis", "Test window", "GTKWave",
                             "Icarus Verilog (iverilog)", "Varlo"};
        // Index 5 is the place after "GHDL" and before "SDC editor". The entry is expected only
        // where the program is installed.
        if (!QStandardPaths::findExecutable("cvc64").isEmpty())
            expected.insert(5, "OSS CVC");
        QCOMPARE(texts(tools->actions()), expected);
        QAction* command = gui()->action("aTestWindow");
        QVERIFY(command);
        QVERIFY(gui()->toolBars().at(3)->actions().contains(command));
        QWidget* window = gui()->registeredWindows().window("aTestWindow");
        QCOMPARE(window->parentWidget(), gui());
        command->trigger();
        QVERIFY(window->isVisible());
        window->hide();

        // Only growth is checked, so the test doesn't fix how often a language change may refresh
        // the window.
        const int before = reTexted;
        gui()->setLanguage(1);
        QCOMPARE(command->text(), QString("Test window ru"));
        QVERIFY(reTexted > before);
        // Back to the first language, since later slots match English dialog texts.
        gui()->setLanguage(0);
        QCOMPARE(command->text(), QString("Test window"));

        // A registered process disables it like the simulator commands.
        QProcess process;
        // Thirty seconds outlasts the checks below, so the five-second wait after slotStop passes
        // only if the stop really ended the process.
        process.start(QStandardPaths::findExecutable("sleep"), {"30"});
        QVERIFY(process.waitForStarted());
        gui()->flowRunner()->slotSetProcessToStop(&process);
        QVERIFY(!command->isEnabled());
        QVERIFY(!gui()->action("aRunSettings")->isEnabled());
        QVERIFY(!gui()->action("aOpenProject")->isEnabled());
        QVERIFY(gui()->action("aChipSettings")->isEnabled());
        gui()->slotStop();
        QVERIFY(process.waitForFinished(5000));
        QVERIFY(command->isEnabled());
        QVERIFY(gui()->action("aOpenProject")->isEnabled());
    }

    void everyWindowOpenAcrossASwitch()
    {
        RecordingProcessLauncher launcher;
        launcher.standInForAll = QStandardPaths::findExecutable("true");
        manager->g_programData->setProcessLauncher(&launcher);
        QCOMPARE(openPath(), a);
        // All windows are shown before the switch, so each one has to live through the change of
        // project while open.
        for (const WindowSet::Item& item : gui()->registeredWindows().items()) {
            item.window->show();
            QVERIFY2(item.window->isVisible(), qPrintable(item.entry.id));
        }

        ScriptedDialogs dialogs;
        QCOMPARE(session->open(b), ProjectSession::Opened);
        QCOMPARE(openPath(), b);

        // Each tool window runs (and closes itself), saving the project that
        // is open now; the other windows close.
        const QList<ExternalToolWindow*> tools = gui()->toolWindows();
        QCOMPARE(tools.size(), 3);
        for (ExternalToolWindow* tool : tools) {
            // With the file removed first, finding it again proves that this tool's run saved it.
            // A copy left by the previous tool can't pass the check.
            QFile::remove(b);
            tool->runButton()->click();
            QVERIFY(!tool->isVisible());
            // Keeps the event loop running until the count drops to zero, as the end of a process
            // is reported through events.
            QTRY_COMPARE(tool->runningProcesses(), 0);
            QVERIFY2(readFile(b).contains("project_name=demo"), "the open project was saved");
        }
        QCOMPARE(launcher.calls.size(), 2);
        dialogs.answerAll("Tool paths have been changed.", 1);   // "No" to keeping changed options
        for (const WindowSet::Item& item : gui()->registeredWindows().items())
            item.window->close();
        // A second pass after all the closes, so a window brought back by another one closing
        // would be noticed.
        for (const WindowSet::Item& item : gui()->registeredWindows().items())
            QVERIFY2(!item.window->isVisible(), qPrintable(item.entry.id));
        QVERIFY(gui()->isEnabled());
        // The launcher is local to this slot, so the pointer is cleared before it goes out of
        // scope.
        manager->g_programData->setProcessLauncher(nullptr);
    }

    void failedSwitchKeepsTheOpenProject()
    {
        // The pointer is kept, not just the path: after the failure the very same object must
        // still be open, not a reloaded copy.
        ProjectBase* before = manager->g_programData->getProjectData();
        QCOMPARE(before->fullPath, b);
        const QString top = tmp.filePath("b/src/top.v");
        gui()->editorTabs()->openFileInTab(top, false, -1, -1);
        SCodeEditor* editor = gui()->editorTabs()->getEditor(gui()->editorTabs()->currentIndex());
        editor->append("// unsaved edit\n");
        editor->setModified(true);
        const QString treeTop = gui()->projectTreePanel()->topLevelItem(0)->text(0);

        // A project file cut in half.
        const QString broken = tmp.filePath("broken/demo.zkprj");
        QDir().mkpath(tmp.filePath("broken"));
        // Cut from a valid project, so the file starts out well formed and then breaks off. A file
        // of 101 bytes would keep its first 50.
        const QByteArray whole = readFile(a);
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() / 2));
        // Closing flushes the bytes to disk before the application reads them.
        file.close();

        gui()->action("aOpenProject")->trigger();
        ScriptedDialogs dialogs;
        DialogAnswer pick;
        pick.paths = QStringList{broken};
        // The file, "No" to saving the tab, OK to the error.
        dialogs.answers << pick << DialogAnswer{0, {}, true} << DialogAnswer{0, {}, true};

        manager->g_startWidget->openExistingButton()->click();

        QCOMPARE(manager->g_programData->getProjectData(), before);
        QVERIFY(gui()->isVisible());
        QCOMPARE(gui()->projectTreePanel()->topLevelItem(0)->text(0), treeTop);
        QVERIFY(gui()->editorTabs()->isModified(gui()->editorTabs()->currentIndex()));
        QVERIFY(editor->text().contains("// unsaved edit"));
        // The failed open must not have written to the file it was given.
        QCOMPARE(readFile(broken), whole.left(whole.size() / 2));
        // Exactly the three scripted questions, so no further dialog appeared.
        QCOMPARE(dialogs.requests.size(), 3);
        const DialogRequest& box = dialogs.requests.last();
        QCOMPARE(box.title, QString("Error"));
        QVERIFY2(box.text.contains(broken), qPrintable(box.text));
        // The plain message with the path filled in is the shortest possible text. Anything longer
        // means a reason was added, without tying the test to its wording.
        QVERIFY(box.text.size() > QString("Can't open file: <br><b>%1</b>").arg(broken).size());   // and why
        // Clears the unsaved mark so the tab no longer calls for a save question when it is
        // closed.
        editor->setModified(false);
    }
};

// Supplies main with an application object, which the widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ProjectSwitchTest)
#include "tst_projectSwitch.moc"
