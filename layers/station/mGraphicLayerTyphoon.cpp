/*
 * Draws one typhoon's record and copies, saves and restores the settings that steer the drawing.
 * Draw walks the points once and sorts what they give into lists, then draws the lists in a fixed
 * order, so that the circles lie under the lines, the lines under the symbols and the texts on
 * top. Forecast hour 0 makes a point observed, any other value forecast. The settings start from
 * init; another layer of the same kind or a session line can replace them later, while the record
 * stays untouched.
 */
#include "layers/station/mGraphicLayerTyphoon.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "graphics/layerTypes.h"
#include "layers/station/mCycloneIntensity.h"
#include "layers/station/mTrackDrawing.h"
#include "mgral/mgral.h"

namespace td = track_drawing;

namespace {

const float kGlobeFactor = 1.0f;
// wind_circle_points steps by 10 degrees, and 36 such steps make the full 360: change the count
// and the step together.
const int kCirclePoints = 36;

}  // namespace

mGraphicLayerTyphoon::mGraphicLayerTyphoon(const char* path, const micaps_data7& record)
    : mGraphicLayer(path), data(record) {
    init();
}

// Run by the constructor, so that the settings have values before anything reads them. 25 is 0x19,
// that is 0x01, 0x08 and 0x10: the forecast and both wind circles stay off until their flags are
// set.
void mGraphicLayerTyphoon::init() {
    show_flags = 25;  // name, observed symbols and track (0x08 has no use)
    observed_symbol = 8;
    forecast_symbol = 8;
    track_color = 0xff0000ff;
    forecast_color = 0xff0000ff;
    circle1_color = 0xff984807;
    circle2_color = 0xffff0000;
    intensity_coloring = true;
}

void mGraphicLayerTyphoon::update_graph_param(const mGraphicLayerTyphoon* other) {
    if (!other || other == this) return;
    show_flags = other->show_flags;
    observed_symbol = other->observed_symbol;
    forecast_symbol = other->forecast_symbol;
    track_color = other->track_color;
    forecast_color = other->forecast_color;
    circle1_color = other->circle1_color;
    circle2_color = other->circle2_color;
    intensity_coloring = other->intensity_coloring;
}

void mGraphicLayerTyphoon::carry_settings_from(mGraphicLayer* old, int) {
    // The cast gives null for a layer of another kind, and the settings then stay as they are.
    update_graph_param(dynamic_cast<const mGraphicLayerTyphoon*>(old));
}

void mGraphicLayerTyphoon::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_TYPHOON)) out << *this;
}

void mGraphicLayerTyphoon::wind_circle_points(float lon, float lat, float radius_km, double* lons,
                                              double* lats) {
    // The last point lies at 350 degrees and the line loop closes the gap back to 0. Both arrays
    // need room for 36 values.
    for (int k = 0; k < kCirclePoints; ++k)
        td::destination(lon, lat, k * 10.0, radius_km, &lons[k], &lats[k]);
}

void mGraphicLayerTyphoon::drawWindCircle(unsigned int argb, float lon, float lat,
                                          float radius_km) const {
    // The negated comparison turns away NaN along with zero and negative radii. 9999 has to be
    // tested here because it passes the "greater than 0" checks in Draw.
    if (!(radius_km > 0) || radius_km == 9999) return;
    double lons[kCirclePoints], lats[kCirclePoints];
    wind_circle_points(lon, lat, radius_km, lons, lats);
    tag_mpoint loop[kCirclePoints];
    // One point that cannot be placed drops the whole circle: a loop through the others would cut
    // straight across the gap.
    for (int k = 0; k < kCirclePoints; ++k)
        if (!td::place(float(lons[k]), float(lats[k]), kGlobeFactor, loop[k])) return;
    td::color(argb);
    mgral::drawGeometricObject(2, loop, kCirclePoints);
}

void mGraphicLayerTyphoon::draw_labels(const tag_mpoint& p) const {
    td::color(track_color);
    char number[32];
    std::snprintf(number, sizeof number, "%d", data.number);
    const char* texts[3] = {data.name, data.code, number};
    const unsigned int bits[3] = {kShowName, kShowCode, kShowNumber};
    const bool flat = dimension == GRAPHICS_2D_PLANE;
    // A text keeps its row when another is switched off: name and number alone stand at rows 0 and
    // 2 on the plane, at 0 and -3 elsewhere.
    for (int k = 0; k < 3; ++k) {
        if (!(show_flags & bits[k])) continue;
        // Clear of the observed symbol (half a character put the texts on it).
        td::label(texts[k], p, flat ? 1.5f : 0.75f, flat ? float(k) : -1.5f * k, 1.6f, 0.48f, 0.32f,
                  true);
    }
}

void mGraphicLayerTyphoon::Draw() {
    if (data.points.empty()) return;
    td::SegmentSet observed_lines, forecast_lines;
    struct Mark {
        unsigned int argb, code;
        tag_mpoint p;
        float plane, box, globe;
    };
    std::vector<Mark> marks;
    struct Circle {
        unsigned int argb;
        float lon, lat, radius;
    };
    std::vector<Circle> circles;
    bool have_observed = false, have_previous = false, labelled = false;
    tag_mpoint prev_observed = {0, 0, 0}, previous = {0, 0, 0}, label_at = {0, 0, 0};
    for (const micapsData7Record& point : data.points) {
        tag_mpoint p;
        // A point that cannot be placed is left out altogether, so the next segment runs from the
        // last placed point across the gap.
        if (!td::place(point.lon, point.lat, kGlobeFactor, p)) continue;
        const float speed = wind_speed(point);
        const int level = findIntensityLevel(double(speed));
        if (point.forecast_hour == 0) {
            const unsigned int argb =
                intensity_coloring ? intensity_color(level, track_color) : track_color;
            if (show_flags & kShowObserved) {
                marks.push_back({argb, observed_symbol, p, 0.2f, 0.1f, 0.05f});
                if (have_observed) observed_lines.add(argb, prev_observed, p);
            }
            // This does not depend on kShowObserved: the texts keep their place when the observed
            // symbols are hidden.
            if (!labelled) {
                labelled = true;
                label_at = p;
            }
            if ((show_flags & kShowCircle1) && radius1(point) > 0)
                circles.push_back({circle1_color, point.lon, point.lat, radius1(point)});
            if ((show_flags & kShowCircle2) && radius2(point) > 0)
                circles.push_back({circle2_color, point.lon, point.lat, radius2(point)});
            prev_observed = p;
            have_observed = true;
        } else if (show_flags & kShowForecast) {
            unsigned int argb = forecast_color;
            if (intensity_coloring) argb = intensity_color(level, track_color);
            // The first point of a record that starts with a forecast has no segment.
            if (have_previous) forecast_lines.add(argb, previous, p);
            marks.push_back({argb, forecast_symbol, p, 0.08f, 0.08f, 0.04f});
        }
        // Observed points count here too, which makes the first forecast segment start at the last
        // placed observation.
        previous = p;
        have_previous = true;
    }
    for (const Circle& c : circles) drawWindCircle(c.argb, c.lon, c.lat, c.radius);
    observed_lines.draw(2);
    if (!forecast_lines.by_color.empty()) {
        // Dashes of four pixels: the pattern 3 of two pixels in sixteen
        // all but vanishes on a chart.
        mgral::setLineStyle(1, 0x0f0f);
        forecast_lines.draw(1.5f);
        mgral::setLineStyle(0, 0);
    }
    for (const Mark& m : marks) {
        td::color(m.argb);
        td::shape(int(m.code), m.p, m.plane, m.box, m.globe);
    }
    if (labelled) {
        // Inside a batch the labels get a halo, readable over sea and land.
        mgral::beginPrimitiveBatch();
        draw_labels(label_at);
        mgral::endPrimitiveBatch();
    }
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerTyphoon& l) {
    out << l.show_flags << " " << l.observed_symbol << " " << l.forecast_symbol << " "
        << l.track_color << " " << l.forecast_color << " " << l.circle1_color << " "
        << l.circle2_color << " " << (l.intensity_coloring ? 1 : 0) << "\n";
    out.flush();
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicLayerTyphoon& l) {
    std::string line;
    while (std::getline(in, line) && line.find_first_not_of(" \t\r") == std::string::npos) {
    }
    if (!in && line.empty()) return in;
    std::istringstream words(line);
    // Unsigned, since an opaque colour does not fit a 32-bit int: 0xff0000ff is written as
    // 4278190335. All seven numbers are read before the first is stored, so a damaged line changes
    // no setting and only sets failbit for the caller.
    unsigned int v[7];
    for (unsigned int& x : v)
        if (!(words >> x)) {
            std::fprintf(stderr, "mGraphicLayerTyphoon: damaged settings line.\n");
            in.setstate(std::ios::failbit);
            return in;
        }
    l.show_flags = v[0];
    l.observed_symbol = v[1];
    l.forecast_symbol = v[2];
    l.track_color = v[3];
    l.forecast_color = v[4];
    l.circle1_color = v[5];
    l.circle2_color = v[6];
    int flag = 0;
    if (words >> flag) l.intensity_coloring = flag != 0;
    return in;
}
