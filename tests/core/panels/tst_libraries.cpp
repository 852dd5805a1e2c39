// The libraries panel and the file-library chooser over a copy of the demo
// project: library names, moving files between libraries, removing one.

#include "PanelsFixture.h"

#include "hdl/HDLFileData.h"
#include "panels/FileLibraryChooserWindow.h"
#include "panels/LibrariesTreeWidget.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The fixture comes first so that the project is loaded before the tree is built and outlives it.
// The tree needs no further call to show the libraries.
struct Panel {
    PanelsFixture f;
    LibrariesTreeWidget tree{nullptr, f.data.get()};

    Panel()
    {
        tree.resize(400, 600);
        tree.show();
    }

    // The cast is needed because the list of libraries belongs to HdlSubDirectory, not to the base
    // type that the project returns.
    HdlSubDirectory* hdl() const
    {
        return dynamic_cast<HdlSubDirectory*>(f.project()->getSubDirectoryByName(QStringLiteral("hdl")));
    }

    QStringList libraries() const
    {
        QStringList out;
        for (HdlLibrary* library : hdl()->libraries)
            out << library->name;
        return out;
    }

    // Gives an empty string for a file that isn't listed or has no library, so a comparison with a
    // library name fails cleanly.
    QString libraryOf(const QString& file) const
    {
        HDLFileData* record = hdl()->getFileDataByPath(f.src(file));
        return record && record->library ? record->library->name : QString();
    }

    // Chooses `name` for the given files through the chooser.
    void setLibrary(const QStringList& files, const QString& name)
    {
        // Earlier selections are dropped, then the files are added one by one. The Select flag
        // makes an item current while keeping those already selected.
        tree.clearSelection();
        for (const QString& file : files) {
            QTreeWidgetItem* item = findItem(&tree, file);
            QVERIFY(item);
            tree.setCurrentItem(item, 0, QItemSelectionModel::Select);
        }
        action(QStringLiteral("Set library"))->trigger();
        FileLibraryChooserWindow* chooser = tree.chooser();
        // The chooser doesn't block: the action returns with the window open and the tree
        // disabled, so the helper can fill it in.
        QVERIFY(chooser->isVisible());
        QVERIFY(!tree.isEnabled());
        // The chooser names the first file in the order of selection, not of the tree: for
        // parity.vhd and then counter.v it shows parity.vhd.
        QCOMPARE(chooser->findChild<QLineEdit*>(QStringLiteral("leFileName"))->text(), files.first());
        chooser->findChild<QComboBox*>(QStringLiteral("cbLibrary"))->setCurrentText(name);
        // The outcome depends on the name: the files move and the chooser closes, or an error box
        // comes up during this click.
        QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    }

    QAction* action(const QString& text) const { return findAction(&tree, text); }
};

} // namespace

class LibrariesTest : public QObject
{
    Q_OBJECT

private slots:
    void libraryNames_data();
    void libraryNames();
    void emptiedLibraryLeaves();
    void existingLibraryTakesTheFiles();
    void removeLibrary();
    void regenerateOnlyForTheirFolders();
    void openFile();
};

// An empty "box" means the name is accepted. The rows mark the border: "a" is too short while "ab"
// passes, a leading digit or a blank is refused, and a dash, a digit or an underscore further on
// is allowed.
void LibrariesTest::libraryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::newRow("empty") << "" << "The name cannot be empty";
    QTest::newRow("one letter") << "a" << "The string contains invalid characters: <br><b>a</b>";
    QTest::newRow("digit first") << "1abc" << "The string contains invalid characters: <br><b>1abc</b>";
    QTest::newRow("blank") << "my lib" << "The string contains invalid characters: <br><b>my lib</b>";
    QTest::newRow("two letters") << "ab" << "";
    QTest::newRow("dash") << "a-1" << "";
    QTest::newRow("underscore") << "lib_2" << "";
}

void LibrariesTest::libraryNames()
{
    QFETCH(QString, name);
    QFETCH(QString, box);
    Panel p;
    // The answer has to be ready before setLibrary, because the box is shown while its click on OK
    // is being handled.
    if (!box.isEmpty())
        p.f.dialogs.answerAll(box, 0); // OK
    p.setLibrary({QStringLiteral("counter.v")}, name);
    if (box.isEmpty()) {

        QVERIFY(p.f.dialogs.requests.isEmpty());
        QVERIFY(!p.tree.chooser()->isVisible());
        QVERIFY(p.tree.isEnabled());
        QCOMPARE(p.libraryOf(QStringLiteral("counter.v")), name);
        QTreeWidgetItem* library = findItem(&p.tree, name);
        QVERIFY(library);
        QCOMPARE(childTexts(library), QStringList{"counter.v"});
        QVERIFY(library->isExpanded());
    } else {
        // After a refusal there is exactly one box, the chooser stays open for another try and the
        // file keeps its library. Closing the chooser enables the tree again.
        QCOMPARE(p.f.dialogs.texts(), QStringList{box});
        QCOMPARE(p.f.dialogs.requests.first().title, QStringLiteral("Error"));
        QVERIFY(p.tree.chooser()->isVisible());
        QCOMPARE(p.libraryOf(QStringLiteral("counter.v")), QStringLiteral("work"));
        p.tree.chooser()->close();
        QVERIFY(p.tree.isEnabled());
    }
}

// Moves the same three files twice. The first move empties "work", which stays; the second empties
// "ab", which disappears, so two libraries remain both times.
void LibrariesTest::emptiedLibraryLeaves()
{
    Panel p;
    const QStringList all{"counter.v", "parity.vhd", "top.v"};
    p.setLibrary(all, QStringLiteral("ab"));
    // "work" stays, empty.
    QCOMPARE(p.libraries(), QStringList({"work", "ab"}));
    QCOMPARE(p.tree.topLevelItem(0)->childCount(), 0);
    QCOMPARE(childTexts(p.tree.topLevelItem(1)), all);
    p.setLibrary(all, QStringLiteral("cd"));
    QCOMPARE(p.libraries(), QStringList({"work", "cd"}));
    QCOMPARE(p.tree.topLevelItemCount(), 2);
}

void LibrariesTest::existingLibraryTakesTheFiles()
{
    Panel p;
    p.setLibrary({QStringLiteral("top.v")}, QStringLiteral("lib2"));
    // Names a library that already exists: the files join it and no second "lib2" is made.
    p.setLibrary({QStringLiteral("parity.vhd"), QStringLiteral("counter.v")}, QStringLiteral("lib2"));
    QCOMPARE(p.libraries(), QStringList({"work", "lib2"}));
    // Files sorted by name within the library.
    QCOMPARE(childTexts(p.tree.topLevelItem(1)), QStringList({"counter.v", "parity.vhd", "top.v"}));
    // The project file keeps the library with each file.
    QVERIFY(!p.f.project()->save());
    // The saved entry is the file's path followed by a comma and the library name.
    QVERIFY(ProjectFixture::read(p.f.projectFile).contains(p.f.src(QStringLiteral("counter.v")) + QStringLiteral(", lib2")));
}

void LibrariesTest::removeLibrary()
{
    Panel p;
    p.setLibrary({QStringLiteral("counter.v")}, QStringLiteral("lib2"));
    QAction* remove = p.action(QStringLiteral("Remove"));
    QTreeWidgetItem* work = p.tree.topLevelItem(0);
    QTreeWidgetItem* lib2 = p.tree.topLevelItem(1);
    // Opening the menu on an item is what updates the entries, so it is opened anew before each
    // check. "work" can't be removed.
    p.tree.slotOnCustomContextMenu(p.tree.visualItemRect(work).center());
    QVERIFY(!remove->isEnabled());
    p.tree.slotOnCustomContextMenu(p.tree.visualItemRect(lib2).center());
    QVERIFY(remove->isEnabled());
    // Not while a rebuild is pending.
    p.tree.slotHierarchyUpdateStarted();
    // The same item as before, for which Remove was enabled; now the pending update alone disables
    // it, together with "Set library".
    p.tree.slotOnCustomContextMenu(p.tree.visualItemRect(lib2).center());
    QVERIFY(!remove->isEnabled());
    QVERIFY(!p.action(QStringLiteral("Set library"))->isEnabled());
    p.tree.slotHierarchyUpdateFinished();
    for (QMenu* menu : p.tree.findChildren<QMenu*>())
        menu->hide();

    p.tree.setCurrentItem(lib2);
    remove->trigger();
    // Removing a library doesn't take its files out of the project: counter.v goes back to "work".
    QCOMPARE(p.libraries(), QStringList{"work"});
    QCOMPARE(p.tree.topLevelItemCount(), 1);
    QCOMPARE(childTexts(p.tree.topLevelItem(0)), QStringList({"counter.v", "parity.vhd", "top.v"}));
    QCOMPARE(p.libraryOf(QStringLiteral("counter.v")), QStringLiteral("work"));
}

void LibrariesTest::regenerateOnlyForTheirFolders()
{
    Panel p;
    SubDirectory* synth = p.f.project()->getSubDirectoryByName(QStringLiteral("synth"));
    SubDirectory* sim = p.f.project()->getSubDirectoryByName(QStringLiteral("sim"));
    // A marker on the first item. A rebuild makes new items without it, so its presence shows that
    // the tree was left alone.
    p.tree.topLevelItem(0)->setData(0, Qt::UserRole, QStringLiteral("old"));
    p.tree.slotFileAdded(nullptr, synth);
    p.tree.slotFileRemoved(synth);
    p.tree.slotFilesRemoved({sim});
    QCOMPARE(p.tree.topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("old"));
    // The list with "sim" alone kept the marker; adding "synth" to it causes the rebuild.
    p.tree.slotFilesRemoved({sim, synth});
    QVERIFY(p.tree.topLevelItem(0)->data(0, Qt::UserRole).isNull());
}

void LibrariesTest::openFile()
{
    Panel p;
    QSignalSpy opened(&p.tree, &LibrariesTreeWidget::signalOpenFile);
    // A double click on a library opens nothing, so the two signals counted below come from the
    // file's double click and from "Open module".
    p.tree.slotLibrariesTreeDoubleClicked(p.tree.topLevelItem(0), 0);
    QTreeWidgetItem* counter = findItem(&p.tree, QStringLiteral("counter.v"));
    p.tree.slotLibrariesTreeDoubleClicked(counter, 0);
    p.tree.setCurrentItem(counter);
    p.action(QStringLiteral("Open module"))->trigger();
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.first().at(0).toString(), p.f.src(QStringLiteral("counter.v")));
    // The second argument is the search pattern, empty here because the file is opened without a
    // search.
    QCOMPARE(opened.first().at(1).toString(), QString());
}

QTEST_MAIN(LibrariesTest)
#include "tst_libraries.moc"
