// The labels of a chart's isolines, placed along the line on screen as the isolines of grids
// are: spaced along it, none over another label of the canvas, on a halo.
#include <cstring>

#include "graphics/chart/mChartPoint.h"
#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/mCanvasLabels.h"
#include "mgral/mgral.h"

namespace {

// The name check is what makes the cast valid, so no other class may return "linestrip". The first
// match wins and stays owned by the children list.
const mGraphicLinestrip* line_of(const std::vector<mGraphicComponent*>& children) {
    for (const mGraphicComponent* child : children)
        if (child && child->name() == "linestrip")
            return static_cast<const mGraphicLinestrip*>(child);
    return nullptr;
}

}  // namespace

// An isoline without a text value falls back to plain composite drawing, whatever its code.
bool mGraphicIsoline::labels_along_line() const {
    return (code == 150 || code == 156) && !value_text().empty();
}

std::string mGraphicIsoline::value_text() const {
    // Searched from the back, so with several text children the last one gives the value, even if
    // it is empty.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it && (*it)->name() == "text") return static_cast<const mGraphicText*>(*it)->text;
    return "";
}

void mGraphicIsoline::Draw() {
    if (!labels_along_line()) {
        mGraphicCompositeComponent::Draw();
        return;
    }
    const bool broken = dimension != GRAPHICS_2D_PLANE;
    // In the 3D views the line is drawn with the label mask on, in place of the halos used on the
    // flat chart. It must be off again before the labels are drawn.
    if (broken) mgral::maskLabels(true);
    for (mGraphicComponent* child : children)
        if (child && child->name() != "text") child->Draw();
    if (broken) mgral::maskLabels(false);
    // Places are chosen once a round, by MeasureLabels or Draw, whichever comes first. A second
    // placement in the same round would ask the shared placer for the same boxes again.
    if (label_round != mCanvasLabels::round()) place_labels();
    draw_labels();
}

void mGraphicIsoline::MeasureLabels() {
    if (!labels_along_line()) {
        mGraphicCompositeComponent::MeasureLabels();
        return;
    }
    if (dimension == GRAPHICS_2D_PLANE) return;
    if (label_round != mCanvasLabels::round()) place_labels();
    draw_label_texts();
}

void mGraphicIsoline::place_labels() {
    placed_labels.clear();
    halos.clear();
    // Recorded before the early return, so an isoline without a line is not tried again this
    // round.
    label_round = mCanvasLabels::round();
    const mGraphicLinestrip* line = line_of(children);
    if (!line) return;
    const size_t n = std::min(line->longitudes.size(), line->latitudes.size());
    std::vector<mScreenPoint> screen(n);
    for (size_t i = 0; i < n; ++i)
        screen[i].placed =
            world_to_device(line->longitudes[i], line->latitudes[i], &screen[i].x, &screen[i].y);
    const std::string text = value_text();
    const float w = kLineLabelCharWidth * static_cast<float>(text.size());
    mLabelPlacer& placer = mCanvasLabels::placer();
    walk_label_places(screen, kLineLabelSpacing, 2 * w, [&](size_t i, float t, float x, float y) {
        // The label lies on the segment from vertex i - 1 to i, at fraction t: between longitudes
        // 100 and 110, t = 0.25 gives 102.5.
        tagPlacedLabel label;
        label.lon = line->longitudes[i - 1] + t * (line->longitudes[i] - line->longitudes[i - 1]);
        label.lat = line->latitudes[i - 1] + t * (line->latitudes[i] - line->latitudes[i - 1]);
        tag_mpoint drawn;
        if (!chart_point_in_view(label.lon, label.lat, &drawn)) return true;
        // The placer is asked last, so it sees only boxes that have a size and lie wholly in the
        // viewport. False tells the walk that this place failed, whereas a point out of view
        // returns true without a label.
        if (!line_label_box(drawn, x, y, text.size(), &label.box, &label.size) ||
            !viewport_area().contains(label.box) || !placer.place(label.box.grown(kLineLabelGap)))
            return false;
        if (dimension == GRAPHICS_2D_PLANE) {
            device_box_to_image(label.box, label.halo);
            halos.add(label.halo, label_color());
        }
        placed_labels.push_back(label);
        return true;
    });
}

// A highlight on either the isoline or its line wins. Colour 0, which also results when there is
// no line, stands for the theme's ink.
unsigned int mGraphicIsoline::label_color() const {
    const mGraphicLinestrip* line = line_of(children);
    unsigned int c = line ? line->colour : 0;
    if (highlight_status || (line && line->highlight_status)) c = highlight_color;
    // The theme's ink, as the line takes it.
    if (c == 0) c = theme ? 0xff000000 : 0xffffffff;
    return c;
}

void mGraphicIsoline::add_halos(mLabelHalos& all) const {
    if (dimension != GRAPHICS_2D_PLANE) return;
    const unsigned int colour = label_color();
    for (const tagPlacedLabel& label : placed_labels) all.add(label.halo, colour);
}

void mGraphicIsoline::draw_labels() {
    if (placed_labels.empty()) return;
    // Halos go first so that the texts lie on top of them.
    if (own_halos) halos.draw(0.8f);
    draw_label_texts();
}

void mGraphicIsoline::draw_label_texts() {
    chart_select_color(label_color());
    const std::string text = value_text();
    mLineLabelRun run;
    for (const tagPlacedLabel& label : placed_labels) {
        tag_mpoint p;
        // Projected again from degrees on each draw, so labels kept from an earlier placement
        // still follow the view.
        if (chart_point_in_view(label.lon, label.lat, &p))
            run.add(text.c_str(), p, label.size, label_color());
    }
}
