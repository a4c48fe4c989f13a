#pragma once
// The record a view gets as its client: the layer list and the base map, and the drawing of
// one flat frame for the views' direct previews.

class graphicsLayerManager;
class mGraphicMap;

struct mguiHostClient {
    graphicsLayerManager* layers = nullptr;
    mGraphicMap* map = nullptr;

    // Publishes the 2D view to the components, then draws shading, masked terrain and layers,
    // the layers' overlays and last the map's outlines.
    void draw(float scale, float offsetx, float offsety) const;
};

typedef mguiHostClient mguiGraphicsClient;
