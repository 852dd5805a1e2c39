#pragma once

class GlWireRenderer;
class GraphicScene;
class GraphicView;
class ViewCamera;

// Paints the scene inside the view's paint step: grid and scale mark, cell
// groups, wires, the rubber band and the selection's wires.
void paintScene(GraphicView& view, GraphicScene& scene, const ViewCamera& camera, GlWireRenderer& lines);
