#pragma once

#include <cstdint>
#include <vector>

class CellObject;
struct CellSlices;

// The four vertex buffers of one cell group as the drawing side keeps them
// (the view's OpenGL buffer objects). The group computes the floats; this
// interface only stores and draws them.
class CellBuffers
{
public:
    virtual ~CellBuffers() = default;
    // Replaces all four buffers (vertices as floats, colours one byte per
    // component).
    virtual void upload(const std::vector<float>& fillVertices, const std::vector<std::uint8_t>& fillColors,
                        const std::vector<float>& frameVertices, const std::vector<std::uint8_t>& frameColors) = 0;
    // Rewrites one cell's slices at its offsets.
    virtual void writeCell(const CellObject& cell, const CellSlices& slices) = 0;
    // Deletes the buffers.
    virtual void release() = 0;
};
