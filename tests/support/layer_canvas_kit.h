#ifndef TESTS_SUPPORT_LAYER_CANVAS_KIT_H
#define TESTS_SUPPORT_LAYER_CANVAS_KIT_H

// The canvas of the map and layer picture tests: the offscreen context, the
// projection and camera of a view, the canvas's order of passes over the base
// map, and the state put back afterwards. The set-up steps report fatal failures: call them
// inside ASSERT_NO_FATAL_FAILURE.
#include <QImage>

#include "mgral/GRAPHICS_DIMENSION.h"

class GLTestContext;
class graphicsLayerManager;
class mGraphicMap;

// The test context with a width x height framebuffer bound and the OpenGL 3
// toolkit selected; *gl is null when there is no context.
void open_layer_canvas(GLTestContext** gl, int width, int height);

// The canvas's set-up of one view kind: projection handles of the type (1:
// Lambert) about lon, lat at the scale; the flat view gets its pixel-aligned
// model view, a 3D one is left to the caller.
void use_map_view(GRAPHICS_DIMENSION d, int type, int width, int height, float lon, float lat,
                  float scale);

// The 3D views' camera looking at lon, lat at the zoom.
void look_at_globe(float lon, float lat, float zoom);

// One frame as the canvas draws it: shaded map, masked layers, unmasked
// layers, map lines; read back. `pre_and_post_draw` wraps it in the toolkit's
// frame calls.
QImage draw_layer_frame(mGraphicMap* map, graphicsLayerManager& list, int width, int height,
                        bool pre_and_post_draw = false);

// The flat view's component state again: dimension, scale, offsets, rotation.
void reset_component_view();

// Releases the projections and the toolkit and checks no GL error is left.
void close_layer_canvas(GLTestContext* gl);

#endif
