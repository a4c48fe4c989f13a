/*
 * Sets up, draws and takes down a map canvas for tests that render layers offscreen. The order is
 * open_layer_canvas, use_map_view, look_at_globe for a globe, draw_layer_frame, and
 * close_layer_canvas at the end. The projection, the handles and the view of mGraphicComponent are
 * global, so what one test sets stays for the next unless it is reset.
 */
#include "support/layer_canvas_kit.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

// gtest's ASSERT macros need a void function, so the context goes out through gl. A failed one
// leaves only this function; the caller has to check for fatal failures itself.
void open_layer_canvas(GLTestContext** gl, int width, int height) {
    *gl = GLTestContext::get();
    ASSERT_NE(*gl, nullptr) << "no OpenGL 3.2 core context";
    ASSERT_TRUE((*gl)->bindFramebuffer(width, height));
    ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
}

void use_map_view(GRAPHICS_DIMENSION d, int type, int width, int height, float lon, float lat,
                  float scale) {
    proj_param.ProjectionType = type;
    proj_param.ProjectionCenterLon = lon;
    proj_param.ProjectionCenterLat = lat;
    ASSERT_EQ(renew_projection_handles(type, width, height, lon, lat, scale), 0);
    // The components and the toolkit each hold the dimension, and both must be told the same. Only
    // the flat map gets its model view here.
    mGraphicComponent::dimension = d;
    mgral::setDimension(d);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(width, height);
    if (d == GRAPHICS_2D_PLANE) mgral::setupModelView(0, 0, 1, 1);
}

void look_at_globe(float lon, float lat, float zoom) {
    // Half angles in radians, as quaternions need: lon 90 gives a = pi/4. q, in the order x, y, z,
    // w, is the turn by lon about y times the turn by -lat about x; lon 90, lat 0 gives about (0,
    // 0.707, 0, 0.707).
    double a = lon * M_PI / 360, b = -lat * M_PI / 360;
    float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                  float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
    float s[3] = {zoom, zoom, zoom}, t[3] = {0, 0, 0};
    mgral::setupModelView3(q, s, t);
}

QImage draw_layer_frame(mGraphicMap* map, graphicsLayerManager& list, int width, int height,
                        bool pre_and_post_draw) {
    if (pre_and_post_draw) mgral::preDraw();
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    // The order is the stacking: shaded map first, then the layers in two passes with a different
    // mask state for each, and the map's own drawing on top.
    map->DrawShadeMap();
    map->ApplyMask(true, false);
    list.draw_graphics(false);
    map->ApplyMask(false, false);
    list.draw_graphics(true);
    map->Draw();
    if (pre_and_post_draw) mgral::postDraw();
    glFinish();
    // Reads the framebuffer bound at this point, so width and height should be those given to
    // open_layer_canvas.
    return gltest_read_pixels(0, 0, width, height);
}

void reset_component_view() {
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    mGraphicComponent::scale = 1;
    mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
    std::fill(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, 0.0f);
}

void close_layer_canvas(GLTestContext* gl) {
    ReleaseMP(hMP);
    ReleaseMP(hMP3d);
    // The handles are global; -1 keeps the released values from being used again.
    hMP = hMP3d = -1;
    proj_param.init();
    // Runs before the error check, so that GL errors raised while the toolkit shuts down are
    // counted too. The check is skipped when no context was opened.
    mgral::uninit();
    if (gl) {
        EXPECT_EQ(gltest_drain_errors(), 0u);
    }
}
