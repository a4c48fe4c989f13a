// Dry adiabats, moist adiabats and saturation specific humidity lines, each
// labelled where it crosses its label path; a line that does not cross its
// path is left out.
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/tlogp_thermo.h"
#include "mgral/mgral.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/tlogpLineBatch.h"
#include "util/mGeometry.h"

namespace {

// Builds three families of background lines with one recipe: sample the pressure in steps of 10,
// turn each temperature into a point with yOfP and xOf, and hand the finished polyline to
// labelAndAdd. That helper decides whether a line appears at all, because the text and the
// segments are produced together at the crossing with the label path. The texts are drawn while
// the loop runs, the collected lines by one draw() after it.
const double kDegrees = 57.29577951308232;

struct LabelPath {
    float x1, y1, x2, y2;
};

// Labels the line at its first crossing of the path and adds its segments
// to the batch; nothing when it does not cross.
void labelAndAdd(const std::vector<float>& xs, const std::vector<float>& ys, const LabelPath& path,
                 const char* text, float angleOffset, bool turnLabel, tlogpLineBatch& lines) {
    // Comparing i + 1 with the size keeps an empty or one-point line out of the loop; size() - 1
    // would wrap around on an empty vector.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        double x, y;
        if (!lineseg_intersect(xs[i], ys[i], xs[i + 1], ys[i + 1], path.x1, path.y1, path.x2,
                               path.y2, &x, &y))
            continue;
        // The text follows the slope of the crossed segment: one that moves 10 pixels in x and 10
        // in y gives 45 degrees, and an offset of 10 makes it 55.
        const float angle =
            turnLabel
                ? float(std::atan2(ys[i + 1] - ys[i], xs[i + 1] - xs[i]) * kDegrees) + angleOffset
                : 0.0f;
        mGraphicComponent::drawString(text, float(x), float(y), 0, 0, angle, 0.75f);
        lines.addPolyline(xs, ys);
        // Stopping here keeps a line that meets the path twice from being labelled and added
        // twice.
        return;
    }
}

}  // namespace

void mGraphicTlogp::drawDryAdiabat() {
    setElementStyle(TLOGP_DRY_ADIABAT);
    if (t_dry_adiabat(p_min_lower, t_min) > t_max) return;
    // Ends up as the highest theta, in steps of 20 from t_min, whose line is still within t_max at
    // the lowest pressure. An adiabat warms as the pressure rises, so a higher theta would have no
    // point in range.
    float last = t_min;
    while (t_dry_adiabat(p_min_lower, last + 20) <= t_max) last += 20;
    const float left = float(x_origin), right = float(x_origin + width);
    const float top = float(y_origin), bottom = float(y_origin + height);
    const LabelPath path = {left, yOfP(850), right, yOfP(250)};
    const bool skewed = skewAbscissa;
    tlogpLineBatch lines;
    char text[32];
    for (float theta = t_min; theta <= last; theta += 20) {
        std::vector<float> xs, ys;
        for (float p = p_min_lower; p <= p_max_lower; p += 10) {
            const double T = t_dry_adiabat(p, theta);
            const float y = yOfP(p), x = xOf(T, y, false);
            if (skewed ? (x < left || x > right) : T < t_min) continue;
            double cx, cy;
            // Temperature only rises from here on, so the line ends, after a last point where it
            // meets the right edge.
            if (T > t_max) {
                if (!xs.empty() && xs.back() < right && p < p_max_lower &&
                    line_intersect(xs.back(), ys.back(), x, y, right, top, right, bottom, &cx,
                                   &cy)) {
                    xs.push_back(float(cx));
                    ys.push_back(float(cy));
                }
                break;
            }
            // The first point in range may lie up to one step inside the plot. The skipped sample
            // before it is worked out again, so that the line can start on the left edge: if 350
            // is the first pressure in range, the one at 340 is used.
            if (p > p_min_lower && xs.empty()) {
                const float pp = p - 10, py = yOfP(pp),
                            px = xOf(t_dry_adiabat(pp, theta), py, false);
                if (line_intersect(px, py, x, y, left, top, left, bottom, &cx, &cy)) {
                    xs.push_back(float(cx));
                    ys.push_back(float(cy));
                }
            }
            xs.push_back(x);
            ys.push_back(y);
        }
        std::snprintf(text, sizeof text, "%.0f", theta);
        labelAndAdd(xs, ys, path, text, 10, true, lines);
    }
    lines.draw();
}

void mGraphicTlogp::drawWetAdiabat() {
    setElementStyle(TLOGP_WET_ADIABAT);
    const float left = float(x_origin), right = float(x_origin + width);
    const LabelPath path = {left, yOfP(925), right, yOfP(300)};
    // Skewed, the points in range can still lie left of the plot area.
    tlogpLineBatch clipped(left, float(y_origin), right, float(y_origin + height)), plain;
    tlogpLineBatch& lines = skewAbscissa ? clipped : plain;
    char text[32];
    // Offers 14 lines, from -80 to 180; one with fewer than two points in range has no segment and
    // drops out in labelAndAdd.
    for (int theta_se = -80; theta_se <= 180; theta_se += 20) {
        std::vector<float> xs, ys;
        for (float p = p_min_lower; p <= p_max_lower; p += 10) {
            const double T = t_wet_adiabat(p, theta_se);
            if (T < t_min || T > t_max) continue;
            const float y = yOfP(p);
            xs.push_back(xOf(T, y, false));
            ys.push_back(y);
        }
        std::snprintf(text, sizeof text, "%.0f", double(theta_se));
        labelAndAdd(xs, ys, path, text, 0, true, lines);
    }
    lines.draw();
}

void mGraphicTlogp::drawIsoHumidity() {
    setElementStyle(TLOGP_ISO_HUMIDITY);
    static const float kValues[16] = {0.05f, 0.1f, 0.2f, 0.5f, 1,  1.5f, 2,  3,
                                      4,     6,    8,    12,   16, 20,   24, 30};  // g/kg
    const float left = float(x_origin), right = float(x_origin + width);
    const float y780 = yOfP(780);
    const LabelPath path = {left, y780, xOfT(t_max), y780};
    tlogpLineBatch clipped(left, float(y_origin), right, float(y_origin + height)), plain;
    tlogpLineBatch& lines = skewAbscissa ? clipped : plain;
    char text[32];
    for (int k = 0; k < 16; ++k) {
        const float q = kValues[k];
        std::vector<float> xs, ys;
        for (float p = 400; p < p_max_lower; p += 10) {
            // The table is in g/kg and the function gets kg/kg, so 12 is passed as 0.012.
            const double T = t_iso_humidity(p, q * 0.001);
            if (T < t_min || T > t_max) continue;
            const float y = yOfP(p);
            xs.push_back(xOf(T, y, false));
            ys.push_back(y);
        }
        // 1.5 keeps its decimal so that it does not read as the 2 beside it.
        const char* format = q < 0.1f ? "%.2f" : (k <= 3 || q == 1.5f) ? "%.1f" : "%.0f";
        // Gives 0.05, then 0.1, 0.2 and 0.5, then 1, 1.5, 2 and so on; 0.1f is not below itself
        // and so takes one decimal.
        std::snprintf(text, sizeof text, format, double(q));
        labelAndAdd(xs, ys, path, text, 0, false, lines);
    }
    lines.draw();
}
