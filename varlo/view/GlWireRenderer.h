#pragma once

#include "WireColors.h"
#include "scene/WireBatch.h"
#include "scene/WireRenderer.h"

#include <QList>
#include <QOpenGLFunctions>

#include <vector>

class BucketGrid;
class GraphicView;
struct Line;
struct ViewRect;

// The wires in the view's context: one vertex buffer per paint mode (its
// segments kept on the CPU too), rebuilt at the next paint after any wire
// changed and drawn by the bucket
// runs a view rectangle reaches; immediate-mode lines for the highlighted,
// hovered and dragged wires.
class GlWireRenderer : public WireRenderer, protected QOpenGLFunctions
{
public:
    GlWireRenderer(GraphicView* view, const WireColors* colors);
    ~GlWireRenderer() override;

    void begin() override;
    void end() override;
    // Marks the buffers out of date; no GL work.
    void compile(Wire& wire, bool highlighted) override;
    void release(Wire& wire) override;
    void changed() override;

    // Draws the shown wires of `mode` that may reach the rectangle (inside
    // the paint step).
    void drawWires(const QList<Wire*>& wires, int mode, const BucketGrid& grid, const ViewRect& rect);
    // Sends one line's colour and two vertices (inside glBegin(GL_LINES)).
    void drawLine(const Line& line, bool highlighted) const;
    // The shown wires of `mode` as segments (built again after a change; no
    // GL work), for painting them on the CPU.
    const WireBatch& batch(const QList<Wire*>& wires, int mode, const BucketGrid& grid);
    bool outOfDate(int mode) const { return mode < 0 || mode > 1 || modes[mode].dirty; }
    // Segments drawn by the last drawWires call.
    int lastDrawnSegments() const { return drawnSegments; }

private:
    struct ModeBuffers {
        WireBatch batch;
        unsigned vertices = 0, colours = 0;
        bool dirty = true;
        bool uploaded = false;
    };
    void upload(ModeBuffers& m);
    void releaseBuffers();

    GraphicView* view;
    const WireColors* colors;
    ModeBuffers modes[2];
    int depth = 0;
    bool current = false;
    bool resolved = false;
    int drawnSegments = 0;
};

// Sets the current GL colour from a QColor.
void setGlColor(const QColor& c);
