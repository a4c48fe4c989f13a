// Layout of the plot area, the pressure and temperature mapping, the frame
// with its labelled isotherms and isobars, and the fine grid.
#include <cmath>
#include <cstdio>

#include "mgral/mgral.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/tlogpLineBatch.h"
#include "util/mColor.h"

// Must run after each change to the ranges, the skew switch or the mode. The margins are a
// twentieth of each side in whole pixels: 540 by 450 gives origins 27 and 22 and a plot of 486 by
// 406. From -80 to 40 degrees that is 4.05 pixels per degree, and skewed, from -20, it is 8.1.
void mGraphicTlogp::setSize(int w, int h) {
    widget_width = w;
    widget_height = h;
    x_origin = w / 20;
    y_origin = h / 20;
    width = w - 2 * x_origin;
    height = h - 2 * y_origin;
    const float span = t_max - leftTemperature();
    gridspace_x = float(double(width) / double(span));
    gridspace_y = float(height / (std::log(double(p_max_lower)) - std::log(double(p_min_lower))));
}

// Inverse of xOfT, so it holds for the unskewed axis only.
float mGraphicTlogp::x2t(float x) const { return (x - x_origin) / gridspace_x + t_min; }

float mGraphicTlogp::y2p(float y) const {
    // Inverse of yOfP: y_origin gives back p_min_lower, and each step down multiplies the pressure
    // by a constant factor.
    return float(std::exp(std::log(double(p_min_lower)) + (y - y_origin) / double(gridspace_y)));
}

float mGraphicTlogp::x2t_skew(float x, float y) const {
    const float p = y2p(y);
    if (p == p_max_lower) return (x - x_origin) / gridspace_x + t_min_skew;
    // Slides the point down its 45-degree isotherm to the bottom row, then reads the temperature
    // there. At 8.1 pixels per degree, a point 162 right of the left edge and 81 above the bottom
    // slides back to 81, which is -10 for a left edge of -20.
    return (x + y - (y_origin + height) - x_origin) / gridspace_x + t_min_skew;
}

float mGraphicTlogp::yOfP(double p) const {
    return float(y_origin + (std::log(p) - std::log(double(p_min_lower))) * gridspace_y);
}

float mGraphicTlogp::yUpOfP(double p) const {
    return float(y_origin + (std::log(p) - std::log(double(p_min_upper))) * gridspace_y);
}

float mGraphicTlogp::xOfT(double t) const { return float(x_origin + (t - t_min) * gridspace_x); }

float mGraphicTlogp::xSkewBottom(double t) const {
    return float(x_origin + (t - t_min_skew) * gridspace_x);
}

float mGraphicTlogp::xOf(double t, float y, bool folded) const {
    if (!skewAbscissa) return xOfT(t);
    // The skew is measured from the bottom of the scale in use, as the folded scale has its own.
    // Each pixel above that bottom moves the point one pixel right.
    const float bottom = folded ? yUpOfP(p_max_upper) : yOfP(p_max_lower);
    return float(xSkewBottom(t) + (double(bottom) - y));
}

void mGraphicTlogp::drawLine(float x1, float y1, float x2, float y2) {
    tag_mpoint points[2] = {{x1, y1, 0}, {x2, y2, 0}};
    mgral::drawGeometricObject(1, points, 2);
}

void mGraphicTlogp::setElementStyle(int element) const {
    const tlogpGraphicsElementProperties& e = param[element];
    float r, g, b;
    mcolor_get_norm_component(e.color, r, g, b);
    mgral::foregroundColor3f(r, g, b);
    // GL takes no width below 1 (the grid's default is 0).
    mgral::setLineWidth(float(e.lineWidth < 1 ? 1 : e.lineWidth));
    if (e.lineStyle == 1) mgral::setLineStyle(0, 0);
    else mgral::setLineStyle(1, 3);
}

namespace {

// The skewed isotherm of t from the bottom edge up at 45 degrees, cut at the
// left and right edges; false when it lies wholly left of the plot area.
bool skewedIsotherm(const mGraphicTlogp& d, float t, float& bx, float& by, float& tx, float& ty) {
    const float bottom = d.yOfP(d.p_max_lower);
    // Callers pass no t above t_max, so the lower end does not start beyond the right edge.
    bx = d.xSkewBottom(t);
    by = bottom;
    // At 45 degrees the run equals the rise, so the top end lies one plot height to the right.
    tx = bx + (bottom - d.y_origin);
    ty = float(d.y_origin);
    // The callers start from t_min, well left of the skewed axis. With the default ranges at 540
    // by 450, -80 starts at x = -459 and reaches only -53 at the top, so it is dropped.
    if (tx < d.x_origin) return false;
    // Moving right to the edge raises the end by as much: -30 starts at x = -54, 81 short of the
    // edge at 27, so it enters 81 pixels above the bottom.
    if (bx < d.x_origin) {
        by -= d.x_origin - bx;
        bx = float(d.x_origin);
    }
    const float right = float(d.x_origin + d.width);
    // The overshoot comes off the height in the same way: 0 degrees would reach x = 595 at the
    // top, 82 past the edge at 513, so it ends 82 pixels lower.
    if (tx > right) {
        ty += tx - right;
        tx = right;
    }
    return true;
}

}  // namespace

void mGraphicTlogp::drawCoordinate() {
    float r, g, b;
    mcolor_get_norm_component(colorFigure, r, g, b);
    mgral::foregroundColor3f(r, g, b);
    mgral::setLineWidth(1);
    mgral::setLineStyle(0, 0);
    tlogpLineBatch lines;
    char text[32];
    const bool skewed = skewedLayout();
    const float bottom = yOfP(p_max_lower), top = yOfP(p_min_lower);
    const float left = float(x_origin), right = float(x_origin + width);
    // Steps count from t_min cut to a whole number, not from round tens: a t_min of -75 gives
    // lines at -75, -65 and so on.
    for (int t = int(t_min); t <= t_max; t += 10) {
        float bx = xOfT(t), by = float(y_origin + height), tx = bx, ty = float(y_origin);
        if (skewed && !skewedIsotherm(*this, float(t), bx, by, tx, ty)) continue;
        lines.add(bx, by, tx, ty);
        std::snprintf(text, sizeof text, "%d", t);
        // Skewed, an end cut at a side edge gets no label: it would sit on
        // the pressure labels there.
        if (!skewed || ty == float(y_origin)) drawString(text, tx, ty, -0.5f, -0.5f, 0, 0.75f);
        // The exact float comparison works because skewedIsotherm takes its bottom from the same
        // yOfP(p_max_lower) call, and an uncut end keeps that value.
        if (!skewed || by == bottom) drawString(text, bx, by, -0.5f, 1, 0, 0.75f);
    }
    lines.add(left, bottom, right, bottom);
    lines.add(left, top, right, top);
    for (float p : lowerLevelLabels) {
        if (p < p_min_lower || p > p_max_lower) continue;
        const float y = yOfP(p);
        lines.add(left, y, right, y);
        std::snprintf(text, sizeof text, "%d", int(p));
        drawString(text, right, y, 0, 0.2f, 0, 0.75f);
        // Folded, the left edge belongs to the labels of the upper scale, so the main scale is
        // labelled only on the right.
        if (!foldOrdinate) drawString(text, left, y, -0.7f, 0.5f, 0, 0.75f);
    }
    if (foldOrdinate) {
        for (float p : upperLevelLabels) {
            if (p < p_min_upper || p > p_max_upper) continue;
            const float y = yUpOfP(p);
            lines.add(left, y, right, y);
            std::snprintf(text, sizeof text, "%d", int(p));
            drawString(text, left, y, -0.7f, 0.5f, 0, 0.75f);
        }
    }
    lines.draw();
}

void mGraphicTlogp::drawGrid() {
    setElementStyle(TLOGP_GRID);
    tlogpLineBatch lines;
    const float left = float(x_origin), right = float(x_origin + width);
    // Even 10 hPa steps crowd together downwards on the log scale: at about 243 pixels per unit of
    // ln p, 200 to 210 takes some 12 pixels and 1050 to 1060 about 2.
    for (float p = p_min_lower; p <= p_max_lower; p += 10) {
        const float y = yOfP(p);
        lines.add(left, y, right, y);
    }
    const bool skewed = skewedLayout();
    for (float t = t_min; t <= t_max; t += 1) {
        float bx = xOfT(t), by = float(y_origin + height), tx = bx, ty = float(y_origin);
        if (skewed && !skewedIsotherm(*this, t, bx, by, tx, ty)) continue;
        lines.add(bx, by, tx, ty);
    }
    lines.draw();
}
