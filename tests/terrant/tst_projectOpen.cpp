// Opening a project from the start page, before the main window exists:
// a project whose chip the installation lacks offers the chip dialog, and
// the chip chosen there opens it; the demo installation's project opens
// from the start page's list with no box and no error, its project file
// unchanged but for the time of the last change. Then an open project as
// the world changes under it: a copied project writes only into the copy, a
// folder moved away and back loses no file, a second writer's change is not
// overwritten unasked, and a change of permissions is no change. Last, the
// project file itself: reached through links and in folders with odd names
// it keeps every source, and a second program's save of it is asked about.
#include "ProgramManager.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "config/KelProjectChip.h"
#include "consolepanel/ConsoleWidget.h"
#include "editor/SCodeEditor.h"
#include "editortabs/EditorWidget.h"
#include "editortabs/MainTabWidget.h"
#include "editortabs/OriginalFileChangedWarningWidget.h"
#include "locale/Locale.h"
#include "panels/ProjectTreeItem.h"
#include "panels/ProjectTreeWidget.h"
#include "programdata/HistoryData.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"
#include "wizards/ChipSettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

#include <unistd.h>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a project file without the time of its last change.
QList<QByteArray> withoutLastChange(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray& line) {
                                   return line.startsWith("last_change_date=") || line.startsWith("last_change_time=");
                               }),
                lines.end());
    return lines;
}

// The texts of the tree's rows under `item`, one level, in order.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Another program saving `path` as editors do: a new file renamed over it.
void writeAsAnotherProgram(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

// Every file below `folder` with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size()), readFile(path));
    }
    return files;
}

// The lines of a project file that name its files and tops.
QStringList fileLines(const QByteArray& text)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("subdir_")) || line.startsWith(QLatin1String("tab_file")))
            lines << line;
    return lines;
}

// The files of every folder of the open project.
QStringList projectFiles(const ProgramData* data)
{
    QStringList files;
    for (const SubDirectory* dir : data->getProjectData()->subDirectories)
        files << dir->files();
    return files;
}

// Whether the open project of `program` lists `path`.
bool holds(const ProgramManager* program, const QString& path)
{
    return projectFiles(program->g_programData).contains(path);
}

// A program whose windows go with the scope (dropProgram).
using ScopedProgram = std::unique_ptr<ProgramManager, void (*)(ProgramManager*)>;
ScopedProgram scoped(ProgramManager* program)
{
    return ScopedProgram(program, dropProgram);
}

// `chmod -R <mode> <folder>`; whether it ran through.
bool chmodTree(const QString& mode, const QString& folder)
{
    QProcess chmod;
    chmod.start("chmod", {"-R", mode, folder});
    return chmod.waitForFinished(5000) && chmod.exitStatus() == QProcess::NormalExit && chmod.exitCode() == 0;
}

// Whether this process may create a file in `folder` whatever its
// permissions say (root may).
bool canCreateFileIn(const QString& folder)
{
    QFile probe(folder + "/probe");
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// Gives the folders' owner write permission again when it goes, so a test
// that stops early leaves nothing that its temporary folder can't remove.
struct WritableAgain {
    QStringList folders;
    ~WritableAgain()
    {
        for (const QString& folder : folders)
            chmodTree("u+w", folder);
    }
};

// Runs `action` while pressing `key` on every modal box it brings up, as
// a user would; the texts of the boxes in order.
QStringList pressOnEachBox(Qt::Key key, const std::function<void()>& action)
{
    RealDialogs real;
    QStringList seen;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        auto* message = qobject_cast<QMessageBox*>(box);
        seen << (message ? message->text() : box->windowTitle());
        QTest::keyClick(box, key);
    });
    timer.start();
    action();
    return seen;
}

const Locale english;

// The demo installation in `tmp`, a fresh user folder and the resources
// made: its root, empty when it could not be installed.
QString freshDemo(const QTemporaryDir& tmp)
{
    initTerrantResources();
    freshUserFolder();
    const QString root = tmp.filePath("inst");
    return installDemo(root) == root + "/project" ? root : QString();
}

// What is wrong with the project file at `file`: it must name the demo's
// sources in `folder`, each an existing file, the libraries of the three
// HDL files and both tops; empty when all is there.
QString sourcesProblem(const QString& file, const QString& folder)
{
    const QString text = QString::fromUtf8(readFile(file));
    QStringList listed;
    int libraries = 0;
    int tops = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("subdir_file="))) {
            const QStringList fields = ProjectData::listFields(line.mid(12));
            listed << fields.value(1);
            libraries += fields.mid(2) == QStringList{"work", "active"};
        }
        tops += line.startsWith(QLatin1String("subdir_top="));
    }
    if (listed != demoProjectSources(folder) || libraries != 3 || tops != 2)
        return QStringLiteral("the file names %1 (%2 libraries, %3 tops):\n%4")
            .arg(listed.join(", "))
            .arg(libraries)
            .arg(tops)
            .arg(text);
    for (const QString& path : listed)
        if (!QFileInfo(path).isFile())
            return path + QStringLiteral(" is no file");
    return QString();
}

// A program started with an empty history, `path` opened with the start
// page's Open existing project (the file dialog answered with it).
ProgramManager* openExisting(const QString& path, ScriptedDialogs& dialogs)
{
    writeHistory({});
    auto* program = new ProgramManager(0, nullptr);
    DialogAnswer chosen;
    chosen.paths = QStringList{path};
    dialogs.answers << chosen;
    if (program->g_startWidget)
        QTest::mouseClick(program->g_startWidget->openExistingButton(), Qt::LeftButton);
    return program;
}

// The project tree's command `text` on its folder `kind` ("hdl", ...), as
// the folder's context menu gives it.
void triggerOnFolder(ProjectTreeWidget* tree, const QString& kind, const QString& text)
{
    QTreeWidgetItem* top = tree->topLevelItem(0);
    QVERIFY(top);
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < top->childCount(); ++i)
        if (static_cast<ProjectTreeItem*>(top->child(i))->dirName() == kind)
            folder = top->child(i);
    QVERIFY(folder);
    tree->setCurrentItem(folder);
    QAction* found = nullptr;
    for (QAction* action : tree->findChildren<QAction*>())
        if (action->text() == text)
            found = action;
    QVERIFY2(found, qPrintable(text));
    // Off while the hierarchy is rebuilt.
    QTRY_VERIFY(found->isEnabled());
    found->trigger();
}

// A double click on the one file named `name` in the project tree, as a
// user gives it.
void doubleClickFile(ProjectTreeWidget* tree, const QString& name)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    tree->scrollToItem(found.first());
    const QPoint at = tree->visualItemRect(found.first()).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A scripted answer: the button at `position`.
DialogAnswer button(int position)
{
    DialogAnswer answer;
    answer.result = position;
    return answer;
}

} // namespace

class ProjectOpenTest : public QObject
{
    Q_OBJECT

    ProgramManager* manager = nullptr;
    QTemporaryDir tmp;

    ZK_GUI* gui() const { return manager->g_gui; }
    MainTabWidget* tabs() const { return gui()->editorTabs(); }

    // A copy of the demo project in `name` with `counter.v` open in a tab,
    // opened in the main window; the project folder.
    QString openDemoWithTab(const QString& name)
    {
        const QString folder = tmp.filePath(name);
        const QString file = demoProject(folder);
        QByteArray text = readFile(file);
        text.replace("/opt/terrant/demo/project", folder.toUtf8());
        writeFile(file, text + "tab_file=" + folder.toUtf8() + "/src/counter.v\n");
        manager->g_startWidget->openProject(file);
        return folder;
    }

    // A copy of the demo project in `name`, its paths moved there, with a
    // file src/<module>.v of one empty module for each of `modules`; the
    // project file.
    QString demoWithModules(const QString& name, const QStringList& modules)
    {
        const QString folder = tmp.filePath(name);
        const QString file = demoProject(folder);
        QByteArray text = readFile(file);
        writeFile(file, text.replace("/opt/terrant/demo/project", folder.toUtf8()));
        for (const QString& module : modules)
            writeFile(folder + "/src/" + module + ".v", "module " + module.toUtf8() + "; endmodule\n");
        return file;
    }

    // The current tab's editor, with `text` typed at its end as a user does.
    SCodeEditor* typeInCurrentTab(const QString& text)
    {
        SCodeEditor* editor = tabs()->getCurrentEditor();
        editor->setFocus();
        editor->gotoPos(editor->length());
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, lines.at(i));
        }
        return editor;
    }

    // A click on tab `index` of the editor tabs.
    void clickTab(int index)
    {
        QTabBar* bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        QCOMPARE(tabs()->currentIndex(), index);
    }

    // `key` pressed in the current tab's editor, the window active.
    void pressInEditor(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        gui()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(gui()));
        SCodeEditor* editor = tabs()->getCurrentEditor();
        editor->setFocus();
        QTest::keyClick(editor, key, modifiers);
    }

    // The titles of the editor tabs and which of Save, Save All, Undo are on.
    QString tabState() const
    {
        QStringList titles;
        for (int i = 0; i < tabs()->count(); ++i)
            titles << tabs()->tabText(i);
        return titles.join(' ') + QStringLiteral(" | save %1, all %2, undo %3")
                                      .arg(tabs()->aSave->isEnabled())
                                      .arg(tabs()->aSaveAll->isEnabled())
                                      .arg(tabs()->aUndo->isEnabled());
    }

private slots:
    void unknownChipOffersTheChipDialog()
    {
        initTerrantResources();
        freshUserFolder();
        writeHistory({});
        const QString project = demoProject(tmp.filePath("k9"));
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll().replace("chip=K1C100", "chip=K9");
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        manager = new ProgramManager(0, nullptr);
        QVERIFY(manager->g_startWidget);
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0}; // the question: Yes
        bool offered = false;
        // The opening runs the event loop while it parses the sources: the
        // dialog is answered once it shows.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<ChipSettingsWindow*>(QApplication::activeModalWidget());
            if (!dialog || offered)
                return;
            offered = true;
            dialog->setChip(QStringLiteral("K1C100"));
            dialog->okButton()->click();
        });
        answer.start(20);
        manager->g_startWidget->openProject(project);
        answer.stop();
        QVERIFY(offered);
        QCOMPARE(dialogs.texts().value(0),
                 QStringLiteral("Can't find data info about chip. Do you want to choose another one?"));
        QVERIFY(manager->g_gui);
        const ProjectBase* open = manager->g_programData->getProjectData();
        QCOMPARE(open->fullPath, project);
        QCOMPARE(open->getKelProjectChipData()->chip_name, QStringLiteral("K1C100"));
    }

    // A project copied with its open tabs, user cells, simulator files and
    // constraint file: the copy's tabs, saves and project file stay in the
    // copy; the original is left byte for byte.
    void copiedProjectWritesOnlyIntoTheCopy()
    {
        const QString orig = tmp.filePath("orig");
        const QString copy = tmp.filePath("copy");
        const QString outside = tmp.filePath("outside/notes.v");
        demoProject(orig);
        writeFile(outside, "// notes\n");
        writeFile(orig + "/cells.tcl", "zk_lib_cell MY_CELL LE {\n\tA=a\n} {} {}\n");
        writeFile(orig + "/sim/extra.v", "module extra; endmodule\n");
        writeFile(orig + "/sim/extra.vhd", "entity extra is end;\n");
        QByteArray text = readFile(orig + "/demo.zkprj");
        text.replace("/opt/terrant/demo/project", orig.toUtf8());
        const QByteArray o = orig.toUtf8();
        text += "tab_file=" + o + "/src/counter.v\ntab_file=" + outside.toUtf8() + "\ncell_file=" + o
                + "/cells.tcl\nivl_additional_file=" + o + "/sim/extra.v\nghdl_additional_file=" + o
                + "/sim/extra.vhd\n";
        writeFile(orig + "/demo.zkprj", text);
        QVERIFY(copyTree(orig, copy));
        const QMap<QString, QByteArray> original = snapshot(orig);
        const QByteArray notes = readFile(outside);

        // The tab outside the folder is asked about (the copy is a project
        // this user has not answered for): Keep backup copies opens it.
        ScriptedDialogs dialogs;
        dialogs.answers << button(1);
        manager->g_startWidget->openProject(copy + "/demo.zkprj");
        QCOMPARE(dialogs.messageTexts().size(), 1);
        QVERIFY(dialogs.messageTexts().first().contains(outside + english.messages.OutsideFileIsTab));
        dialogs.requests.clear();
        const ProjectBase* project = manager->g_programData->getProjectData();
        QCOMPARE(project->fullPath, copy + "/demo.zkprj");
        QCOMPARE(project->cellsTclFile, copy + "/cells.tcl");
        QCOMPARE(project->additionalIcarusFiles, QStringList{copy + "/sim/extra.v"});
        QCOMPARE(project->additionalGhdlFiles, QStringList{copy + "/sim/extra.vhd"});
        QCOMPARE(project->currentConstraintFile, copy + "/sdc/demo.sdc");
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->getEditor(0)->filename(), copy + "/src/counter.v");
        QCOMPARE(tabs()->getEditor(1)->filename(), outside);
        // The tab of a file outside the project folder says so.
        QCOMPARE(tabs()->tabToolTip(0), copy + "/src/counter.v");
        QCOMPARE(tabs()->tabToolTip(1), outside + "\n" + english.messages.FileOutsideProjectFolder);

        tabs()->setCurrentIndex(0);
        typeInCurrentTab("// edited in the copy\n");
        QVERIFY(tabs()->isModified(0));
        tabs()->aSave->trigger();
        QVERIFY(!tabs()->isModified(0));
        gui()->action("aSaveProject")->trigger();
        QVERIFY(dialogs.messageTexts().isEmpty());

        QVERIFY(readFile(copy + "/src/counter.v").contains("// edited in the copy"));
        QVERIFY(QFileInfo(copy + "/Backup/cells.tcl").isFile());
        const QByteArray saved = readFile(copy + "/demo.zkprj");
        QVERIFY2(!saved.contains(o + "/"), saved.constData());
        QVERIFY(saved.contains("tab_file=" + copy.toUtf8() + "/src/counter.v"));
        QVERIFY(saved.contains("tab_file=" + outside.toUtf8()));
        QCOMPARE(snapshot(orig), original);
        QCOMPARE(readFile(outside), notes);
    }

    // The project folder moved away for a moment: the run is refused with a
    // box naming the folder, nothing leaves the project, and a save after
    // the folder is back writes every file as before. The same for a
    // missing project file.
    void projectFolderMovedAwayAndBack()
    {
        const QString folder = openDemoWithTab("moved");
        QCOMPARE(tabs()->count(), 1);
        const QStringList files = projectFiles(manager->g_programData);
        QCOMPARE(files.size(), 6);   // five sources and the constraint file
        const QStringList lines = fileLines(readFile(folder + "/demo.zkprj"));
        QVERIFY(lines.contains("subdir_top={hdl, " + folder + "/src/top.v, top}"));

        ScriptedDialogs dialogs;
        QVERIFY(QDir().rename(folder, folder + ".away"));
        QTest::qWait(500);   // the folder and file watches report
        QVERIFY(dialogs.requests.isEmpty());
        dialogs.answerAll("The project's folder or file can't be reached", 0); // OK
        gui()->action("aRun")->trigger();
        QCOMPARE(dialogs.messageTexts(),
                 QStringList{english.messages.ProjectFolderUnreachable12.arg(folder, "No such file or directory")});
        QVERIFY(!gui()->isAnyToolProcessing());
        QCOMPARE(projectFiles(manager->g_programData), files);
        QCOMPARE(tabs()->count(), 1);

        QVERIFY(QDir().rename(folder + ".away", folder));
        QTest::qWait(200);
        gui()->action("aSaveProject")->trigger();
        QCOMPARE(fileLines(readFile(folder + "/demo.zkprj")), lines);
        const ProjectData* model = ProjectData::of(manager->g_programData);
        QVERIFY(model->fileWatcher()->directories().contains(folder));

        // The project file gone, its folder there: the same.
        dialogs.requests.clear();
        QVERIFY(QFile::remove(folder + "/demo.zkprj"));
        gui()->action("aRun")->trigger();
        QCOMPARE(dialogs.messageTexts(), QStringList{english.messages.ProjectFolderUnreachable12.arg(
                                             folder + "/demo.zkprj", "No such file or directory")});
        QCOMPARE(projectFiles(manager->g_programData), files);
        gui()->action("aSaveProject")->trigger();
        QCOMPARE(fileLines(readFile(folder + "/demo.zkprj")), lines);
    }

    // Two writers of one file: a save over a change made on disk asks, and
    // its default (Enter) keeps both texts; Save over it writes this one.
    void secondWriterIsNotOverwrittenUnasked()
    {
        const QString folder = openDemoWithTab("writers");
        const QString counter = folder + "/src/counter.v";
        EditorWidget* page = tabs()->getPage(0);
        const QByteArray theirs = readFile(counter) + "// saved by the other program\n";
        writeAsAnotherProgram(counter, theirs);
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        SCodeEditor* editor = typeInCurrentTab("// mine\n");
        const QString mine = editor->text();

        const QStringList asked = pressOnEachBox(Qt::Key_Return, [&] { tabs()->aSave->trigger(); });
        QCOMPARE(asked, QStringList{english.messages.Question_FileChangedOnDiskBeforeSave1.arg(counter)});
        QCOMPARE(readFile(counter), theirs);
        QCOMPARE(editor->text(), mine);
        QVERIFY(tabs()->isModified(0));

        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{0, {}, true, QString()};   // Save over it
        tabs()->aSave->trigger();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].buttons, (QStringList{"Save over it", "Reload", "Cancel"}));
        QCOMPARE(dialogs.requests[0].defaultButton, 2);
        QCOMPARE(QString::fromUtf8(readFile(counter)), mine);
        QVERIFY(!tabs()->isModified(0));
        QVERIFY(page->getWarningWidget()->isHidden());
        QVERIFY(tabs()->tabIcon(0).isNull());

        // Changed again; Reload takes their text.
        writeAsAnotherProgram(counter, theirs);
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        typeInCurrentTab("// dropped\n");
        dialogs.answers << DialogAnswer{1, {}, true, QString()};
        tabs()->aSave->trigger();
        QCOMPARE(editor->text().toUtf8(), theirs);
        QCOMPARE(readFile(counter), theirs);
        QVERIFY(!tabs()->isModified(0));
        QVERIFY(page->getWarningWidget()->isHidden());
    }

    // Three tabs; another program changes counter.v, which holds unsaved
    // edits, and parity.vhd. Ctrl+S in top.v asks the Yes/No reload of
    // parity.vhd and, on its own, names counter.v's edits that a reload
    // drops; Reload there takes the other program's text, and Ctrl+Z in
    // counter.v's tab brings the edits back (Save on, the tab marked), which
    // Ctrl+S then writes. The bar's Reload over edits asks the same: Cancel
    // keeps all, Reload is undone by Ctrl+Z, Save over it writes the edits.
    void reloadOverEditsIsNamedAndUndone()
    {
        const QString folder = openDemoWithTab("undo");
        const QString counter = folder + "/src/counter.v";
        const QString parity = folder + "/src/parity.vhd";
        const QString top = folder + "/src/top.v";
        ProjectTreeWidget* tree = gui()->projectTreePanel();
        doubleClickFile(tree, "top.v");
        doubleClickFile(tree, "parity.vhd");
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->getEditor(1)->filename(), top);
        SCodeEditor* editor = tabs()->getEditor(0);
        EditorWidget* page = tabs()->getPage(0);
        clickTab(0);
        typeInCurrentTab("// mine\n");
        const QString mine = editor->text();
        const QByteArray theirs = readFile(counter) + "// theirs\n";
        const QByteArray theirParity = readFile(parity) + "-- theirs\n";
        writeAsAnotherProgram(counter, theirs);
        writeAsAnotherProgram(parity, theirParity);
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        QTRY_VERIFY(!tabs()->getPage(2)->getWarningWidget()->isHidden());
        clickTab(1);
        typeInCurrentTab("// top\n");
        const QString topText = tabs()->getEditor(1)->text();
        QCOMPARE(tabState(), QStringLiteral("*counter.v *top.v parity.vhd | save 1, all 1, undo 1"));

        {
            ScriptedDialogs dialogs;
            dialogs.answers << button(0) << button(1);   // Yes (parity.vhd), Reload (counter.v)
            pressInEditor(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(dialogs.messageTexts(),
                     (QStringList{english.messages.Question_FileHasBeenChangedDoYouWnatToReloadIt1.arg(parity),
                                  english.messages.Question_ReloadDropsEdits1.arg(counter)}));
            QCOMPARE(dialogs.requests[1].buttons, (QStringList{"Save over it", "Reload", "Cancel"}));
            QCOMPARE(dialogs.requests[1].defaultButton, 2);
        }
        QCOMPARE(QString::fromUtf8(readFile(top)), topText);
        QCOMPARE(editor->text().toUtf8(), theirs);
        QCOMPARE(tabs()->getEditor(2)->text().toUtf8(), theirParity);
        QCOMPARE(readFile(counter), theirs);
        QVERIFY(page->getWarningWidget()->isHidden());
        QCOMPARE(tabState(), QStringLiteral("counter.v top.v parity.vhd | save 0, all 0, undo 1"));

        clickTab(0);
        QCOMPARE(tabState(), QStringLiteral("counter.v top.v parity.vhd | save 0, all 0, undo 1"));
        pressInEditor(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->text(), mine);
        QCOMPARE(tabState(), QStringLiteral("*counter.v top.v parity.vhd | save 1, all 1, undo 1"));
        QVERIFY(tabs()->aRedo->isEnabled());
        {
            ScriptedDialogs dialogs;
            pressInEditor(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(dialogs.requests.isEmpty());
        }
        QCOMPARE(QString::fromUtf8(readFile(counter)), mine);
        QCOMPARE(tabState(), QStringLiteral("counter.v top.v parity.vhd | save 0, all 0, undo 1"));

        // The bar's Reload over edits.
        typeInCurrentTab("// second\n");
        const QString second = editor->text();
        const QByteArray again = theirs + "// again\n";
        writeAsAnotherProgram(counter, again);
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        QPushButton* reload = page->getWarningWidget()->reloadButton();
        {
            ScriptedDialogs dialogs;
            dialogs.answers << button(2) << button(1);   // Cancel, then Reload
            QTest::mouseClick(reload, Qt::LeftButton);
            QCOMPARE(dialogs.messageTexts(), QStringList{english.messages.Question_ReloadDropsEdits1.arg(counter)});
            QCOMPARE(dialogs.requests[0].defaultButton, 2);
            QCOMPARE(editor->text(), second);
            QVERIFY(!page->getWarningWidget()->isHidden());
            QCOMPARE(tabState(), QStringLiteral("*counter.v top.v parity.vhd | save 1, all 1, undo 1"));

            QTest::mouseClick(reload, Qt::LeftButton);
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(editor->text().toUtf8(), again);
            QVERIFY(page->getWarningWidget()->isHidden());
            QCOMPARE(tabState(), QStringLiteral("counter.v top.v parity.vhd | save 0, all 0, undo 1"));
        }
        pressInEditor(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->text(), second);
        QCOMPARE(tabState(), QStringLiteral("*counter.v top.v parity.vhd | save 1, all 1, undo 1"));
        QCOMPARE(readFile(counter), again);

        // Changed once more: the bar's Reload, Save over it writes the edits.
        const QByteArray third = again + "// third\n";
        writeAsAnotherProgram(counter, third);
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        {
            ScriptedDialogs dialogs;
            dialogs.answers << button(0);   // Save over it
            QTest::mouseClick(reload, Qt::LeftButton);
            QCOMPARE(dialogs.messageTexts(), QStringList{english.messages.Question_ReloadDropsEdits1.arg(counter)});
        }
        QCOMPARE(QString::fromUtf8(readFile(counter)), second);
        QVERIFY(page->getWarningWidget()->isHidden());
        QCOMPARE(tabState(), QStringLiteral("counter.v top.v parity.vhd | save 0, all 0, undo 1"));

        // Two tabs with edits, both changed: Save Project with Enter on each
        // real box keeps both, each asked once (the second box's own event
        // loop does not end the first answer's hold).
        typeInCurrentTab("// fourth\n");
        clickTab(1);
        typeInCurrentTab("// top again\n");
        const QByteArray fourth = third + "// fourth\n";
        const QByteArray theirTop = readFile(top) + "// theirs\n";
        writeAsAnotherProgram(counter, fourth);
        writeAsAnotherProgram(top, theirTop);
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        QTRY_VERIFY(!tabs()->getPage(1)->getWarningWidget()->isHidden());
        const QStringList asked =
            pressOnEachBox(Qt::Key_Return, [&] { gui()->action("aSaveProject")->trigger(); });
        QCOMPARE(asked, (QStringList{english.messages.Question_ReloadDropsEdits1.arg(counter),
                                     english.messages.Question_ReloadDropsEdits1.arg(top)}));
        QCOMPARE(readFile(counter), fourth);
        QCOMPARE(readFile(top), theirTop);
        QCOMPARE(tabState(), QStringLiteral("*counter.v *top.v parity.vhd | save 1, all 1, undo 1"));
        QTest::qWait(1);
        for (int i = 0; i < 2; ++i)
            tabs()->getEditor(i)->setModified(false);   // nothing asks when the next test switches
    }

    // A change of permissions is no change outside: no bar, no "changed
    // outside" question, and the unsaved edit stays. Whoever may still write
    // (root) saves it with the project and is asked nothing. Whom the
    // permissions stop is told the file can't be opened, and Save there and
    // Save Project each end in "Unable to save" with the edit kept in the
    // editor. A real change with unsaved edits asks whether a reload may
    // drop them, Cancel the default: Enter keeps both, and the save of the
    // same action asks no second time.
    void permissionChangeIsNoChange()
    {
        const QString folder = openDemoWithTab("chmod");
        const QString counter = folder + "/src/counter.v";
        const QByteArray onDisk = readFile(counter);
        EditorWidget* page = tabs()->getPage(0);
        SCodeEditor* editor = typeInCurrentTab("// unsaved\n");
        const QString edited = editor->text();
        const QString probe = tmp.filePath("chmod-probe");
        QVERIFY(QDir().mkpath(probe));
        const WritableAgain again{{folder, probe}};
        const QString denied = QStringLiteral("Permission denied");
        const QString cantOpen =
            english.messages.Question_FileCantBeOpenedDoYouWantToSaveCurrentFileOrToCloseIt1.arg(counter);
        const QString unableToSave = english.messages.FileCannotBeSaved12.arg(counter, denied);
        const QString projectFile = english.messages.FileCannotBeCreated1.arg(folder + "/demo.zkprj");
        {
            // Save to "can't be opened", OK to the errors (asked only of a
            // user whom the modes stop).
            ScriptedDialogs dialogs;
            dialogs.answerAll(cantOpen, 0);
            dialogs.answerAll(unableToSave, 0);
            dialogs.answerAll(projectFile, 0);
            QVERIFY(chmodTree("a-w", folder));
            QVERIFY(chmodTree("a-w", probe));
            const bool mayWrite = canCreateFileIn(probe);
            QTest::qWait(500);   // the folder and file watches report
            QVERIFY(page->getWarningWidget()->isHidden());
            QVERIFY(!editor->isOriginalFileChanged());
            QVERIFY(tabs()->tabIcon(0).isNull());
            gui()->action("aSaveProject")->trigger();

            // Save, then Save Project: the tab and the project file.
            const QStringList expected =
                mayWrite ? QStringList()
                         : QStringList{cantOpen, unableToSave, unableToSave, projectFile + "<br>" + denied};
            QCOMPARE(dialogs.texts().join('\n'), expected.join('\n'));
            QCOMPARE(readFile(counter), mayWrite ? edited.toUtf8() : onDisk);
            QCOMPARE(editor->text(), edited);
            QCOMPARE(tabs()->isModified(0), !mayWrite);
            QVERIFY(page->getWarningWidget()->isHidden());
            QCOMPARE(tabs()->count(), 1);
        }
        QVERIFY(chmodTree("u+w", folder));

        const QByteArray theirs = readFile(counter) + "// theirs\n";
        writeAsAnotherProgram(counter, theirs);
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        typeInCurrentTab("// mine\n");
        const QString mine = editor->text();
        const QStringList asked = pressOnEachBox(Qt::Key_Return, [&] { gui()->action("aSaveProject")->trigger(); });
        QCOMPARE(asked, QStringList{english.messages.Question_ReloadDropsEdits1.arg(counter)});
        QCOMPARE(editor->text(), mine);
        QCOMPARE(readFile(counter), theirs);
        QVERIFY(tabs()->isModified(0));
        QTest::qWait(1);   // the answer held for that one action

        // Closing with Yes to "save them?" and Cancel over the change: the
        // window stays with the edit.
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{1, {}, true, QString()} << DialogAnswer{2, {}, true, QString()};
            QVERIFY(!gui()->close());
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(dialogs.requests[1].text, english.messages.Question_FileChangedOnDiskBeforeSave1.arg(counter));
        }
        QVERIFY(gui()->isVisible());
        QCOMPARE(editor->text(), mine);
        QCOMPARE(readFile(counter), theirs);
        editor->setModified(false);   // nothing asks when the next test switches
    }

    // While the project folder is away nothing leaves the project: a double
    // click on a file, Save Project and closing the window each say the
    // folder can't be reached and leave the project file as it was; a tab
    // saved under another name is renamed in the project. With the folder
    // back the project file names every file, the renamed one in its place,
    // and the project opens with all of them.
    void nothingLeavesWhileTheFolderIsAway()
    {
        const QString folder = openDemoWithTab("away");
        const QString file = folder + "/demo.zkprj";
        const QString away = folder + ".away";
        const QStringList lines = fileLines(readFile(file));
        QCOMPARE(lines.filter("subdir_file=").size(), 6);
        const QString unreachable =
            english.messages.ProjectFolderUnreachable12.arg(folder, "No such file or directory");
        const QString unwritable =
            english.messages.ProjectFolderUnreachable12.arg(file, "No such file or directory");
        ProjectTreeWidget* tree = gui()->projectTreePanel();

        QVERIFY(QDir().rename(folder, away));
        QTest::qWait(500);   // the folder and file watches report
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{0, {}, true, QString()};   // OK
            doubleClickFile(tree, "parity.vhd");
            QCOMPARE(dialogs.messageTexts(), QStringList{unreachable});
        }
        QCOMPARE(tree->findItems("parity.vhd", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        QVERIFY(projectFiles(manager->g_programData).contains(folder + "/src/parity.vhd"));
        QCOMPARE(fileLines(readFile(away + "/demo.zkprj")), lines);

        // The tab saved elsewhere: its file is renamed in the project. The
        // project saves after the tab's save and on Save Project are refused.
        const QString renamed = tmp.filePath("renamed/counter2.v");
        QVERIFY(QDir().mkpath(tmp.filePath("renamed")));
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{0, {renamed}, true, QString()}   // Save As
                            << DialogAnswer{0, {}, true, QString()}           // OK
                            << DialogAnswer{0, {}, true, QString()};          // OK
            tabs()->aSaveAs->trigger();
            QCOMPARE(tabs()->getCurrentEditor()->filename(), renamed);
            gui()->action("aSaveProject")->trigger();
            QCOMPARE(dialogs.messageTexts(), (QStringList{unwritable, unwritable}));
        }
        QStringList expected = lines;
        expected.replaceInStrings(folder + "/src/counter.v", renamed);
        QStringList files = projectFiles(manager->g_programData);
        QCOMPARE(files.size(), 6);
        QVERIFY(files.contains(renamed));
        QCOMPARE(fileLines(readFile(away + "/demo.zkprj")), lines);
        QVERIFY(!QFileInfo::exists(folder));   // no folder made anew

        QVERIFY(QDir().rename(away, folder));
        QTest::qWait(200);
        {
            ScriptedDialogs dialogs;
            gui()->action("aSaveProject")->trigger();
            QCOMPARE(dialogs.texts(), QStringList());
        }
        QCOMPARE(fileLines(readFile(file)), expected);

        // Closed while away: told, and the file stays.
        QVERIFY(QDir().rename(folder, away));
        QTest::qWait(500);
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{0, {}, true, QString()};   // OK
            QVERIFY(gui()->close());
            QCOMPARE(dialogs.messageTexts().join("\n"), unwritable);
        }
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QDir().rename(away, folder));
        QCOMPARE(fileLines(readFile(file)), expected);

        // Opened again (after another project): every file, each on disk.
        {
            ScriptedDialogs dialogs;
            openDemoWithTab("elsewhere");
            manager->g_startWidget->openProject(file);
            QCOMPARE(dialogs.texts(), QStringList());
        }
        QCOMPARE(manager->g_programData->getProjectData()->fullPath, file);
        files = projectFiles(manager->g_programData);
        QCOMPARE(files.size(), 6);
        for (const QString& path : files)
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QVERIFY(files.contains(renamed) && files.contains(folder + "/src/parity.vhd"));
        // The tab closed with the window is no longer listed.
        QCOMPARE(fileLines(readFile(file)).filter(QRegularExpression("^subdir_")),
                 expected.filter(QRegularExpression("^subdir_")));
    }

    void demoInstallationProjectOpensUnchanged_data()
    {
        QTest::addColumn<QByteArray>("dropped");
        QTest::newRow("as installed") << QByteArray();
        // A project whose options were never touched holds no option line;
        // opening and closing it adds none (the run settings' rows show the
        // configured defaults, such as 1 for the core's -seed).
        QTest::newRow("no option lines")
            << QByteArray("$config.general_option(-top).state = 1\n$config.general_option(-top).value = top\n");
    }

    void demoInstallationProjectOpensUnchanged()
    {
        QFETCH(QByteArray, dropped);
        QTemporaryDir tmp;
        const QString root = freshDemo(tmp);
        QVERIFY(!root.isEmpty());
        const QString project = root + "/project/demo.zkprj";
        if (!dropped.isEmpty()) {
            QByteArray text = readFile(project);
            QVERIFY(text.contains(dropped));
            QFile file(project);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.replace(dropped, QByteArray()));
        }
        const QByteArray before = readFile(project);
        QVERIFY(before.contains("project_full_path=" + project.toUtf8() + "\n"));

        ScriptedDialogs dialogs;
        ProgramManager* manager = openFromHistory(project);
        QVERIFY(manager->g_startWidget);
        QCOMPARE(manager->g_startWidget->tree()->topLevelItemCount(), 1);
        ZK_GUI* gui = manager->g_gui;
        QVERIFY(gui);
        QVERIFY(QTest::qWaitForWindowExposed(gui));
        QTest::qWait(500);
        QCOMPARE(dialogs.texts(), QStringList());
        const QString console = gui->console()->output()->text();
        QVERIFY2(!console.contains("Error"), qPrintable(console));
        QVERIFY2(gui->console()->getErrorsAndWarnings().isEmpty(), gui->console()->getErrorsAndWarnings().constData());

        // The constraint file the project names is in its Constraints folder.
        const QTreeWidgetItem* top = gui->projectTreePanel()->topLevelItem(0);
        QVERIFY(top);
        const QStringList folders = childTexts(top);
        const int constraints = folders.indexOf("Constraints");
        QVERIFY2(constraints >= 0, qPrintable(folders.join(", ")));
        QCOMPARE(childTexts(top->child(constraints)), QStringList({"demo.sdc"}));
        QVERIFY(before.contains("current_constraint_file=" + root.toUtf8() + "/project/sdc/demo.sdc\n"));

        // Read and written back as it was; only the last change is new.
        const QByteArray after = readFile(project);
        QCOMPARE(withoutLastChange(after), withoutLastChange(before));
        // And so again when the window closes, which saves the project.
        QVERIFY(gui->close());
        QCOMPARE(withoutLastChange(readFile(project)), withoutLastChange(before));
        QCOMPARE(dialogs.texts(), QStringList());
        dropProgram(manager);
    }

    // A source of the demo project (counter.v) that a save through another
    // name of it, given as a bare name in another folder, stopped in the
    // middle of its write: the opening puts the content back before it
    // reads the file and says so in one box, naming the copy of the cut
    // file.
    void sourceCutThroughAnotherNameIsPutBackAtTheOpening()
    {
        QTemporaryDir tmp;
        const QString root = freshDemo(tmp);
        QVERIFY(!root.isEmpty());
        const QString project = root + "/project/demo.zkprj";
        const QString counter = root + "/project/src/counter.v";
        const QString elsewhere = tmp.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QCOMPARE(::link(QFile::encodeName(counter).constData(), QFile::encodeName(elsewhere + "/c.v").constData()), 0);
        const QByteArray before = readFile(counter);
        QProcess cut;
        cut.setWorkingDirectory(elsewhere);
        cut.start(QString::fromUtf8(KILLED_SAVES),
                  {"--cut", "c.v", "module counter(input clk, output reg [3:0] q);\n  always @(posedge clk) q <= q + 1;\nendmodule\n"});
        QVERIFY(cut.waitForFinished(10000));
        QCOMPARE(cut.exitCode(), 0);
        const QByteArray cutBytes = readFile(counter);
        QVERIFY(cutBytes != before);

        ScriptedDialogs dialogs;
        dialogs.answerAll(QStringLiteral("stopped before it was done"), 0); // OK
        ProgramManager* manager = openFromHistory(project);
        QVERIFY(manager->g_gui);
        QVERIFY(QTest::qWaitForWindowExposed(manager->g_gui));
        QTest::qWait(500);
        QCOMPARE(readFile(counter), before);
        const QString real = QFileInfo(elsewhere).canonicalFilePath() + "/c.v";
        QCOMPARE(readFile(real + ".after-stopped-save"), cutBytes);
        const QStringList texts = dialogs.texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(english.messages.SaveStoppedPutBack12.arg(real, real + ".after-stopped-save")),
                 qPrintable(texts[0]));
        dropProgram(manager);
    }

    // The demo installation's project opened from the start page through a
    // link to its file (absolute from the history; relative and of another
    // name through Open existing project, then from the history), and
    // copies in folders whose names hold braces, ", ", "$", brackets, a
    // quote or Cyrillic letters: no box, and the project file names every
    // source, each an existing file, after opening and after Quit, twice.
    // Also so for a file an earlier version wrote in a folder named with
    // braces, its paths naming that folder unquoted.
    void linkOrOddFolderKeepsEverySource_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("older");
        QTest::newRow("absolute link") << QStringLiteral("link") << false;
        QTest::newRow("relative link of another name") << QStringLiteral("relative") << false;
        for (const char* name : {"a}b", "a{b", "a, b", "a$b", "a[1]", "a\"b", "проект"})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
        QTest::newRow("a}b, written there unquoted") << QStringLiteral("a}b") << true;
        QTest::newRow("{a}b}, written there unquoted") << QStringLiteral("{a}b}") << true;
    }

    void linkOrOddFolderKeepsEverySource()
    {
        QFETCH(QString, kind);
        QFETCH(bool, older);
        // The earlier tests' program is done with (closed by the last Quit).
        if (manager) {
            dropProgram(manager);
            manager = nullptr;
        }
        initTerrantResources();
        freshUserFolder();
        QTemporaryDir tmp;
        const QString installed = installDemo(tmp.filePath("inst"));
        QVERIFY(!installed.isEmpty());
        const bool link = kind == "link" || kind == "relative";
        QString opened;
        QString folder = installed;
        if (link) {
            QVERIFY(QDir().mkpath(tmp.filePath("links")));
            opened = tmp.filePath(kind == "link" ? "links/demo.zkprj" : "links/mine.zkprj");
            QVERIFY(QFile::link(kind == "link" ? installed + "/demo.zkprj" : "../inst/project/demo.zkprj", opened));
        } else {
            folder = tmp.filePath(kind);
            QVERIFY(copyTree(installed, folder));
            opened = folder + "/demo.zkprj";
        }
        const QString file = folder + "/demo.zkprj";
        if (older) {
            QByteArray text = readFile(file);
            writeFile(file, text.replace(installed.toUtf8(), folder.toUtf8()));
            QVERIFY(fileLines(readFile(file)).contains("subdir_file={hdl, " + folder + "/src/top.v, work, active}"));
        }
        const QByteArray before = readFile(file);

        for (int round = 0; round < 2; ++round) {
            ScriptedDialogs dialogs;
            const bool existing = kind == "relative" && round == 0;
            // Gone with the round, also when it fails.
            const ScopedProgram dropped = scoped(existing ? openExisting(opened, dialogs) : openFromHistory(opened));
            ProgramManager* program = dropped.get();
            ZK_GUI* window = program->g_gui;
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTest::qWait(300);
            QCOMPARE(dialogs.messageTexts(), QStringList());
            QCOMPARE(dialogs.requests.size(), existing ? 1 : 0);
            const ProjectBase* project = program->g_programData->getProjectData();
            QCOMPARE(project->workingDirectory, folder);
            QCOMPARE(project->fullPath, file);
            QString problem = sourcesProblem(file, folder);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            if (link)
                QCOMPARE(withoutLastChange(readFile(file)), withoutLastChange(before));
            QVERIFY(QFileInfo(opened).isSymLink() || !link);
            // One history entry for the file, whatever path it was opened by.
            const QList<HistoryUnit> history = program->g_programData->getHistoryData()->getHistory();
            QCOMPARE(history.size(), 1);
            QCOMPARE(history.first().path(), file);

            window->action("aQuit")->trigger();
            QVERIFY(!window->isVisible());
            QCOMPARE(dialogs.messageTexts(), QStringList());
            problem = sourcesProblem(file, folder);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            if (link)
                QCOMPARE(withoutLastChange(readFile(file)), withoutLastChange(before));
        }
        if (link)
            QCOMPARE(QDir(tmp.filePath("links")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QFileInfo(opened).fileName()});
    }

    // A listed source that is really gone (no backup copy) when the project
    // opens from the start page: the box names it, the opening writes the
    // file without it and the console says so, and nothing says the file
    // was left as it was. Quit keeps the other sources listed.
    void missingSourceIsNamedWhenTheOpeningWritesTheFile()
    {
        if (manager) {
            dropProgram(manager);
            manager = nullptr;
        }
        initTerrantResources();
        freshUserFolder();
        const QString file = demoWithModules("gone", {});
        const QString folder = tmp.filePath("gone");
        const QString counter = folder + "/src/counter.v";
        QVERIFY(QFile::remove(counter));
        QVERIFY(!QFileInfo::exists(folder + "/Backup"));
        const auto listed = [&file] {
            QStringList paths;
            for (const QString& line : fileLines(readFile(file)))
                if (line.startsWith("subdir_file="))
                    paths << ProjectData::listFields(line.mid(12)).value(1);
            return paths;
        };
        QStringList left = demoProjectSources(folder);
        left.removeAll(counter);
        const QString gone = "Warning: " + file + " no longer lists the files that are missing: " + counter;
        const auto told = [](const QStringList& lines) {
            return lines.filter(QRegularExpression("no longer lists|left as it was"));
        };

        ConsoleCapture console;
        ScriptedDialogs dialogs;
        dialogs.answers << button(0);   // OK
        const ScopedProgram dropped = scoped(openFromHistory(file));
        ZK_GUI* window = dropped->g_gui;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(dialogs.texts(), QStringList{"Cannot find some project files. They may have been deleted."});
        QCOMPARE(dialogs.requests.first().details, counter);
        QCOMPARE(listed(), left);
        QCOMPARE(told(console.lines), QStringList{gone});
        QTest::qWait(300);
        window->action("aQuit")->trigger();
        QVERIFY(!window->isVisible());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(listed(), left);
        QCOMPARE(told(console.lines), QStringList{gone});
    }

    // Two programs with one project file. A adds a file; B's Save Project
    // asks (Cancel, the default, keeps A's file), then Reload takes A's
    // file. A adds another file; B's Add existing file asks (Cancel keeps
    // A's file) and B's Save Project with Save over it writes B's project.
    // A's Quit over B's file asks and Cancel keeps the window. A writer from
    // outside, then B's Quit: Save over it writes B's project, and A's close
    // (the Quit closes every window) asks too: Reload writes nothing.
    void secondProgramsSaveIsAsked()
    {
        initTerrantResources();
        freshUserFolder();
        const QString file = demoWithModules("two", {"extra", "more", "mine"});
        const QString folder = tmp.filePath("two");
        const QString extra = folder + "/src/extra.v";
        const QString more = folder + "/src/more.v";
        const QString mine = folder + "/src/mine.v";
        const QString changed = english.messages.Question_ProjectFileChangedOnDiskBeforeSave1.arg(file);
        const auto listed = [&file](const QString& path) {
            return fileLines(readFile(file)).contains("subdir_file={hdl, " + path + ", work, active}");
        };

        const ScopedProgram droppedA = scoped(openFromHistory(file));
        const ScopedProgram droppedB = scoped(openFromHistory(file));
        ProgramManager* a = droppedA.get();
        ProgramManager* b = droppedB.get();
        QVERIFY(a->g_gui && b->g_gui && a->g_gui != b->g_gui);
        ScriptedDialogs dialogs;
        // The event loop runs between a user's actions; each is asked anew.
        const auto nextAction = [&dialogs] {
            QTest::qWait(20);
            dialogs.requests.clear();
        };
        DialogAnswer chosen;
        chosen.paths = QStringList{extra};
        dialogs.answers << chosen;
        triggerOnFolder(a->g_gui->projectTreePanel(), "hdl", "Add existing file");
        QCOMPARE(dialogs.requests.size(), 1);   // the file dialog only
        QVERIFY(listed(extra));

        // B: Save Project; Cancel.
        nextAction();
        dialogs.answers << button(2);
        b->g_gui->action("aSaveProject")->trigger();
        QCOMPARE(dialogs.messageTexts(), QStringList{changed});
        QCOMPARE(dialogs.requests.first().buttons, (QStringList{"Save over it", "Reload", "Cancel"}));
        QCOMPARE(dialogs.requests.first().defaultButton, 2);
        QVERIFY(listed(extra));
        QVERIFY(!holds(b, extra));

        // B: Save Project; Reload.
        nextAction();
        dialogs.answers << button(1);
        b->g_gui->action("aSaveProject")->trigger();
        QCOMPARE(dialogs.messageTexts(), QStringList{changed});
        QTRY_VERIFY(holds(b, extra));
        QVERIFY(listed(extra));
        QVERIFY(b->g_gui->isVisible());

        // A adds another file; B's Add existing file: Cancel.
        nextAction();
        chosen.paths = QStringList{more};
        dialogs.answers << chosen;
        triggerOnFolder(a->g_gui->projectTreePanel(), "hdl", "Add existing file");
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY(listed(more));
        nextAction();
        chosen.paths = QStringList{mine};
        dialogs.answers << chosen << button(2);
        triggerOnFolder(b->g_gui->projectTreePanel(), "hdl", "Add existing file");
        QCOMPARE(dialogs.messageTexts(), QStringList{changed});
        QVERIFY(listed(more));
        QVERIFY(!listed(mine));
        QVERIFY(holds(b, mine));

        // B: Save Project; Save over it.
        nextAction();
        dialogs.answers << button(0);
        b->g_gui->action("aSaveProject")->trigger();
        QCOMPARE(dialogs.messageTexts(), QStringList{changed});
        QVERIFY(listed(extra));
        QVERIFY(listed(mine));
        QVERIFY(!listed(more));
        const QByteArray written = readFile(file);

        // A's Quit over B's file: Cancel keeps the window.
        nextAction();
        dialogs.answers << button(2);
        a->g_gui->action("aQuit")->trigger();
        QCOMPARE(dialogs.messageTexts(), QStringList{changed});
        QVERIFY(a->g_gui->isVisible());
        QCOMPARE(readFile(file), written);

        // A writer from outside; B's Quit: Save over it. The Quit closes
        // every window: A's close asks too, and its Reload writes nothing.
        writeAsAnotherProgram(file, written + "tab_file=" + more.toUtf8() + "\n");
        nextAction();
        dialogs.answers << button(0) << button(1);
        b->g_gui->action("aQuit")->trigger();
        QCOMPARE(dialogs.messageTexts(), (QStringList{changed, changed}));
        QVERIFY(!b->g_gui->isVisible());
        QVERIFY(!a->g_gui->isVisible());
        QVERIFY(!readFile(file).contains("tab_file="));
        QVERIFY(listed(mine));
        QVERIFY(listed(extra));
        QVERIFY(!listed(more));
        QVERIFY(dialogs.answers.isEmpty());
    }

    // Reload to a save that saves no tab (Add existing file) while a tab has
    // changes: the reload asks about the tab, and the tab's save writes
    // nothing over the project file and asks nothing more; the project is
    // read again as the other program wrote it.
    void reloadAsksAboutAChangedTabOnly()
    {
        initTerrantResources();
        freshUserFolder();
        const QString file = demoWithModules("reload", {"extra", "mine"});
        const QString folder = tmp.filePath("reload");
        const QString extra = folder + "/src/extra.v";
        const QString mine = folder + "/src/mine.v";
        const QString counter = folder + "/src/counter.v";
        const ScopedProgram droppedA = scoped(openFromHistory(file));
        const ScopedProgram droppedB = scoped(openFromHistory(file));
        ProgramManager* a = droppedA.get();
        ProgramManager* b = droppedB.get();
        QVERIFY(a->g_gui && b->g_gui);
        ScriptedDialogs dialogs;

        // B: counter.v opened from the tree and typed in.
        ProjectTreeWidget* tree = b->g_gui->projectTreePanel();
        doubleClickFile(tree, "counter.v");
        SCodeEditor* editor = b->g_gui->editorTabs()->getCurrentEditor();
        QVERIFY(editor);
        QCOMPARE(editor->filename(), counter);
        editor->setFocus();
        editor->gotoPos(editor->length());
        QTest::keyClicks(editor, "// typed");
        QVERIFY(editor->isModified());

        // A adds a file: the project file names it.
        DialogAnswer chosen;
        chosen.paths = QStringList{extra};
        dialogs.answers << chosen;
        triggerOnFolder(a->g_gui->projectTreePanel(), "hdl", "Add existing file");
        QCOMPARE(dialogs.requests.size(), 1);
        QTest::qWait(20);
        dialogs.requests.clear();

        // B adds another: Reload, then Yes to saving the changed tab.
        chosen.paths = QStringList{mine};
        dialogs.answers << chosen << button(1) << button(1);
        triggerOnFolder(tree, "hdl", "Add existing file");
        QTRY_VERIFY(holds(b, extra));
        // The file dialog, then the two questions.
        QCOMPARE(dialogs.texts().mid(1),
                 (QStringList{english.messages.Question_ProjectFileChangedOnDiskBeforeSave1.arg(file),
                              english.messages.Question_OneFileHasBeenChangedDoYouWantToSaveIt}));
        QVERIFY(!holds(b, mine));
        QVERIFY(readFile(counter).endsWith("// typed"));
        const QStringList lines = fileLines(readFile(file));
        QVERIFY(lines.contains("subdir_file={hdl, " + extra + ", work, active}"));
        QVERIFY(!lines.contains("subdir_file={hdl, " + mine + ", work, active}"));
        QVERIFY(dialogs.answers.isEmpty());
    }

    // A received project whose tabs name a key under ~/.ssh and a program,
    // both outside its folder, and a file of its own: the opening's question
    // lists the two as tabs; Don't copy opens only the project's own file
    // and keeps both entries in the project file as read, at this opening
    // and the next, which asks nothing. Keep opens all three.
    void receivedTabFilesOpenOnlyOnKeep_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Don't copy") << 0;
        QTest::newRow("Keep backup copies") << 1;
    }

    void receivedTabFilesOpenOnlyOnKeep()
    {
        QFETCH(int, answer);
        initTerrantResources();
        freshUserFolder();
        const QString folder = tmp.filePath(answer ? "tabs-kept" : "tabs-refused");
        const QString file = demoProject(folder);
        const QString key = folder + "-home/.ssh/id_rsa";
        const QString program = folder + "-tools/build-helper";
        const QString own = folder + "/src/counter.v";
        writeFile(key, "-----BEGIN KEY-----\n");
        writeFile(program, "#!/bin/sh\n");
        QByteArray text = readFile(file);
        text.replace("/opt/terrant/demo/project", folder.toUtf8());
        const QStringList tabLines{"tab_file=" + own, "tab_file=" + key, "tab_file=" + program};
        writeFile(file, text + tabLines.join('\n').toUtf8() + '\n');
        const auto openTabs = [](const ProgramManager* program) {
            QStringList paths;
            const MainTabWidget* tabs = program->g_gui->editorTabs();
            for (int i = 0; i < tabs->count(); ++i)
                paths << tabs->getEditor(i)->filename();
            return paths;
        };
        const QStringList expectedTabs = answer ? QStringList{own, key, program} : QStringList{own};

        for (int opening = 0; opening < 2; ++opening) {
            ScriptedDialogs dialogs;
            if (opening == 0)
                dialogs.answers << button(answer);
            const ScopedProgram dropped = scoped(openFromHistory(file));
            QVERIFY(dropped->g_gui);
            if (opening == 0) {
                QCOMPARE(dialogs.requests.size(), 1);
                const QString& asked = dialogs.requests.first().text;
                QVERIFY2(asked.startsWith(english.messages.Question_OutsideFilesIntoBackupAndTabs12.section("%1", 0, 0)),
                         qPrintable(asked));
                for (const QString& outside : {key, program})
                    QVERIFY2(asked.contains(outside.toHtmlEscaped() + english.messages.OutsideFileIsTab),
                             qPrintable(asked));
                QVERIFY(!asked.contains(own.toHtmlEscaped()));
            } else {
                QCOMPARE(dialogs.texts(), QStringList());
            }
            QCOMPARE(openTabs(dropped.get()), expectedTabs);
            // The entries stay as read, in order, whatever was opened.
            QCOMPARE(fileLines(readFile(file)).filter("tab_file="), tabLines);
            QCOMPARE(dropped->g_programData->getProjectData()->openedFiles, (QStringList{own, key, program}));
            // Tabs are opened, never copied: not at a save either.
            dropped->g_gui->action("aSaveProject")->trigger();
            QVERIFY(QFileInfo::exists(folder + "/Backup/counter.v"));
            QVERIFY(!QFileInfo::exists(folder + "/Backup/id_rsa"));
            QVERIFY(!QFileInfo::exists(folder + "/Backup/build-helper"));
            QVERIFY(dropped->g_gui->close());
        }
        QCOMPARE(fileLines(readFile(file)).filter("tab_file="), tabLines);
    }

    // A received project's relative tab and source, opened from the start
    // page by a program started in a folder that holds files of those
    // names: the project's own folder is meant. Its counter.v opens in the
    // tab; the key of the current folder is neither opened nor copied, and
    // is told missing as the project's; the tab entry stays as written.
    void receivedRelativeEntriesAreTheProjectFolders()
    {
        initTerrantResources();
        freshUserFolder();
        const QString folder = tmp.filePath("relative");
        const QString file = demoProject(folder);
        const QString started = tmp.filePath("started-here");
        writeFile(started + "/.ssh/id_rsa", "-----BEGIN KEY----- OF THE CURRENT FOLDER\n");
        writeFile(started + "/src/counter.v", "module from_the_current_folder; endmodule\n");
        QByteArray text = readFile(file);
        text.replace("/opt/terrant/demo/project", folder.toUtf8());
        writeFile(file, text + "tab_file=src/counter.v\ntab_file=.ssh/id_rsa\nsubdir_file={constraints, .ssh/id_rsa}\n");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(started));
        const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });

        ScriptedDialogs dialogs;
        dialogs.answers << button(0);   // OK
        const ScopedProgram dropped = scoped(openFromHistory(file));
        ZK_GUI* window = dropped->g_gui;
        QVERIFY(window);
        QCOMPARE(dialogs.texts(), QStringList{"Cannot find some project files. They may have been deleted."});
        QCOMPARE(dialogs.requests.first().details, folder + "/.ssh/id_rsa");
        const MainTabWidget* tabs = window->editorTabs();
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->getEditor(0)->filename(), folder + "/src/counter.v");
        QCOMPARE(tabs->getEditor(0)->text().toUtf8(), readFile(folder + "/src/counter.v"));

        window->action("aSaveProject")->trigger();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(readFile(folder + "/Backup/counter.v"), readFile(folder + "/src/counter.v"));
        QVERIFY(!QFileInfo::exists(folder + "/Backup/id_rsa"));
        QVERIFY(fileLines(readFile(file)).contains("tab_file=src/counter.v"));
        for (const QByteArray& bytes : snapshot(folder))
            QVERIFY(!bytes.contains("OF THE CURRENT FOLDER") && !bytes.contains("from_the_current_folder"));
        QVERIFY(window->close());
    }

    // The question about files a received project names outside its folder
    // is left with Escape, the widget's close or the window system's close
    // request (the title bar's button, Alt+F4 of a window manager) as with
    // its default, Don't copy: no copy, and the answer kept for the project.
    void outsideFilesQuestionClosesAsDontCopy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("widget close") << "close";
        QTest::newRow("window close request") << "window";
    }

    void outsideFilesQuestionClosesAsDontCopy()
    {
        QFETCH(QString, how);
        initTerrantResources();
        freshUserFolder();
        const QString folder = tmp.filePath("received-" + QString(QTest::currentDataTag()).remove(' '));
        const QString file = demoProject(folder);
        const QString key = folder + "-home/.ssh/id_rsa";
        writeFile(key, "-----BEGIN KEY-----\n");
        QByteArray text = readFile(file);
        text.replace("/opt/terrant/demo/project", folder.toUtf8());
        writeFile(file, text + "subdir_file={constraints, " + key.toUtf8() + "}\n");

        QStringList asked;
        bool stayedOpen = false;
        {
            RealDialogs real;
            QTimer timer;
            timer.setInterval(20);
            QObject::connect(&timer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                asked << box->text();
                if (how == "Escape") {
                    QTest::keyClick(box, Qt::Key_Escape);
                } else if (how == "close") {
                    box->close();
                } else {
                    box->windowHandle()->close();
                }
                QCoreApplication::processEvents();
                // A box that would not close fails the test; it is left
                // through its default.
                if (box->isVisible()) {
                    stayedOpen = true;
                    box->defaultButton()->click();
                }
            });
            timer.start();
            ProgramManager* program = openFromHistory(file);
            timer.stop();
            QCOMPARE(asked.size(), 1);
            QVERIFY2(asked.first().contains(key.toHtmlEscaped()), qPrintable(asked.first()));
            QVERIFY(!stayedOpen);
            QVERIFY(program->g_gui);
            QCOMPARE(program->g_programData->getProjectData()->fullPath, file);
            QVERIFY(!QFileInfo::exists(folder + "/Backup/id_rsa"));
            QVERIFY(QFileInfo::exists(folder + "/Backup/top.v"));
            QVERIFY(program->g_gui->close());
            dropProgram(program);
        }
        // Kept as Don't copy: the next opening asks nothing, copies nothing.
        ScriptedDialogs dialogs;
        ProgramManager* program = openFromHistory(file);
        QVERIFY(program->g_gui);
        QCOMPARE(dialogs.texts(), QStringList());
        QVERIFY(!QFileInfo::exists(folder + "/Backup/id_rsa"));
        QVERIFY(program->g_gui->close());
        dropProgram(program);
    }
};

QTEST_MAIN(ProjectOpenTest)
#include "tst_projectOpen.moc"
