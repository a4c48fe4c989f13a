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
    const float w = kLineLabelCharWidth * static_cast<float>(std::strlen(l.labels.front().text));
    walk_label_places(screen, kLineLabelSpacing, 2 * w, [&](size_t i, float t, float x, float y) {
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
    if (!line_label_box(drawn, dx, dy, std::strlen(label.text), &label.box, &label.size) ||
        !viewport_area().contains(label.box) || !placer.place(label.box.grown(kLineLabelGap)))
        return false;
    if (dimension == GRAPHICS_2D_PLANE) device_box_to_image(label.box, label.halo);
    placed_labels.push_back(label);
    return true;
}

void mGraphicContour::build_label_halos() {
    label_halos.clear();
    if (dimension != GRAPHICS_2D_PLANE) return;
    const bool by_value = param.line_color_scheme != 0;
    const unsigned int plain = contour_draw_color(param);
    for (const tagPlacedIsolineLabel& lab : placed_labels)
        label_halos.add(lab.halo, by_value ? value_color(lab.value) : plain);
}

void mGraphicContour::drawLabels() {
    if (label_round != mCanvasLabels::round()) place_labels();
    if (placed_labels.empty()) return;
    // The halos break the lines under the numbers and keep them readable on any ground.
    label_halos.draw(0.8f);
    draw_label_texts();
}

void mGraphicContour::MeasureLabels() {
    if (dimension == GRAPHICS_2D_PLANE || param.line_width <= 0) return;
    if (label_round != mCanvasLabels::round()) place_labels();
    draw_label_texts();
}

void mGraphicContour::draw_label_texts() {
    const bool by_value = param.line_color_scheme != 0;
    const unsigned int plain = contour_draw_color(param);
    mLineLabelRun run;
    for (const tagPlacedIsolineLabel& lab : placed_labels) {
        const unsigned int colour = by_value ? value_color(lab.value) : plain;
        set_color(colour);
        tag_mpoint p;
        if (place_point(lab.x, lab.y, true, &p)) run.add(lab.text, p, lab.size, colour);
    }
}
