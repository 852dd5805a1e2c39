#include "GlCellBuffers.h"

#include "model/CellObject.h"
#include "model/CellSlices.h"
#include "GraphicView.h"

#include <algorithm>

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

void GlCellBuffers::upload(const std::vector<float>& fillVertices, const std::vector<float>& fillColors,
                           const std::vector<float>& frameVertices, const std::vector<float>& frameColors)
{
    if (!begin())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLuint* names[] = {&fillVertexBuffer, &fillColorBuffer, &frameVertexBuffer, &frameColorBuffer};
    for (GLuint* name : names) {
        if (*name == 0)
            glGenBuffers(1, name);
    }
    const std::vector<float>* data[] = {&fillVertices, &fillColors, &frameVertices, &frameColors};
    for (int i = 0; i < 4; ++i) {
        glBindBuffer(GL_ARRAY_BUFFER, *names[i]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data[i]->size() * sizeof(float)), data[i]->data(),
                     GL_DYNAMIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    cellCount = GLsizei(fillVertices.size() / 12);
    end();
}

void GlCellBuffers::writeCell(const CellObject& cell, const CellSlices& s)
{
    if (fillVertexBuffer == 0 || !begin())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, frameColorBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 4 * cell.frameColorOffset, sizeof s.frameColors, s.frameColors.data());
    glBindBuffer(GL_ARRAY_BUFFER, frameVertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 4 * cell.frameVertexOffset, sizeof s.frameVertices, s.frameVertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, fillColorBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 4 * cell.fillColorOffset, sizeof s.fillColors, s.fillColors.data());
    glBindBuffer(GL_ARRAY_BUFFER, fillVertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 4 * cell.fillVertexOffset, sizeof s.fillVertices, s.fillVertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    end();
}

void GlCellBuffers::release()
{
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
    if (!blendFills)
        glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, fillVertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, fillColorBuffer);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    for (const auto& run : runs)
        glDrawArrays(GL_QUADS, 4 * run.first, 4 * std::min(run.second, cellCount - run.first));
    if (!blendFills)
        glEnable(GL_BLEND);
    if (frames) {
        glBindBuffer(GL_ARRAY_BUFFER, frameVertexBuffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, frameColorBuffer);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
        for (const auto& run : runs)
            glDrawArrays(GL_LINES, 8 * run.first, 8 * std::min(run.second, cellCount - run.first));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
