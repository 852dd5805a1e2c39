/*
 * Draws wires from cached vertex and colour buffers, one pair for each of two paint modes, and
 * sends single lines in immediate mode. A wire change only marks both caches dirty; the next batch
 * call rebuilds the segments on the CPU, and drawWires uploads them if needed and draws the runs
 * that the view rectangle reaches. begin and end may nest, and only the outermost pair takes and
 * returns the view's context.
 */
#include "GlWireRenderer.h"

#include "GraphicView.h"
#include "scene/ViewCamera.h"
#include "scene/Wire.h"
#include "scene/WireSystem.h"

#include <QOpenGLContext>

#include <GL/gl.h>

void setGlColor(const QColor& c)
{
    glColor4f(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

GlWireRenderer::GlWireRenderer(GraphicView* glView, const WireColors* wireColors)
    : view(glView)
    , colors(wireColors)
{
}

void GlWireRenderer::begin()
{
    // `current` records whether the outermost call got the context, so that end gives back only
    // what was taken.
    if (depth++ == 0)
        current = view->beginGl();
}

void GlWireRenderer::end()
{
    if (--depth == 0 && current) {
        view->endGl();
        current = false;
    }
}

void GlWireRenderer::drawLine(const Line& line, bool highlighted) const
{
    const QColor& c = line.isSource ? (highlighted ? colors->sourceSelected : colors->source)
                                    : (highlighted ? colors->drainSelected : colors->drain);
    setGlColor(c);
    glVertex3f(float(line.p1.x()), float(line.p1.y()), 0);
    glVertex3f(float(line.p2.x()), float(line.p2.y()), 0);
}

void GlWireRenderer::compile(Wire&, bool highlighted)
{
    // The buffers hold only the plain colours, so compiling a highlighted wire leaves them valid.
    if (!highlighted)
        changed();
}

void GlWireRenderer::release(Wire&)
{
    changed();
}

void GlWireRenderer::changed()
{
    for (ModeBuffers& m : modes)
        m.dirty = true;
}

GlWireRenderer::~GlWireRenderer()
{
    releaseBuffers();
}

void GlWireRenderer::releaseBuffers()
{
    // Buffers are made only after drawWires has resolved the GL functions, so without that there
    // is nothing to delete.
    if (!resolved || !view->beginGl())
        return;
    for (ModeBuffers& m : modes) {
        const GLuint names[] = {m.vertices, m.colours};
        if (m.vertices)
            glDeleteBuffers(2, names);
        m.vertices = m.colours = 0;
        m.uploaded = false;
    }
    view->endGl();
}

const WireBatch& GlWireRenderer::batch(const QList<Wire*>& wires, int mode, const BucketGrid& grid)
{
    static const WireBatch none;
    if (mode != DirectPaint && mode != CenteredPaint)
        return none;
    ModeBuffers& m = modes[mode];
    // A clean cache is returned whatever wires and grid are passed, so a caller with a different
    // list has to call changed first.
    if (m.dirty) {
        m.batch = wireBatch(wires, mode, grid);
        m.dirty = false;
        m.uploaded = false;
    }
    return m.batch;
}

void GlWireRenderer::upload(ModeBuffers& m)
{
    std::vector<unsigned char> rgba;
    // Two vertices of four colour bytes make 8 bytes a segment; three segments take 24.
    rgba.reserve(std::size_t(8 * m.batch.segments()));
    for (bool source : m.batch.source) {
        // Colours are copied into the buffer, so new ones show only after changed has led to
        // another upload.
        const QColor& c = source ? colors->source : colors->drain;
        for (int k = 0; k < 2; ++k)
            rgba.insert(rgba.end(), {(unsigned char)c.red(), (unsigned char)c.green(), (unsigned char)c.blue(),
                                     (unsigned char)c.alpha()});
    }
    if (m.vertices == 0) {
        GLuint names[2];
        glGenBuffers(2, names);
        m.vertices = names[0];
        m.colours = names[1];
    }
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.batch.xy.size() * sizeof(float)), m.batch.xy.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m.colours);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(rgba.size()), rgba.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m.uploaded = true;
}

void GlWireRenderer::drawWires(const QList<Wire*>& wires, int mode, const BucketGrid& grid, const ViewRect& r)
{
    drawnSegments = 0;
    if (mode != DirectPaint && mode != CenteredPaint)
        return;
    if (!resolved) {
        initializeOpenGLFunctions();
        resolved = true;
    }
    ModeBuffers& m = modes[mode];
    // Called for its effect on m: it may rebuild the segments and clear `uploaded`, so it has to
    // come before both are read.
    batch(wires, mode, grid);
    if (m.batch.segments() == 0)
        return;
    if (!m.uploaded)
        upload(m);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m.colours);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    for (const auto& run : m.batch.runs(r.left, r.bottom, r.right, r.top)) {
        // Runs count segments and a segment has two vertices: the run (5, 3) draws 6 vertices from
        // vertex 10.
        glDrawArrays(GL_LINES, 2 * run.first, 2 * run.second);
        drawnSegments += run.second;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
