#include "graphics/mLineLabels.h"

#include <cmath>

#include "graphics/mGraphicComponent.h"
#include "mgral/mgral.h"
#include "util/mColor.h"

namespace {

const float kTextHeight = 13;  // pixels
const float kFontEm = 21.3f;   // pixels of the 16-point font at 96 dpi, before scaling
const float kSceneEm = 18;     // pixels of a scene text's em on screen
const float kFlatEm = 12.8f;   // pixels of the flat chart's em

}  // namespace

bool line_label_box(const tag_mpoint& drawn, float dx, float dy, size_t characters, mScreenBox* box,
                    float* size) {
    const float w = kLineLabelCharWidth * static_cast<float>(characters) + 2, h = kTextHeight;
    *size = 1;
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
        *box = centred_box(dx, dy, w, h);
        return true;
    }
    // Scene texts face the viewer, sized by the view so that they read as on the flat chart.
    const float k = device_pixels_per_unit(drawn);
    if (!(k > 0)) return false;
    *size = kSceneEm * mGraphicComponent::scale / (kFontEm * kFacingTextScale * k);
    // The scene text starts at its point, larger than the flat chart's.
    const float grow = kSceneEm / kFlatEm;
    *box = {dx, dy - h * grow, dx + w * grow, dy};
    return true;
}

void device_box_to_image(const mScreenBox& b, tag_mpoint* corners) {
    const float xy[4][2] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
    for (int k = 0; k < 4; ++k) {
        mGraphicComponent::convertCoordDev2Image(
            static_cast<int>(xy[k][0]), static_cast<int>(xy[k][1]), &corners[k].x, &corners[k].y,
            nullptr, PICKINGRAY_SCENE_OBJECT, 0);
        corners[k].z = 0;
    }
}

void mLabelHalos::clear() {
    for (int k = 0; k < 2; ++k) {
        nodes[k].clear();
        triangles[k].clear();
    }
}

void mLabelHalos::add(const tag_mpoint* quad, unsigned int text_color) {
    const int k = is_light(text_color) ? 1 : 0;
    append_quad(quad, nodes[k], triangles[k]);
}

void mLabelHalos::draw(float alpha) {
    for (int k = 0; k < 2; ++k) {
        if (nodes[k].empty()) continue;
        if (k == 1) mgral::foregroundColor4f(0.1f, 0.1f, 0.1f, alpha);
        else mgral::foregroundColor4f(1, 1, 1, alpha);
        mgral::drawGeometricObject(4, nodes[k].data(), static_cast<int>(nodes[k].size()),
                                   triangles[k].data(), static_cast<int>(triangles[k].size()));
    }
}

namespace {

void draw_facing_text(const char* text, const tag_mpoint& p, float size) {
    mgral::drawString3ti(text, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, size, mGraphicComponent::scale);
}

// A unit of drawn coordinates along the screen's x or y axis at p: the view's directions
// turned back through the scene's rotation, one device pixel long there.
bool pixel_steps(const tag_mpoint& p, tag_mpoint* along_x, tag_mpoint* along_y) {
    const float k = device_pixels_per_unit(p);
    if (!(k > 0)) return false;
    tag_mpoint* out[2] = {along_x, along_y};
    for (int axis = 0; axis < 2; ++axis) {
        float v[4] = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, 0, 0};
        mgral::convertCoordWorld2Model(v);
        const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (!(n > 0)) return false;
        *out[axis] = {v[0] / n / k, v[1] / n / k, v[2] / n / k};
    }
    return true;
}

// In the box and on the globe a label has no box: an outline of the other lightness, copies
// of its glyphs a pixel about them, sets it off.
bool draw_outline(const char* text, const tag_mpoint& p, float size, unsigned int colour) {
    tag_mpoint at[4];
    if (colour == 0 || !outline_points(p, at)) return false;
    select_outline_colour(colour, 0.8f);
    for (const tag_mpoint& q : at) draw_facing_text(text, q, size);
    return true;
}

void select_colour(unsigned int colour) {
    float r, g, b;
    mcolor_get_norm_component(colour, r, g, b);
    mgral::foregroundColor3f(r, g, b);
}

tag_mpoint scene_point(const tag_mpoint& drawn) {
    tag_mpoint p = drawn;
    if (mGraphicComponent::dimension == GRAPHICS_3D_CUBE) p.z = 0.01f;
    return p;
}

}  // namespace

bool outline_points(const tag_mpoint& p, tag_mpoint* at) {
    tag_mpoint ex, ey;
    if (!pixel_steps(p, &ex, &ey)) return false;
    const float below = mGraphicComponent::dimension == GRAPHICS_3D_CUBE ? 0.002f : 0;
    int k = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            at[k++] = {p.x + sx * ex.x + sy * ey.x, p.y + sx * ex.y + sy * ey.y,
                       p.z + sx * ex.z + sy * ey.z - below};
    return true;
}

void select_outline_colour(unsigned int text_colour, float alpha) {
    if (takes_dark_outline(text_colour)) mgral::foregroundColor4f(0.1f, 0.1f, 0.1f, alpha);
    else mgral::foregroundColor4f(1, 1, 1, alpha);
}

void draw_facing_outline(const char* text, const tag_mpoint& p, float size, unsigned int colour) {
    draw_outline(text, p, size, colour);
}

void draw_line_label(const char* text, const tag_mpoint& drawn, float size, unsigned int colour) {
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
        mGraphicComponent::drawString(text, drawn.x, drawn.y, -0.5f, 0.45f, 0, 1);
        return;
    }
    const tag_mpoint p = scene_point(drawn);
    if (draw_outline(text, p, size, colour)) select_colour(colour);
    draw_facing_text(text, p, size);
}

mLineLabelRun::mLineLabelRun() {
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) mgral::beginTextBatch();
}

void mLineLabelRun::add(const char* text, const tag_mpoint& drawn, float size,
                        unsigned int colour) {
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) draw_line_label(text, drawn, size);
    else kept.push_back({text, scene_point(drawn), size, colour});
}

// The outlines of the whole run go first, so that no label's outline covers another's digits;
// each half is drawn in a draw or two per colour.
mLineLabelRun::~mLineLabelRun() {
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
        mgral::endTextBatch();
        return;
    }
    mgral::beginTextBatch();
    for (const Label& label : kept)
        draw_outline(label.text.c_str(), label.drawn, label.size, label.colour);
    mgral::endTextBatch();
    mgral::beginTextBatch();
    for (const Label& label : kept) {
        select_colour(label.colour);
        draw_facing_text(label.text.c_str(), label.drawn, label.size);
    }
    mgral::endTextBatch();
}

mLineLabelFont::mLineLabelFont() : saved(mgral::getFont()) {
    mgral::setFont(4);
    if (mGraphicComponent::dimension == GRAPHICS_3D_SPHERE) mgral::enableDepthTest(false);
}

mLineLabelFont::~mLineLabelFont() {
    if (mGraphicComponent::dimension == GRAPHICS_3D_SPHERE) mgral::enableDepthTest(true);
    mgral::setFont(saved);
}
