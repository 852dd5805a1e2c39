/*
 * Draws one frame of the scene with immediate-mode OpenGL. paintScene() works through the layers
 * in a fixed order: grid with scale mark, cells, wires, dragged wires, rubber band, then the wires
 * of selected cells. It reads its switches from the scene and asks the view whether the chip image
 * stands in for the cells and whether a drag is under way. During a drag the normal and selected
 * wires give way to the dragged ones.
 */
#include "ScenePainter.h"

#include "model/CellIndex.h"
#include "model/CellObject.h"
#include "model/ChipModel.h"
#include "GlWireRenderer.h"
#include "scene/GraphicScene.h"
#include "GraphicView.h"
#include "scene/GridSpan.h"
#include "scene/ViewCamera.h"
#include "scene/Wire.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Sends x, y pairs as GL_LINES from client memory.
void drawSegments(const std::vector<float>& xy)
{
    // The count passed to OpenGL is in vertices: 8 floats are 4 vertices, or 2 segments. The array
    // is read during the draw call, so the vector need not live longer.
    if (xy.empty())
        return;
    // With a colour array enabled, the colour set by the caller would not apply.
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glDrawArrays(GL_LINES, 0, GLsizei(xy.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawGrid(GraphicView& view, GraphicScene& scene, const ViewCamera& cam)
{
    const double d = cam.gridStep;
    const GridLines grid = gridLines(d, gridSpan(d, cam.rect.left, cam.rect.bottom, cam.rect.right, cam.rect.top));
    // Without coarse lines the scale mark is skipped too.
    if (grid.coarse.empty())
        return;
    setGlColor(view.own.gridSecondary);
    drawSegments(grid.fine);
    setGlColor(view.own.gridBase);
    drawSegments(grid.coarse);
    if (scene.legendVisible) {
        glBegin(GL_LINES);
        const QPointF p = cam.mapToScene(scene.legendPoint);
        // The end ticks reach 2 pixels up and down at any zoom, while the bar is one grid step
        // long and so shows the current scale.
        const double up = cam.mapToScene(scene.legendPoint - QPoint(0, 2)).y();
        const double down = cam.mapToScene(scene.legendPoint + QPoint(0, 2)).y();
        setGlColor(view.own.legend);
        glVertex3f(float(p.x()), float(p.y()), -1);
        glVertex3f(float(p.x() + d), float(p.y()), -1);
        glVertex3f(float(p.x()), float(up), -1);
        glVertex3f(float(p.x()), float(down), -1);
        glVertex3f(float(p.x() + d), float(up), -1);
        glVertex3f(float(p.x() + d), float(down), -1);
        glEnd();
    }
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

void paintScene(GraphicView& view, GraphicScene& scene, const ViewCamera& cam, GlWireRenderer& lines)
{
    if (scene.gridVisible)
        drawGrid(view, scene, cam);
    // At low zoom the cells and the shown wires come from the chip image.
    const bool image = view.drawChipImage();
    if (scene.chipVisible && !image)
        view.drawCells();

    const int mode = scene.wirePaintMode;
    WireSystem& wires = *scene.wireSystem();
    if (scene.wiresVisible && !view.dragUnderway()) {
        // Stands in when the chip has no cell index yet, so drawWires() still gets a valid grid.
        static const BucketGrid noGrid;
        const CellIndex* index = view.chipModel()->cellIndex();
        if (!image)
            lines.drawWires(wires.wires, mode, index ? index->grid() : noGrid, cam.rect);
        for (const Wire* w : wires.highlighted)
            drawLines(*w, mode, true, FullWires, nullptr, lines);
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
        // The band can be dragged in any direction, so its corners are sorted: from x 10 to x 4
        // gives 4 and 10.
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
            // A wire joining two selected cells is visited once for each, as linesFor() is given
            // the cell along with the mode.
            for (const Wire* w : cell->wires)
                drawLines(*w, mode, true, scene.instanceWiresMode, cell, lines);
        }
    }
}
