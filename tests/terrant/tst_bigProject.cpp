// A project whose one source file holds 50,000 chained modules, opened from
// the start page as a user does. The window's thread goes on all the time:
// the file is parsed and the hierarchy scanned off it, so a 20 ms timer of
// the window never stops for a good part of the opening; the main window
// shows while both the hierarchy and the libraries panel still say they are
// being read, and the panels fill once the scan is done (the chain down to
// the deepest level the hierarchy shows, the source in its library).
#include "ProgramManager.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "locale/Locale.h"
#include "panels/HierarchyTreeWidget.h"
#include "panels/LibrariesTreeWidget.h"
#include "programdata/ProgramData.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

const int modules = 50000;

// The project file of a folder whose src/chain.v holds m0 ... m<n - 1>,
// each instantiating the next; m0 is the top.
QString chainProject(const QString& folder, int n)
{
    QDir().mkpath(folder + QStringLiteral("/src"));
    QByteArray text;
    for (int i = 0; i < n; ++i) {
        text += "module m" + QByteArray::number(i) + "(input a, output y);\n";
        text += i + 1 < n ? "  m" + QByteArray::number(i + 1) + " u(.a(a), .y(y));\n" : QByteArray("  assign y = a;\n");
        text += "endmodule\n";
    }
    QFile source(folder + QStringLiteral("/src/chain.v"));
    if (!source.open(QIODevice::WriteOnly) || source.write(text) != text.size())
        return QString();
    const QString path = folder + QStringLiteral("/big.zkprj");
    QFile project(path);
    if (!project.open(QIODevice::WriteOnly))
        return QString();
    project.write(QStringLiteral("project_name=big\nproject_directory=%1\nproject_full_path=%2\n"
                                 "creation_date=12/17/26\ncreation_time=2:00:00 AM UTC\n"
                                 "last_change_date=12/17/26\nlast_change_time=2:00:00 AM UTC\n"
                                 "subdir_file={hdl, %1/src/chain.v, work, active}\n"
                                 "subdir_top={hdl, %1/src/chain.v, m0}\n"
                                 "synthesis_tool=yosys\nflow=LIB\nchip=K1C100\npvt=typ_V1.2_T25\n")
                      .arg(folder, path)
                      .toUtf8());
    return path;
}

// Levels below the first top-level item, following first children, and the
// text of the deepest item.
QPair<int, QString> firstPath(const QTreeWidget* tree)
{
    if (tree->topLevelItemCount() == 0)
        return {-1, QString()};
    const QTreeWidgetItem* item = tree->topLevelItem(0);
    int levels = 0;
    while (item->childCount() > 0) {
        item = item->child(0);
        ++levels;
    }
    return {levels, item->text(0)};
}

} // namespace

class BigProjectTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { freshUserFolder(); }

    void mainWindowShowsWhileTheHierarchyIsRead()
    {
        QTemporaryDir tmp;
        const QString file = chainProject(tmp.filePath(QStringLiteral("big")), modules);
        QVERIFY(!file.isEmpty());
        ScriptedDialogs dialogs;

        // The window's thread, seen from a timer of its own: the longest gap
        // between two ticks while the project was read (before the main
        // window was made) and after the main window's first tick, and the
        // ticks while the shown main window's panels said they were being
        // read. The gap that ends at that first tick is the window's own
        // making, which stops it once whatever it opens.
        ProgramManager* program = nullptr;
        QElapsedTimer sinceTick;
        qint64 longestWhileLoaded = 0;
        qint64 longestAfterWindow = 0;
        bool windowTicked = false;
        int readingTicks = 0;
        bool filled = false;
        QTimer tick;
        tick.setInterval(20);
        connect(&tick, &QTimer::timeout, this, [&] {
            const qint64 gap = sinceTick.restart();
            ZK_GUI* gui = program ? program->g_gui : nullptr;
            if (!gui)
                longestWhileLoaded = std::max(longestWhileLoaded, gap);
            else if (windowTicked)
                longestAfterWindow = std::max(longestAfterWindow, gap);
            windowTicked = gui != nullptr;
            if (!gui || !gui->isVisible())
                return;
            const Locale* texts = program->g_programData->getLocale();
            auto* hierarchy = gui->findChild<HierarchyTreeWidget*>();
            auto* libraries = gui->findChild<LibrariesTreeWidget*>();
            if (!hierarchy || !libraries)
                return;
            const QString hierarchyHeader = hierarchy->headerItem()->text(0);
            const QString librariesHeader = libraries->headerItem()->text(0);
            if (hierarchyHeader == texts->mainWindow.hierarchyDock.TreeHeaderReading
                && librariesHeader == texts->mainWindow.librariesDock.TreeHeaderReading && !hierarchy->isEnabled()) {
                ++readingTicks;
            } else if (hierarchyHeader == texts->mainWindow.hierarchyDock.TreeHeader
                       && librariesHeader == texts->mainWindow.librariesDock.TreeHeader && hierarchy->isEnabled()) {
                filled = true;
            }
        });
        sinceTick.start();
        tick.start();

        writeHistory({{QStringLiteral("big"), QStringLiteral("01.01.2024 10:00:00"), file}});
        program = new ProgramManager(0, nullptr);
        StartWidget* start = program->g_startWidget;
        QVERIFY(start);
        QCOMPARE(start->tree()->topLevelItemCount(), 1);
        start->tree()->setCurrentItem(start->tree()->topLevelItem(0));
        // The program's own start-up above ran before the timer's first
        // turn: only the opening counts.
        QTest::qWait(50);
        longestWhileLoaded = 0;
        sinceTick.restart();
        QElapsedTimer opening;
        opening.start();
        QTest::mouseClick(start->openSelectedButton(), Qt::LeftButton);
        QVERIFY(program->g_gui);
        QTRY_VERIFY_WITH_TIMEOUT(filled, 240000);
        tick.stop();
        const qint64 took = opening.elapsed();

        // Shown and alive while the panels were being read; a window that
        // waited for the scan (the window's thread held in a lock, or the
        // file parsed on it) showed its panels only when they were filled.
        QVERIFY2(readingTicks >= 3, qPrintable(QStringLiteral("%1 ticks while being read").arg(readingTicks)));
        // The parse and the scan take most of the opening; neither stops
        // the window's thread for a good part of it (a loaded machine slows
        // both alike).
        QVERIFY2(longestWhileLoaded * 3 < took && longestAfterWindow * 3 < took,
                 qPrintable(QStringLiteral("the window's thread stopped for %1 ms while the project was read, %2 ms "
                                           "after the main window showed, in an opening of %3 ms")
                                .arg(longestWhileLoaded)
                                .arg(longestAfterWindow)
                                .arg(took)));

        auto* hierarchy = program->g_gui->findChild<HierarchyTreeWidget*>();
        const QPair<int, QString> deepest = firstPath(hierarchy);
        QCOMPARE(deepest.first, HierarchyTreeWidget::maxDepth + 1);
        QCOMPARE(deepest.second,
                 program->g_programData->getLocale()->mainWindow.hierarchyDock.DeeperNotShown.arg(
                     HierarchyTreeWidget::maxDepth));
        QCOMPARE(hierarchy->topLevelItem(0)->text(0), QStringLiteral("m0 (chain.v)"));
        auto* libraries = program->g_gui->findChild<LibrariesTreeWidget*>();
        QCOMPARE(libraries->topLevelItemCount(), 1);
        QCOMPARE(libraries->topLevelItem(0)->text(0), QStringLiteral("work"));
        QCOMPARE(libraries->topLevelItem(0)->childCount(), 1);
        QCOMPARE(libraries->topLevelItem(0)->child(0)->text(0), QStringLiteral("chain.v"));
        QCOMPARE(dialogs.texts(), QStringList());

        QVERIFY(program->g_gui->close());
        dropProgram(program);
    }
};

QTEST_MAIN(BigProjectTest)
#include "tst_bigProject.moc"
