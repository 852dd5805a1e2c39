// The project tree driven offscreen over a copy of the demo project: new
// files, the automatic folder update, the removal handshake, deleting from
// disk, reordering by drag and drop, selection rules and menus.

#include "PanelsFixture.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "panels/FileSystemModel.h"
#include "panels/ProjectTreeItem.h"
#include "panels/ProjectTreeWidget.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct Panel {
    PanelsFixture f;
    ProjectTreeWidget tree{f.data.get(), nullptr};
    EditorTabsStandIn tabs;

    Panel()
    {
        tabs.attach(&tree);
        tree.regenerate();
        tree.applyProjectData();
        tree.resize(500, 900);
        tree.show();
    }

    // Compares the folder's internal name, such as "hdl", and not its text, which is translated
    // ("HDL descriptions"). The folders are the direct children of the project item. Gives null
    // when none matches.
    ProjectTreeItem* folder(const char* kind)
    {
        QTreeWidgetItem* top = tree.topLevelItem(0);
        for (int i = 0; i < top->childCount(); ++i) {
            auto* node = static_cast<ProjectTreeItem*>(top->child(i));
            if (node->dirName() == QLatin1String(kind))
                return node;
        }
        return nullptr;
    }

    // Null when the folder or the file isn't shown; the loop condition covers the missing folder.
    // Tests call this again after a regenerate, because item pointers taken earlier may no longer
    // be valid.
    ProjectTreeItem* file(const char* kind, const QString& name)
    {
        ProjectTreeItem* node = folder(kind);
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name)
                return static_cast<ProjectTreeItem*>(node->child(i));
        return nullptr;
    }

    // Runs the action on the current selection without opening the menu. A missing action fails
    // with its text in the message and leaves before the pointer is used.
    void trigger(const QString& text)
    {
        QAction* found = findAction(&tree, text);
        QVERIFY2(found, qPrintable(text));
        found->trigger();
    }

    // A file of the project folder, listed in "synth".
    QString addSynthFile()
    {
        // The file lies directly in the project folder, not in "src". The tree is regenerated
        // because adding to the project alone doesn't show the new item, so look up items after
        // this call.
        const QString path = f.folder() + QStringLiteral("/net.v");
        ProjectFixture::write(path, QStringLiteral("module net; endmodule\n"));
        f.project()->addFile(QStringLiteral("synth"), path);
        tree.regenerate();
        return path;
    }

    // The context menu is opened without blocking, so a test can ask afterwards whether one is
    // visible. Null means that the slot showed none.
    QMenu* visibleMenu() const
    {
        for (QMenu* menu : tree.findChildren<QMenu*>())
            if (menu->isVisible())
                return menu;
        return nullptr;
    }

    void hideMenus()
    {
        for (QMenu* menu : tree.findChildren<QMenu*>())
            menu->hide();
    }

    QAction* action(const QString& text) const { return findAction(&tree, text); }

    // In viewport coordinates, as the mouse events and the context menu slot expect. The item must
    // be visible, with its parents expanded, or its rectangle is empty.
    QPoint centre(QTreeWidgetItem* item) const { return tree.visualItemRect(item).center(); }

    // Drags `paths` (files of the tree) over `target` and drops them at the
    // top edge, middle or bottom edge of its row.
    void drop(const QStringList& paths, QTreeWidgetItem* target, int where)
    {
        // Selects the dragged files as a user would, finding items by file name at any depth,
        // since the model builds its drag data from the selection.
        tree.clearSelection();
        for (const QString& path : paths)
            for (QTreeWidgetItem* item : tree.findItems(QFileInfo(path).fileName(), Qt::MatchExactly | Qt::MatchRecursive))
                item->setSelected(true);
        // The caller owns the data returned by the model, and the events below merely borrow it,
        // hence the delete at the end.
        QMimeData* mime = tree.model()->mimeData(tree.selectionModel()->selectedIndexes());
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        // Adds the paths as file URLs to the model's own data.
        mime->setUrls(urls);
        const QRect row = tree.visualItemRect(target);
        // One pixel inside the upper or lower edge makes the view read the position as above or
        // below the row, and the centre as on it: a negative "where" is above, a positive one
        // below, zero on the item.
        const QPoint at(row.center().x(), where < 0 ? row.top() + 1 : where > 0 ? row.bottom() - 1 : row.center().y());
        // The three events follow the order of a real drag. The move can't be skipped, since it is
        // where the view works out the drop position relative to the row. They go to the viewport,
        // where an item view receives its drag events.
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        QDropEvent dropped(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &dropped);
        delete mime;
    }
};

// Shortens paths to file names, so that an expected order can be written without the temporary
// folder.
QStringList names(const QStringList& paths)
{
    QStringList out;
    for (const QString& path : paths)
        out << QFileInfo(path).fileName();
    return out;
}

} // namespace

// Each test starts from a fresh copy of the demo project, so files written, renamed or deleted in
// one don't affect another.
class ProjectTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void newFile_data();
    void newFile();
    void newFileAlreadyListedAsksAgain();
    void automaticUpdateFollowsTheFolder();
    void automaticUpdateStaysInsideTheProject();
    void automaticUpdateLetsInNoLinkLeadingOut();
    void removalHandshake();
    void deleteFromDiskOnlyWhatLeftTheProject();
    void addExistingFiles();
    void reorderByDrop_data();
    void reorderByDrop();
    void dropWaitsForARunningRebuild();
    void dragAcceptance();
    void selectionRules();
    void synthesisEntries();
    void regenerateKeepsExpandedItems();
    void doubleClickOnUnitOfExcludedFile();
    void fileSystemModelHeaders();
    void missingFileLeavesTheProject_data();
    void missingFileLeavesTheProject();
    void nothingLeavesWhileTheFolderIsAway_data();
    void nothingLeavesWhileTheFolderIsAway();
    void showInDirectory();
    void textsFollowTheLanguage();
};

// An empty "prefix" stands for a file without a banner, and "listed" tells whether the new file
// joins the project.
void ProjectTreeTest::newFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("skeleton");
    QTest::addColumn<bool>("listed");
    QTest::newRow("verilog") << "hdl" << "cpu.v" << "" << "//" << "Verilog"
                             << "\nmodule cpu();\n\n\nendmodule\n" << true;
    // A name with nothing before the suffix gives the module the name Top.
    QTest::newRow("bare suffix") << "hdl" << ".v" << "" << "//" << "Verilog" << "\nmodule Top();\n\n\nendmodule\n"
                                 << true;
    // The module name ends at the first dot: "bus.if.sv" gives "bus", not "bus.if".
    QTest::newRow("system verilog") << "hdl" << "bus.if.sv" << "(*.sv)" << "//" << "System Verilog"
                                    << "\nmodule bus();\n\n\nendmodule\n" << true;
    QTest::newRow("vhdl") << "hdl" << "alu.vhd" << "(*.vhd)" << "--" << "VHDL"
                          << "\nentity alu is\nport ();\n\n\nend alu;\n" << true;
    // A Tcl file gets the banner with "#" as comment mark but no skeleton after it.
    QTest::newRow("tcl") << "synth" << "run.tcl" << "All (*)" << "#" << "TCL" << "" << true;
    // An unsupported suffix still creates the file and opens it, but leaves it empty and out of
    // the project.
    QTest::newRow("other suffix") << "hdl" << "notes.txt" << "All (*)" << "" << "" << "" << false;
}

void ProjectTreeTest::newFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, prefix);
    QFETCH(QString, language);
    QFETCH(QString, skeleton);
    QFETCH(bool, listed);
    Panel p;
    const QString path = p.f.folder() + QLatin1Char('/') + name;
    // The answer is queued before the action is triggered, because the save dialog takes it while
    // the action runs.
    DialogAnswer answer;
    answer.paths = QStringList{path};
    answer.selectedFilter = filter;
    p.f.dialogs.answers << answer;
    QSignalSpy opened(&p.tree, &ProjectTreeWidget::signalOpenFile);
    // The current item decides which folder the new file is added to.
    p.tree.setCurrentItem(p.folder(qPrintable(kind)));
    p.trigger(QStringLiteral("Add new file"));

    QCOMPARE(p.f.dialogs.requests.size(), 1);
    QCOMPARE(p.f.dialogs.requests.first().title, QStringLiteral("Save Files"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).toString(), path);
    const QString text = ProjectFixture::read(path);
    // Reading alone wouldn't tell an empty file from a missing one, which matters for the row that
    // expects no text.
    QVERIFY(QFileInfo::exists(path));
    if (prefix.isEmpty()) {
        QVERIFY(text.isEmpty());
    } else {
        // Seven banner lines of 59 characters after the prefix, the blanks
        // after a placeholder kept.
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Two number signs and 57 blanks make the 59 characters that follow the comment mark.
        const QString empty = prefix + QStringLiteral("##") + QString(57, QLatin1Char(' '));
        const QString rule = prefix + QString(59, QLatin1Char('#'));
        QCOMPARE(lines.at(0), rule);
        QCOMPARE(lines.at(1), empty);
        QVERIFY2(lines.at(2).startsWith(prefix + QStringLiteral("##   Created       Terrant v")), qPrintable(lines.at(2)));
        QVERIFY(lines.at(3).startsWith(prefix + QStringLiteral("##   Date/Time     ")));
        const QString languageLine = QStringLiteral("##   Language      %1");
        // The padding is counted with the placeholder still in the line: "##   Language      %1"
        // has 21 characters, so 38 blanks follow whatever the language is. With "VHDL" the line
        // has 19 + 4 + 38 = 61 characters after the prefix, not 59.
        QCOMPARE(lines.at(4), prefix + languageLine.arg(language) + QString(59 - languageLine.size(), QLatin1Char(' ')));
        QCOMPARE(lines.at(5), empty);
        QCOMPARE(lines.at(6), rule);
        // Takes everything after the seventh line break, which is the text following the seven
        // banner lines. The skeletons begin with a line break, so a blank line separates them from
        // the banner.
        QCOMPARE(text.section(QLatin1Char('\n'), 7), skeleton);
    }
    QCOMPARE(p.f.files(qPrintable(kind)).contains(path), listed);
    QCOMPARE(p.file(qPrintable(kind), name) != nullptr, listed);
    // The project file is read from disk without a call to save: adding a file has to write it at
    // once.
    QCOMPARE(ProjectFixture::read(p.f.projectFile).contains(path), listed);

    // iverilog reads the Verilog skeletons.
    const QString iverilog = QStandardPaths::findExecutable(QStringLiteral("iverilog"));
    // Runs only where iverilog is installed. The null target makes it check the file without
    // producing output, and exit code 0 means that it was accepted.
    if (language == QLatin1String("Verilog") && !iverilog.isEmpty())
        QCOMPARE(QProcess::execute(iverilog, {QStringLiteral("-t"), QStringLiteral("null"), path}), 0);
}

// A file that is already listed brings a warning and then the dialog again, whereas a name with a
// blank is refused and creates nothing.
void ProjectTreeTest::newFileAlreadyListedAsksAgain()
{
    Panel p;
    DialogAnswer listed;
    listed.paths = QStringList{p.f.src(QStringLiteral("counter.v"))};
    DialogAnswer blank;
    blank.paths = QStringList{p.f.folder() + QStringLiteral("/my file.v")};
    // The file, OK to the warning, the dialog again cancelled; then the
    // blank name and OK to its refusal.
    p.f.dialogs.answers << listed << DialogAnswer() << DialogAnswer() << blank << DialogAnswer();
    // The first trigger uses three of the five queued answers: the listed file, OK and the cancel.
    // A default answer has no paths, so it serves both as OK to a box and as a cancelled file
    // dialog.
    p.tree.setCurrentItem(p.folder("hdl"));
    p.trigger(QStringLiteral("Add new file"));
    // Warning, the dialog again (cancelled).
    QCOMPARE(p.f.dialogs.requests.size(), 3);
    QVERIFY(p.f.dialogs.requests.at(1).text.startsWith(QStringLiteral("The file has already been added")));
    QCOMPARE(p.f.dialogs.requests.at(2).kind, DialogRequest::SaveFileName);
    // Uses the two remaining answers, the blank name and OK to the refusal, which is therefore the
    // last request.
    p.trigger(QStringLiteral("Add new file"));
    QCOMPARE(p.f.dialogs.requests.last().text,
             QStringLiteral("The string contains invalid characters: <br><b>%1</b>").arg(blank.paths.first()));
    QVERIFY(!QFileInfo::exists(blank.paths.first()));
}

// The tree has to notice both changes by itself: the test just writes or deletes the file and
// waits, without calling the update.
void ProjectTreeTest::automaticUpdateFollowsTheFolder()
{
    Panel p;
    QSignalSpy added(&p.tree, &ProjectTreeWidget::signalFileAdded);
    const QString path = p.f.folder() + QStringLiteral("/x.ulib.v");
    ProjectFixture::write(path, QStringLiteral("module x; endmodule\n"));
    QTRY_VERIFY_WITH_TIMEOUT(p.f.files("hdl").contains(path), 5000);
    QVERIFY(p.file("hdl", QStringLiteral("x.ulib.v")));
    QVERIFY(ProjectFixture::read(p.f.projectFile).contains(path));
    // One new file gives one signal, even though several updates may have run during the wait.
    QCOMPARE(added.size(), 1);

    QVERIFY(QFile::remove(path));
    QTRY_VERIFY_WITH_TIMEOUT(!p.f.files("hdl").contains(path), 5000);
    QVERIFY(!p.file("hdl", QStringLiteral("x.ulib.v")));
    // A file that vanished from disk is dropped without a message and without the removal request
    // that "Remove from project" sends to the tabs.
    QVERIFY(p.f.dialogs.requests.isEmpty());
    QCOMPARE(p.tabs.requests, 0);
}

void ProjectTreeTest::automaticUpdateStaysInsideTheProject()
{
    Panel p;
    // A folder expression that matches "." and "..".
    SubDirectory* constraints = p.f.project()->getSubDirectoryByName(QStringLiteral("constraints"));
    QVERIFY(constraints);
    // The expression accepts the folder names "sdc", "." and "..". If the update followed "..", it
    // would reach outside.sdc, which lies next to the project folder and has the right suffix.
    constraints->data()->directory = QStringLiteral("^(sdc|\\.\\.?)$");
    constraints->data()->auto_extensions = QStringList{QStringLiteral("*.sdc")};
    const QString outside = QFileInfo(p.f.folder()).absolutePath() + QStringLiteral("/outside.sdc");
    const QString inside = p.f.folder() + QStringLiteral("/sdc/timing.sdc");
    ProjectFixture::write(outside, QStringLiteral("create_clock -period 10 clk\n"));
    ProjectFixture::write(inside, QStringLiteral("create_clock -period 10 clk\n"));
    // Called directly, so the result can be checked at once without waiting for the automatic
    // update.
    p.tree.updateSubDirectories(2);
    // The demo's own constraint file, then the new one.
    QCOMPARE(constraints->_files, QStringList({p.f.folder() + QStringLiteral("/sdc/demo.sdc"), inside}));
}

void ProjectTreeTest::automaticUpdateLetsInNoLinkLeadingOut()
{
    Panel p;
    // A link of a received project, named as the update's files are, to a
    // file of elsewhere: listed, never copied into the backup folder.
    const QString secret = QFileInfo(p.f.folder()).absolutePath() + QStringLiteral("/secret.v");
    ProjectFixture::write(secret, QStringLiteral("module secret; endmodule // SECRET-61d0\n"));
    const QString link = p.f.folder() + QStringLiteral("/secret.ulib.v");
    // Makes a symbolic link inside the project folder whose target lies beside that folder.
    QVERIFY(QFile::link(secret, link));
    p.tree.updateSubDirectories(2);
    QVERIFY(p.f.files("hdl").contains(link));
    // save() gives a false value on success. It is also what fills the backup folder checked next.
    QVERIFY(!p.f.project()->save());
    QVERIFY(!QFileInfo::exists(p.f.folder() + QStringLiteral("/Backup/secret.ulib.v")));
    // Shows that a backup was made at all; without it the missing link above would prove nothing.
    QVERIFY(QFileInfo::exists(p.f.folder() + QStringLiteral("/Backup/top.v")));
}

void ProjectTreeTest::removalHandshake()
{
    Panel p;
    QStringList events;
    // Both signals write into one list, so their order is checked as well as their arrival. The
    // folder names stand in brackets: a removal in "hdl" reads "removed[hdl]", and one without
    // folders "removed[]".
    QObject::connect(&p.tree, &ProjectTreeWidget::signalFilesRemoved, &p.tree, [&](QList<SubDirectory*> dirs) {
        QStringList kinds;
        for (SubDirectory* dir : dirs)
            kinds << dir->data()->name;
        events << QStringLiteral("removed[%1]").arg(kinds.join(','));
    });
    QObject::connect(&p.tree, &ProjectTreeWidget::signalTopChanged, &p.tree, [&] { events << "top"; });

    const QString top = p.f.src(QStringLiteral("top.v"));
    p.tree.setCurrentItem(p.file("hdl", QStringLiteral("top.v")));
    p.trigger(QStringLiteral("Remove from project"));
    // top.v holds the top module, so its removal is followed by the signal for a changed top. The
    // file stays on disk and just leaves the project and the project file.
    QCOMPARE(events, QStringList({"removed[hdl]", "top"}));
    QVERIFY(!p.f.files("hdl").contains(top));
    QVERIFY(!p.file("hdl", QStringLiteral("top.v")));
    QVERIFY(QFileInfo::exists(top));
    QVERIFY(!ProjectFixture::read(p.f.projectFile).contains(top));

    // The user keeps the only tab: an empty answer, the tree rebuilt all the same.
    events.clear();
    const QString counter = p.f.src(QStringLiteral("counter.v"));
    p.tabs.kept << counter;
    p.tree.setCurrentItem(p.file("hdl", QStringLiteral("counter.v")));
    p.trigger(QStringLiteral("Remove from project"));
    // The signal comes even though nothing was removed, with an empty list of folders, and no
    // change of top follows.
    QCOMPARE(events, QStringList{"removed[]"});
    QVERIFY(p.f.files("hdl").contains(counter));
    QVERIFY(p.file("hdl", QStringLiteral("counter.v")));
    QVERIFY(p.f.dialogs.requests.isEmpty());
}

// Deleting from disk goes through the same handshake as a removal: a file is deleted if the tabs
// let it go. Here counter.v goes, parity.vhd is kept by its tab and net.v belongs to another
// folder.
void ProjectTreeTest::deleteFromDiskOnlyWhatLeftTheProject()
{
    Panel p;
    const QString synthFile = p.addSynthFile();
    const QString counter = p.f.src(QStringLiteral("counter.v"));
    const QString parity = p.f.src(QStringLiteral("parity.vhd"));
    p.tabs.kept << parity;

    // The current item is counter.v, which makes "hdl" the folder whose files are meant. The other
    // two files join the selection without changing the current item.
    p.tree.setCurrentItem(p.file("hdl", QStringLiteral("counter.v")));
    p.file("hdl", QStringLiteral("parity.vhd"))->setSelected(true);
    p.file("synth", QStringLiteral("net.v"))->setSelected(true);
    QCOMPARE(p.tree.selectedItems().size(), 3);
    DialogAnswer yes;
    // 1 is the answer Yes; the default answer used at the end of the test counts as No.
    yes.result = 1;
    p.f.dialogs.answers << yes;
    p.trigger(QStringLiteral("Delete file from PC"));

    QCOMPARE(p.f.dialogs.requests.size(), 1);
    // A reference into the list of requests, so it must not be used after the next trigger, which
    // appends to that list.
    const DialogRequest& question = p.f.dialogs.requests.first();
    QCOMPARE(question.kind, DialogRequest::DetailedMessageBox);
    // Three files are selected but the question counts two, because net.v lies in "synth".
    // parity.vhd is counted, since the tabs are asked after the user has agreed.
    QCOMPARE(question.text, QStringLiteral("Following files (2) will be permanently deleted from your PC. "
                                           "Do you want to continue?"));
    QCOMPARE(question.details, counter + QLatin1Char('\n') + parity);
    QVERIFY(!QFileInfo::exists(counter));
    QVERIFY(!p.f.files("hdl").contains(counter));
    // The kept tab: file stays in the project and on disk.
    QVERIFY(QFileInfo::exists(parity));
    QVERIFY(p.f.files("hdl").contains(parity));
    // Another folder's file is not touched.
    QVERIFY(QFileInfo::exists(synthFile));
    QVERIFY(p.f.files("synth").contains(synthFile));

    // "No" deletes nothing.
    p.tree.clearSelection();
    // The remaining top.v is made current after the selection is cleared, so parity.vhd and net.v
    // play no part in this second attempt.
    p.tree.setCurrentItem(p.file("hdl", QStringLiteral("top.v")));
    p.f.dialogs.answers << DialogAnswer();
    p.trigger(QStringLiteral("Delete file from PC"));
    QVERIFY(QFileInfo::exists(p.f.src(QStringLiteral("top.v"))));
    QVERIFY(p.f.files("hdl").contains(p.f.src(QStringLiteral("top.v"))));
}

// Four files are chosen together: one good, one with a blank in its name, one with a foreign
// suffix and one already listed in "synth". The two bad ones bring a box each and don't stop the
// others from being added.
void ProjectTreeTest::addExistingFiles()
{
    Panel p;
    const QString good = p.f.src(QStringLiteral("alu.v"));
    const QString blank = p.f.src(QStringLiteral("my alu.v"));
    const QString text = p.f.src(QStringLiteral("readme.txt"));
    for (const QString& path : {good, blank, text})
        ProjectFixture::write(path, QStringLiteral("module alu; endmodule\n"));
    const QString synthFile = p.addSynthFile();

    DialogAnswer chosen;
    chosen.paths = QStringList{good, blank, text, synthFile};
    p.f.dialogs.answers << chosen << DialogAnswer() << DialogAnswer(); // the files, OK to both refusals
    p.tree.setCurrentItem(p.folder("hdl"));
    p.trigger(QStringLiteral("Add existing file"));

    const QStringList texts = p.f.dialogs.texts();
    QCOMPARE(p.f.dialogs.requests.first().kind, DialogRequest::OpenFileNames);
    // For a file dialog the recorded details hold the filter list: the combined entry for the
    // folder comes first, then the single suffixes, and the entry for every file last.
    QVERIFY(p.f.dialogs.requests.first().details.startsWith(
        QStringLiteral("HDL descriptions(*.v *.vh *.vlg *.sv *.svh *.vhd *.vhdl);;(*.v);;")));
    QVERIFY(p.f.dialogs.requests.first().details.endsWith(QStringLiteral(";;All (*)")));
    // Entry 0 is the file dialog itself. The check of the suffixes comes before the check of the
    // names.
    QCOMPARE(texts.at(1), QStringLiteral("There are files with unsupported extensions in given files list. "
                                         "Supported extensions are:\n.v, .vh, .vlg, .sv, .svh, .vhd, .vhdl"));
    QCOMPARE(texts.at(2), QStringLiteral("The string contains invalid characters: <br><b>%1</b>").arg(blank));
    QCOMPARE(texts.size(), 3);
    QVERIFY(p.f.files("hdl").contains(good));
    QVERIFY(!p.f.files("hdl").contains(blank));
    // Moved from "synth" to "hdl".
    QVERIFY(p.f.files("hdl").contains(synthFile));
    QVERIFY(!p.f.files("synth").contains(synthFile));
    // The folder remembered is "src", where the first chosen file lies, not that of net.v, the
    // last one chosen.
    QCOMPARE(p.f.project()->lastDir, QFileInfo(good).absolutePath());
}

// "where" has the meaning it has in drop(): -1 above the target c.v, 0 on it, 1 below it.
void ProjectTreeTest::reorderByDrop_data()
{
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("order");
    // The demo's own three files come first, since the four new ones are added behind them.
    const QString first = QStringLiteral("top.v counter.v parity.vhd ");
    QTest::newRow("a below c") << QStringList{"a.v"} << 1 << first + "b.v c.v a.v d.v";
    QTest::newRow("a above c") << QStringList{"a.v"} << -1 << first + "b.v a.v c.v d.v";
    // A drop on a file has the same result as a drop below it.
    QTest::newRow("a onto c") << QStringList{"a.v"} << 0 << first + "b.v c.v a.v d.v";
    // c, the target, was itself moved: it goes to the front.
    QTest::newRow("b and c below c") << QStringList{"b.v", "c.v"} << 1 << "c.v " + first + "a.v b.v d.v";
}

void ProjectTreeTest::reorderByDrop()
{
    QFETCH(QStringList, dragged);
    QFETCH(int, where);
    QFETCH(QString, order);
    Panel p;
    // Each file gets a module named after its first letter, so a.v defines module a and no two of
    // the new files define the same one.
    for (const char* name : {"a.v", "b.v", "c.v", "d.v"}) {
        const QString path = p.f.src(QLatin1String(name));
        ProjectFixture::write(path, QStringLiteral("module %1; endmodule\n").arg(QString(QLatin1String(name)).at(0)));
        QCOMPARE(p.f.project()->addFile(QStringLiteral("hdl"), path), 0);
    }
    // The files were added to the project directly, so the tree doesn't show them until it is
    // regenerated.
    p.tree.regenerate();
    QStringList paths;
    for (const QString& name : dragged)
        paths << p.f.src(name);
    p.drop(paths, p.file("hdl", QStringLiteral("c.v")), where);
    const QStringList expected = order.split(' ');
    // The order is kept in three places that must agree: the list of paths, the list of records
    // and the items of the tree. A reorder that changed just one of them would pair paths with the
    // wrong records.
    QCOMPARE(names(p.f.files("hdl")), expected);
    QStringList recordNames;
    for (HDLFileData* record : p.f.project()->getSubDirectoryByName(QStringLiteral("hdl"))->_filesDatas)
        recordNames << record->filename;
    QCOMPARE(recordNames, expected);
    QCOMPARE(childTexts(p.folder("hdl")), expected);
}

// The other thread plays a rebuild that reads the list of files twice under the project's mutex. A
// drop made in between must block until the mutex is free, so both readings have to show the old
// order.
void ProjectTreeTest::dropWaitsForARunningRebuild()
{
    Panel p;
    SubDirectory* hdl = p.f.project()->getSubDirectoryByName(QStringLiteral("hdl"));
    const QStringList before = hdl->_files;
    std::atomic<bool> locked{false};
    QStringList first;
    QStringList last;
    std::thread rebuild([&] {
        std::unique_lock<std::recursive_mutex> lock(p.f.project()->mutex);
        locked = true;
        first = hdl->_files;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        last = hdl->_files;
    });
    // Without this wait the drop could come before the lock is taken, and the test would check
    // nothing.
    while (!locked)
        std::this_thread::yield();
    p.drop({p.f.src(QStringLiteral("top.v"))}, p.file("hdl", QStringLiteral("parity.vhd")), 1);
    // The other thread writes "first" and "last", so they may be read here only after the join.
    rebuild.join();
    QCOMPARE(first, before);
    QCOMPARE(last, before);
    // Once the lock was free the drop did go through: top.v moved from the first place to below
    // parity.vhd.
    QCOMPARE(names(hdl->_files), QStringList({"counter.v", "parity.vhd", "top.v"}));
}

void ProjectTreeTest::dragAcceptance()
{
    Panel p;
    const QString synthFile = p.addSynthFile();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(synthFile)});
    // Gives the tree's verdict on a drag over the middle of an item. The enter event goes first,
    // as in a real drag; the answer is read from the move event, which depends on the item under
    // the pointer.
    auto accepted = [&](QTreeWidgetItem* target) {
        QDragMoveEvent move(p.centre(target), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(p.centre(target), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.tree.viewport(), &enter);
        QApplication::sendEvent(p.tree.viewport(), &move);
        return move.isAccepted();
    };
    // A file from "synth" may be dropped on the "hdl" folder, which moves it there, but not on a
    // file of "hdl", since that position means reordering within the folder.
    QVERIFY(!accepted(p.file("hdl", QStringLiteral("counter.v"))));
    QVERIFY(accepted(p.folder("hdl")));
    // The same data object now carries a file of "hdl" itself. Over another file of its folder it
    // is accepted, over the project item it is not.
    mime.setUrls({QUrl::fromLocalFile(p.f.src(QStringLiteral("top.v")))});
    QVERIFY(accepted(p.file("hdl", QStringLiteral("counter.v"))));
    QVERIFY(!accepted(p.tree.topLevelItem(0)));
}

void ProjectTreeTest::selectionRules()
{
    Panel p;
    ProjectTreeItem* counter = p.file("hdl", QStringLiteral("counter.v"));
    ProjectTreeItem* parity = p.file("hdl", QStringLiteral("parity.vhd"));
    // Files first: a folder joining the selection is dropped.
    counter->setSelected(true);
    // The tree corrects the selection as soon as it changes, so the folder is already dropped
    // again when parity.vhd joins.
    p.folder("hdl")->setSelected(true);
    parity->setSelected(true);
    QCOMPARE(p.tree.selectedItems(), (QList<QTreeWidgetItem*>{counter, parity}));
    p.tree.clearSelection();
    // A folder first: nothing else joins.
    p.folder("hdl")->setSelected(true);
    counter->setSelected(true);
    QCOMPARE(p.tree.selectedItems(), QList<QTreeWidgetItem*>{p.folder("hdl")});

    // A folder and a file selected together (forced): no menu on the file.
    p.tree.blockSignals(true);
    // With the tree's signals blocked, the rule that reacts to a changed selection doesn't run,
    // and the forbidden mixture stays in place for the menu check.
    counter->setSelected(true);
    p.tree.blockSignals(false);
    p.tree.slotOnCustomContextMenu(p.centre(counter));
    QVERIFY(!p.visibleMenu());
    // A point outside the rows hits no item, which must give no menu either.
    p.tree.slotOnCustomContextMenu(QPoint(-5, -5));
    QVERIFY(!p.visibleMenu());
}

void ProjectTreeTest::synthesisEntries()
{
    Panel p;
    ProjectTreeItem* top = p.file("hdl", QStringLiteral("top.v"));
    ProjectTreeItem* counter = p.file("hdl", QStringLiteral("counter.v"));
    QAction* include = p.action(QStringLiteral("Include to synthesis"));
    QAction* exclude = p.action(QStringLiteral("Exclude from synthesis"));
    // Both files take part in synthesis, so the entry shown is Exclude. It is disabled because the
    // selection contains the file of the top module.
    p.tree.setCurrentItem(counter);
    top->setSelected(true);
    p.tree.slotOnCustomContextMenu(p.centre(counter));
    QVERIFY(p.visibleMenu());
    QVERIFY(!include->isVisible() && !include->isEnabled());
    QVERIFY(exclude->isVisible() && !exclude->isEnabled());
    p.hideMenus();

    // Counter alone: excluded, its icon follows.
    p.tree.clearSelection();
    p.tree.setCurrentItem(counter);
    p.tree.slotOnCustomContextMenu(p.centre(counter));
    QVERIFY(exclude->isVisible() && exclude->isEnabled());
    p.hideMenus();
    // Acts on counter.v, the current item, and changes its icon in place: the same item pointer is
    // checked afterwards.
    exclude->trigger();
    // The files are listed as top.v, counter.v, parity.vhd, so index 1 is counter.v.
    QVERIFY(!p.f.project()->getSubDirectoryByName(QStringLiteral("hdl"))->filesDatas().at(1)->active);
    QVERIFY(sameImage(counter->icon(0), p.f.data->getIcons()->v_inactive));

    p.tree.setCurrentItem(counter);
    top->setSelected(true);
    p.tree.slotOnCustomContextMenu(p.centre(counter));
    // The menu follows the clicked file: counter.v is now excluded, so Include is offered, and the
    // top file in the selection doesn't disable it as it did for Exclude.
    QVERIFY(include->isVisible() && include->isEnabled());
    QVERIFY(!exclude->isVisible() && !exclude->isEnabled());
    p.hideMenus();

    // The top file excluded shows the inactive icon until the next regenerate.
    p.tree.clearSelection();
    p.tree.setCurrentItem(top);
    exclude->trigger();
    QVERIFY(sameImage(top->icon(0), p.f.data->getIcons()->v_inactive));
    p.tree.regenerate();
    // The item is looked up again because regenerate may have replaced it. The new one shows the
    // icon of the top file.
    QVERIFY(sameImage(p.file("hdl", QStringLiteral("top.v"))->icon(0), p.f.data->getIcons()->vTop));
}

// The expanded state has to follow the file, not the row: counter.v moves from the second place to
// the last and stays open, while top.v, still in the first place, stays closed.
void ProjectTreeTest::regenerateKeepsExpandedItems()
{
    Panel p;
    p.file("hdl", QStringLiteral("counter.v"))->setExpanded(true);
    p.file("hdl", QStringLiteral("top.v"))->setExpanded(false);
    // The drop is what makes the tree regenerate here, so the items are looked up again
    // afterwards.
    p.drop({p.f.src(QStringLiteral("counter.v"))}, p.file("hdl", QStringLiteral("parity.vhd")), 1);
    QCOMPARE(childTexts(p.folder("hdl")), QStringList({"top.v", "parity.vhd", "counter.v"}));
    QVERIFY(p.file("hdl", QStringLiteral("counter.v"))->isExpanded());
    QVERIFY(!p.file("hdl", QStringLiteral("top.v"))->isExpanded());
}

void ProjectTreeTest::doubleClickOnUnitOfExcludedFile()
{
    Panel p;
    SubDirectory* hdl = p.f.project()->getSubDirectoryByName(QStringLiteral("hdl"));
    HDLFileData* counterRecord = hdl->getFileDataByPath(p.f.src(QStringLiteral("counter.v")));
    // Excluded on the record itself, so the tree needs the regenerate below to catch up.
    counterRecord->setActive(false);
    p.tree.regenerate();
    ProjectTreeItem* counter = p.file("hdl", QStringLiteral("counter.v"));
    counter->setExpanded(true);
    QSignalSpy topChanged(&p.tree, &ProjectTreeWidget::signalTopChanged);
    QTreeWidgetItem* unit = counter->child(0);
    QCOMPARE(unit->text(0), QStringLiteral("counter"));
    // A real double click begins with a plain click on the same spot, so one is sent first.
    QTest::mouseClick(p.tree.viewport(), Qt::LeftButton, Qt::NoModifier, p.centre(unit));
    QTest::mouseDClick(p.tree.viewport(), Qt::LeftButton, Qt::NoModifier, p.centre(unit));
    // The double click on the unit does three things: it includes the file in synthesis again,
    // makes the unit the top module and saves that choice to the project file, with one signal for
    // the changed top.
    QVERIFY(counterRecord->active);
    QCOMPARE(hdl->topModule()->name, QStringLiteral("counter"));
    QCOMPARE(topChanged.size(), 1);
    QVERIFY(ProjectFixture::read(p.f.projectFile).contains(QStringLiteral("counter.v, counter}")));
    // Now the top: its unit shows the top icon after the regenerate.
    QVERIFY(sameImage(p.file("hdl", QStringLiteral("counter.v"))->child(0)->icon(0), p.f.data->getIcons()->module_top));
}

// The model keeps one header text for its first column and gives it back for the horizontal header
// and the display role. Before a text is set there is none.
void ProjectTreeTest::fileSystemModelHeaders()
{
    FileSystemModel model;
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Name"), Qt::EditRole));
    // The orientation is ignored when a text is set: this vertical call replaces "Name", and the
    // horizontal header then reads "Title".
    QVERIFY(model.setHeaderData(0, Qt::Vertical, QStringLiteral("Title"), Qt::EditRole));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Title"));
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
}

// The two rows choose the way the file is opened: by a double click on its item, or by a search
// from the unit below it.
void ProjectTreeTest::missingFileLeavesTheProject_data()
{
    QTest::addColumn<bool>("unit");
    QTest::newRow("double click on the file") << false;
    QTest::newRow("search in file") << true;
}

void ProjectTreeTest::missingFileLeavesTheProject()
{
    QFETCH(bool, unit);
    Panel p;
    const QString counter = p.f.src(QStringLiteral("counter.v"));
    QSignalSpy opened(&p.tree, &ProjectTreeWidget::signalOpenFile);
    // Present: opened (searched for the unit).
    auto open = [&] {
        // Looked up on each call, since the tree may have been rebuilt between the two.
        ProjectTreeItem* item = p.file("hdl", QStringLiteral("counter.v"));
        if (unit) {
            p.tree.setCurrentItem(item->child(0));
            p.trigger(QStringLiteral("Search in file"));
        } else {
            p.tree.slotProjectTreeDoubleClicked(item, 0);
        }
    };
    open();
    QCOMPARE(opened.size(), 1);
    // The search passes a pattern for the unit's declaration, while the double click passes an
    // empty one.
    QCOMPARE(opened.first().at(1).toString(), unit ? QStringLiteral("module\\W*counter") : QString());

    // The file disappears behind the tree's back, so the next attempt to open it is what finds it
    // missing.
    QVERIFY(QFile::remove(counter));
    p.f.dialogs.answerAll("File not found. It has been excluded from project", 0); // OK
    open();
    // Still the one signal from the first attempt: a missing file isn't opened but taken out of
    // the project, after a message that names it and without asking the tabs.
    QCOMPARE(opened.size(), 1);
    QVERIFY(!p.f.files("hdl").contains(counter));
    QVERIFY(!p.file("hdl", QStringLiteral("counter.v")));
    QCOMPARE(p.f.dialogs.texts(),
             QStringList{QStringLiteral("File not found. It has been excluded from project: <br><b>%1</b>").arg(counter)});
    QCOMPARE(p.tabs.requests, 0);
}

// The action names select a branch in the test. The first two would normally drop a missing file,
// the other two add or move files.
void ProjectTreeTest::nothingLeavesWhileTheFolderIsAway_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("double click on the file") << "double click";
    QTest::newRow("search in file") << "search";
    QTest::newRow("drop onto another folder") << "drop";
    QTest::newRow("add existing file") << "add";
}

// The project folder moved away: every listed file looks missing. Each
// action that would take a missing file out, or move a file between
// folders, says the folder can't be reached and changes nothing: no file
// leaves, no removal is requested, no folder is made, the project file stays.
void ProjectTreeTest::nothingLeavesWhileTheFolderIsAway()
{
    QFETCH(QString, action);
    Panel p;
    const QString folder = p.f.folder();
    const QString away = folder + QStringLiteral(".away");
    const QString counter = p.f.src(QStringLiteral("counter.v"));
    // Lies outside the project folder, so it still exists when that folder is renamed and the
    // dialog can offer a real file.
    const QString outside = p.f.path(QStringLiteral("outside.v"));
    ProjectFixture::write(outside, QStringLiteral("module outside; endmodule\n"));
    const QStringList hdl = p.f.files("hdl");
    // The project file is kept as it was before the action, to be compared with the one on disk at
    // the end.
    const QByteArray saved = ProjectFixture::read(p.f.projectFile).toUtf8();
    QSignalSpy opened(&p.tree, &ProjectTreeWidget::signalOpenFile);
    ProjectTreeItem* item = p.file("hdl", QStringLiteral("counter.v"));
    // Expanded while the files are still there, because the search branch needs the unit below the
    // file.
    item->setExpanded(true);
    // A single rename makes every file of the project unreachable at once, together with the
    // project file.
    QVERIFY(QDir().rename(folder, away));

    // The box comes through the program's reporter.
    ScriptedDialogs dialogs;
    // Drops reports from loading and renaming, so the single text expected below can only come
    // from the action.
    p.f.reports.problems.clear();
    if (action == QLatin1String("double click")) {
        const QPoint at = p.centre(item);
        QTest::mouseClick(p.tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(p.tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    } else if (action == QLatin1String("search")) {
        p.tree.setCurrentItem(item->child(0));
        p.trigger(QStringLiteral("Search in file"));
    } else if (action == QLatin1String("drop")) {
        // The target is the "synth" folder, so this would be a move between folders and not a
        // reorder.
        p.drop({counter}, p.folder("synth"), 0);
    } else {
        dialogs.answers << DialogAnswer{0, {outside}, true, QString()};   // the file chosen
        p.tree.setCurrentItem(p.folder("synth"));
        p.trigger(QStringLiteral("Add existing file"));
    }
    // The message must not come as an ordinary dialog; it is expected once, through the reporter.
    QCOMPARE(dialogs.messageTexts(), QStringList());
    QCOMPARE(p.f.reports.texts(), QStringList{QStringLiteral("The project's folder or file can't be reached: <br><b>%1"
                                                            "</b><br>No such file or directory<br>No file has been "
                                                            "removed from the project.")
                                                  .arg(folder)});
    QCOMPARE(p.f.reports.problems.first().buttons, QStringList{"OK"});
    // The lists in memory must be unchanged too: "hdl" holds the same files in the same order and
    // "synth" is still empty.
    QCOMPARE(p.f.files("hdl"), hdl);
    QVERIFY(p.f.files("synth").isEmpty());
    QVERIFY(p.file("hdl", QStringLiteral("counter.v")));
    QCOMPARE(p.tabs.requests, 0);
    QCOMPARE(opened.size(), 0);
    // Has to be checked before the folder is moved back. An action that tried to save could have
    // created it anew, and the rename below would then fail.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir().rename(away, folder));
    // The project file can be read again now that the folder is back. Comparing its whole text
    // shows that the action saved nothing.
    QCOMPARE(ProjectFixture::read(p.f.projectFile).toUtf8(), saved);
}

void ProjectTreeTest::showInDirectory()
{
    Panel p;
    p.tree.setCurrentItem(p.file("hdl", QStringLiteral("top.v")));
    p.f.dialogs.answers << DialogAnswer(); // the desktop opens the folder
    p.trigger(QStringLiteral("Show in directory"));

    QCOMPARE(p.f.dialogs.requests.size(), 1);
    QCOMPARE(p.f.dialogs.requests.first().kind, DialogRequest::OpenUrl);
    // The folder that holds the file is opened, not the file itself, and the request goes to the
    // desktop as a local file URL.
    QCOMPARE(p.f.dialogs.requests.first().url, QUrl::fromLocalFile(p.f.folder() + QStringLiteral("/src")));
}

void ProjectTreeTest::textsFollowTheLanguage()
{
    // Uses the bare fixture and not Panel, since the test looks at the tree before the project
    // data is applied to it.
    PanelsFixture f;
    ProjectTreeWidget tree(f.data.get(), nullptr);
    // The header starts with this text and changes to "Project" at the first updateLocale, even
    // though the language stays the same.
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Project View"));
    tree.applyProjectData();
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("demo (K1C100)"));
    QCOMPARE(childTexts(tree.topLevelItem(0)),
             QStringList({"HDL descriptions", "Synthesized descriptions", "Testbench files", "Constraints"}));
    tree.updateLocale();
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Project"));
    f.data->setCurrentLanguage(1);
    // Setting the language alone isn't enough; updateLocale is what rewrites the header, the
    // folder texts and the actions. The project item keeps its text, which isn't translated.
    tree.updateLocale();
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Проект"));
    QCOMPARE(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("HDL-описания"));
    QCOMPARE(tree.topLevelItem(0)->child(3)->text(0), QStringLiteral("Ограничения"));
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("demo (K1C100)"));
    QVERIFY(findAction(&tree, QStringLiteral("Удалить из проекта")));
    // Puts the language back to the one in which the other tests look up their texts.
    f.data->setCurrentLanguage(0);
}

// Makes the application object that the tree, the menus and the events sent to them need. The
// generated moc file follows because the test class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ProjectTreeTest)
#include "tst_projectTree.moc"
