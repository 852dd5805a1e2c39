// A command typed into the main window's Tcl console that runs long: the
// window answers meanwhile (a timer fires, a menu opens, an editor takes
// keys and File > Save writes it), the console offers Stop, which ends the
// command; a quit waits for the command to end before it asks about the
// unsaved tabs; a project switch is refused while the command runs.
#include "console/LiveTcl.h"
#include "console/qtclconsole.h"
#include "consolepanel/ConsoleWidget.h"
#include "editor/SCodeEditor.h"
#include "editortabs/MainTabWidget.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "ProgramManager.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QStringList consoleLines(QtclConsole* console)
{
    return console->toPlainText().split(QLatin1Char('\n'));
}

// The lines after the last line ">>> " + `command`.
QStringList outputOf(QtclConsole* console, const QString& command)
{
    const QStringList all = consoleLines(console);
    const int at = all.lastIndexOf(">>> " + command);
    return at < 0 ? QStringList() : all.mid(at + 1);
}

QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Stops a command still running 20 s later, while it lives (a test's
// command that never ends fails the test instead of holding it).
struct Watchdog {
    QTimer timer;
    Watchdog()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] { LiveTcl::instance()->stop(); });
        timer.start(20000);
    }
};

} // namespace

class RunningCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    ProgramManager* manager = nullptr;
    ZK_GUI* gui = nullptr;
    QString project;
    QString folder;

    QtclConsole* console() const { return gui->console()->tclConsole(); }

    // Types `command` into the console; once the console shows it running,
    // `during` runs from the window's event handling inside the run. The
    // command is stopped if it is still running 20 s later.
    void typeAndWatch(const QString& command, const std::function<void()>& during)
    {
        QTimer watch;
        bool called = false;
        connect(&watch, &QTimer::timeout, [&] {
            if (called || !console()->runningBar()->isVisible())
                return;
            called = true;
            during();
        });
        watch.start(10);
        Watchdog watchdog;
        console()->setFocus();
        QTest::keyClicks(console(), command);
        QTest::keyClick(console(), Qt::Key_Return);
        QVERIFY2(called, qPrintable(command + ": never shown as running"));
    }

    void clickStop() { QTest::mouseClick(console()->stopButton(), Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        initTerrantResources();
        freshUserFolder();
        folder = tmp.filePath("demo");
        project = demoProject(folder);
        QVERIFY(!project.isEmpty());
        QVERIFY(!demoProject(tmp.filePath("other")).isEmpty());
        manager = new ProgramManager(0, nullptr);
        manager->g_startWidget->openProject(project);
        gui = manager->g_gui;
        QVERIFY(gui);
        QVERIFY(QTest::qWaitForWindowExposed(gui));
        gui->editorTabs()->openFileInTab(folder + "/src/top.v", false, 0, 0);
        QCOMPARE(gui->editorTabs()->count(), 1);
        auto* choice = gui->console()->findChild<QComboBox*>();
        QVERIFY(choice);
        choice->setFocus();
        QTest::keyClick(choice, Qt::Key_End);
        QCOMPARE(gui->console()->currentIndex(), int(ConsoleWidget::TclConsole));
        QVERIFY(console()->isVisible());
    }

    void windowAnswersWhileACommandRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("loop") << "while 1 {}";
        QTest::newRow("sleep") << "after 100000";
        QTest::newRow("counting") << "for {set i 0} {1} {incr i} {}";
    }

    void windowAnswersWhileACommandRuns()
    {
        QFETCH(QString, command);
        SCodeEditor* editor = gui->editorTabs()->getEditor(0);
        const QString path = editor->filename();
        const QByteArray before = readFile(path);
        const QString typed = QStringLiteral("// typed while %1\n").arg(QTest::currentDataTag());
        QMenu* fileMenu = gui->QMainWindow::menuBar()->actions().at(0)->menu();
        bool menuOpened = false;
        bool running = false;
        int ticks = 0;
        QScopedPointer<QTimer> tick(new QTimer);
        connect(tick.data(), &QTimer::timeout, [&] { ++ticks; });
        QByteArray saved;
        typeAndWatch(command, [&] {
            // An editor tab takes keys.
            gui->editorTabs()->setCurrentIndex(0);
            editor->setFocus();
            editor->gotoPos(editor->length());
            QTest::keyClicks(editor, typed.trimmed());
            QTest::keyClick(editor, Qt::Key_Return);
            // The File menu opens from the menu bar; its Save writes the tab.
            QMenuBar* bar = gui->QMainWindow::menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(bar->actions().at(0)).center());
            menuOpened = fileMenu->isVisible();
            QAction* save = menuAction(fileMenu, "Save");
            if (menuOpened && save)
                QTest::mouseClick(fileMenu, Qt::LeftButton, Qt::NoModifier,
                                  fileMenu->actionGeometry(save).center());
            saved = readFile(path);
            // Then a timer fires again and again while the command goes on.
            QTimer::singleShot(0, this, [&] {
                tick->start(20);
                QTimer::singleShot(400, this, [&] {
                    running = LiveTcl::instance()->isRunning();
                    clickStop();
                });
            });
        });
        QVERIFY(running);
        QVERIFY(menuOpened);
        QVERIFY2(ticks >= 4, qPrintable(QString::number(ticks)));
        QVERIFY(saved.endsWith(typed.toUtf8()));
        QCOMPARE(saved.left(before.size()), before);
        QVERIFY(!gui->editorTabs()->isModified(0));
        QCOMPARE(outputOf(console(), command), QStringList({"[ERROR]: stopped by the user", ">>> "}));
        QVERIFY(!console()->runningBar()->isVisible());
        QVERIFY(gui->isVisible());
        // The interpreter takes the next command.
        QTest::keyClicks(console(), "expr {6 * 7}");
        QTest::keyClick(console(), Qt::Key_Return);
        QCOMPARE(outputOf(console(), "expr {6 * 7}"), QStringList({"42", ">>> "}));
    }

    void projectSwitchWaitsForTheCommand()
    {
        ScriptedDialogs dialogs;
        DialogAnswer other;
        other.paths << tmp.filePath("other/demo.zkprj");
        dialogs.answers << other;   // the start page's file dialog
        dialogs.answerAll("A Tcl command is running", 0);
        QString openAfter;
        typeAndWatch("while 1 {}", [&] {
            // Open project shows the start page; Open existing project
            // there, another project.
            gui->action("aOpenProject")->trigger();
            StartWidget* start = manager->g_startWidget;
            QTest::mouseClick(start->openExistingButton(), Qt::LeftButton);
            openAfter = manager->g_programData->getProjectData()->fullPath;
            start->close();
            clickStop();
        });
        QCOMPARE(dialogs.messageTexts(),
                 QStringList({"A Tcl command is running in the console. Stop it first: the console's Stop button, "
                              "or Ctrl+C in the console."}));
        QCOMPARE(openAfter, project);
        QCOMPARE(manager->g_programData->getProjectData()->fullPath, project);
    }

    void quitWhileRunningStopsTheCommandFirst()
    {
        SCodeEditor* editor = gui->editorTabs()->getEditor(0);
        editor->append("// unsaved\n");
        editor->setModified(true);
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{2, {}, true};   // Cancel
        int askedWhileRunning = -1;
        QMetaObject::Connection ended =
            connect(LiveTcl::instance(), &LiveTcl::finished, [&] { askedWhileRunning = dialogs.requests.size(); });
        typeAndWatch("while 1 {catch {while 1 {}}}", [&] { gui->action("aQuit")->trigger(); });
        disconnect(ended);
        // The command ended with nothing asked; then Quit asked as ever.
        QCOMPARE(askedWhileRunning, 0);
        QCOMPARE(outputOf(console(), "while 1 {catch {while 1 {}}}").first(), QString("[ERROR]: stopped by the user"));
        QTRY_COMPARE(dialogs.requests.size(), 1);
        QVERIFY(dialogs.requests[0].text.contains("has been changed"));
        QVERIFY(gui->isVisible());
        QVERIFY(gui->editorTabs()->isModified(0));
    }

    // Stands only once the glob matcher takes every pattern the guard lets
    // through in bounded time: until then the command never returns.
    void globMatchEndsOrIsRefused()
    {
        const QString command = "string match [string repeat *a 30]b [string repeat a 40]";
        Watchdog watchdog;
        console()->setFocus();
        QTest::keyClicks(console(), command);
        QTest::keyClick(console(), Qt::Key_Return);
        const QStringList shown = outputOf(console(), command);
        QVERIFY2(!shown.isEmpty() && (shown.first() == "0" || shown.first().startsWith("[ERROR]: string match")),
                 qPrintable(shown.join('|')));
    }

    void cleanupTestCase()
    {
        for (int i = 0; i < gui->editorTabs()->count(); ++i)
            gui->editorTabs()->getEditor(i)->setModified(false);
        ScriptedDialogs dialogs;
        dialogs.answerAll("", 1);
        gui->close();
        dropProgram(manager);
    }
};

QTEST_MAIN(RunningCommandTest)
#include "tst_runningCommand.moc"
