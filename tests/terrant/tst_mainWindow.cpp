// The main window on the offscreen platform: menus, tool bars, docks, the
// demo project applied, the console commands, re-opening and failing
// loads, the previous log, re-opened files, and the close sequence with its
// window state.
#include "consolepanel/ConsoleWidget.h"
#include "consolepanel/ErrorsWidget.h"
#include "console/qtclconsole.h"
#include "editortabs/MainTabWidget.h"
#include "options/RunSettingsWindow.h"
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/ExternalToolWindow.h"
#include "wizards/ChipSelectWindow.h"
#include "wizards/ChipSettingsWindow.h"
#include "ProgramManager.h"
#include "panels/ProjectTreeWidget.h"
#include "sdceditor/SdcEditor.h"
#include "simulation/AnalyzeSyntaxWindow.h"
#include "simulation/GhdlSettingsWindow.h"
#include "simulation/IcarusSettingsWindow.h"
#include "simulation/OssCvcSettingsWindow.h"
#include "simulation/PinPlannerSettingsWindow.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "sharedwindows/AboutWidget.h"
#include "config/KelProjectChip.h"
#include "editor/SCodeEditor.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"
#include "workspace/WindowSet.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

// Turns the actions into comparable text, with each separator read as "---". Menu and tool bar
// checks therefore cover the order and the grouping in one comparison, and a separator that moves
// fails the test just as a renamed command does.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

// Reads the console's output pane as one string, so callers can check for fragments that span line
// ends.
QString consoleText(const ZK_GUI* gui)
{
    return gui->console()->output()->text();
}

// A file that can't be opened reads as an empty array, so a check for some content in it fails at
// the caller and not here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces the whole content, or creates the file. It returns nothing because QVERIFY leaves the
// enclosing function with a bare return; a failed open marks the running test as failed, but the
// caller still goes on to its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// QtTest runs the private slots in the order they are declared, and here they share one manager,
// one main window and one demo project on disk. Later steps build on earlier ones:
// reopenFilesDropsOnlyTheMissing leaves the two tabs that the console and closing steps count, and
// closingWithNoSavesProjectAndState closes the window, so it has to stay last. Moving or skipping
// a slot can break those after it.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // Holds the demo, broken and second projects. The directory is removed with this object, so
    // nothing written below it outlasts the run.
    QTemporaryDir tmp;
    ProgramManager* manager = nullptr;
    // The window made in initTestCase. It is not updated when the last step opens another main
    // window; that step keeps the new one in its own variable.
    ZK_GUI* gui = nullptr;
    // Path of the demo's project file as demoProject returned it, while folder is the directory
    // around it, from which the log, source and constraint paths are built.
    QString project;
    QString folder;

    // Finds a menu by its position in the menu bar, from 0 for File to 6 for Help, so it works in
    // whichever language is set. The QMainWindow:: qualifier selects the base class's menuBar
    // whatever ZK_GUI declares under that name.
    QMenu* menu(int index) const { return gui->QMainWindow::menuBar()->actions().at(index)->menu(); }

private slots:
    // Resources and the user folder are prepared before the manager exists, and the window is
    // taken from g_gui after openProject. If a check fails here, QtTest runs none of the other
    // slots, so they may use gui without testing it for null.
    void initTestCase()
    {
        initTerrantResources();
        freshUserFolder();
        project = demoProject(tmp.filePath("demo"));
        folder = tmp.filePath("demo");
        manager = new ProgramManager(0, nullptr);
        manager->g_startWidget->openProject(project);
        gui = manager->g_gui;
        QVERIFY(gui);
        QVERIFY(QTest::qWaitForWindowExposed(gui));
    }

    void menusInOrder()
    {
        QCOMPARE(gui->QMainWindow::menuBar()->objectName(), QString("menuBar"));
        QCOMPARE(texts(gui->QMainWindow::menuBar()->actions()),
                 (QStringList{"File", "Edit", "View", "Project", "Run", "Tools", "Help"}));
        QCOMPARE(texts(menu(0)->actions()),
                 (QStringList{"---", "New Project", "Open Project", "Save Project", "---", "New File", "Open File",
                              "Save", "Save As", "Save All", "---", "Quit"}));
        // Compares the action objects and not their texts: the Edit menu must hold the very
        // actions of the editor tabs' own menu, in the same order.
        QCOMPARE(menu(1)->actions(), gui->editorTabs()->getEditMenu()->actions());
        // The comparison is exact, so the blank at the end of "Project Directory Explorer " is
        // part of the expected text.
        QCOMPARE(texts(menu(2)->actions()),
                 (QStringList{"Output", "Project View", "Project Directory Explorer ", "Project Hierarchy",
                              "Project Libraries", "Status Bar", "---", "File Toolbar", "Run Toolbar",
                              "Edit Toolbar", "Tools Toolbar"}));
        QCOMPARE(texts(menu(3)->actions()), (QStringList{"Show in directory", "Select Chip"}));
        // A menu shows what follows the tab character in its shortcut column. Writing the keys
        // into the text lets both of them appear, as with Ctrl+U and F5 for Run.
        QCOMPARE(texts(menu(4)->actions()),
                 (QStringList{"Run\tCtrl+U, F5", "Stop", "---", "Run settings\tCtrl+T, F4"}));
        QCOMPARE(texts(gui->runFlowMenu()->actions()),
                 (QStringList{"Run design flow", "Run logic synthesis", "Run physical synthesis"}));
        // The configured external tools follow Code analysis; the one named
        // like the simulator reads with its tool name. OSS CVC is offered
        // only where its compiler is found.
        QStringList tools{"Settings", "---", "Block wizard", "Icarus Verilog", "GHDL", "SDC editor",
                          "Floor Planner", "Code analysis", "GTKWave", "Icarus Verilog (iverilog)", "Varlo"};
        // Index 5 lies just after GHDL, counting Settings as 0 and the separator as 1. The tool
        // bar lacks those two entries, so toolBars inserts the same name at 3.
        if (!QStandardPaths::findExecutable("cvc64").isEmpty())
            tools.insert(5, "OSS CVC");
        QCOMPARE(texts(menu(5)->actions()), tools);
        // Turning the list into a set drops duplicates, so equal sizes mean that no two entries
        // read alike. This works because the list has a single "---"; a second separator would
        // make the sizes differ.
        QCOMPARE(QSet<QString>(tools.cbegin(), tools.cend()).size(), tools.size());
        QCOMPARE(texts(menu(6)->actions()),
                 (QStringList{"User manual", "Cells Library Guide", "---", "About", "About Qt"}));
    }

    void toolBars()
    {
        QStringList names, titles;
        for (QToolBar* bar : gui->toolBars()) {
            names << bar->objectName();
            titles << bar->windowTitle();
            QCOMPARE(gui->toolBarArea(bar), Qt::TopToolBarArea);
        }
        QCOMPARE(names, (QStringList{"fileToolBar", "editToolBar", "mainToolBar", "toolsToolBar"}));
        QCOMPARE(titles, (QStringList{"File Toolbar", "Edit Toolbar", "Run Toolbar", "Tools Toolbar"}));
        // Bar 2 is mainToolBar, titled Run Toolbar. Its order differs from the Run menu's: here
        // Run settings comes first.
        QCOMPARE(texts(gui->toolBars().at(2)->actions()),
                 (QStringList{"Run settings\tCtrl+T, F4", "Run\tCtrl+U, F5", "Stop"}));
        QStringList tools{"Block wizard", "Icarus Verilog", "GHDL", "SDC editor", "Floor Planner",
                          "Code analysis", "GTKWave", "Icarus Verilog (iverilog)", "Varlo"};
        if (!QStandardPaths::findExecutable("cvc64").isEmpty())
            tools.insert(3, "OSS CVC");
        QCOMPARE(texts(gui->toolBars().at(3)->actions()), tools);
        QCOMPARE(gui->QMainWindow::statusBar()->objectName(), QString("statusBar"));
    }

    // Checks the expected keys of a few commands, then that no key is claimed twice. Qt treats a
    // key shared by two enabled actions in the same context as ambiguous and triggers neither, so
    // a clash would silently disable both commands.
    void shortcutsAreUnambiguous()
    {
        QCOMPARE(gui->action("aRun")->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+U"), QKeySequence("F5")}));
        QCOMPARE(gui->action("aQuit")->shortcut(), QKeySequence("Ctrl+Q"));
        QCOMPARE(gui->action("aCloseCurrentTab")->shortcut(), QKeySequence("Ctrl+W"));
        // Every shortcut of the window belongs to one action only.
        QMap<QString, QString> owners;
        // findChildren searches the whole object tree below the window, so actions owned by its
        // panels and child windows count as well as those in the menus.
        for (QAction* a : gui->findChildren<QAction*>()) {
            for (const QKeySequence& key : a->shortcuts()) {
                const QString k = key.toString();
                QVERIFY2(!owners.contains(k), qPrintable(k + " of " + owners.value(k) + " and " + a->text()));
                owners.insert(k, a->text());
            }
        }
        // Also proves that the loop saw real shortcuts; with an empty map the uniqueness check
        // would pass without testing anything.
        QVERIFY(owners.contains("Ctrl+Shift+S"));
    }

    void docksAndTabification()
    {
        QStringList names, titles;
        for (QDockWidget* dock : gui->docks()) {
            names << dock->objectName();
            titles << dock->windowTitle();
            QVERIFY(dock->features() & QDockWidget::DockWidgetClosable);
            QVERIFY(dock->features() & QDockWidget::DockWidgetMovable);
            QVERIFY(dock->features() & QDockWidget::DockWidgetFloatable);
        }
        QCOMPARE(names, (QStringList{"projectDock", "projectExplorerDock", "projectHierarchyDock",
                                     "projectLibrariesDock", "consoleDock"}));
        QCOMPARE(titles, (QStringList{"Project View", "Project Dir Explorer", "Project hierarchy",
                                      "Project libraries", "Output"}));
        // This local hides the project field, which holds a path, until the end of the method.
        QDockWidget* project = gui->docks().at(0);
        QList<QDockWidget*> stack = gui->tabifiedDockWidgets(project);
        // tabifiedDockWidgets leaves out the dock it is asked about, so four docks in one stack
        // give 3. The loop then confirms that the other members are docks 1 to 3.
        QCOMPARE(stack.size(), 3);
        for (int i = 1; i < 4; ++i) {
            QVERIFY(stack.contains(gui->docks().at(i)));
            QCOMPARE(gui->dockWidgetArea(gui->docks().at(i)), Qt::LeftDockWidgetArea);
        }
        // A dock behind another tab has an empty visible region even though it isn't hidden, so
        // this tells which tab is in front where isHidden could not.
        QVERIFY(!project->visibleRegion().isEmpty());   // in front
        QCOMPARE(gui->dockWidgetArea(gui->docks().at(4)), Qt::BottomDockWidgetArea);
    }

    // Checks what applying the demo project does to the title, status bar, tree and commands. It
    // then sets a library guide on the chip and clears it again, because the visibility of
    // aLibraryReference is updated by applyProjectData and must follow the data both ways.
    // Clearing it also leaves the shared project as it was.
    void projectApplied()
    {
        QCOMPARE(gui->windowTitle(), QString("Project: demo"));
        QCOMPARE(gui->QMainWindow::statusBar()->currentMessage(), QString("Project Ready"));
        QVERIFY(gui->projectTreePanel()->topLevelItemCount() > 0);
        QVERIFY(gui->action("aRunFullDesignFlow")->isEnabled());   // the hdl folder has a top
        QVERIFY(!gui->action("aRunPhysicalSynthesis")->isEnabled());
        QVERIFY(!gui->action("aLibraryReference")->isVisible());   // the demo chip has no guide
        ProjectBase* data = gui->getProgramData()->getProjectData();
        data->kelProjectChip->chip_library_reference = QStringLiteral("guide.pdf");
        gui->applyProjectData(false);
        QVERIFY(gui->action("aLibraryReference")->isVisible());
        data->kelProjectChip->chip_library_reference.clear();
        gui->applyProjectData(false);
        QVERIFY(!gui->action("aLibraryReference")->isVisible());
    }

    // Runs the query commands in the program's own interpreter. The first check confirms that the
    // global zk_gui is this very window, seen as its QueryCommandsHost base.
    void queryCommandsPrintIntoTheConsole()
    {
        QCOMPARE(static_cast<QueryCommandsHost*>(gui), zk_gui);
        Tcl_Interp* interp = gui->getProgramData()->getTclInterp();
        QCOMPARE(Tcl_Eval(interp, "zk_get_project_name"), TCL_OK);
        QCOMPARE(QString(Tcl_GetStringResult(interp)), QString("demo"));
        // The expected count of 1 includes the command word itself, so "zk_get_project_dir extra",
        // with two words, is refused. The console must show both the reason and the line as it was
        // called.
        QCOMPARE(Tcl_Eval(interp, "zk_get_project_dir extra"), TCL_ERROR);
        QVERIFY(consoleText(gui).contains(
            "Error: zk_get_project_dir - wrong command arguments number. Should be 1.\nzk_get_project_dir extra "));
    }

    // Closing a dock by its own button does not touch the menu's check mark, which is brought up
    // to date when the View menu is about to show. The test follows that order: still checked
    // after the close, unchecked after aboutToShow, and then one trigger brings the dock back.
    void viewToggles()
    {
        QDockWidget* dock = gui->docks().at(0);
        QAction* toggle = gui->action("aHideProjectDock");
        dock->close();   // its own close button
        QVERIFY(toggle->isChecked());
        QMenu* view = menu(2);
        // Emits the menu's signal by name, which runs the connected slots without popping up the
        // menu.
        QMetaObject::invokeMethod(view, "aboutToShow");
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        QVERIFY(!dock->isHidden());
        QAction* status = gui->action("aHideStatusBar");
        status->trigger();
        QVERIFY(gui->QMainWindow::statusBar()->isHidden());
        status->trigger();
        QVERIFY(!gui->QMainWindow::statusBar()->isHidden());
    }

    // The project file gets a line that is no project line, so reading it again would have
    // something to trip over. An unchanged data pointer shows that the project object was not
    // replaced, and an unchanged time stamp that neither call wrote the file.
    void reopeningTheSameProjectDoesNotReadIt()
    {
        ProjectBase* before = gui->getProgramData()->getProjectData();
        const QByteArray original = readFile(project);
        writeFile(project, original + "\nnot a project line at all\n");
        // Taken after the test's own write; a stamp from before it could differ through that write
        // alone.
        const QDateTime stamp = QFileInfo(project).lastModified();
        manager->g_startWidget->openProject(project);   // the open project: nothing
        gui->loadProject(project, false);                // applied again only
        QCOMPARE(gui->getProgramData()->getProjectData(), before);
        QCOMPARE(QFileInfo(project).lastModified(), stamp);
        QCOMPARE(gui->windowTitle(), QString("Project: demo"));
        // The outside change undone: the later steps' saves meet the file
        // this program read.
        writeFile(project, original);
    }

    // Tries a file with unreadable content and then a path that doesn't exist. After both, the
    // same project object must still be in place, and after the first its path and the window
    // title are checked too.
    void failedLoadKeepsTheProject()
    {
        ProjectBase* before = gui->getProgramData()->getProjectData();
        const QString broken = tmp.filePath("broken/broken.zkprj");
        QDir().mkpath(tmp.filePath("broken"));
        // The length is given because the data begins with a zero byte; without it the constructor
        // would stop there and make an empty array. The two escapes and the seven letters make 9.
        writeFile(broken, QByteArray("\x00\x01garbage", 9));
        ScriptedDialogs dialogs;
        dialogs.answerAll("The project can't be opened: <br><b>" + broken, 0);            // OK
        dialogs.answerAll("File doesn't exist: <br><b>" + tmp.filePath("missing/none.zkprj"), 0); // OK
        gui->loadProject(broken, false);
        QCOMPARE(gui->getProgramData()->getProjectData(), before);
        QCOMPARE(before->fullPath, project);
        QCOMPARE(gui->windowTitle(), QString("Project: demo"));
        gui->loadProject(tmp.filePath("missing/none.zkprj"), false);
        QCOMPARE(gui->getProgramData()->getProjectData(), before);
    }

    // Covers three states of the log beside the project: longer than the limit, holding errors,
    // and empty. applyProjectData reads it anew each time, so every change to the file is followed
    // by that call before the console is checked.
    void previousLogShowsItsLastLines()
    {
        QByteArray log;
        for (int i = 1; i <= 10001; ++i)
            log += "line " + QByteArray::number(i) + "\n";
        writeFile(folder + "/demo.log", log);
        // setFileTime needs an open file, hence the second open. A fixed time makes the heading
        // predictable: 5 March 2024, 14:07:09 is shown as 05.03.2024 14:07:09.
        QFile file(folder + "/demo.log");
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime written(QDate(2024, 3, 5), QTime(14, 7, 9));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        gui->applyProjectData(false);
        // Marked as a log of an earlier run, with the time it was written.
        const QString shown = consoleText(gui);
        QVERIFY2(shown.startsWith("===== Log of an earlier run, written 05.03.2024 14:07:09 =====\nline 2\n"),
                 qPrintable(shown.left(200)));
        QVERIFY(shown.contains("\nline 10001\n===== End of the earlier run's log =====\n"));
        QVERIFY(!shown.contains("line 1\n"));

        // A failed run's errors are no messages of this session.
        writeFile(folder + "/demo.log", "Synthesis -- [STARTING]\nERROR: top.v:3: syntax error\nSynthesis -- [ERROR] 1\n");
        // The old error must appear as text in the output but reach neither the error list nor
        // getErrorsAndWarnings, both of which must stay empty.
        gui->applyProjectData(false);
        QVERIFY(consoleText(gui).contains("\nERROR: top.v:3: syntax error\n"));
        QCOMPARE(gui->console()->outputErrors()->topLevelItemCount(), 0);
        QVERIFY(gui->console()->getErrorsAndWarnings().isEmpty());

        // A cleared (empty) log shows nothing.
        writeFile(folder + "/demo.log", "");
        gui->applyProjectData(false);
        QVERIFY(!consoleText(gui).contains("====="));
        // Removes the log so that later steps apply the project without an old run's text, and
        // checks that the console drops the text shown before.
        QFile::remove(folder + "/demo.log");
        gui->applyProjectData(false);
        QVERIFY(!consoleText(gui).contains("syntax error"));
    }

    // Mixes two missing paths with two that exist. The missing ones must leave openedFiles, while
    // the others keep their order and open as tabs: top.v at 0 and counter.v at 1. The title names
    // the file opened last. Later steps rely on exactly these two tabs.
    void reopenFilesDropsOnlyTheMissing()
    {
        ProjectBase* data = gui->getProgramData()->getProjectData();
        const QString top = folder + "/src/top.v";
        const QString counter = folder + "/src/counter.v";
        data->openedFiles = QStringList{folder + "/gone1.v", top, folder + "/gone2.v", counter};
        gui->reopenFiles();
        QCOMPARE(data->openedFiles, (QStringList{top, counter}));
        QCOMPARE(gui->editorTabs()->count(), 2);
        QCOMPARE(gui->editorTabs()->getEditor(1)->filename(), counter);
        QCOMPARE(gui->windowTitle(), QString("Project: demo --- %1").arg(counter));
    }

    void helpCommands()
    {
        ScriptedDialogs dialogs;
        // The manual is absent in the test's installation, so the command has to report an error
        // box, and this answers it.
        dialogs.answers << DialogAnswer(); // OK
        gui->action("aUserManual")->trigger();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, QString("Error"));
        // The installation's docs folder, beside bin and configs.
        const QString manual = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../docs/Terrant_manual.pdf");
        QCOMPARE(dialogs.requests[0].text, QString("Can't open file: <br><b>%1</b>").arg(manual));

        // Counts direct children before and after, so an about box that already existed would not
        // be mistaken for the new one.
        const int before = gui->findChildren<AboutWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
        gui->action("aAboutProgram")->trigger();
        const QList<AboutWidget*> boxes = gui->findChildren<AboutWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(boxes.size(), before + 1);
        AboutWidget* box = boxes.last();
        QVERIFY(box->isVisible());
        // QPointer becomes null when its object is destroyed. The check waits, because the
        // deletion may come only once events are processed after close.
        QPointer<AboutWidget> guard(box);
        box->close();
        QTRY_VERIFY(guard.isNull());   // a closed box goes away
    }

    // Switches the language from the main window and back from the start page, checking that the
    // change reaches the other side both ways. The return to English matters beyond this step:
    // later ones find commands by texts such as "Select Chip" and "SDC editor".
    void languageReachesTheStartPage()
    {
        gui->setLanguage(1);
        QCOMPARE(gui->QMainWindow::menuBar()->actions().at(0)->text(), QString::fromUtf8("Файл"));
        QCOMPARE(manager->g_startWidget->windowTitle(), QString::fromUtf8("Добро пожаловать в Terrant"));
        QCOMPARE(manager->g_startWidget->languageBox()->currentIndex(), 1);
        // The translated text must keep the tab and the keys that the Run menu shows in its
        // shortcut column.
        QVERIFY(gui->action("aRun")->text().endsWith("\tCtrl+U, F5"));
        manager->g_startWidget->setLanguage(0);
        QCOMPARE(gui->QMainWindow::menuBar()->actions().at(0)->text(), QString("File"));
        QCOMPARE(gui->docks().at(4)->windowTitle(), QString("Output"));
    }

    void ownedWindowsOpenFromTheirCommands()
    {
        gui->action("aRunSettings")->trigger();
        QVERIFY(gui->runSettingsWindow()->isVisible());
        gui->runSettingsWindow()->hide();
        gui->action("aAllSettings")->trigger();
        QVERIFY(gui->settingsWindow()->isVisible());
        gui->settingsWindow()->hide();
        // One window for each external tool listed after Code analysis in the Tools menu: GTKWave,
        // Icarus Verilog (iverilog) and Varlo.
        QCOMPARE(gui->toolWindows().size(), 3);
        // Counting Settings as 0, GTKWave stands at 8 in a menu without an OSS CVC entry.
        QAction* gtkwave = menu(5)->actions().at(8);
        gtkwave->trigger();
        QVERIFY(gui->toolWindows().at(0)->isVisible());
        gui->toolWindows().at(0)->hide();
        QVERIFY(gui->settingsWindow()->parentWidget() == gui);
        QVERIFY(gui->chipDialog()->parentWidget() == gui);
    }

    // Project > Select Chip, Escape in the chip table: the dialog closes as
    // Cancel does and the window is enabled; the next Select Chip shows the
    // family tree and the chip table again, and Cancel closes it.
    void selectChipEscapeThenAgain()
    {
        ScriptedDialogs dialogs;   // nothing may ask
        QAction* select = nullptr;
        for (QAction* a : menu(3)->actions())
            if (a->text() == "Select Chip")
                select = a;
        QVERIFY(select);
        ChipSettingsWindow* dialog = gui->chipDialog();
        ChipSelectWindow* list = dialog->selector();
        // The first pass leaves with Escape pressed in the chip table, the second with the Cancel
        // button. Running the same checks twice shows that Escape left nothing behind: the window
        // is enabled, and the lists are visible and filled again.
        for (int opening = 0; opening < 2; ++opening) {
            QVERIFY(select->isEnabled());
            select->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // The main window is disabled while the dialog is open, yet the dialog's own buttons
            // must work although it is a child of that window.
            QVERIFY(!gui->isEnabled());
            QVERIFY(list->isVisible() && list->familyTree()->isVisible() && list->chipTree()->isVisible());
            QVERIFY(list->chipTree()->topLevelItemCount() > 0);
            QCOMPARE(list->getCurrentChip(), QString("K1C100"));
            QVERIFY(dialog->okButton()->isEnabled() && dialog->cancelButton()->isEnabled());
            if (opening == 0) {
                QTest::keyClick(list->chipTree(), Qt::Key_Escape);
            } else {
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            }
            QVERIFY(!dialog->isVisible());
            QVERIFY(gui->isEnabled());
        }
        // Neither way out may change the chip, in the project data or in the tree's first item.
        QCOMPARE(gui->getProgramData()->getProjectData()->kelProjectChip->chip_name, QString("K1C100"));
        QCOMPARE(gui->projectTreePanel()->topLevelItem(0)->text(0), QString("demo (K1C100)"));
        QVERIFY(dialogs.requests.isEmpty());
    }

    // The simulation module's windows stand under their commands; a
    // simulator's running process is Stop's target and disables the
    // simulators until it ends.
    void simulationWindowsRegistered()
    {
        const WindowSet& set = gui->registeredWindows();
        auto* icarus = set.window<IcarusSettingsWindow>("aIcarus");
        QVERIFY(icarus);
        QVERIFY(set.window<GhdlSettingsWindow>("aGhdl"));
        // The demo's OSS CVC compiler (cvc64) is not installed here.
        QCOMPARE(bool(set.window<OssCvcSettingsWindow>("aCvc")), !QStandardPaths::findExecutable("cvc64").isEmpty());
        QVERIFY(set.window<AnalyzeSyntaxWindow>("aAnalyzer"));
        QVERIFY(set.window<PinPlannerSettingsWindow>("aPinPlanner"));
        // The test starts this process itself and reports it through icarus's signal, as if the
        // simulator had. It would run for 30 seconds, so ending within the 5 second wait shows
        // that Stop ended it.
        QProcess process;
        process.start(QStandardPaths::findExecutable("sleep"), {"30"});
        QVERIFY(process.waitForStarted());
        emit icarus->signalProcessChanged(&process);
        QVERIFY(!gui->action("aGhdl")->isEnabled());
        QVERIFY(gui->action("aStop")->isEnabled());
        gui->action("aStop")->trigger();
        QVERIFY(process.waitForFinished(5000));
        // A null process reports the end of the run; after it the other simulator's command is
        // enabled again.
        emit icarus->signalProcessChanged(nullptr);
        QVERIFY(gui->action("aGhdl")->isEnabled());
    }

    // Opens the editor first by its command and then from the project explorer. The command shows
    // the constraint file as read when the project was applied, with one clock. The explorer must
    // read it again: a clock appended in between raises the count from 1 to 2.
    void sdcEditorOpensFromTheToolsMenu()
    {
        QAction* command = nullptr;
        for (QAction* a : menu(5)->actions()) {
            if (a->text() == "SDC editor")
                command = a;
        }
        QVERIFY(command);
        QCOMPARE(command->objectName(), QString("aSdc"));
        QVERIFY(gui->toolBars().at(3)->actions().contains(command));
        command->trigger();
        auto* window = gui->findChild<SdcEditor*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->parentWidget(), gui);
        QVERIFY(!gui->isEnabled());
        // The project's constraint file was read when the project was applied.
        QCOMPARE(window->filePath(), folder + "/sdc/demo.sdc");
        QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 1);
        window->close();
        QVERIFY(gui->isEnabled());

        // Opened from the project explorer in the SDC editor, the file is read again.
        QFile sdc(folder + "/sdc/demo.sdc");
        QVERIFY(sdc.open(QIODevice::Append));
        sdc.write("create_clock -name fast -period 2 [get_ports fast]\n");
        sdc.close();
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0}; // SDC editor
        const auto* model = qobject_cast<QFileSystemModel*>(gui->explorerView()->model());

        QVERIFY(model);
        gui->slotProjectExplorerDoubleClicked(model->index(folder + "/sdc/demo.sdc"));
        QCOMPARE(dialogs.requests.first().text, QString("Would you like to open file in SDC Editor or in txt format?"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 2);
        // Still the two tabs from before, so the file did not open as text as well.
        QCOMPARE(gui->editorTabs()->count(), 2);
        window->close();
        QVERIFY(gui->isEnabled());
    }

    // Adds a test bench with two modules and follows the choice of top. Choosing the file takes
    // its first module, tb; tb2 can then be chosen because the file has it; "none" is not in the
    // file and leaves tb2 in place.
    void simulationTopAndFiles()
    {
        const QString tb = folder + "/tb.v";
        writeFile(tb, "module tb; endmodule\nmodule tb2; endmodule\n");
        gui->slotAddSimulateFiles({tb});
        ProjectBase* data = gui->getProgramData()->getProjectData();
        SubDirectory* sim = data->getSubDirectoryByName("sim");
        QVERIFY(sim->files().contains(tb));
        // A file outside the project leaves the demo's test bench the top.
        const QString demoTop = sim->topFilePath();
        QVERIFY(demoTop.endsWith("/tb_counter.v"));
        gui->slotSetTopSimulate(folder + "/not-in-project.v");
        QCOMPARE(sim->topFilePath(), demoTop);
        gui->slotSetTopSimulate(tb);
        QCOMPARE(sim->topFilePath(), tb);
        QCOMPARE(sim->topModuleName(), QString("tb"));
        gui->slotSetSimulateTopModule("tb2");
        QCOMPARE(sim->topModuleName(), QString("tb2"));
        gui->slotSetSimulateTopModule("none");
        QCOMPARE(sim->topModuleName(), QString("tb2"));
    }

    // slotCellCreated adds the cell to the hdl sources whatever its last argument is; that
    // argument decides whether the script runs. The script increments a counter, so 0 and then 1
    // show that it ran exactly once, on the second call.
    void cellCreatedSourcesItsScriptQuoted()
    {
        // A script path with a blank, brackets and a dollar runs as one word.
        const QString cell = folder + "/cell wrap.v";
        writeFile(cell, "module cellw(input a); endmodule\n");
        // Unquoted, Tcl would split this path at the blanks, run dir as a command and replace $x
        // by a variable, so sourcing it would fail.
        QDir().mkpath(folder + "/odd [dir] $x");
        const QString script = folder + "/odd [dir] $x/cell.tcl";
        writeFile(script, "incr ::cellSourced\n");
        Tcl_Interp* interp = gui->getProgramData()->getTclInterp();
        Tcl_SetVar(interp, "::cellSourced", "0", TCL_GLOBAL_ONLY);
        gui->slotCellCreated(cell, script, false);
        QCOMPARE(QString(Tcl_GetVar(interp, "::cellSourced", TCL_GLOBAL_ONLY)), QString("0"));
        QVERIFY(gui->getProgramData()->getProjectData()->getSubDirectoryByName("hdl")->files().contains(cell));
        gui->slotCellCreated(cell, script, true);
        QCOMPARE(QString(Tcl_GetVar(interp, "::cellSourced", TCL_GLOBAL_ONLY)), QString("1"));
        QVERIFY(readFile(project).contains("cell wrap.v"));   // the project was saved
    }

    // The file exists while it is added and is deleted afterwards, which leaves the project
    // listing a path that is gone. Starting a run must first report it and then ask whether to go
    // on.
    void missingProjectFilesLeaveTheProjectBeforeARun()
    {
        ProjectData* model = ProjectData::of(gui->getProgramData());
        QVERIFY(model);
        const QString gone = folder + "/src/gone.v";
        QFile file(gone);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("module gone; endmodule\n");
        file.close();
        QCOMPARE(model->addFile("hdl", gone), 0);
        QVERIFY(QFile::remove(gone));

        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {}, true} << DialogAnswer{1, {}, true};   // OK, then No
        gui->action("aRun")->trigger();
        QCOMPARE(dialogs.texts(), (QStringList{"Cannot find some project files. They may have been deleted.",
                                               "Some files have been removed. Continue?"}));
        // The details name the missing file, so the user can see which one is meant.
        QCOMPARE(dialogs.requests[0].details, gone);
        // "No" ends the run before it starts and keeps the files listed.
        QVERIFY(model->getSubDirectoryByName("hdl")->files().contains(gone));
        QVERIFY(!gui->isAnyToolProcessing());

        // "Yes" goes on without them.
        dialogs.requests.clear();
        dialogs.answers << DialogAnswer{0, {}, true} << DialogAnswer{0, {}, true};
        gui->action("aRun")->trigger();
        // Only the first two texts are compared, since the run that now starts may bring up
        // further messages.
        QCOMPARE(dialogs.texts().mid(0, 2), (QStringList{"Cannot find some project files. They may have been deleted.",
                                                         "Some files have been removed. Continue?"}));
        QVERIFY(!model->getSubDirectoryByName("hdl")->files().contains(gone));
        QVERIFY(gui->action("aStop")->isEnabled());
        // The run is stopped and waited for, because a tool still working would carry over into
        // the following steps.
        gui->action("aStop")->trigger();
        QTRY_VERIFY(!gui->isAnyToolProcessing());
    }

    void chipChanged()
    {
        ScriptedDialogs dialogs;
        // The tree's first item takes its text from the two arguments, the second in brackets.
        // Before this call it read "demo (K1C100)".
        gui->slotChipChanged("K1", "K1C100");
        QCOMPARE(gui->projectTreePanel()->topLevelItem(0)->text(0), QString("K1 (K1C100)"));
    }

    // The SDC editor's edits and a change on disk made meanwhile: the main
    // window's close and a project switch ask about the edits, and Escape
    // to the save over the change keeps the program, the project and the edits.
    void closeAsksAboutTheSdcEditorsEdits()
    {
        const QString sdcPath = folder + "/sdc/demo.sdc";
        gui->action("aSdc")->trigger();
        auto* window = gui->findChild<SdcEditor*>();
        QVERIFY(window && window->isVisible());
        // Active before the change on disk: no activation asks about it.
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(window->filePath(), sdcPath);
        // Selects the clock table, then removes all its rows by keyboard, so the edit goes through
        // the same path as a user's. The document's count of 0 is the mark by which later checks
        // see that the edit is still there.
        window->clickedTreeItem(window->treeItem(SdcCommand::CreateClock));
        QTest::keyClick(window->currentTable(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->currentTable(), Qt::Key_Delete);
        QVERIFY(window->isFileChanged());
        QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 0);
        // Kept as the content another program would have written. Comparing the file with it later
        // shows that the editor did not save over the change.
        const QByteArray theirs = readFile(sdcPath) + "set_false_path -to [get_ports odd]\n";
        writeFile(sdcPath, theirs);
        // The change is noticed while events are processed, so the test waits for it. Without the
        // wait, the questions below might come without the one about the changed file.
        QTRY_VERIFY(window->changedOutside());

        const QString other = demoProject(tmp.filePath("other"));
        QVERIFY(!other.isEmpty());
        ProjectSession* session = ProjectSession::of(gui->getProgramData());
        const ProjectBase* open = gui->getProgramData()->getProjectData();
        // Both ways out ask the same two questions and must end alike. Saying Yes starts a save,
        // the save finds the file changed on disk, and Escape there cancels the close or makes
        // session->open return Refused. The second pass can repeat the checks because the first
        // one changed nothing.
        for (const char* how : {"close", "switch"}) {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{0, {}, true}; // Yes to saving
            dialogs.pressEscape();                        // to the save over the change
            if (QByteArray(how) == "close")
                QVERIFY(!gui->close());
            else
                QCOMPARE(session->open(other), ProjectSession::Refused);
            QCOMPARE(dialogs.messageTexts().size(), 2);
            QCOMPARE(dialogs.messageTexts().at(0), QString("Changes have been made. Do you want to save file?"));
            QVERIFY(dialogs.messageTexts().at(1).startsWith("The file has been changed on disk"));
            QVERIFY(gui->isVisible());
            QCOMPARE(gui->getProgramData()->getProjectData(), open);
            QVERIFY(window->isVisible());
            QVERIFY(window->isFileChanged());
            QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 0);
            QCOMPARE(readFile(sdcPath), theirs);
            // The SDC window stays the one to work in.
            QVERIFY(!gui->isEnabled());
            QVERIFY(window->isEnabled());
        }

        // The window's own close, No: the edits go; the main window is
        // enabled again.
        ScriptedDialogs dialogs;
        // Answer 1 is No: the editor closes without writing, so the file still holds the other
        // program's content.
        dialogs.answers << DialogAnswer{1, {}, true};
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(gui->isEnabled());
        QVERIFY(gui->action("aSdc")->isEnabled());
        QCOMPARE(readFile(sdcPath), theirs);
    }

    // A line typed into the Tcl console that nests too deep, or builds a
    // value that does, makes namespaces or interpreters nested too deep,
    // while an editor holds unsaved text: the console shows the refusal,
    // the program takes the next command, the text is kept (on the test's
    // own stack, the main thread's).
    void deepConsoleLineKeepsTheUnsavedText()
    {
        QCOMPARE(gui->editorTabs()->count(), 2);
        SCodeEditor* editor = gui->editorTabs()->getEditor(0);
        editor->setFocus();
        editor->gotoPos(editor->length());
        QTest::keyClicks(editor, "// unsaved");
        QVERIFY(editor->isModified());
        const QString text = editor->text();
        QVERIFY(text.endsWith("// unsaved"));

        auto* choice = gui->console()->findChild<QComboBox*>();
        QVERIFY(choice);
        choice->setFocus();
        // End selects the last entry of the box, which the next check expects to be the Tcl
        // console.
        QTest::keyClick(choice, Qt::Key_End);
        QCOMPARE(gui->console()->currentIndex(), int(ConsoleWidget::TclConsole));
        QtclConsole* console = gui->console()->tclConsole();
        QVERIFY(console->isVisible());
        // Each line is paired with the reply it must get. The first is too deep as typed, at 1200
        // brackets against a limit of 1000. The next two are shallow as typed but build 30000
        // levels while running, so the refusal has to come from the command given the value. The
        // last is harmless and shows that the interpreter still works.
        const struct {
            QString typed;
            QString shown;
        } lines[] = {
            {QStringLiteral("[").repeated(1200),
             "[ERROR]: brackets, braces or array indices nested more than 1000 deep (a brace counts twice); the "
             "command is not evaluated"},
            {"catch [string repeat {[} 30000]",
             "[ERROR]: catch: brackets, braces or array indices nested more than 1000 deep (a brace counts twice); "
             "the script is not evaluated"},
            {"regexp [string repeat ( 30000]a[string repeat ) 30000] a",
             "[ERROR]: couldn't compile regular expression pattern: the regular expression would take Tcl's compiler "
             "more than 1 MB of stack (its groups nest too deep)"},
            // Namespaces and interpreters nested too deep.
            {"namespace eval [string repeat a:: 8000] {}; namespace delete ::a",
             "[ERROR]: namespace eval: namespaces nested more than 1000 deep; the namespace is not created"},
            {"proc r {} {set c [interp create]; $c eval [list proc r {} [info body r]]; $c eval r}; r",
             "[ERROR]: interp: interpreters nested more than 100 deep; the interpreter is not created"},
            {"expr {6 * 7}", "42"},
        };
        // The end of the typed line must be followed directly by its reply, which ties each answer
        // to its own command. Forty characters are enough to recognise a long line; a shorter one,
        // such as "expr {6 * 7}", is compared whole.
        for (const auto& line : lines) {
            console->setFocus();
            QTest::keyClicks(console, line.typed);
            QTest::keyClick(console, Qt::Key_Return);
            const QString shown = console->toPlainText();
            QVERIFY2(shown.contains(line.typed.right(40) + "\n" + line.shown + "\n"),
                     qPrintable(shown.right(400)));
        }
        QVERIFY(gui->isVisible());
        // Neither the text nor the modified mark may have changed, so the edit can still be saved
        // after all the refusals.
        QCOMPARE(editor->text(), text);
        QVERIFY(editor->isModified());
    }

    // Leaves both tabs modified and tries to close twice, first against a real message box with
    // Escape and then through Quit with Cancel. In both cases the window must stay open, and the
    // edits remain for the next step.
    void closeAsksAndEscapeKeepsTheTabs()
    {
        QCOMPARE(gui->editorTabs()->count(), 2);
        gui->editorTabs()->getEditor(0)->append("// edit 1\n");
        gui->editorTabs()->getEditor(1)->append("// edit 2\n");
        gui->editorTabs()->getEditor(0)->setModified(true);
        gui->editorTabs()->getEditor(1)->setModified(true);

        // The real box, left with Escape: the close is refused.
        QString question;
        {
            RealDialogs real;
            // close() doesn't return while the modal box is open, so the key press is queued
            // beforehand and runs in the box's own event loop. The title is copied into a variable
            // outside the block, because the box is gone by the time it is compared.
            QTimer::singleShot(0, [&] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                question = box->windowTitle();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            QVERIFY(!gui->close());
        }
        QCOMPARE(question, QString("Question"));
        QVERIFY(gui->isVisible());
        QCOMPARE(gui->editorTabs()->count(), 2);

        // Quit asks as closing does; Cancel keeps everything.
        ScriptedDialogs dialogs;
        // Answers count from 0 in the order of the buttons checked below, Yes, No, Cancel, so 2 is
        // Cancel.
        dialogs.answers << DialogAnswer{2, {}, true};
        gui->action("aQuit")->trigger();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].text,
                 QString("2 files have been changed. Do you want to save them?"));
        QCOMPARE(dialogs.requests[0].details, QString("%1<br>%2").arg(folder + "/src/top.v", folder + "/src/counter.v"));
        QCOMPARE(dialogs.requests[0].buttons, (QStringList{"Yes", "No", "Cancel"}));
        QVERIFY(gui->isVisible());
    }

    void closingWithNoSavesProjectAndState()
    {
        const QByteArray topBefore = readFile(folder + "/src/top.v");
        const QString state = QDir::homePath() + "/TERRANT/win_state.ws";
        // The window state and the project file are deleted first, so finding both after the close
        // proves that closing wrote them.
        QFile::remove(state);
        QFile::remove(project);
        gui->docks().at(4)->hide();   // the console dock, to find again hidden

        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {}, true};   // No
        QVERIFY(gui->close());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(readFile(folder + "/src/top.v"), topBefore);
        QVERIFY(readFile(project).contains("project_name=demo"));
        QVERIFY(QFileInfo(state).size() > 0);
        QCOMPARE(gui->editorTabs()->count(), 0);
        QVERIFY(!gui->isVisible());

        // The next main window restores the saved state.
        manager->openProject(project);
        ZK_GUI* next = manager->g_gui;
        QVERIFY(next != gui);
        QVERIFY(next->docks().at(4)->isHidden());
        QVERIFY(!next->docks().at(0)->isHidden());
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the slots above.
QTEST_MAIN(MainWindowTest)
#include "tst_mainWindow.moc"
