#include "ScenePainter.h"

#include "model/CellObject.h"
#include "GlWireRenderer.h"
#include "scene/GraphicScene.h"
#include "GraphicView.h"
#include "scene/GridSpan.h"
#include "scene/ViewCamera.h"
#include "scene/Wire.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Bounds a loop over a span so that a tiny step cannot spin for ever.
constexpr double MaxGridLines = 4000;

void drawGrid(GraphicView& view, GraphicScene& scene, const ViewCamera& cam)
{
    const double d = cam.gridStep, c = cam.majorGridStep;
    const GridSpan s = gridSpan(d, cam.rect.left, cam.rect.bottom, cam.rect.right, cam.rect.top);
    if (!(d > 0) || (s.right - s.left) / d > MaxGridLines || (s.top - s.bottom) / d > MaxGridLines)
        return;
    glBegin(GL_LINES);
    setGlColor(view.own.gridSecondary);
    for (double x = s.left; x < s.right; x += d) {
        for (double v = s.bottom; v < s.top; v += d / 5) {
            glVertex3f(float(x), float(v), 0);
            glVertex3f(float(x), float(v + d / 20), 0);
            glVertex3f(float(x), float(v + 3 * d / 20), 0);
            glVertex3f(float(x), float(v + d / 5), 0);
        }
    }
    for (double y = s.bottom; y < s.top; y += d) {
        for (double v = s.left; v < s.right; v += d / 5) {
            glVertex3f(float(v), float(y), 0);
            glVertex3f(float(v + d / 20), float(y), 0);
            glVertex3f(float(v + 3 * d / 20), float(y), 0);
            glVertex3f(float(v + d / 5), float(y), 0);
        }
    }
    setGlColor(view.own.gridBase);
    for (double x = s.left; x < s.right; x += c) {
        glVertex3f(float(x), float(s.bottom), 0);
        glVertex3f(float(x), float(s.top), 0);
    }
    for (double y = s.bottom; y < s.top; y += c) {
        glVertex3f(float(s.left), float(y), 0);
        glVertex3f(float(s.right), float(y), 0);
    }
    if (scene.legendVisible) {
        const QPointF p = cam.mapToScene(scene.legendPoint);
        const double up = cam.mapToScene(scene.legendPoint - QPoint(0, 2)).y();
        const double down = cam.mapToScene(scene.legendPoint + QPoint(0, 2)).y();
        setGlColor(view.own.legend);
        glVertex3f(float(p.x()), float(p.y()), -1);
        glVertex3f(float(p.x() + d), float(p.y()), -1);
        glVertex3f(float(p.x()), float(up), -1);
        glVertex3f(float(p.x()), float(down), -1);
        glVertex3f(float(p.x() + d), float(up), -1);
        glVertex3f(float(p.x() + d), float(down), -1);
    }
    glEnd();
}

void drawLines(const Wire& wire, int mode, bool highlighted, int instanceMode, const CellObject* cell,
               const GlWireRenderer& lines)
{
    glBegin(GL_LINES);
    for (const Line* l : wire.linesFor(mode, instanceMode, cell))
        lines.drawLine(*l, highlighted);
    glEnd();
}

} // namespace

void paintScene(GraphicView& view, GraphicScene& scene, const ViewCamera& cam, const GlWireRenderer& lines)
{
    if (scene.gridVisible)
        drawGrid(view, scene, cam);
    if (scene.chipVisible)
        view.drawCells();

    const int mode = scene.wirePaintMode;
    WireSystem& wires = *scene.wireSystem();
    if (scene.wiresVisible && !view.dragUnderway()) {
        for (const Wire* w : wires.wires) {
            const unsigned list = mode == DirectPaint ? w->normalDirectList
                                                      : (mode == CenteredPaint ? w->normalCenteredList : 0);
            if (w->shown && list)
                glCallList(list);
        }
        for (const Wire* w : wires.highlighted) {
            const unsigned list = mode == DirectPaint ? w->highlightedDirectList
                                                      : (mode == CenteredPaint ? w->highlightedCenteredList : 0);
            if (list)
                glCallList(list);
        }
        if (scene.highlightHoveredWires && scene.hoveredWire)
            drawLines(*scene.hoveredWire, mode, true, FullWires, nullptr, lines);
    }
    if (view.dragUnderway() && scene.paintDraggedWires) {
        for (int i = 0; i < scene.draggedWires.size(); ++i)
            drawLines(*scene.draggedWires[i], mode, false, scene.instanceWiresMode,
                      scene.draggedWireCells.value(i), lines);
    }
    if (scene.frameActive || scene.dynamicFrameActive) {
        setGlColor(view.own.selectionFrame);
        const float x1 = float(std::min(scene.frameX1, scene.frameX2)), x2 = float(std::max(scene.frameX1, scene.frameX2));
        const float y1 = float(std::min(scene.frameY1, scene.frameY2)), y2 = float(std::max(scene.frameY1, scene.frameY2));
        glBegin(GL_LINE_LOOP);
        glVertex3f(x1, y1, 0);
        glVertex3f(x1, y2, 0);
        glVertex3f(x2, y2, 0);
        glVertex3f(x2, y1, 0);
        glEnd();
    }
    if (!scene.selection.isEmpty() && !view.dragUnderway() && scene.highlightSelectedWires
        && !scene.infoWidgetVisible) {
        for (const CellObject* cell : scene.selection) {
            for (const Wire* w : cell->wires)
                drawLines(*w, mode, true, scene.instanceWiresMode, cell, lines);
        }
    }
}
