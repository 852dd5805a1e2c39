#include "GraphicView.h"

#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "GlCellBuffers.h"
#include "GlWireRenderer.h"
#include "scene/GraphicScene.h"
#include "ScenePainter.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <GL/gl.h>

GraphicView::GraphicView(ChipModel* chipModel, SceneHost* host, QWidget* parent)
    : QOpenGLWidget(parent)
    , chip(chipModel)
{
    setObjectName(QStringLiteral("Scene"));
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &GraphicView::slotTimerUpdate);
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
    delete graphicScene;
    graphicScene = nullptr;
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
    if (!glReady || !context() || !isValid())
        return false;
    if (glDepth++ == 0) {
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
    cam.reset();
    loaded = false;
    dragging = false;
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
    ensureBuffers();
    for (CellsGroup* group : chip->groups())
        group->rebuildBuffers(false);
    chip->buildCellIndex();
    fitInView();
}

void GraphicView::applyProjection()
{
    glViewport(0, 0, int(cam.widgetWidth), int(cam.widgetHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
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

void GraphicView::slotTimerUpdate()
{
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
    if (qApp->styleSheet().isEmpty())
        legendWidget->setStyleSheet(
            QStringLiteral("#SceneLegendWidget * {background-color: rgba(0,0,0,0); color: rgb(255,255,255);}"));
    retranslateUi();
}

void GraphicView::retranslateUi()
{
    scaleLabel->setText(QStringLiteral("Scale"));
    inputLabel->setText(QStringLiteral("Input"));
    outputLabel->setText(QStringLiteral("Output"));
}

void GraphicView::resetBuiltInColors()
{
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
    if (beginGl()) {
        setClearColor();
        endGl();
    }
    graphicScene->rebuildWires();
    ensureBuffers();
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
    if (e->type() == QEvent::StyleChange && glReady)
        applyColors();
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
    glReady = true;
    setClearColor();
    applyColors();
}

void GraphicView::resizeGL(int w, int h)
{
    cam.resize(w, h);
    applyProjection();
}

void GraphicView::drawCells()
{
    for (CellsGroup* group : chip->groups()) {
        if (GlCellBuffers* b = buffers.value(group))
            b->draw();
    }
}

void GraphicView::paintGL()
{
    if (int(cam.widgetWidth) != width() || int(cam.widgetHeight) != std::max(height(), 1))
        cam.resize(width(), height());
    applyProjection();
    glLoadIdentity();
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    setClearColor();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    paintScene(*this, *graphicScene, cam, *renderer);
    scaleValue->setText(QStringLiteral("%1").arg(cam.gridStep));
    scaleValue->adjustSize();
    legendWidget->adjustSize();
    graphicScene->legendPoint = legendWidget->geometry().bottomLeft();
}

void GraphicView::wheelEvent(QWheelEvent* e)
{
    zoomAt(e->position(), e->angleDelta().y());
}
