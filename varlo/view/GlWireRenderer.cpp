#include "GlWireRenderer.h"

#include "GraphicView.h"
#include "scene/Wire.h"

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

void GlWireRenderer::compile(Wire& wire, bool highlighted)
{
    // Names are only asked for with the view's context current.
    if (!current)
        return;
    unsigned& centred = highlighted ? wire.highlightedCenteredList : wire.normalCenteredList;
    unsigned& direct = highlighted ? wire.highlightedDirectList : wire.normalDirectList;
    if (centred == 0)
        centred = glGenLists(1);
    if (direct == 0)
        direct = glGenLists(1);
    const std::pair<unsigned, const std::vector<Line>*> lists[] = {{centred, &wire.centeredLines},
                                                                   {direct, &wire.directLines}};
    for (const auto& l : lists) {
        if (l.first == 0)
            continue;
        glNewList(l.first, GL_COMPILE);
        glBegin(GL_LINES);
        for (const Line& line : *l.second)
            drawLine(line, highlighted);
        glEnd();
        glEndList();
    }
}

void GlWireRenderer::release(Wire& wire)
{
    unsigned* names[] = {&wire.normalCenteredList, &wire.normalDirectList, &wire.highlightedCenteredList,
                         &wire.highlightedDirectList};
    for (unsigned* name : names) {
        if (*name != 0 && current)
            glDeleteLists(*name, 1);
        *name = 0;
    }
}
