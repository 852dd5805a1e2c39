#pragma once

// The four offsets of a chip box (o1..o4).
struct BoxOffsets {
    float o1 = 0, o2 = 0, o3 = 0, o4 = 0;
};

// Applies `offsets` to the box corners (x1, y1, x2, y2) for orientation
// 0..7, each result truncated to an integer; other orientations leave the
// corners unchanged.
void boxOffsetByOrientation(int& x1, int& y1, int& x2, int& y2, const BoxOffsets& offsets, int orientation);
