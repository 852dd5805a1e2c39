#pragma once

#include <cstddef>
#include <functional>

class CellObject;
struct CellSlices;

// The four vertex buffers of one cell group as the drawing side keeps them
// (the view's OpenGL buffer objects). The group computes the slices; this
// interface only stores and draws them.
class CellBuffers
{
public:
    virtual ~CellBuffers() = default;
    // Replaces all four buffers with the slices of `cells` cells, cell k's
    // from `sliceOf(k)` in order of k; no copy of the whole arrays is kept
    // on this side of the buffers.
    virtual void upload(std::size_t cells, const std::function<CellSlices(std::size_t)>& sliceOf) = 0;
    // Rewrites one cell's slices at its offsets.
    virtual void writeCell(const CellObject& cell, const CellSlices& slices) = 0;
    // Deletes the buffers.
    virtual void release() = 0;
};
