// The OpenGL view under Xvfb: colours of background, empty and mapped cells
// read back from the framebuffer for the built-in colours, the "Fusion"
// style of a first start and the "Light" style; the two halves of a wire,
// highlighted from the scene and from the wires dock.
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/ImagePalette.h"
#include "scene/GraphicScene.h"
#include "view/GraphicView.h"
#include "app/Placement_GUI.h"
#include "varlopanels/WiresDock.h"
#include "scene/SceneHost.h"
#include "locale/Locale.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QImage>
#include <QSet>
#include <QTreeWidgetItem>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

class QuietHost : public SceneHost
{
public:
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString&) override {}
    Locale english;
};

QPoint pixelOf(GraphicView* view, double x, double y)
{
    const ViewCamera& c = view->camera();
    return QPoint(int(std::floor((x - c.rect.left) / c.unitsPerPixelX)),
                  int(std::floor(c.widgetHeight - (y - c.rect.bottom) / c.unitsPerPixelY)));
}

QRgb at(const QImage& image, const QPoint& p)
{
    return image.pixel(p) & 0xffffff;
}

// Whether the colour is found within two pixels of p (a line may land on a
// neighbouring row).
bool near(const QImage& image, const QPoint& p, const QColor& colour)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && at(image, q) == (colour.rgb() & 0xffffff))
                return true;
        }
    return false;
}

InstanceData* newInstance(const QString& name, const QStringList& pins)
{
    auto* inst = new InstanceData();
    inst->name = inst->shownName = name;
    for (const QString& p : pins)
        inst->inouts.append(new InoutData(p.section('=', 0, 0), p.section('=', 1)));
    return inst;
}

struct Colours {
    QColor background, empty, mapped;
};

// Each channel within `tolerance` (blending rounds differently on the CPU).
bool close(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A chip of columns x rows LE cells, 8 units wide at a 10-unit pitch,
// shown in a 400 x 300 view without grid or legend, its geometry in.
bool showCellGrid(GraphicView& view, ChipModel& chip, int columns, int rows)
{
    chip.addChipBox("LE", 0, 0, 8, 8);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            chip.placeCell(ChipModel::LogicCell, QString("c%1_%2").arg(i).arg(j), 10 * i, 10 * j, 0, i, j, "LE");
    view.resize(400, 300);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    view.initChipView();
    chip.cellIndex();
    view.scene()->gridVisible = false;
    view.scene()->legendVisible = false;
    return true;
}

} // namespace

class ViewPixelsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Placement_GUI> window;
    std::vector<std::unique_ptr<InstanceData>> instances;

    // Grabs the view with the grid and legend hidden; checks the three
    // colours at the background, an empty LE cell and a mapped one.
    void checkCells(GraphicView* view, CellObject* empty, CellObject* mapped, const Colours& want)
    {
        view->scene()->gridVisible = false;
        view->scene()->legendVisible = false;
        view->chipModel()->cellIndex();   // the worker's geometry is in
        const QImage image = view->grabFramebuffer();
        const Rect& chip = view->scene()->chipModel()->chipRect();
        const QPoint outside = pixelOf(view, chip.bottomLeft.x - 0.012 * chip.width(), chip.center.y);
        QCOMPARE(QColor(at(image, outside)), want.background);
        QCOMPARE(QColor(at(image, pixelOf(view, empty->rect->center.x, empty->rect->center.y))), want.empty);
        QCOMPARE(QColor(at(image, pixelOf(view, mapped->rect->center.x, mapped->rect->center.y))), want.mapped);
    }

private slots:
    void builtInColoursWithoutStyleSheet()
    {
        QVERIFY(qApp->styleSheet().isEmpty());
        QuietHost host;
        ChipModel chip;
        GraphicView view(&chip, &host);
        chip.addChipBox("LE", -4, -4, 4, 4);
        for (int i = 0; i < 4; ++i)
            chip.placeCell(ChipModel::LogicCell, QString("LE_%1").arg(i), i * 10, 0, 0, i, 0, "LE");
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.initChipView();
        std::unique_ptr<InstanceData> inst(newInstance("u", {}));
        CellObject* mapped = chip.group("LE")->cells[2];
        view.scene()->placeInstance(mapped, inst.get(), true);
        checkCells(&view, chip.group("LE")->cells[1], mapped,
                   {QColor(32, 32, 32), QColor(64, 64, 64), QColor(200, 128, 0)});

        // A cell placed after the chip was shown is drawn and hit; mapping it
        // leaves cell 0 empty and in place.
        chip.placeCell(ChipModel::LogicCell, "late", 10, 10, 0, 1, 1, "LE");
        CellObject* late = chip.group("LE")->cells.last();
        QCOMPARE(chip.cellAt(late->rect->center.x, late->rect->center.y), late);
        std::unique_ptr<InstanceData> lateInst(newInstance("v", {}));
        view.scene()->placeInstance(late, lateInst.get(), true);
        view.fitInView();
        CellObject* first = chip.group("LE")->cells[0];
        checkCells(&view, first, late, {QColor(32, 32, 32), QColor(64, 64, 64), QColor(200, 128, 0)});
        view.scene()->clearScene();
    }

    void fusionAtFreshStart()
    {
        QDir(QDir::homePath() + "/TERRANT").removeRecursively();
        window.reset(new Placement_GUI(nullptr));
        window->setExitHandler([](int) {});
        QCOMPARE(window->programData()->getUserData()->getApplicationStyle(), QString("Fusion"));
        window->openFromCommandLine({}, {}, QString(), QString(), QString());
        QVERIFY(window->chip());
        window->resize(900, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        GraphicView* view = window->view();
        view->fitInView();
        CellsGroup* le = window->chipModel()->group("LE");
        instances.emplace_back(newInstance("src", {"x=n"}));
        view->scene()->placeInstance(le->cells[0], instances.back().get(), true);
        checkCells(view, le->cells[5], le->cells[0], {QColor(0, 0, 0), QColor(64, 64, 64), QColor(200, 128, 0)});
    }

    void lightStyle()
    {
        QVERIFY(window);
        window->programData()->getUserData()->setApplicationStyle("Light");
        QCoreApplication::processEvents();
        GraphicView* view = window->view();
        CellsGroup* le = window->chipModel()->group("LE");
        checkCells(view, le->cells[5], le->cells[0],
                   {QColor(255, 255, 255), QColor(255, 255, 240), QColor(135, 206, 235)});
    }

    // A drain in the same row as the source: the half at the source in the
    // source colour, the other in the drain colour; brighter when selected.
    void wireHalves()
    {
        QVERIFY(window);
        GraphicView* view = window->view();
        GraphicScene* scene = view->scene();
        CellsGroup* le = window->chipModel()->group("LE");
        CellObject* source = le->cells[0];
        CellObject* drain = nullptr;
        for (CellObject* c : le->cells)
            if (c->rect->center.y == source->rect->center.y && c->rect->center.x - source->rect->center.x > 30)
                drain = c;
        QVERIFY(drain);
        instances.emplace_back(newInstance("dst", {"a=n"}));
        scene->placeInstance(drain, instances.back().get(), true);
        scene->wirePaintMode = DirectPaint;
        const double y = source->rect->center.y;
        const double x1 = source->rect->center.x, x2 = drain->rect->center.x;
        const QPoint sourceHalf = pixelOf(view, x1 + 0.3 * (x2 - x1), y);
        const QPoint drainHalf = pixelOf(view, x1 + 0.7 * (x2 - x1), y);
        QImage image = view->grabFramebuffer();
        QVERIFY(near(image, sourceHalf, QColor(180, 0, 0)));
        QVERIFY(near(image, drainHalf, QColor(0, 140, 0)));
        QVERIFY(!near(image, sourceHalf, QColor(255, 0, 0)));

        scene->setSelection({source}, false);
        image = view->grabFramebuffer();
        QVERIFY(near(image, sourceHalf, QColor(255, 0, 0)));
        QVERIFY(near(image, drainHalf, QColor(0, 255, 0)));
        // Highlighted from the wires dock, with nothing selected.
        scene->setSelection({}, false);
        scene->setSelectedWires({"n"});
        image = view->grabFramebuffer();
        QVERIFY(near(image, sourceHalf, QColor(255, 0, 0)));
        QVERIFY(near(image, drainHalf, QColor(0, 255, 0)));
        scene->setSelectedWires({});
        image = view->grabFramebuffer();
        QVERIFY(!near(image, sourceHalf, QColor(255, 0, 0)));
        // The same through the wires dock's row, and its clearing.
        WiresDock* dock = window->wiresDock();
        dock->build({"n"});
        dock->topItem()->child(0)->setSelected(true);
        image = view->grabFramebuffer();
        QVERIFY(near(image, sourceHalf, QColor(255, 0, 0)));
        dock->clearSelection();
        image = view->grabFramebuffer();
        QVERIFY(!near(image, sourceHalf, QColor(255, 0, 0)));
        scene->setSelection({source}, false);
        // With the information panel shown the scene does not highlight.
        scene->infoWidgetVisible = true;
        image = view->grabFramebuffer();
        QVERIFY(near(image, sourceHalf, QColor(180, 0, 0)));
        scene->infoWidgetVisible = false;
        // Hidden chip: the cells go, the wire stays.
        scene->setSelection({}, false);
        scene->chipVisible = false;
        image = view->grabFramebuffer();
        QVERIFY(near(image, sourceHalf, QColor(180, 0, 0)));
        CellObject* offRow = nullptr;
        for (CellObject* c : le->cells)
            if (std::abs(c->rect->center.y - y) > 20)
                offRow = c;
        QVERIFY(offRow);
        QCOMPARE(QColor(at(image, pixelOf(view, offRow->rect->center.x, offRow->rect->center.y))),
                 QColor(255, 255, 255));
        scene->chipVisible = true;
    }

    // A chip of 30,000 cells at whole-chip zoom (two pixels a cell): drawn
    // through the cached image, mapped and empty cells still show apart; the
    // image differs from direct drawing only at cell edges; a cell mapped
    // later is patched into the image.
    void chipImageAtWholeChipZoom()
    {
        QuietHost host;
        // Instances outlive the view, which unbinds them as it goes.
        std::vector<std::unique_ptr<InstanceData>> insts;
        ChipModel chip;
        GraphicView view(&chip, &host);
        QVERIFY(showCellGrid(view, chip, 200, 150));
        const QList<CellObject*>& cells = chip.group("LE")->cells;
        for (CellObject* c : cells) {
            if (c->data->column < 100 && c->data->row < 75) {
                insts.emplace_back(newInstance("u", {}));
                view.scene()->placeInstance(c, insts.back().get(), false);
            }
        }
        const QImage image = view.grabFramebuffer();
        QVERIFY(view.imageUsed());
        // The colours of the style the earlier slots left in force.
        const QColor filledColour = chip.colors().cellFilledColor, emptyColour = chip.colors().cellBaseColor;
        int filled = 0, empty = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = at(image, QPoint(x, y));
                filled += p == (filledColour.rgb() & 0xffffff);
                empty += p == (emptyColour.rgb() & 0xffffff);
            }
        QVERIFY2(filled > 5000 && empty > 15000, qPrintable(QString("%1 %2").arg(filled).arg(empty)));

        view.setLevelOfDetail(GraphicView::DirectDetail);
        const QImage direct = view.grabFramebuffer();
        QVERIFY(!view.imageUsed());
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QPoint p(x, y);
                if (at(image, p) == at(direct, p))
                    continue;
                ++differing;
                QVERIFY2(near(direct, p, QColor(at(image, p))), qPrintable(QString("%1,%2").arg(x).arg(y)));
            }
        QVERIFY(differing < image.width() * image.height() / 2);

        view.setLevelOfDetail(GraphicView::AutoDetail);
        view.grabFramebuffer();
        CellObject* later = chip.group("LE")->byName.value("c150_120");
        QVERIFY(later);
        insts.emplace_back(newInstance("w", {}));
        // Deferred: no wire changes, so only the cell's box is drawn again.
        view.scene()->placeInstance(later, insts.back().get(), false);
        const QImage patched = view.grabFramebuffer();
        QVERIFY(view.imageUsed());
        QVERIFY(near(patched, pixelOf(&view, later->rect->center.x, later->rect->center.y), filledColour));

        // A wire painted into the image lies where direct drawing puts it:
        // zoomed in until a texel spans about two pixels, every wire pixel
        // drawn directly has the image's wire colour close by.
        CellsGroup* le = chip.group("LE");
        const QStringList pins {"x=w", "a=w", "a=w", "a=w"};
        for (int k = 0; k < 4; ++k) {
            insts.emplace_back(newInstance(QString("w%1").arg(k), {pins[k]}));
            view.scene()->placeInstance(le->byName.value(QString("c%1_%2").arg(120 + k).arg(100 + k)),
                                        insts.back().get(), true);
        }
        view.centerOn(QPointF(1215, 1015));
        for (int i = 0; i < 8; ++i)
            view.slotZoomIn();
        const WireColors& wireColours = view.wires();
        auto wirePixels = [&](const QImage& im) {
            QVector<QPoint> out;
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x) {
                    const QRgb p = at(im, QPoint(x, y));
                    if (p == (wireColours.source.rgb() & 0xffffff) || p == (wireColours.drain.rgb() & 0xffffff))
                        out.append(QPoint(x, y));
                }
            return out;
        };
        view.setLevelOfDetail(GraphicView::ImageDetail);
        const QImage wiresImage = view.grabFramebuffer();
        QVERIFY(view.imageUsed());
        view.setLevelOfDetail(GraphicView::DirectDetail);
        const QImage wiresDirect = view.grabFramebuffer();
        const QVector<QPoint> drawn = wirePixels(wiresDirect), painted = wirePixels(wiresImage);
        QVERIFY2(drawn.size() > 100 && painted.size() > 100, qPrintable(QString("%1 %2").arg(drawn.size()).arg(painted.size())));
        for (const QPoint& p : drawn)
            QVERIFY2(near(wiresImage, p, QColor(at(wiresDirect, p))), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        for (const QPoint& p : painted)
            QVERIFY2(near(wiresDirect, p, QColor(at(wiresImage, p))), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        view.scene()->clearScene();
    }

    // The six fill states each come back from the cached image in their own
    // colour (one translucent, blended over the background as direct
    // drawing blends it); the image holds palette indices.
    void imageHoldsEveryCellState()
    {
        QuietHost host;
        // Instances outlive the view, which unbinds them as it goes.
        std::vector<std::unique_ptr<InstanceData>> insts;
        ChipModel chip;
        GraphicView view(&chip, &host);
        QVERIFY(showCellGrid(view, chip, 30, 20));
        CellColors& colours = chip.colors();
        colours.cellBaseColor = QColor(60, 60, 60);
        colours.cellFilledColor = QColor(200, 128, 0);
        colours.cellUneditableBaseColor = QColor(10, 20, 30);
        colours.cellUneditableFilledColor = QColor(40, 200, 40);
        colours.cellAvailableBaseColor = QColor(70, 70, 200, 128);
        colours.cellAvailableFilledColor = QColor(250, 250, 0);
        // First painted with every cell empty: the states below come in as
        // a patch whose new colours join the palette.
        view.setLevelOfDetail(GraphicView::ImageDetail);
        view.grabFramebuffer();
        QVERIFY(view.imageIndexed());
        struct State {
            bool editable, available, filled;
        };
        const State states[6] = {{true, false, false}, {true, false, true}, {false, false, false},
                                 {false, false, true}, {true, true, false}, {true, true, true}};
        const QList<CellObject*>& cells = chip.group("LE")->cells;
        for (int k = 0; k < cells.size(); ++k) {
            const State& st = states[k % 6];
            cells[k]->setEditable(st.editable);
            cells[k]->setAvailable(st.available);
            if (st.filled) {
                insts.emplace_back(newInstance(QString("u%1").arg(k), {}));
                view.scene()->placeInstance(cells[k], insts.back().get(), false);
            }
        }
        view.setLevelOfDetail(GraphicView::ImageDetail);
        const QImage image = view.grabFramebuffer();
        QVERIFY(view.imageUsed());
        QVERIFY(view.imageIndexed());
        view.setLevelOfDetail(GraphicView::DirectDetail);
        const QImage direct = view.grabFramebuffer();
        QVERIFY(!view.imageUsed());
        for (int k = 0; k < cells.size(); ++k) {
            const State& st = states[k % 6];
            const QPoint p = pixelOf(&view, cells[k]->rect->center.x, cells[k]->rect->center.y);
            const QColor want = colours.fill(st.editable, st.available, st.filled);
            const QColor got(at(image, p)), drawn(at(direct, p));
            const QString where = QString("cell %1 state %2: %3 against %4").arg(k).arg(k % 6).arg(got.name(), drawn.name());
            if (want.alpha() == 255)
                QVERIFY2(got == want && drawn == want, qPrintable(where));
            else if (want.alpha() == 0)
                QVERIFY2(got == view.sceneBackgroundColor() && drawn == got, qPrintable(where));
            else
                QVERIFY2(close(got, drawn, 1) && got != want, qPrintable(where));
        }
        view.scene()->clearScene();
    }

    // Translucent cells stacked four deep in 400 different state orders
    // blend into more colours than a palette holds: the image is then
    // painted again as RGBA texels and shows what direct drawing shows.
    void manyBlendedColoursFallBackToRgba()
    {
        QuietHost host;
        // Instances outlive the view, which unbinds them as it goes.
        std::vector<std::unique_ptr<InstanceData>> insts;
        ChipModel chip;
        GraphicView view(&chip, &host);
        chip.addChipBox("LE", 0, 0, 2, 20);
        constexpr int Columns = 400, Layers = 4;
        for (int layer = 0; layer < Layers; ++layer)
            for (int c = 0; c < Columns; ++c)
                chip.placeCell(ChipModel::LogicCell, QString("c%1_%2").arg(layer).arg(c), 3 * c, 0, 0, c, layer, "LE");
        view.resize(1200, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CellColors& colours = chip.colors();
        colours.cellBaseColor = QColor(255, 0, 0, 100);
        colours.cellFilledColor = QColor(0, 0, 255, 100);
        colours.cellUneditableBaseColor = QColor(0, 255, 0, 100);
        colours.cellUneditableFilledColor = QColor(255, 255, 0, 100);
        colours.cellAvailableBaseColor = QColor(0, 255, 255, 100);
        colours.cellAvailableFilledColor = QColor(255, 255, 255, 100);
        view.initChipView();
        chip.cellIndex();
        view.scene()->gridVisible = false;
        view.scene()->legendVisible = false;
        view.fitInView();
        // Painted first with every cell empty (a few colours, indices); the
        // states below overflow the palette while the image is patched.
        view.setLevelOfDetail(GraphicView::ImageDetail);
        view.grabFramebuffer();
        QVERIFY(view.imageIndexed());
        CellsGroup* le = chip.group("LE");
        for (int layer = 0; layer < Layers; ++layer) {
            for (int c = 0; c < Columns; ++c) {
                // Digit `layer` of c in base 6 picks the state.
                int state = c;
                for (int d = 0; d < layer; ++d)
                    state /= 6;
                state %= 6;
                CellObject* cell = le->byName.value(QString("c%1_%2").arg(layer).arg(c));
                cell->setEditable(state != 2 && state != 3);
                cell->setAvailable(state >= 4);
                if (state % 2) {
                    insts.emplace_back(newInstance(QString("u%1_%2").arg(layer).arg(c), {}));
                    view.scene()->placeInstance(cell, insts.back().get(), false);
                }
            }
        }
        const QImage image = view.grabFramebuffer();
        QVERIFY(view.imageUsed());
        QVERIFY(!view.imageIndexed());
        view.setLevelOfDetail(GraphicView::DirectDetail);
        const QImage direct = view.grabFramebuffer();
        QSet<QRgb> seen;
        for (int c = 0; c < Columns; ++c) {
            const QPoint p = pixelOf(&view, 3 * c + 1, 10);
            const QColor got(at(image, p)), drawn(at(direct, p));
            seen.insert(drawn.rgb());
            QVERIFY2(close(got, drawn, 2), qPrintable(QString("column %1: %2 against %3").arg(c).arg(got.name(), drawn.name())));
        }
        QVERIFY2(seen.size() > ImagePalette::Size, qPrintable(QString::number(seen.size())));
        view.scene()->clearScene();
    }

    // Row 0 names the source swatch, row 1 the drain swatch, row 2 the scale,
    // in the host's language.
    void legendFollowsTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("English") << 0 << QStringList {"Output", "Input", "Scale"};
        QTest::newRow("Russian") << 1 << QStringList {"Выход", "Вход", "Масштаб"};
    }
    void legendFollowsTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, captions);
        QuietHost host;
        host.english.setLanguage(language);
        ChipModel chip;
        GraphicView view(&chip, &host);
        auto* legend = view.findChild<QWidget*>("SceneLegendWidget");
        QVERIFY(legend);
        auto* grid = qobject_cast<QGridLayout*>(legend->layout());
        QVERIFY(grid);
        for (int row = 0; row < 3; ++row) {
            auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
            QVERIFY(label);
            QCOMPARE(label->text(), captions[row]);
        }
    }

    void debugMessageFilter()
    {
        using M = QOpenGLDebugMessage;
        QVERIFY(GraphicView::reportsDebugMessage(M::APISource, M::HighSeverity));
        QVERIFY(GraphicView::reportsDebugMessage(M::APISource, M::MediumSeverity));
        QVERIFY(!GraphicView::reportsDebugMessage(M::APISource, M::LowSeverity));
        QVERIFY(!GraphicView::reportsDebugMessage(M::APISource, M::NotificationSeverity));
        QVERIFY(!GraphicView::reportsDebugMessage(M::ShaderCompilerSource, M::HighSeverity));
    }

    void cleanupTestCase()
    {
        if (window)
            window->view()->scene()->clearScene();
        window.reset();
        instances.clear();
    }
};

QTEST_MAIN(ViewPixelsTest)
#include "tst_viewPixels.moc"
