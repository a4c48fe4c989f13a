#include "graphics/chart/mChartPick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "graphics/mGraphicLinesegment.h"
#include "graphics/mLabelPlacer.h"

namespace {

const float kNone = -1.0f;
const float kOffScreen = std::numeric_limits<float>::infinity();
// Half the drawn size of a placed symbol or wind (a thunderstorm is about 30 pixels high).
const float kSymbolRadius = 12.0f;
// A pointer inside a text or symbol is this far from it: a line drawn through the text and
// pointed at more closely is the one meant.
const float kInsideArea = 2.0f;

float point_to_segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A segment jumping over half the viewport crosses the map's wrap and is not drawn.
bool drawn_as_one(float ax, float bx) {
    const mScreenBox area = viewport_area();
    const float width = area.x1 - area.x0;
    return !(std::isfinite(width) && std::fabs(bx - ax) > 0.5f * width);
}

float polyline_distance(int count, const float* lons, const float* lats, float px, float py) {
    float best = std::numeric_limits<float>::infinity();
    float ax = 0, ay = 0;
    bool previous = false;
    for (int i = 0; i < count; ++i) {
        float bx, by;
        const bool here = world_to_device(lons[i], lats[i], &bx, &by);
        if (here) {
            if (previous && drawn_as_one(ax, bx))
                best = std::min(best, point_to_segment(px, py, ax, ay, bx, by));
            else if (count == 1) best = std::hypot(px - bx, py - by);
            ax = bx, ay = by;
        }
        previous = here;
    }
    return best;
}

float around_point(float lon, float lat, float radius, float px, float py) {
    float x, y;
    if (!world_to_device(lon, lat, &x, &y)) return kOffScreen;
    return std::max(kInsideArea, std::hypot(px - x, py - y) - radius);
}

float box_distance(const mScreenBox& b, float px, float py) {
    const float dx = std::max({b.x0 - px, 0.0f, px - b.x1});
    const float dy = std::max({b.y0 - py, 0.0f, py - b.y1});
    return std::max(kInsideArea, std::hypot(dx, dy));
}

// The nearest of the children; an isoline's labels drawn along its line count as the line.
float isoline_distance(const mGraphicIsoline& isoline, float px, float py) {
    float best = kOffScreen;
    for (const mGraphicComponent* child : isoline.children) {
        if (!child) continue;
        if (isoline.labels_along_line() && dynamic_cast<const mGraphicText*>(child)) continue;
        const float d = chart_element_screen_distance(*child, px, py);
        if (d >= 0) best = std::min(best, d);
    }
    return best;
}

}  // namespace

float chart_element_screen_distance(const mGraphicComponent& element, float px, float py) {
    if (auto* line = dynamic_cast<const mGraphicLinestrip*>(&element))
        return polyline_distance(line->point_count, line->longitudes.data(), line->latitudes.data(),
                                 px, py);
    if (auto* isoline = dynamic_cast<const mGraphicIsoline*>(&element))
        return isoline_distance(*isoline, px, py);
    if (auto* text = dynamic_cast<const mGraphicText*>(&element)) {
        mScreenBox box;
        return text->screen_box(&box) ? box_distance(box, px, py) : kOffScreen;
    }
    if (auto* symbol = dynamic_cast<const mGraphicWhetherSymbol*>(&element))
        return around_point(symbol->x, symbol->y, kSymbolRadius, px, py);
    if (auto* wind = dynamic_cast<const mGraphicWind*>(&element))
        return around_point(wind->x, wind->y, kSymbolRadius, px, py);
    if (auto* segment = dynamic_cast<const mGraphicLinesegment*>(&element)) {
        const float lons[2] = {segment->x0, segment->x1}, lats[2] = {segment->y0, segment->y1};
        return polyline_distance(2, lons, lats, px, py);
    }
    return kNone;
}
