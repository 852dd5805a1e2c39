/*
 * Stores the fills and frames of a group of cells in four GL buffers and draws ranges of them.
 * upload sizes the buffers and fills them for all cells, writeCell then replaces one cell's share
 * in place, draw reads them, and release gives them up. The methods that change buffers borrow the
 * view's context through begin and end, while draw expects it to be current already. A zero
 * fillVertexBuffer means that there are no buffers, since the four names are made and deleted
 * together.
 */
#include "GlCellBuffers.h"

#include "model/CellObject.h"
#include "model/CellSlices.h"
#include "GraphicView.h"

#include <algorithm>
#include <cstring>

GlCellBuffers::GlCellBuffers(GraphicView* glView)
    : view(glView)
{
}

GlCellBuffers::~GlCellBuffers()
{
    release();
}

bool GlCellBuffers::begin()
{
    if (!view->beginGl())
        return false;
    // GL functions can be looked up only while a context is current, so this waits for the first
    // begin that succeeds.
    if (!resolved) {
        initializeOpenGLFunctions();
        resolved = true;
    }
    return true;
}

void GlCellBuffers::end()
{
    view->endGl();
}

void GlCellBuffers::upload(std::size_t cells, const std::function<CellSlices(std::size_t)>& sliceOf)
{
    if (!begin())
        return;
    GLuint* names[] = {&fillVertexBuffer, &fillColorBuffer, &frameVertexBuffer, &frameColorBuffer};
    for (GLuint* name : names) {
        if (*name == 0)
            glGenBuffers(1, name);
    }
    constexpr std::size_t sizes[] = {sizeof(CellSlices::fillVertices), sizeof(CellSlices::fillColors),
                                     sizeof(CellSlices::frameVertices), sizeof(CellSlices::frameColors)};
    for (int i = 0; i < 4; ++i) {
        glBindBuffer(GL_ARRAY_BUFFER, *names[i]);
        // Sets each buffer's size without giving data; a second upload replaces the old storage
        // under the same name.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cells * sizes[i]), nullptr, GL_DYNAMIC_DRAW);
    }
    // Written through a small staging area a run of cells at a time.
    constexpr std::size_t Run = 4096;
    std::vector<std::uint8_t> staging[4];
    for (int i = 0; i < 4; ++i)
        staging[i].resize(std::min(cells, Run) * sizes[i]);
    // 10000 cells go up in runs of 4096, 4096 and 1808. With no cells there is no run, and draw
    // later returns at once because cellCount is 0.
    for (std::size_t first = 0; first < cells; first += Run) {
        const std::size_t n = std::min(Run, cells - first);
        for (std::size_t k = 0; k < n; ++k) {
            const CellSlices s = sliceOf(first + k);
            std::memcpy(staging[0].data() + k * sizes[0], s.fillVertices.data(), sizes[0]);
            std::memcpy(staging[1].data() + k * sizes[1], s.fillColors.data(), sizes[1]);
            std::memcpy(staging[2].data() + k * sizes[2], s.frameVertices.data(), sizes[2]);
            std::memcpy(staging[3].data() + k * sizes[3], s.frameColors.data(), sizes[3]);
        }
        for (int i = 0; i < 4; ++i) {
            glBindBuffer(GL_ARRAY_BUFFER, *names[i]);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizes[i]), GLsizeiptr(n * sizes[i]), staging[i].data());
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    cellCount = GLsizei(cells);
    end();
}

void GlCellBuffers::writeCell(const CellObject& cell, const CellSlices& s)
{
    // Before the first upload, or after release, there is no stored cell to replace and the call
    // does nothing.
    if (fillVertexBuffer == 0 || !begin())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, frameColorBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, cell.frameColorOffset(), sizeof s.frameColors, s.frameColors.data());
    glBindBuffer(GL_ARRAY_BUFFER, frameVertexBuffer);
    // Vertex offsets count floats and are multiplied by 4 to give bytes; colour offsets are used
    // as bytes directly.
    glBufferSubData(GL_ARRAY_BUFFER, 4 * cell.frameVertexOffset(), sizeof s.frameVertices, s.frameVertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, fillColorBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, cell.fillColorOffset(), sizeof s.fillColors, s.fillColors.data());
    glBindBuffer(GL_ARRAY_BUFFER, fillVertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 4 * cell.fillVertexOffset(), sizeof s.fillVertices, s.fillVertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    end();
}

void GlCellBuffers::release()
{
    // When the context cannot be had, the names are kept and nothing is deleted.
    if (fillVertexBuffer == 0 || !begin())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLuint names[] = {fillVertexBuffer, fillColorBuffer, frameVertexBuffer, frameColorBuffer};
    glDeleteBuffers(4, names);
    fillVertexBuffer = fillColorBuffer = frameVertexBuffer = frameColorBuffer = 0;
    cellCount = 0;
    end();
}

void GlCellBuffers::draw(const std::vector<std::pair<int, int>>& runs, bool frames, bool blendFills)
{
    if (fillVertexBuffer == 0 || frameVertexBuffer == 0 || cellCount == 0 || runs.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Blending is switched on again after the fills whatever it was before, so the caller is
    // expected to have it on.
    if (!blendFills)
        glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, fillVertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, fillColorBuffer);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    // A run is cut to the uploaded cells: (90, 20) with 100 cells draws 10 quads, which is 40
    // vertices from vertex 360. A frame takes 8 vertices, two for each of its four lines.
    for (const auto& run : runs)
        glDrawArrays(GL_QUADS, 4 * run.first, 4 * std::min(run.second, cellCount - run.first));
    if (!blendFills)
        glEnable(GL_BLEND);
    if (frames) {
        glBindBuffer(GL_ARRAY_BUFFER, frameVertexBuffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, frameColorBuffer);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
        for (const auto& run : runs)
            glDrawArrays(GL_LINES, 8 * run.first, 8 * std::min(run.second, cellCount - run.first));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
