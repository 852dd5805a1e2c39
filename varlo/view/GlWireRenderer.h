#pragma once

#include "WireColors.h"
#include "scene/WireRenderer.h"

#include <vector>

class GraphicView;
struct Line;

// Wire display lists in the view's context, and immediate-mode lines.
class GlWireRenderer : public WireRenderer
{
public:
    GlWireRenderer(GraphicView* view, const WireColors* colors);

    void begin() override;
    void end() override;
    void compile(Wire& wire, bool highlighted) override;
    void release(Wire& wire) override;

    // Sends one line's colour and two vertices (inside glBegin(GL_LINES)).
    void drawLine(const Line& line, bool highlighted) const;

private:
    GraphicView* view;
    const WireColors* colors;
    int depth = 0;
    bool current = false;
};

// Sets the current GL colour from a QColor.
void setGlColor(const QColor& c);
