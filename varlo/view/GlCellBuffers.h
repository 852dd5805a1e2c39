#pragma once

#include "model/CellBuffers.h"

#include <QOpenGLFunctions>

#include <utility>
#include <vector>

class GraphicView;

// One cell group's four vertex buffer objects in the view's context.
class GlCellBuffers : public CellBuffers, protected QOpenGLFunctions
{
public:
    explicit GlCellBuffers(GraphicView* view);
    ~GlCellBuffers() override;

    void upload(std::size_t cells, const std::function<CellSlices(std::size_t)>& sliceOf) override;
    void writeCell(const CellObject& cell, const CellSlices& slices) override;
    void release() override;
    // Draws the fills as quads and, with `frames`, the frames as lines, of
    // the cells at these (first, count) buffer runs (context current).
    void draw(const std::vector<std::pair<int, int>>& runs, bool frames, bool blendFills);
    int cells() const { return cellCount; }

private:
    // Makes the view's context current; false when it has none yet.
    bool begin();
    void end();

    GraphicView* view;
    GLuint fillVertexBuffer = 0, fillColorBuffer = 0, frameVertexBuffer = 0, frameColorBuffer = 0;
    GLsizei cellCount = 0;
    bool resolved = false;
};
