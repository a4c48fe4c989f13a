// The repaint and the curves of the sounding itself: parcel state curve,
// temperature and dew-point curves, the areas between parcel and
// environment, winds, special levels and the title box.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "analysis/tlogp_thermo.h"
#include "mgral/mgral.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/tlogpLineBatch.h"
#include "util/mColor.h"
#include "util/mGeometry.h"
#include "util/mTime.h"

namespace {

// Repaints the diagram and draws the curves of the current station over its background. Draw()
// chooses between the diagram and the derived profiles by one bit of show_flag. Within the
// diagram, drawStatus and drawStrat leave their main-scale points in statusX, statusY, stratX and
// stratY, and drawCAPE fills the area between them, so it has to follow both. The value 9999 marks
// a missing reading and must be tested before a reading is used as a number.
const int kMissing = 9999;

void setColor(unsigned int color) {
    float r, g, b;
    mcolor_get_norm_component(color, r, g, b);
    mgral::foregroundColor3f(r, g, b);
}

// The x of the cached curve at each pixel row from startY upwards, one
// sample per row while a segment of the curve spans the row.
std::vector<float> sampleRows(const std::vector<float>& xs, const std::vector<float>& ys,
                              float startY) {
    // Entry j belongs to row startY - j, so two curves sampled from the same startY can be
    // compared index by index. The ys must fall along the curve. A segment from (100, 50) to (110,
    // 40) sampled from 50 gives 100, 101 and so on up to 110, which is 11 entries; row 39 then
    // moves on to the next segment.
    std::vector<float> out;
    const size_t n = std::min(xs.size(), ys.size());
    float y = startY;
    for (size_t i = 0; i + 1 < n;) {
        if (y >= ys[i + 1]) {
            const float dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
            // A level segment would divide by zero, and an upright one has the same x throughout;
            // both yield the x of their start.
            if (std::fabs(dx) <= 1e-6f || std::fabs(dy) <= 1e-6f) out.push_back(xs[i]);
            else out.push_back(xs[i] + (y - ys[i]) * dx / dy);
            y -= 1;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace

void mGraphicTlogp::Draw() {
    float r, g, b;
    mcolor_get_norm_component(colorBackground, r, g, b);
    mgral::backgroundColor(r, g, b, 0);
    mgral::updateBackgroundColor();
    // The axes come before the test for data, so a record without stations still shows an empty
    // coordinate frame.
    drawCoordinate();
    if (data.station_count <= 0 || data.stations.empty()) return;
    if (show_flag & TLOGP_SHOW_DIAGRAM) {
        if (param[TLOGP_GRID].visible) drawGrid();
        if (param[TLOGP_DRY_ADIABAT].visible) drawDryAdiabat();
        if (param[TLOGP_WET_ADIABAT].visible) drawWetAdiabat();
        if (param[TLOGP_ISO_HUMIDITY].visible) drawIsoHumidity();
        if (param[TLOGP_STATUS].visible) drawStatus();
        if (param[TLOGP_STRAT].visible) {
            drawStrat();
            // The area needs the points of both curves, hence the test for the parcel curve inside
            // the branch of the temperature curve.
            if (param[TLOGP_STATUS].visible) drawCAPE();
        }
        if (param[TLOGP_WIND].visible) drawWind();
        if (param[TLOGP_SPECIAL_HEIGHT].visible) drawSpecialHeight();
        // Comes last because the title box paints its own background over whatever lies beneath
        // it.
        drawTitle();
        return;
    }
    // Profile mode draws the grid without asking for its visible flag, unlike the diagram above.
    drawGrid();
    if (param[TLOGP_Q].visible) drawQ();
    if (param[TLOGP_QS].visible) drawQs();
    if (param[TLOGP_E].visible) drawE();
    if (param[TLOGP_ES].visible) drawEs();
    if (param[TLOGP_THETA].visible) drawTheta();
    if (param[TLOGP_THETA_SE].visible) drawThetaSe();
    if (param[TLOGP_THETA_SES].visible) drawThetaSes();
    if (param[TLOGP_TD].visible) drawTd();
    if (param[TLOGP_TSIGMA].visible) drawTsigma();
    if (param[TLOGP_TSIGMAS].visible) drawTsigmas();
    if (param[TLOGP_RH].visible) drawRH();
    if (param[TLOGP_F].visible) drawF();
    if (param[TLOGP_TW].visible) drawTw();
}

void mGraphicTlogp::drawStatus() {
    setElementStyle(TLOGP_STATUS);
    const tag_tlogp_station* st = currentStation();
    if (!st) return;
    // The parcel starts from the first level in list order that has pressure, temperature and dew
    // point together.
    const tag_tlogp_observe* start = nullptr;
    for (const auto& o : st->levels)
        if (o.p != kMissing && o.t != kMissing && o.td != kMissing) {
            start = &o;
            break;
        }
    if (!start) return;
    const double th = theta(start->p, start->t);
    double p_lcl, t_lcl;
    if (!pt_LCL(p_lcl, t_lcl, start->p, start->t, start->td)) return;
    statusX.clear();
    statusY.clear();
    std::vector<float> upX, upY;
    // t_last starts at the level's own temperature, so it holds a value even if the dry loop below
    // makes no pass.
    double p = start->p, t_last = start->t;
    // The dry part runs down to the last whole step at or above p_lcl. From 1000 with p_lcl at
    // 900.4 it ends at 901 and leaves p at 900, where the moist part carries on without a gap or a
    // repeated point.
    for (; p >= p_lcl; p -= 1) {
        t_last = t_dry_adiabat(p, th);
        const float y = yOfP(p);
        statusX.push_back(xOf(t_last, y, false));
        statusY.push_back(y);
    }
    // The moist adiabat is fixed by the temperature the dry part ended with, so the two parts
    // join.
    const double th_se = theta_se_s(p_lcl, t_last);
    bool below_range = false;
    for (; p >= p_min_lower; p -= 1) {
        const double T = t_wet_adiabat(p, th_se);
        // A rising parcel keeps cooling, so once it is colder than t_min no later point can return
        // to the range; the flag also cancels the folded part.
        if (T < t_min) {
            below_range = true;
            break;
        }
        const float y = yOfP(p);
        statusX.push_back(xOf(T, y, false));
        statusY.push_back(y);
    }
    // The folded part is only seen with the fold on.
    for (; foldOrdinate && !below_range && p >= p_min_upper; p -= 1) {
        const double T = t_wet_adiabat(p, th_se);
        if (T < t_min) break;
        const float y = yUpOfP(p);
        // The folded part has vectors of its own. In one polyline with the main part, a stray
        // segment would link the two scales, and drawCAPE would read points that are not on the
        // main scale.
        upX.push_back(xOf(T, y, true));
        upY.push_back(y);
    }
    tlogpLineBatch lines(float(x_origin), float(y_origin), float(x_origin + width),
                         float(y_origin + height));
    lines.addPolyline(statusX, statusY);
    lines.addPolyline(upX, upY);
    lines.draw();
}

void mGraphicTlogp::drawStrat() {
    // Cleared before the station is looked up, so that without a station drawCAPE finds too few
    // points and draws nothing.
    stratX.clear();
    stratY.clear();
    const tag_tlogp_station* st = currentStation();
    if (!st) {
        setElementStyle(TLOGP_STRAT);
        return;
    }
    std::vector<float> tUpX, tUpY, dX, dY, dUpX, dUpY;
    auto inRange = [&](int v) { return v != kMissing && v >= t_min && v <= t_max; };
    for (const auto& o : st->levels) {
        if (o.p == kMissing) continue;
        if (o.p >= p_min_lower && o.p <= p_max_lower) {
            const float y = yOfP(o.p);
            // Temperature and dew point are tested apart, so a level that lacks one of them still
            // counts for the other curve.
            if (inRange(o.t)) {
                stratX.push_back(xOf(o.t, y, false));
                stratY.push_back(y);
            }
            if (inRange(o.td)) {
                dX.push_back(xOf(o.td, y, false));
                dY.push_back(y);
            }
        }
        // A separate test, not an else: a level whose pressure lies in both ranges goes into both
        // scales.
        if (o.p >= p_min_upper && o.p <= p_max_upper) {
            const float y = yUpOfP(o.p);
            if (inRange(o.t)) {
                tUpX.push_back(xOf(o.t, y, true));
                tUpY.push_back(y);
            }
            if (inRange(o.td)) {
                dUpX.push_back(xOf(o.td, y, true));
                dUpY.push_back(y);
            }
        }
    }
    // Unskewed, a folded curve that runs out of range ends on the left edge.
    auto endOnLeftEdge = [&](std::vector<float>& xs, std::vector<float>& ys,
                             int tlogp_observe_value(const tag_tlogp_observe&)) {
        if (skewAbscissa || xs.empty()) return;
        // Walks back from the last level over the values below t_min. With t_min at -80 and values
        // ending -78, -82, -85, k stops at -78 and the level after it, -82, gives the direction in
        // which the curve leaves the plot.
        int last = int(st->levels.size()) - 1, k = last;
        for (; k >= 0; --k) {
            const int v = tlogp_observe_value(st->levels[k]);
            if (v == kMissing || v >= t_min) break;
        }
        // If the walk stopped at once, the curve does not end in a run of values below t_min and
        // needs no extra point.
        if (k == last || k + 1 > last) return;
        const tag_tlogp_observe& next = st->levels[k + 1];
        const int v = tlogp_observe_value(next);
        if (next.p == kMissing || next.p <= 0 || v == kMissing) return;
        double cx, cy;
        // The out-of-range level is used only to aim the line; the point stored is where that line
        // meets the left edge.
        if (line_intersect(xs.back(), ys.back(), xOfT(v), yUpOfP(next.p), x_origin,
                           yUpOfP(p_min_upper), x_origin, yUpOfP(p_max_upper), &cx, &cy)) {
            xs.push_back(float(cx));
            ys.push_back(float(cy));
        }
    };
    endOnLeftEdge(tUpX, tUpY, [](const tag_tlogp_observe& o) { return int(o.t); });
    endOnLeftEdge(dUpX, dUpY, [](const tag_tlogp_observe& o) { return int(o.td); });

    const float left = float(x_origin), right = float(x_origin + width);
    const float top = float(y_origin), bottom = float(y_origin + height);
    setElementStyle(TLOGP_STRAT);
    tlogpLineBatch lines(left, top, right, bottom);
    lines.addPolyline(stratX, stratY);
    if (foldOrdinate) lines.addPolyline(tUpX, tUpY);
    lines.draw();
    // The temperature curve has been drawn by now, so the change of style affects the dew point
    // alone.
    setElementStyle(TLOGP_STRAT_DEW_POINT);
    lines.addPolyline(dX, dY);
    if (foldOrdinate) lines.addPolyline(dUpX, dUpY);
    lines.draw();
}

void mGraphicTlogp::drawCAPE() {
    const tag_physics_station* ph = currentPhysics();
    // The convection levels only decide whether anything is shaded; the rows filled below are not
    // limited to the span between them.
    if (!ph || ph->lfc.p == kMissing || ph->el.p == kMissing) return;
    if (statusX.size() < 2 || stratX.size() < 2) return;
    const float start = statusY[0];
    // Both curves are sampled from the parcel's first row, which makes index j the same row in
    // each.
    const std::vector<float> env = sampleRows(stratX, stratY, start);
    const std::vector<float> parcel = sampleRows(statusX, statusY, start);
    const size_t count = std::min(env.size(), parcel.size());
    bool warmer = false;
    // On one row a larger x means a warmer temperature, so the shading needs at least one row
    // where the parcel is to the right. Row 0 is left out because the parcel sets off there.
    for (size_t j = 1; j < count && !warmer; ++j) warmer = parcel[j] > env[j];
    if (count <= 1 || !warmer) return;
    mgral::setLineWidth(1);
    mgral::setLineStyle(0, 0);
    const float left = float(x_origin), right = float(x_origin + width);
    const float top = float(y_origin), bottom = float(y_origin + height);
    tlogpLineBatch positive(left, top, right, bottom), negative(left, top, right, bottom);
    // One horizontal line per pixel row fills the area: with start at 400, j = 25 is drawn at row
    // 375. It ends with the shorter of the two sampled curves.
    for (size_t j = 0; j < count; ++j) {
        const float y = start - float(j);
        (parcel[j] > env[j] ? positive : negative).add(parcel[j], y, env[j], y);
    }
    setColor(colorCapePositive);
    positive.draw();
    setColor(colorCapeNegative);
    negative.draw();
}

void mGraphicTlogp::drawWind() {
    setElementStyle(TLOGP_WIND);
    const tag_tlogp_station* st = currentStation();
    if (!st) return;
    for (const auto& o : st->levels) {
        // The temperature is required too, since it gives the barb its x.
        if (o.p == kMissing || o.p <= 0 || o.t == kMissing || o.wind_dir == kMissing ||
            o.wind_speed == kMissing)
            continue;
        const float x = xOfT(o.t);
        if (o.p >= p_min_lower && o.p <= p_max_lower)
            mGraphicComponent::drawWind(float(o.wind_speed), float(o.wind_dir), x, yOfP(o.p), 0.2f);
        if (foldOrdinate && o.p >= p_min_upper && o.p <= p_max_upper)
            mGraphicComponent::drawWind(float(o.wind_speed), float(o.wind_dir), x, yUpOfP(o.p),
                                        0.2f);
    }
}

void mGraphicTlogp::drawSpecialHeight() {
    setElementStyle(TLOGP_SPECIAL_HEIGHT);
    const tag_physics_station* ph = currentPhysics();
    if (!ph || !ph->computed) return;
    const bool skewed = skewAbscissa;
    // The columns for labels, marks and ticks are given as temperatures; with a skewed abscissa
    // they are taken along the bottom edge instead.
    const float labelX = skewed ? xSkewBottom(30) : xOfT(20);
    const float markFrom = skewed ? xSkewBottom(33) : xOfT(28);
    const float markTo = skewed ? xSkewBottom(36) : xOfT(33);
    const float tickTo = skewed ? xSkewBottom(t_min_skew + 3.5) : xOfT(-73);
    const float heightX = skewed ? xSkewBottom(t_min_skew + 4) : xOfT(-72);
    tlogpLineBatch lines;
    // Levels that lie close together (LCL, CCL and LFC often do) put their
    // labels side by side instead of over each other.
    std::vector<std::pair<float, int>> placed;  // row and length of each label
    // The text is a template parameter because the level names are char strings and the isotherm
    // names wide ones.
    auto label = [&](const auto* text, int length, double p) {
        const float y = yOfP(p);
        // Each label already placed within 10 pixels shifts the new one by its length plus one.
        // With LCL at row 300, CCL at 304 gets 4 and LFC at 306 gets 8, so the order of the calls
        // sets the order from left to right.
        float dx = 0;
        for (const auto& [row, n] : placed)
            if (std::fabs(row - y) < 10) dx += n + 1;
        // Stored only after the loop, so that a label is not shifted by itself.
        placed.push_back({y, length});
        drawString(text, labelX, y, dx, 0, 0, 1);
        lines.add(markFrom, y, markTo, y);
    };
    const tag_physics_layer* levels[4] = {&ph->lcl, &ph->ccl, &ph->lfc, &ph->el};
    const char* names[4] = {"LCL", "CCL", "LFC", "EL"};
    for (int i = 0; i < 4; ++i)
        if (levels[i]->p != kMissing && levels[i]->p > 0)
            label(names[i], int(std::strlen(names[i])), levels[i]->p);
    const tag_physics_layer* isotherms[4] = {&ph->level_0, &ph->level_m10, &ph->level_m20,
                                             &ph->level_m30};
    const wchar_t* isothermNames[4] = {L"  0\u00b0C", L"-10\u00b0C", L"-20\u00b0C", L"-30\u00b0C"};
    // Each isotherm name is five characters long, the zero being padded with two spaces, which is
    // why the length is fixed.
    for (int i = 0; i < 4; ++i)
        if (isotherms[i]->p != kMissing && isotherms[i]->p > 0)
            label(isothermNames[i], 5, isotherms[i]->p);
    const double heights[5] = {ph->p_at_100, ph->p_at_200, ph->p_at_300, ph->p_at_600,
                               ph->p_at_900};
    const char* heightNames[5] = {"1km", "2km", "3km", "6km", "9km"};
    for (int i = 0; i < 5; ++i) {
        // Written as a negated comparison, the test also turns away a NaN, which would pass a
        // plain <= 0.
        if (heights[i] == kMissing || !(heights[i] > 0)) continue;
        const float y = yOfP(heights[i]);
        drawString(heightNames[i], heightX, y, 0, 0, 0, 1);
        lines.add(float(x_origin), y, tickTo, y);
    }
    lines.draw();
}

void mGraphicTlogp::drawTitle() {
    mgral::setLineWidth(2);
    mgral::setLineStyle(0, 0);
    const bool skewed = skewAbscissa;
    const float xl = skewed ? xSkewBottom(25) : xOfT(10);
    const float xr = float(x_origin + (t_max - leftTemperature()) * gridspace_x);
    const float top = float(y_origin), bottom = yOfP(250);
    // The box is cleared first so that no line runs through its texts.
    setColor(colorBackground);
    // Two triangles that share the diagonal from top left to bottom right cover the box.
    tag_mpoint face[6] = {{xl, top, 0}, {xr, top, 0},    {xr, bottom, 0},
                          {xl, top, 0}, {xr, bottom, 0}, {xl, bottom, 0}};
    mgral::drawGeometricObject(4, face, 6);
    setColor(colorFigure);
    tlogpLineBatch box;
    box.add(xl, top, xr, top);
    box.add(xr, top, xr, bottom);
    box.add(xr, bottom, xl, bottom);
    box.add(xl, bottom, xl, top);
    box.draw();
    const float xt = skewed ? xSkewBottom(27) : xOfT(16);
    // The texts stand at 4/12, 8/12 and 11/12 of this height, so their spacing follows
    // gridspace_y.
    const float h = gridspace_y * 0.22314355131420976f;
    char text[64];
    // Sizes read at the default 540 x 450: the heading above the axis
    // labels' size, the station and time at it.
    drawString("T-LogP diagram", xt, y_origin + h / 3, 0, 0, 0, 0.9f);
    std::snprintf(text, sizeof text, "Station: %d", current_station);
    drawString(text, xt, y_origin + 2 * h / 3, 0, 0, 0, 0.75f);
    char time[16];
    mGetMeteorTime(time, data.year, data.month, data.day, data.hour, 1);
    drawString(time, xt, y_origin + 11 * h / 12, 0, 0, 0, 0.75f);
}
