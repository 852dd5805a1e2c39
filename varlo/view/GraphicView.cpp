/*
 * Shows a chip, its wires and a legend in an OpenGL widget. Camera methods change cam and ask for
 * a repaint; paintGL then loads the projection from cam and hands the scene to paintScene. Cells
 * are drawn in one of two ways: straight from each group's GL buffers, or, when they are small on
 * screen, as one texture that is painted on the CPU and kept between frames. GL work outside the
 * paint callbacks goes through beginGl and endGl, which must be paired. The chip has to outlive
 * the view, whose destructor still uses it.
 */
#include "GraphicView.h"

#include <QDragMoveEvent>
#include <QMouseEvent>

#include "model/CellIndex.h"
#include "model/CellObject.h"
#include "model/CellRaster.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "GlCellBuffers.h"
#include "GlWireRenderer.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"
#include "scene/WireRaster.h"
#include "locale/Locale.h"
#include "ScenePainter.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>

#include <GL/gl.h>

GraphicView::GraphicView(ChipModel* chipModel, SceneHost* sceneHost, QWidget* parent)
    : QOpenGLWidget(parent)
    , chip(chipModel)
    , host(sceneHost)
{
    setObjectName(QStringLiteral("Scene"));
    qRegisterMetaType<CellObject*>("CellObject*");
    timer.setInterval(20);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    connect(&timer, &QTimer::timeout, this, &GraphicView::slotTimerUpdate);
    // The renderer keeps the address of wireColors and the scene is given the renderer, hence this
    // order. resetView runs before the scene exists and therefore resets the chip directly.
    renderer = std::make_unique<GlWireRenderer>(this, &wireColors);
    resetView();
    graphicScene = new GraphicScene(chip, host);
    graphicScene->setWireRenderer(renderer.get());
    createLegend();
    setAcceptDrops(true);
    setMouseTracking(true);
}

GraphicView::~GraphicView()
{
    // The scene's wires and the buffers give their GL names back first.
    dropChipImage();
    delete graphicScene;
    graphicScene = nullptr;
    // The groups lose their pointers before the buffers are deleted, so none is left pointing at
    // freed memory.
    for (CellsGroup* group : chip->groups())
        group->setBuffers(nullptr);
    qDeleteAll(buffers);
    buffers.clear();
}

CellColors& GraphicView::cellColorsRef() const
{
    return chip->colors();
}

bool GraphicView::beginGl()
{
    // Until initializeGL has run there is no context to use. After a false return endGl must not
    // be called.
    if (!glReady || !context() || !isValid())
        return false;
    if (glDepth++ == 0) {
        // Inside paintGL the context is current already, so madeCurrent stays false and the
        // matching endGl leaves it current. Nested calls only count, and the outermost pair
        // decides.
        madeCurrent = QOpenGLContext::currentContext() != context();
        if (madeCurrent)
            makeCurrent();
    }
    return true;
}

void GraphicView::endGl()
{
    if (glDepth > 0 && --glDepth == 0 && madeCurrent) {
        doneCurrent();
        madeCurrent = false;
    }
}

ChipExtent GraphicView::chipExtent() const
{
    const Rect& r = chip->chipRect();
    return ChipExtent {r.bottomLeft.x, r.bottomLeft.y, r.topRight.x, r.topRight.y};
}

void GraphicView::resetView()
{
    dropChipImage();
    cam.reset();
    loaded = false;
    dragging = false;
    edgeScrollArmed = true;
    leftFramePending = leftFrameActive = rightFrameActive = false;
    dynamicSelection = false;
    timer.stop();
    savedMouse.reset();
    savedDrag.reset();
    if (graphicScene)
        graphicScene->clearScene();
    else
        chip->reset();
    qDeleteAll(buffers);
    buffers.clear();
    update();
}

void GraphicView::ensureBuffers()
{
    // Groups that already have buffers keep them, so this can be called before each drawing at
    // little cost.
    for (CellsGroup* group : chip->groups()) {
        if (!buffers.contains(group)) {
            auto* b = new GlCellBuffers(this);
            buffers.insert(group, b);
            group->setBuffers(b);
        }
    }
}

void GraphicView::initChipView()
{
    loaded = true;
    imageValid = false;
    paletteOverflowed = false;
    // Index, draw orders and first buffer contents are built on a worker;
    // the frames until they are ready show the background only.
    ensureBuffers();
    chip->prepareGeometry();
    fitInView();
}

void GraphicView::applyProjection()
{
    glViewport(0, 0, int(cam.widgetWidth), int(cam.widgetHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Near and far are given as 1 and -1, so z keeps its sign and a smaller z is nearer: z 0 gets
    // depth 0.5 and z -0.2 gets 0.4.
    glOrtho(cam.rect.left, cam.rect.right, cam.rect.bottom, cam.rect.top, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GraphicView::updateProjection()
{
    cam.resize(width(), height());
    update();
}

void GraphicView::fitInView()
{
    // A widget without a size yet counts as one pixel each way, which keeps zero sizes out of the
    // fit.
    cam.widgetWidth = std::max(width(), 1);
    cam.widgetHeight = std::max(height(), 1);
    cam.fitInView(chipExtent());
    updateProjection();
    updateProjection();
}

void GraphicView::zoomAt(const QPointF& pos, int delta)
{
    cam.wheel(pos, delta, chipExtent());
    updateProjection();
}

void GraphicView::zoomToRect(const QPointF& a, const QPointF& b)
{
    cam.zoomToRect(a, b);
    updateProjection();
}

void GraphicView::panBy(double dx, double dy, bool free)
{
    cam.panBy(dx, dy, free, chipExtent());
    updateProjection();
}

void GraphicView::centerOn(const QPointF& p)
{
    cam.centerOn(p, chipExtent());
    updateProjection();
}

void GraphicView::slotRestoreView()
{
    fitInView();
}

void GraphicView::slotZoomIn()
{
    cam.zoomBy(ViewCamera::ZoomInFactor);
    updateProjection();
}

void GraphicView::slotZoomOut()
{
    cam.zoomBy(ViewCamera::ZoomOutFactor);
    updateProjection();
}

void GraphicView::slotUndo()
{
    if (!dragging)
        graphicScene->undo();
}

void GraphicView::slotRedo()
{
    if (!dragging)
        graphicScene->redo();
}

void GraphicView::slotCellInfo()
{
    if (!graphicScene->selection.isEmpty() && graphicScene->selection.last())
        emit cellDoubleClicked(graphicScene->selection.last(), QCursor::pos());
}

bool GraphicView::reportsDebugMessage(QOpenGLDebugMessage::Source source, QOpenGLDebugMessage::Severity severity)
{
    return source == QOpenGLDebugMessage::APISource
           && (severity == QOpenGLDebugMessage::HighSeverity || severity == QOpenGLDebugMessage::MediumSeverity);
}

void GraphicView::slotHandleGlDebugMessage(const QOpenGLDebugMessage& message)
{
    if (reportsDebugMessage(message.source(), message.severity()))
        emit messageToConsole(QStringLiteral("OpenGL: ") + message.message());
}

void GraphicView::setLegendVisible(bool visible)
{
    graphicScene->legendVisible = visible;
    legendWidget->setVisible(visible);
    update();
}

void GraphicView::setChipVisible(bool visible)
{
    graphicScene->chipVisible = visible;
    update();
}

void GraphicView::setWiresVisible(bool visible)
{
    graphicScene->wiresVisible = visible;
    update();
}

void GraphicView::setWiresPaintMode(int mode)
{
    // The mode is part of the image key in drawChipImage, so a cached image painted in another
    // mode is painted again at the next use.
    graphicScene->wirePaintMode = mode;
    update();
}

void GraphicView::setInstanceWiresMode(int mode)
{
    graphicScene->instanceWiresMode = mode;
    update();
}

void GraphicView::setCellsWithInstanceVisible(bool visible)
{
    graphicScene->cellsWithInstanceVisible = visible;
    update();
}

void GraphicView::resetCells(bool clearHistory)
{
    graphicScene->resetCells(clearHistory);
    update();
}

void GraphicView::createLegend()
{
    legendWidget = new QWidget(this);
    legendWidget->setObjectName(QStringLiteral("SceneLegendWidget"));
    legendWidget->move(20, 10);
    auto* grid = new QGridLayout(legendWidget);
    outputLabel = new QLabel(legendWidget);
    inputLabel = new QLabel(legendWidget);
    scaleLabel = new QLabel(legendWidget);
    outputLabel->setObjectName(QStringLiteral("LegendOutput"));
    inputLabel->setObjectName(QStringLiteral("LegendInput"));
    scaleLabel->setObjectName(QStringLiteral("LegendScale"));
    scaleValue = new QLabel(legendWidget);
    sourceSwatch = new QFrame(legendWidget);
    drainSwatch = new QFrame(legendWidget);
    for (QFrame* f : {sourceSwatch, drainSwatch}) {
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        f->setMinimumWidth(40);
    }
    grid->addWidget(outputLabel, 0, 0);
    grid->addWidget(sourceSwatch, 0, 1);
    grid->addWidget(inputLabel, 1, 0);
    grid->addWidget(drainSwatch, 1, 1);
    grid->addWidget(scaleLabel, 2, 0);
    grid->addWidget(scaleValue, 2, 1);
    // These colours are set only without an application style sheet, which is thus free to style
    // the legend itself. The selector has to match the object name set above.
    if (qApp->styleSheet().isEmpty())
        legendWidget->setStyleSheet(
            QStringLiteral("#SceneLegendWidget * {background-color: rgba(0,0,0,0); color: rgb(255,255,255);}"));
    retranslateUi();
}

void GraphicView::retranslateUi()
{
    // A default-built Locale steps in when there is no host or the host has none; it is made once
    // and shared.
    static const Locale english;
    const Locale* locale = host && host->locale() ? host->locale() : &english;
    const LocaleLegend& texts = locale->legend;
    scaleLabel->setText(texts.Scale);
    inputLabel->setText(texts.Drain);
    outputLabel->setText(texts.Source);
}

void GraphicView::resetBuiltInColors()
{
    // The values are assigned in place, so the address of wireColors that the renderer holds stays
    // good.
    own = ViewColors();
    chip->colors() = CellColors();
    wireColors = WireColors();
}

void GraphicView::applyColors()
{
    // Without any style sheet the built-in colours hold again.
    if (qApp->styleSheet().isEmpty() && styleSheet().isEmpty())
        resetBuiltInColors();
    colorsApplied = true;
    // The texels hold the old colours, and the new ones may fit a palette where the old ones did
    // not.
    imageValid = false;
    paletteOverflowed = false;
    if (beginGl()) {
        setClearColor();
        endGl();
    }
    graphicScene->rebuildWires();
    ensureBuffers();
    // Cell colours are stored in the buffers, so new colours need the buffers of every group
    // rebuilt.
    for (CellsGroup* group : chip->groups())
        group->rebuildBuffers(true);
    const QString swatch = QStringLiteral(
        "QFrame { border: 1px solid rgb(128,128,128); background-color: rgba(%1,%2,%3,%4); color: "
        "rgba(%1,%2,%3,%4); border-color: rgba(%1,%2,%3,%4); }");
    auto styled = [&](const QColor& c) { return swatch.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()); };
    sourceSwatch->setStyleSheet(styled(wireColors.sourceSelected));
    drainSwatch->setStyleSheet(styled(wireColors.drainSelected));
    update();
}

bool GraphicView::event(QEvent* e)
{
    const bool handled = QOpenGLWidget::event(e);
    // A style change before initializeGL can be passed over, because initializeGL applies the
    // colours itself.
    if (e->type() == QEvent::StyleChange && glReady)
        applyColors();
    if (e->type() == QEvent::LanguageChange)
        retranslateUi();
    return handled;
}

void GraphicView::setClearColor()
{
    const QColor& c = own.sceneBackground;
    glClearColor(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

void GraphicView::initializeGL()
{
    initializeOpenGLFunctions();
    // Set before applyColors, whose beginGl call would be refused otherwise.
    glReady = true;
    setClearColor();
    applyColors();
}

void GraphicView::resizeGL(int w, int h)
{
    cam.resize(w, h);
    applyProjection();
}

double GraphicView::pixelsPerCell() const
{
    const CellIndex* index = chip->cellIndex();
    // Without an index or a scale the huge value makes cells count as large, which leads to frames
    // and, under AutoDetail, to direct drawing.
    if (!index || cam.unitsPerPixelX <= 0)
        return 1e9;
    // The smaller pitch decides: with a pitch of 3 by 2 units and 0.5 units a pixel, a cell counts
    // as 4 pixels.
    return std::min(index->grid().pitchX(), index->grid().pitchY()) / cam.unitsPerPixelX;
}

bool GraphicView::cellFramesShown() const
{
    return pixelsPerCell() >= MinFramePixels;
}

void GraphicView::setLevelOfDetail(int level)
{
    detail = level;
    update();
}

void GraphicView::dropChipImage()
{
    imageValid = false;
    // GL objects have to be freed with their context current. When it cannot be had they are kept,
    // and the image is only marked invalid.
    if ((chipImage || paletteTexture || paletteShader) && beginGl()) {
        chipImage.reset();
        paletteTexture.reset();
        paletteShader.reset();
        endGl();
    }
}

// The shader that looks each index texel up in the palette texture; false
// (RGBA images then) where the context cannot have it.
bool GraphicView::paletteShaderReady()
{
    // Both outcomes are remembered, so a shader that failed is not compiled again for each image.
    if (paletteShader)
        return true;
    if (paletteShaderFailed)
        return false;
    // One-channel textures need GL 3 or ARB_texture_rg.
    const QOpenGLContext* gl = context();
    if (!gl || (gl->format().majorVersion() < 3 && !gl->hasExtension("GL_ARB_texture_rg"))) {
        paletteShaderFailed = true;
        return false;
    }
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // The fetched red value is the index divided by 255: index 7 arrives as about 0.0275, is
    // rounded back to 7 and reads the palette at 7.5 / 256, the middle of its texel. ftransform
    // places the quad with the same matrices as the fixed-function drawing.
    const bool ok = program->addShaderFromSourceCode(QOpenGLShader::Vertex, "#version 110\n"
                                                                           "varying vec2 uv;\n"
                                                                           "void main() {\n"
                                                                           "  uv = gl_MultiTexCoord0.xy;\n"
                                                                           "  gl_Position = ftransform();\n"
                                                                           "}\n")
                    && program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                                        "#version 110\n"
                                                        "uniform sampler2D indices;\n"
                                                        "uniform sampler2D palette;\n"
                                                        "varying vec2 uv;\n"
                                                        "void main() {\n"
                                                        "  float i = floor(texture2D(indices, uv).r * 255.0 + 0.5);\n"
                                                        "  gl_FragColor = texture2D(palette, vec2((i + 0.5) / 256.0, 0.5));\n"
                                                        "}\n")
                    && program->link();
    if (!ok) {
        // RGBA images then.
        paletteShaderFailed = true;
        return false;
    }
    paletteShader = std::move(program);
    return true;
}

void GraphicView::allocateImage(int width, int height, bool indexed)
{
    chipImage = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
    chipImage->setSize(width, height);
    chipImage->setFormat(indexed ? QOpenGLTexture::R8_UNorm : QOpenGLTexture::RGBA8_UNorm);
    chipImage->setMipLevels(1);
    chipImage->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
    chipImage->allocateStorage(indexed ? QOpenGLTexture::Red : QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
    indexedImage = indexed;
    // New storage has no defined content, so it has to be painted in full before use.
    imageValid = false;
}

void GraphicView::prepareCells(bool direct)
{
    if (!loaded)
        return;
    chip->cellIndex();
    ensureBuffers();
    for (CellsGroup* group : chip->groups()) {
        // Only direct drawing reads the buffers: the image is painted from
        // the cells.
        if (!direct && group->preparedPending())
            continue;
        // A result prepared by the worker is taken over first; a group without one is rebuilt
        // here, and only if its buffers are not built or are stale.
        if (group->adoptPrepared())
            continue;
        if (!group->buffersBuilt() || group->buffersStale())
            group->rebuildBuffers(true);
    }
}

void GraphicView::drawCellRuns(double x1, double y1, double x2, double y2, bool frames)
{
    const CellColors& colors = chip->colors();
    bool opaque = true;
    for (const QColor* c : {&colors.cellBaseColor, &colors.cellFilledColor, &colors.cellUneditableBaseColor,
                            &colors.cellUneditableFilledColor, &colors.cellAvailableBaseColor,
                            &colors.cellAvailableFilledColor})
        opaque = opaque && c->alpha() == 255;
    for (CellsGroup* group : chip->groups()) {
        GlCellBuffers* b = buffers.value(group);
        if (!b)
            continue;
        group->flushCells();
        const int n = b->cells();
        // A group with a draw order gives just the runs for the rectangle, while the others are
        // drawn whole as the single run (0, n).
        const std::vector<std::pair<int, int>> runs = group->drawnInOrder()
                                                          ? group->drawOrder().runs(x1, y1, x2, y2, n)
                                                          : std::vector<std::pair<int, int>> {{0, n}};
        b->draw(runs, frames, !opaque);
    }
}

void GraphicView::drawCells()
{
    prepareCells(true);
    const bool frames = cellFramesShown();
    drawCellRuns(cam.rect.left, cam.rect.bottom, cam.rect.right, cam.rect.top, frames);
    // Small cells are drawn without frames, but the selected ones still get theirs, so that the
    // selection can be seen.
    if (!frames)
        drawSelectedFrames();
}

void GraphicView::drawSelectedFrames()
{
    if (graphicScene->selection.isEmpty())
        return;
    const CellColors& colors = chip->colors();
    glBegin(GL_LINES);
    for (const CellObject* cell : graphicScene->selection) {
        if (!cell->rect)
            continue;
        setGlColor(cell->frameColor(colors));
        const float x1 = float(cell->rect->bottomLeft.x), y1 = float(cell->rect->bottomLeft.y);
        const float x2 = float(cell->rect->topRight.x), y2 = float(cell->rect->topRight.y);
        // The four edges as pairs of end points. Their z of -0.2 puts them in front of the image
        // quad, which lies at 0.
        const float v[8][2] = {{x1, y1}, {x1, y2}, {x1, y2}, {x2, y2}, {x2, y2}, {x2, y1}, {x2, y1}, {x1, y1}};
        for (const auto& p : v)
            glVertex3f(p[0], p[1], -0.2f);
    }
    glEnd();
}

bool GraphicView::drawChipImage()
{
    // A false return leaves the drawing to the caller. A drag and DirectDetail rule the image out,
    // and so does a chip without a valid rectangle of some width and height.
    usedImage = false;
    GraphicScene& s = *graphicScene;
    if (!loaded || dragging || detail == DirectDetail || !(s.chipVisible || s.wiresVisible) || !chip->chipRectValid())
        return false;
    const Rect& chipRect = chip->chipRect();
    const double cw = chipRect.width(), ch = chipRect.height();
    if (!(cw > 0) || !(ch > 0))
        return false;
    // Without frames, and while a texel is no larger than a pixel, the image
    // shows what direct drawing shows.
    const double texelsPerUnit = ImageSize / std::max(cw, ch);
    // The product is the number of texels a pixel: at 0.5 a texel would be two pixels wide and
    // look coarse. Levels other than AutoDetail skip this test.
    if (detail == AutoDetail && (cellFramesShown() || texelsPerUnit * cam.unitsPerPixelX < 1))
        return false;
    prepareCells(false);
    // Packs what the image shows into one number: cells and wires in paint mode 1 give 1 + 2 + 4 =
    // 7. A key that differs from that of the painted image forces a full painting.
    const int key = (s.chipVisible ? 1 : 0) | (s.wiresVisible ? 2 : 0) | (s.wirePaintMode << 2);
    // outOfDate has to be asked before rasterImage, whose batch call clears the mark.
    if (key != imageKey || (s.wiresVisible && renderer->outOfDate(s.wirePaintMode)))
        imageValid = false;
    const double area[4] = {chipRect.bottomLeft.x, chipRect.bottomLeft.y, chipRect.topRight.x, chipRect.topRight.y};
    if (chipImage && !std::equal(area, area + 4, imageArea))
        chipImage.reset();
    const int imageWidth = std::max(1, int(std::ceil(cw * texelsPerUnit)));
    const int imageHeight = std::max(1, int(std::ceil(ch * texelsPerUnit)));
    if (!chipImage) {
        std::copy(area, area + 4, imageArea);
        // Painted on the CPU: a plain texture, no framebuffer; one palette
        // index a texel where the shader can look colours up.
        allocateImage(imageWidth, imageHeight, paletteShaderReady());
    }
    GridBox patch {};
    bool patching = false;
    // The groups' pending boxes are joined into one. With an invalid image they do not matter,
    // since everything is painted.
    if (imageValid) {
        for (CellsGroup* group : chip->groups()) {
            GridBox b;
            if (!group->pendingBounds(&b))
                continue;
            patch = patching ? GridBox {std::min(patch.x1, b.x1), std::min(patch.y1, b.y1), std::max(patch.x2, b.x2),
                                        std::max(patch.y2, b.y2)}
                             : b;
            patching = true;
        }
    }
    if (!imageValid || patching) {
        const int w = chipImage->width(), h = chipImage->height();
        int px1 = 0, py1 = 0, px2 = w, py2 = h;
        if (imageValid) {
            // Only the changed cells' box, one texel wider, is painted again.
            const double sx = w / cw, sy = h / ch;
            // With two texels a unit, a box from 10.3 to 12.2 units gives floor(20.6) - 1 = 19 and
            // ceil(24.4) + 1 = 26, so texels 19 to 25 are painted. The limits are cut to the
            // texture's edges.
            px1 = std::max(0, int(std::floor((patch.x1 - chipRect.bottomLeft.x) * sx)) - 1);
            py1 = std::max(0, int(std::floor((patch.y1 - chipRect.bottomLeft.y) * sy)) - 1);
            px2 = std::min(w, int(std::ceil((patch.x2 - chipRect.bottomLeft.x) * sx)) + 1);
            py2 = std::min(h, int(std::ceil((patch.y2 - chipRect.bottomLeft.y) * sy)) + 1);
        }
        if (!imageValid) {
            // A full painting starts a fresh palette (and tries indices
            // again after an image that needed RGBA).
            if (!indexedImage && !paletteOverflowed && paletteShaderReady())
                allocateImage(w, h, true);
            // Only a full painting may empty the palette: after a patch, the texels around it
            // still refer to the old indices.
            imagePalette.clear();
            // No count equals -1, so drawImageQuad uploads the new palette even if it has as many
            // colours as the old one.
            paletteUploaded = -1;
        }
        if (!rasterImage(w, h, px1, py1, px2, py2, s.chipVisible, s.wiresVisible)) {
            // More colours than a palette holds (translucent cells over
            // each other): RGBA texels, kept until the colours or the chip
            // change, so that later full paintings do not paint twice.
            paletteOverflowed = true;
            // The new texture is empty, so the second painting covers all of it even when only a
            // patch was due. Its result needs no test, because an RGBA image cannot overflow.
            allocateImage(w, h, false);
            rasterImage(w, h, 0, 0, w, h, s.chipVisible, s.wiresVisible);
        }
        imageValid = true;
        imageKey = key;
    }
    // The image shows the queued cells now; their buffers are written when
    // cells are drawn directly again.
    for (CellsGroup* group : chip->groups())
        group->flushCells(true);

    drawImageQuad();
    if (s.chipVisible)
        drawSelectedFrames();
    usedImage = true;
    return true;
}

// The chip image as one quad over the chip, nearest texels, no blending;
// an indexed image through the palette.
void GraphicView::drawImageQuad()
{
    const Rect& chipRect = chip->chipRect();
    const bool indexed = indexedImage && paletteShader;
    if (indexed) {
        if (!paletteTexture) {
            paletteTexture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
            paletteTexture->setSize(ImagePalette::Size, 1);
            paletteTexture->setFormat(QOpenGLTexture::RGBA8_UNorm);
            paletteTexture->setMipLevels(1);
            paletteTexture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
            paletteTexture->setWrapMode(QOpenGLTexture::ClampToEdge);
            paletteTexture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
            paletteUploaded = -1;
        }
        if (paletteUploaded != imagePalette.count()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            paletteTexture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, imagePalette.bytes());
            paletteUploaded = imagePalette.count();
        }
        paletteShader->bind();
        // The image is read from unit 0 and the palette from unit 1. Unit 0 is made active again
        // afterwards, because the image is bound below to whichever unit is active.
        paletteShader->setUniformValue("indices", 0);
        paletteShader->setUniformValue("palette", 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, paletteTexture->textureId());
        glActiveTexture(GL_TEXTURE0);
    } else {
        glEnable(GL_TEXTURE_2D);
        // The texel replaces the current colour, so a colour left by earlier drawing does not tint
        // the image.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    glBindTexture(GL_TEXTURE_2D, chipImage->textureId());
    // Indices must not be interpolated: the mean of indices 3 and 7 would be 5, a palette entry
    // unrelated to either.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glDisable(GL_BLEND);
    const float x1 = float(chipRect.bottomLeft.x), y1 = float(chipRect.bottomLeft.y);
    const float x2 = float(chipRect.topRight.x), y2 = float(chipRect.topRight.y);
    glBegin(GL_QUADS);
    // Texture row 0 is the chip's bottom edge, as in drawChipImage, where rows are counted from
    // bottomLeft.
    glTexCoord2f(0, 0);
    glVertex3f(x1, y1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(x1, y2, 0);
    glTexCoord2f(1, 1);
    glVertex3f(x2, y2, 0);
    glTexCoord2f(1, 0);
    glVertex3f(x2, y1, 0);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    // The fixed-function drawing that follows must find neither the shader nor a texture in force.
    if (indexed) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        paletteShader->release();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glEnable(GL_BLEND);
}

// The cells' fills and the shown wires painted on the CPU (far cheaper
// than as many quads and lines through the renderer) and written into the
// image's texture by bands, texels x1 <= x < x2, y1 <= y < y2; an indexed
// image gets each band's palette indices. False when the palette ran out
// of room (the texture is then partly written).
bool GraphicView::rasterImage(int w, int h, int x1, int y1, int x2, int y2, bool cells, bool wires)
{
    const Rect& c = chip->chipRect();
    const QColor& clear = own.sceneBackground;
    glBindTexture(GL_TEXTURE_2D, chipImage->textureId());
    const bool indexed = indexedImage;
    // Index rows take one byte a texel without padding: a patch 7 texels wide has rows of 7 bytes,
    // and with an alignment of 4 GL would step 8. The usual 4 is put back at the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, indexed ? 1 : 4);
    std::atomic<bool> overflow {false};
    const GridBox area {c.bottomLeft.x, c.bottomLeft.y, c.topRight.x, c.topRight.y};
    static const WireBatch noWires;
    const WireBatch& segments = wires ? renderer->batch(graphicScene->wireSystem()->wires, graphicScene->wirePaintMode,
                                                        chip->cellIndex()->grid())
                                      : noWires;
    rasterCells(
        cells ? chip : nullptr, area, w, h, x1, y1, x2, y2, clear,
        [&](int row, int rows, std::uint8_t* rgba) {
            // Writes a finished band. For an indexed image the same pointer now holds one index a
            // texel; after an overflow the writing stops, since drawChipImage paints everything
            // again.
            if (!indexed)
                glTexSubImage2D(GL_TEXTURE_2D, 0, x1, row, x2 - x1, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            else if (!overflow.load())
                glTexSubImage2D(GL_TEXTURE_2D, 0, x1, row, x2 - x1, rows, GL_RED, GL_UNSIGNED_BYTE, rgba);
        },
        [&](int row, int rows, std::uint8_t* rgba) {
            if (indexed && overflow.load())
                return; // painted again as RGBA
            // The wires go over the band's cells while it is still RGBA, and only then is it
            // turned into indices. The other order would write colours over the indices.
            rasterSegments(segments, wireColors.source, wireColors.drain, area, w, h, x1, row, x2, row + rows, rgba);
            if (indexed && !overflow.load() && !imagePalette.indexBand(rgba, std::size_t(x2 - x1) * std::size_t(rows)))
                overflow.store(true);
        });
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return !overflow.load();
}

void GraphicView::paintGL()
{
    // Brings the camera to the widget's size before the projection is taken from it; a height of 0
    // counts as 1.
    if (int(cam.widgetWidth) != width() || int(cam.widgetHeight) != std::max(height(), 1))
        cam.resize(width(), height());
    applyProjection();
    glLoadIdentity();
    // Blending on is the base state that other drawing code relies on: what switches it off for a
    // while switches it on again.
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    // With equal depths the later drawing wins, so wire lines at z 0 can show on top of the image
    // quad, which is at z 0 too.
    glDepthFunc(GL_LEQUAL);
    setClearColor();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (loaded && !chip->takeGeometry(false)) {
        // The chip's geometry is still being built: look again shortly.
        QTimer::singleShot(5, this, QOverload<>::of(&QWidget::update));
        return;
    }
    paintScene(*this, *graphicScene, cam, *renderer);
    scaleValue->setText(QStringLiteral("%1").arg(cam.gridStep));
    // Sized from the inside out, because the legend's size depends on the scale text. legendPoint
    // is taken last, so that it is the lower left corner of the legend as it now stands.
    scaleValue->adjustSize();
    legendWidget->adjustSize();
    graphicScene->legendPoint = legendWidget->geometry().bottomLeft();
}

void GraphicView::wheelEvent(QWheelEvent* e)
{
    // The angle comes in eighths of a degree, usually 120 for one notch of the wheel, and its sign
    // gives the direction.
    zoomAt(e->position(), e->angleDelta().y());
}
