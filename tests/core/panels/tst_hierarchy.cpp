// The hierarchy panel with a real worker thread over a copy of the demo
// project: request counting, library cells, recursion, searches and items
// that outlive the units they show.

#include "PanelsFixture.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "locale/Locale.h"
#include "panels/HierarchyTreeWidget.h"
#include "sources/SubDirectory.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Overrides the virtual redraw to count it, then runs the real one. Comparing this count with the
// number of requests shows how many requests were merged into one redraw.
class CountingHierarchy : public HierarchyTreeWidget
{
public:
    using HierarchyTreeWidget::HierarchyTreeWidget;
    int regenerations = 0;
    void regenerate() override
    {
        ++regenerations;
        HierarchyTreeWidget::regenerate();
    }
};

// Members are built in declaration order: the fixture loads the project before the tree takes its
// data pointer, and the spies attach to a finished tree. Destruction runs the other way, so the
// tree goes while the project it reads still exists. Keep this order when adding members.
struct Panel {
    PanelsFixture f;
    CountingHierarchy tree{f.data.get(), nullptr};
    QSignalSpy requested{&tree, &HierarchyTreeWidget::signalNeedToUpdate};
    QSignalSpy updated{&tree, &HierarchyTreeWidget::signalHierarchyUpdated};
    QSignalSpy opened{&tree, &HierarchyTreeWidget::signalOpenFile};

    // The tree is sized and shown because tests turn items into points with visualItemRect, which
    // needs laid-out rows. updateLocale comes first so that actions can be found by their
    // displayed texts.
    Panel()
    {
        tree.updateLocale();
        tree.resize(500, 600);
        tree.show();
    }

    SubDirectory* hdl() const { return f.project()->getSubDirectoryByName(QStringLiteral("hdl")); }

    // One request, answered.
    void rebuild()
    {
        // The count is taken before the request, so updates from earlier rebuilds can't satisfy
        // the wait. The wait runs the event loop, which lets the worker's answer reach the tree,
        // and it asks for exactly one more update than before.
        const int before = updated.size();
        tree.slotTopChanged();
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), before + 1, 20000);
    }

    // The text must match exactly and in the language last applied by updateLocale; otherwise the
    // result is null.
    QAction* action(const QString& text) const { return findAction(&tree, text); }

    // Adds a Verilog file to "hdl" and makes `top` of it the top module.
    void useTop(const QString& name, const QString& text, const QString& top)
    {
        // The file is written to disk before it is added, and added before one of its modules is
        // named as top. The tree shows the new top after the next rebuild().
        const QString path = f.src(name);
        ProjectFixture::write(path, text);
        QCOMPARE(f.project()->addFile(QStringLiteral("hdl"), path), 0);
        f.project()->setTopModule(path, top);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. The tests share no state, since
// each builds its own project copy and tree.
class HierarchyTest : public QObject
{
    Q_OBJECT

private slots:
    void burstOfRequestsRedrawsOnce();
    void whichFolderChangesRequest();
    void projectWithoutTopChoosesOne();
    void libraryCellChild();
    void recursionIsNotShown();
    void deepChainIsShown();
    void searches();
    void itemsOutliveDestroyedUnits();
    void destroyedWhileRequestsPending();
};

// Three requests from different slots, made while the worker can't start, must end in a single
// redraw. The requests are counted when they are made, the redraws after the lock is released.
void HierarchyTest::burstOfRequestsRedrawsOnce()
{
    Panel p;
    {
        // The rebuilds wait for the project while it is held here.
        std::unique_lock<std::recursive_mutex> lock(p.f.project()->mutex);
        // This thread already holds the mutex, and because it is recursive the slots may lock it
        // again here without blocking, while a rebuild on another thread has to wait.
        p.tree.slotTopChanged();
        p.tree.slotUpdateTree(3);
        p.tree.slotFileRemoved(p.hdl());
        QCOMPARE(p.requested.size(), 3);
        QCOMPARE(p.tree.pendingUpdates(), 3);
        QVERIFY(!p.tree.isEnabled());
        // Runs the event loop while the lock is held. An answer that came too early would be
        // delivered here and counted, so the zeros below mean that no rebuild got through, not
        // that its event is still queued.
        QTest::qWait(200);
        QCOMPARE(p.updated.size(), 0);
        QCOMPARE(p.tree.regenerations, 0);
    }
    // The lock ended with the block above, so the waiting work can now run: three pending
    // requests, one update, and the pending count back from 3 to 0.
    QTRY_COMPARE_WITH_TIMEOUT(p.updated.size(), 1, 20000);
    QCOMPARE(p.tree.regenerations, 1);
    QCOMPARE(p.tree.pendingUpdates(), 0);
    QVERIFY(p.tree.isEnabled());
    // Gives a late second answer time to arrive. Without this pause the test could pass just
    // before a superfluous redraw.
    QTest::qWait(200);
    QCOMPARE(p.updated.size(), 1);

    QTreeWidgetItem* root = p.tree.topLevelItem(0);
    QVERIFY(root);
    QCOMPARE(root->text(0), QStringLiteral("top (top.v)"));
    QVERIFY(sameImage(root->icon(0), p.f.data->getIcons()->verilog_module));
    QCOMPARE(childTexts(root), QStringList({"counter (counter.v)", "parity (parity.vhd)"}));
    QVERIFY(sameImage(root->child(1)->icon(0), p.f.data->getIcons()->vhdl_entity));
    QVERIFY(root->isExpanded());
}

// The first five calls must request nothing: a record added to "synth", a null record for "hdl",
// removals in "sim" and an empty list. The last three must request once each, so a removal in
// "synth" counts although an addition there does not.
void HierarchyTest::whichFolderChangesRequest()
{
    Panel p;
    SubDirectory* synth = p.f.project()->getSubDirectoryByName(QStringLiteral("synth"));
    SubDirectory* sim = p.f.project()->getSubDirectoryByName(QStringLiteral("sim"));
    HDLFileData* record = p.hdl()->filesDatas().first();
    p.tree.slotFileAdded(record, synth);
    p.tree.slotFileAdded(nullptr, p.hdl());
    p.tree.slotFileRemoved(sim);
    p.tree.slotFilesRemoved({sim});
    p.tree.slotFilesRemoved({});
    QCOMPARE(p.requested.size(), 0);
    p.tree.slotFileAdded(record, p.hdl());
    p.tree.slotFileRemoved(synth);
    // The list names two folders that matter, "synth" and "hdl", yet makes one request, which
    // brings the total to 3 and not 4.
    p.tree.slotFilesRemoved({sim, synth, p.hdl()});
    QCOMPARE(p.requested.size(), 3);
    // The three requests are answered by one update.
    QTRY_COMPARE_WITH_TIMEOUT(p.updated.size(), 1, 20000);
}

// Two rebuilds are needed. The first runs with no top module, so the tree stays empty, but during
// it "hdl" picks a top; the second request then passes that module and the tree shows it.
void HierarchyTest::projectWithoutTopChoosesOne()
{
    Panel p;
    p.hdl()->resetTop();
    p.rebuild();
    // The module passed with the request (none) is shown; "hdl" chose its top.
    QCOMPARE(p.tree.topLevelItemCount(), 0);
    QVERIFY(p.hdl()->topFile());
    p.rebuild();
    QCOMPARE(p.tree.topLevelItem(0)->text(0), QStringLiteral("top (top.v)"));
}

void HierarchyTest::libraryCellChild()
{
    Panel p;
    // The text instantiates LUT4 without defining it, so the child item has to be resolved from
    // somewhere other than this file.
    p.useTop(QStringLiteral("libtop.v"),
             QStringLiteral("module libtop(input a, output y);\n"
                            "  LUT4 u0 (.A(a), .B(a), .C(a), .D(a), .Y(y));\n"
                            "endmodule\n"),
             QStringLiteral("libtop"));
    p.rebuild();
    QTreeWidgetItem* root = p.tree.topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("libtop (libtop.v)"));
    QCOMPARE(childTexts(root), QStringList{"LUT4 (Library file)"});
    QVERIFY(sameImage(root->child(0)->icon(0), p.f.data->getIcons()->library));

    // The language changes without a rebuild: the item pointers taken above stay in use, and
    // updateLocale rewrites the texts in place. The library note is translated, while an item
    // named after its file keeps its text.
    p.f.data->setCurrentLanguage(1);
    p.tree.updateLocale();
    QCOMPARE(root->child(0)->text(0), QStringLiteral("LUT4 (Файл библиотеки)"));
    QCOMPARE(root->text(0), QStringLiteral("libtop (libtop.v)"));
    QCOMPARE(p.tree.headerItem()->text(0), QStringLiteral("Иерархия"));
    QVERIFY(p.action(QStringLiteral("Открыть модуль")));
    p.f.data->setCurrentLanguage(0);
}

// A chain of 5,000 modules: the levels down to the deepest shown are items,
// the last of them with a note instead of its children; "*" on the top item
// expands them all, and a second rebuild and the panel's end go through the
// whole depth (also run on a 1 MB stack, core_panels_tst_hierarchy_small_stack).
void HierarchyTest::deepChainIsShown()
{
    // Has to be greater than HierarchyTreeWidget::maxDepth, or the note about hidden levels would
    // not appear.
    const int depth = 5000;
    // Module m0 holds m1, m1 holds m2 and so on up to m4999, whose body is empty and ends the
    // chain.
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("module m%1(input a);\n%2endmodule\n")
                    .arg(i)
                    .arg(i + 1 < depth ? QStringLiteral("  m%1 u(.a(a));\n").arg(i + 1) : QString());
    const QString note = QStringLiteral("... deeper than %1 levels, not shown").arg(HierarchyTreeWidget::maxDepth);
    {
        // The panel lives in an inner block so that its destruction, which has to take down the
        // deep tree, happens inside the test.
        Panel p;
        p.useTop(QStringLiteral("chain.v"), text, QStringLiteral("m0"));
        p.rebuild();
        QTreeWidgetItem* item = p.tree.topLevelItem(0);
        QVERIFY(item);
        // After step i the item is m<i>, so the loop ends on m<maxDepth>, the last module shown.
        // It walks with a loop and not by recursion, which keeps the test's own stack use flat at
        // this depth.
        for (int i = 1; i <= HierarchyTreeWidget::maxDepth; ++i) {
            QCOMPARE(item->childCount(), 1);
            item = item->child(0);
            QCOMPARE(item->text(0), QStringLiteral("m%1 (chain.v)").arg(i));
        }
        QCOMPARE(childTexts(item), QStringList{note});
        QCOMPARE(item->child(0)->childCount(), 0);

        // Asterisk expands everything below the current item, so the top item has to be made
        // current first.
        p.tree.setFocus();
        p.tree.setCurrentItem(p.tree.topLevelItem(0));
        QTest::keyClick(&p.tree, Qt::Key_Asterisk);
        QVERIFY(item->isExpanded());
        // The note opens nothing and offers no menu.
        p.tree.setCurrentItem(item->child(0));
        QTest::mouseDClick(p.tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                           p.tree.visualItemRect(item->child(0)).center());
        QCOMPARE(p.opened.size(), 0);
        // The rebuild may replace the items, so the walk starts again from the top and does not
        // reuse the old pointer. The deepest module must still be expanded afterwards.
        p.rebuild();
        item = p.tree.topLevelItem(0);
        for (int i = 1; i <= HierarchyTreeWidget::maxDepth; ++i)
            item = item->child(0);
        QVERIFY(item->isExpanded());
        QCOMPARE(childTexts(item), QStringList{note});
    }
}

void HierarchyTest::recursionIsNotShown()
{
    Panel p;
    // The panel's own rule on records where B lists A as its child.
    HdlConstruction a(HdlConstruction::MODULE);
    HdlConstruction b(HdlConstruction::MODULE);
    HdlConstruction function(HdlConstruction::FUNCTION);
    HdlConstruction c(HdlConstruction::MODULE);
    a.name = QStringLiteral("A");
    b.name = QStringLiteral("B");
    c.name = QStringLiteral("C");
    function.name = QStringLiteral("f");
    // B is left out because it leads straight back to A, and f because it is a function. C stays,
    // but its own child C is dropped, so the result is one item without children.
    a.children << &b << &function << &c;
    b.children << &a;
    c.children << &c;
    // Stands for A outside any tree. The generated items become its children and are deleted with
    // it.
    QTreeWidgetItem root;
    p.tree.generateChildNodes(&root, &a);
    QCOMPARE(childTexts(&root), QStringList{"C"});
    QCOMPARE(root.child(0)->childCount(), 0);

    // A project where A and B instantiate each other: the tree ends.
    p.useTop(QStringLiteral("ab.v"),
             QStringLiteral("module A; B b0(); endmodule\nmodule B; A a0(); endmodule\n"), QStringLiteral("A"));
    p.rebuild();
    QTreeWidgetItem* top = p.tree.topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("A (ab.v)"));
    // Walks the tree with an explicit list. A must not appear below itself, and at most two items,
    // A and B, may be found.
    int count = 0;
    QList<QTreeWidgetItem*> stack{top};
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeLast();
        ++count;
        for (int i = 0; i < item->childCount(); ++i) {
            QVERIFY(item->child(i)->text(0) != QStringLiteral("A (ab.v)"));
            stack << item->child(i);
        }
    }
    QVERIFY(count <= 2);
}

// Checks the menu entries for a Verilog and a VHDL item, then the file and search pattern that
// each action sends through signalOpenFile.
void HierarchyTest::searches()
{
    Panel p;
    p.rebuild();
    QTreeWidgetItem* root = p.tree.topLevelItem(0);
    QTreeWidgetItem* counter = root->child(0);
    QTreeWidgetItem* parity = root->child(1);
    QAction* openModule = p.action(QStringLiteral("Open module"));
    QAction* openEntity = p.action(QStringLiteral("Open entity"));
    QAction* openArchitecture = p.action(QStringLiteral("Open architecture"));
    QAction* findCall = p.action(QStringLiteral("Find module call"));

    p.tree.slotOnCustomContextMenu(p.tree.visualItemRect(counter).center());
    QVERIFY(openModule->isVisible() && openModule->isEnabled());
    QVERIFY(!openEntity->isVisible() && !openArchitecture->isEnabled());
    QVERIFY(findCall->isVisible() && findCall->isEnabled());
    p.tree.slotOnCustomContextMenu(p.tree.visualItemRect(parity).center());
    QVERIFY(!openModule->isVisible());
    QVERIFY(openEntity->isVisible() && openArchitecture->isEnabled());
    // The context menus don't block and may still be open, so they are hidden before the actions
    // are triggered directly.
    for (QMenu* menu : p.tree.findChildren<QMenu*>())
        menu->hide();

    const QString top = p.f.src(QStringLiteral("top.v"));
    const QString vhd = p.f.src(QStringLiteral("parity.vhd"));
    p.tree.setCurrentItem(counter);
    openModule->trigger();
    findCall->trigger();
    p.tree.setCurrentItem(parity);
    openEntity->trigger();
    openArchitecture->trigger();
    p.tree.setCurrentItem(root);
    findCall->trigger();
    p.tree.slotProjectTreeDoubleClicked(root, 0);
    p.tree.slotProjectTreeDoubleClicked(counter, 0);
    // Seven actions give five signals: the top item has no parent, so neither its call search nor
    // its double click opens anything. The call of counter is looked for in top.v, the file of its
    // parent, and the last row comes from the double click on counter.
    const QList<QStringList> expected = {
        {p.f.src(QStringLiteral("counter.v")), "module\\W*\\bcounter\\b"},
        {top, "\\bcounter\\b"},
        {vhd, "entity\\W*\\bparity\\b"},
        {vhd, "(?!--.*)architecture.*of\\s+\\bparity\\b"},
        {top, "\\bcounter\\b"},
    };
    QCOMPARE(p.opened.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE((QStringList{p.opened.at(i).at(0).toString(), p.opened.at(i).at(1).toString()}), expected.at(i));
    QVERIFY(root->isExpanded());
}

void HierarchyTest::itemsOutliveDestroyedUnits()
{
    Panel p;
    p.rebuild();
    // Taken before the record is removed. The pointer stays usable because nothing redraws the
    // tree until rebuild() below.
    QTreeWidgetItem* counter = p.tree.topLevelItem(0)->child(0);
    const QString path = p.f.src(QStringLiteral("counter.v"));
    // The record and its units go, as a removal or a re-parse does it; the
    // request that follows is still queued.
    p.hdl()->removeFile(path);
    // From here to the rebuild the item's unit no longer exists, so the texts, the action and the
    // menu must work from what the item itself holds. The path still arrives as that of counter.v.
    p.tree.updateLocale();
    p.tree.setCurrentItem(counter);
    p.action(QStringLiteral("Open module"))->trigger();
    p.tree.slotOnCustomContextMenu(p.tree.visualItemRect(counter).center());
    QCOMPARE(p.opened.size(), 1);
    QCOMPARE(p.opened.first().at(0).toString(), path);
    p.rebuild();
    QCOMPARE(childTexts(p.tree.topLevelItem(0)), QStringList{"parity (parity.vhd)"});
}

// Has no checks of its own: it passes when the tree can be destroyed with three requests
// outstanding without a crash or a hang.
void HierarchyTest::destroyedWhileRequestsPending()
{
    PanelsFixture f;
    std::atomic<bool> locked{false};
    std::thread holder([&] {
        std::unique_lock<std::recursive_mutex> lock(f.project()->mutex);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    // The tree is made once the other thread surely holds the mutex; otherwise the requests might
    // be finished before the tree goes.
    while (!locked)
        std::this_thread::yield();
    {
        // Destroyed at the end of this block, while the mutex may still be held for the rest of
        // the 300 milliseconds.
        HierarchyTreeWidget tree(f.data.get(), nullptr);
        tree.setTopModule(nullptr);
        tree.setTopModule(nullptr);
        tree.setTopModule(nullptr);
    }
    // A std::thread must be joined before it is destroyed, and this one uses the fixture's mutex,
    // so the join comes before the fixture goes.
    holder.join();
}

// Makes the application object that widgets need. The moc file is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(HierarchyTest)
#include "tst_hierarchy.moc"
