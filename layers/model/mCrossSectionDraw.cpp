// The section canvas: the sub-layers through their log-pressure converters,
// the plot frame, the position axis along the line and the pressure axis.
#include <cmath>
#include <cstdio>
#include <vector>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLinesegment.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "mgral/mgral.h"

namespace {

// The top byte of argb is ignored; the colour is set fully opaque.
void select_color(unsigned int argb) {
    mgral::foregroundColor4f(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
                             (argb & 0xff) / 255.0f, 1.0f);
}

void add_line(std::vector<tag_mpoint>& lines, float x0, float y0, float x1, float y1) {
    lines.push_back({x0, y0, 0});
    lines.push_back({x1, y1, 0});
}

// Each two points form a separate segment, so one call draws many unconnected lines.
void draw_lines(std::vector<tag_mpoint>& lines) {
    if (!lines.empty()) mgral::drawGeometricObject(1, lines.data(), int(lines.size()));
}

}  // namespace

void mGraphicLayerCrossSection::drawLine(float x0, float y0, float x1, float y1) {
    tag_mpoint points[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mgral::drawGeometricObject(1, points, 2);
}

void mGraphicLayerCrossSection::DrawCrossSectionGraphics() {
    mgral::backgroundColor(1, 1, 1, 0);
    mgral::updateBackgroundColor();
    // The flag is off during both passes over the sub-layers and then gets its earlier value back.
    // The axes are drawn last, over the sub-layers.
    const bool dynamic = apply_dynamic_content;
    apply_dynamic_content = false;
    layers->draw_graphics(false);
    layers->draw_graphics(true);
    apply_dynamic_content = dynamic;
    DrawCoordinate();
}

void mGraphicLayerCrossSection::DrawCoordinate() {
    if (!line_) return;
    const float saved_width = mgral::getLineWidth();
    const float left = float(left_margin), top = float(top_margin);
    const float right = left + plot_width, bottom = top + plot_height;
    const float span = sample_last - sample_first;

    // Grid lines: one dashed batch under the frame.
    std::vector<tag_mpoint> grid;
    struct Label {
        char text[32];
        float x, y, dx, dy;
    };
    std::vector<Label> labels;
    // A quarter of the span gives five positions: samples 0 to 32 are marked at 0, 8, 16, 24 and
    // 32. A step below 1 would be cut off by the int conversion in the loop, leaving t where it
    // was for ever.
    float step = span * 0.25f;
    if (!(step >= 1)) step = 1;  // the walk below moves by whole samples
    for (float t = float(int(sample_first)); t <= sample_last; t = float(int(t + step))) {
        const float x = (t - sample_first) * x_scale + left;
        add_line(grid, x, top, x, bottom);
        // The fraction of the way along the line. On a line from (100, 20) to (120, 40), sample 8
        // of 0 to 32 gives 0.25 and the label (105.0, 25.0).
        const float f = span > 0 ? (t - sample_first) / span : 0;
        Label at;
        std::snprintf(at.text, sizeof at.text, "(%5.1f, %5.1f)",
                      line_->x0 + f * (line_->x1 - line_->x0),
                      line_->y0 + f * (line_->y1 - line_->y0));
        // The same text is used twice, at the top edge and then at the bottom one, with only y and
        // dy changed.
        at.x = x, at.y = top, at.dx = -0.2f, at.dy = -0.5f;
        labels.push_back(at);
        at.y = bottom, at.dy = 1.0f;
        labels.push_back(at);
    }
    const double ln_min = std::log(double(pressure_min));
    for (float p : default_levels) {
        if (p < pressure_min || p > pressure_max) continue;
        // Height follows the logarithm of pressure, measured from pressure_min, which falls on the
        // top edge. With a pressure_min of 100, the 1000 level lies ln(10), about 2.303, times
        // y_scale below it.
        const float y = float(top + y_scale * (std::log(double(p)) - ln_min));
        add_line(grid, left, y, right, y);
        Label at;
        std::snprintf(at.text, sizeof at.text, "%d", int(p));
        at.x = left, at.y = y, at.dx = -0.7f, at.dy = 0.5f;
        labels.push_back(at);
        at.x = right, at.dx = 0;
        labels.push_back(at);
    }
    select_color(0xff808080);
    mgral::setLineWidth(1);
    mgral::setLineStyle(1, 3);
    draw_lines(grid);

    std::vector<tag_mpoint> frame;
    add_line(frame, left, top, left, bottom);
    add_line(frame, right, top, right, bottom);
    add_line(frame, left, bottom, right, bottom);
    add_line(frame, left, top, right, top);
    select_color(0xff000000);
    mgral::setLineWidth(2);
    mgral::setLineStyle(0, 0);
    draw_lines(frame);

    mgral::beginPrimitiveBatch();
    for (const Label& l : labels) drawString(l.text, l.x, l.y, l.dx, l.dy, 0, 0.75f);
    mgral::endPrimitiveBatch();

    // The width goes back to the caller's value; the line style was not saved, so it is set to 0,
    // 0.
    mgral::setLineWidth(saved_width);
    mgral::setLineStyle(0, 0);
}
