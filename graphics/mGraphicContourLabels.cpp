// Isoline labels placed on screen: along each line at even steps, and only where the
// label's box touches no box placed before, so that labels neither pile up at the grid's
// edges nor vanish when the view is zoomed in. Placement runs when the view or the lines
// change; a frame only draws what was placed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "graphics/mCanvasLabels.h"
#include "graphics/mGraphicContour.h"
#include "mgral/mgral.h"
#include "util/mColor.h"

namespace {

const float kLabelSpacing = 320;  // pixels of line between labels of one line
const float kLabelGap = 6;        // pixels kept clear around a label
const float kCharWidth = 7.5f;    // pixels per digit of the flat chart's label font
const float kTextHeight = 13;     // pixels
const float kFontEm = 21.3f;      // pixels of the 16-point font at 96 dpi, before scaling
const float kSceneEm = 18;        // pixels of a scene text's em on screen
const float kFlatEm = 12.8f;      // pixels of the flat chart's em

void set_color(unsigned int c) {
    float r, g, b;
    mcolor_get_norm_component(c, r, g, b);
    mgral::foregroundColor3f(r, g, b);
}

}  // namespace

void mGraphicContour::place_labels() {
    placed_labels.clear();
    label_round = mCanvasLabels::round();
    mLabelPlacer& placer = mCanvasLabels::placer();
    // Longest lines first: they carry the labels a reader follows.
    std::vector<size_t> order(clipped_isolines.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<size_t> nodes(order.size());
    for (size_t i = 0; i < order.size(); ++i) nodes[i] = clipped_isolines[i].nodes.size();
    std::stable_sort(order.begin(), order.end(),
                     [&nodes](size_t a, size_t b) { return nodes[a] > nodes[b]; });
    for (size_t i : order) place_line_labels(static_cast<int>(i), placer);
    build_label_halos();
}

void mGraphicContour::place_line_labels(int index, mLabelPlacer& placer) {
    const tag_isoline& l = clipped_isolines[static_cast<size_t>(index)];
    if (l.labels.empty() || l.nodes.size() < 2 || l.labels.front().text[0] == '\0') return;
    std::vector<mScreenPoint> screen(l.nodes.size());
    for (size_t i = 0; i < l.nodes.size(); ++i) {
        tag_mpoint p;
        mScreenPoint& s = screen[i];
        s.placed = place_point(l.nodes[i].x, l.nodes[i].y, true, &p) &&
                   drawn_point_to_device(p, &s.x, &s.y);
    }
    const float w = kCharWidth * static_cast<float>(std::strlen(l.labels.front().text));
    walk_label_places(screen, kLabelSpacing, 2 * w, [&](size_t i, float t, float x, float y) {
        tagPlacedIsolineLabel label;
        label.value = l.value;
        std::snprintf(label.text, sizeof label.text, "%s", l.labels.front().text);
        label.x = l.nodes[i - 1].x + t * (l.nodes[i].x - l.nodes[i - 1].x);
        label.y = l.nodes[i - 1].y + t * (l.nodes[i].y - l.nodes[i - 1].y);
        tag_mpoint drawn;
        if (!place_point(label.x, label.y, true, &drawn)) return true;
        return finish_label(label, drawn, x, y, placer);
    });
}

// Sizes the label for the view, tests its box against the placed ones and records it.
bool mGraphicContour::finish_label(tagPlacedIsolineLabel& label, const tag_mpoint& drawn, float dx,
                                   float dy, mLabelPlacer& placer) {
    const float w = kCharWidth * static_cast<float>(std::strlen(label.text)) + 2, h = kTextHeight;
    label.size = 1;
    if (dimension != GRAPHICS_2D_PLANE) {
        // Scene texts face the viewer, sized by the view so that they read as on the flat chart.
        const float k = device_pixels_per_unit(drawn);
        if (!(k > 0)) return false;
        label.size = kSceneEm * scale / (kFontEm * kFacingTextScale * k);
    }
    if (dimension == GRAPHICS_2D_PLANE) {
        label.box = centred_box(dx, dy, w, h);
    } else {
        // The scene text starts at its point, larger than the flat chart's.
        const float grow = kSceneEm / kFlatEm;
        label.box = {dx, dy - h * grow, dx + w * grow, dy};
    }
    if (!viewport_area().contains(label.box) || !placer.place(label.box.grown(kLabelGap)))
        return false;
    if (dimension == GRAPHICS_2D_PLANE) {
        const mScreenBox& b = label.box;
        const float corners[4][2] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
        for (int k = 0; k < 4; ++k)
            convertCoordDev2Image(static_cast<int>(corners[k][0]), static_cast<int>(corners[k][1]),
                                  &label.halo[k].x, &label.halo[k].y, nullptr,
                                  PICKINGRAY_SCENE_OBJECT, 0);
        for (tag_mpoint& p : label.halo) p.z = 0;
    }
    placed_labels.push_back(label);
    return true;
}

// The flat chart's halos, two meshes of quads: light ones under dark labels, dark ones
// under light labels.
void mGraphicContour::build_label_halos() {
    for (int k = 0; k < 2; ++k) {
        label_halo_nodes[k].clear();
        label_halo_triangles[k].clear();
    }
    if (dimension != GRAPHICS_2D_PLANE) return;
    const bool by_value = param.line_color_scheme != 0;
    const unsigned int plain = contour_draw_color(param);
    for (const tagPlacedIsolineLabel& lab : placed_labels) {
        const int k = is_light(by_value ? value_color(lab.value) : plain) ? 1 : 0;
        append_quad(lab.halo, label_halo_nodes[k], label_halo_triangles[k]);
    }
}

void mGraphicContour::drawLabels() {
    if (label_round != mCanvasLabels::round()) place_labels();
    if (placed_labels.empty()) return;
    const bool by_value = param.line_color_scheme != 0;
    const unsigned int plain = contour_draw_color(param);
    // The halos break the lines under the numbers and keep them readable on any ground.
    for (int k = 0; k < 2; ++k) {
        if (label_halo_nodes[k].empty()) continue;
        if (k == 1) mgral::foregroundColor4f(0.1f, 0.1f, 0.1f, 0.8f);
        else mgral::foregroundColor4f(1, 1, 1, 0.8f);
        mgral::drawGeometricObject(
            4, label_halo_nodes[k].data(), static_cast<int>(label_halo_nodes[k].size()),
            label_halo_triangles[k].data(), static_cast<int>(label_halo_triangles[k].size()));
    }
    int font = mgral::getFont();
    mgral::setFont(4);
    // Labels on the far side were left out: none is cut by the globe's near side.
    const bool globe = dimension == GRAPHICS_3D_SPHERE;
    if (globe) mgral::enableDepthTest(false);
    for (const tagPlacedIsolineLabel& lab : placed_labels) {
        set_color(by_value ? value_color(lab.value) : plain);
        tag_mpoint p;
        if (!place_point(lab.x, lab.y, true, &p)) continue;
        if (dimension == GRAPHICS_2D_PLANE) drawString(lab.text, p.x, p.y, -0.5f, 0.45f, 0, 1);
        else if (dimension == GRAPHICS_3D_CUBE)
            mgral::drawString3ti(lab.text, p.x, p.y, 0.01f, 0, 0, 0, 0, 0, 0, lab.size, scale);
        else mgral::drawString3ti(lab.text, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, lab.size, scale);
    }
    if (globe) mgral::enableDepthTest(true);
    mgral::setFont(font);
}
