// The main window with the demo project on a real X server (Xvfb): the
// screen's pixels show the project tree filled and the editor with a file.
// The screenshot is kept as mainWindow.png in the test's build folder.
#include "editortabs/MainTabWidget.h"
#include "ProgramManager.h"
#include "panels/ProjectTreeWidget.h"
#include "StartWidget.h"
#include "ZK_GUI.h"

#include "editor/SCodeEditor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "TerrantFixture.h"

using namespace terrant_test;

namespace {

// Pixels of `region` that differ clearly from the region's most common colour.
int inkPixels(const QImage& image, const QRect& region)
{
    QHash<QRgb, int> counts;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const int bg = qGray(background);
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAbs(qGray(image.pixel(x, y)) - bg) > 60)
                ++ink;
    return ink;
}

// `widget`'s rectangle in the coordinates of the grabbed window image.
QRect inWindow(const QWidget* widget, const QWidget* window, qreal ratio)
{
    const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return QRect(r.topLeft() * ratio, r.size() * ratio);
}

} // namespace

class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void projectTreeAndEditorShow()
    {
        QVERIFY(QGuiApplication::platformName() == "xcb");
        initTerrantResources();
        freshUserFolder();
        QTemporaryDir tmp;
        const QString project = demoProject(tmp.filePath("demo"));
        auto* manager = new ProgramManager(0, nullptr);
        manager->g_startWidget->openProject(project);
        ZK_GUI* gui = manager->g_gui;
        QVERIFY(gui);
        QVERIFY(QTest::qWaitForWindowExposed(gui));

        QScreen* screen = gui->screen();
        const qreal ratio = gui->devicePixelRatioF();
        QTest::qWait(300);
        const QImage empty = screen->grabWindow(gui->winId()).toImage();
        const int editorInkBefore = inkPixels(empty, inWindow(gui->editorTabs(), gui, ratio));

        gui->editorTabs()->openFileInTab(tmp.filePath("demo/src/top.v"), false, -1, -1);
        QCOMPARE(gui->editorTabs()->count(), 1);
        QTest::qWait(300);
        const QImage shot = screen->grabWindow(gui->winId()).toImage();
        QVERIFY(shot.save(QStringLiteral("mainWindow.png")));

        const QRect tree = inWindow(gui->projectTreePanel(), gui, ratio);
        const QRect editor = inWindow(gui->editorTabs()->getEditor(0), gui, ratio);
        QVERIFY(tree.width() > 50 && tree.height() > 50);
        QVERIFY(editor.width() > 100 && editor.height() > 100);
        const int treeInk = inkPixels(shot, tree);
        const int editorInk = inkPixels(shot, editor);
        qInfo("ink: tree %d, editor %d (before the file: %d)", treeInk, editorInk, editorInkBefore);
        // Hand-checked on the kept image: the tree's lines of text and the
        // editor's source lines give hundreds of dark pixels each; an empty
        // tab area gives next to none.
        QVERIFY(treeInk > 100);
        QVERIFY(editorInk > 400);
        QVERIFY(editorInk > 4 * qMax(editorInkBefore, 1) || editorInkBefore < 50);
        manager->g_gui->hide();
    }
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_mainWindow.moc"
