#pragma once

#include <array>
#include <cstdint>

struct CellColors;
class CellObject;

// The floats one cell contributes to its group's four vertex buffers.
struct CellSlices {
    std::array<float, 12> fillVertices {};
    std::array<float, 24> frameVertices {};
    // RGBA bytes.
    std::array<std::uint8_t, 16> fillColors {};
    std::array<std::uint8_t, 32> frameColors {};
};

// Slices as a rebuild writes them: every z 0; state colours, or the
// state-free ones when `withState` is false.
CellSlices rebuildSlices(const CellObject& cell, const CellColors& colors, bool withState);
// Slices as a state change writes them: state colours, and the frame raised
// to z -0.2 when selected, else -0.05 when available.
CellSlices updateSlices(const CellObject& cell, const CellColors& colors);
