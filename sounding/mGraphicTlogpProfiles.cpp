// Vertical profiles of derived quantities of the current station, drawn in
// profile mode against the pressure axis of the main scale.
#include <cmath>

#include "analysis/tlogp_thermo.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/tlogpLineBatch.h"

namespace {

// Draws one derived quantity per method as a curve against pressure. Each method passes
// drawProfile an element, which selects the style, and a small function that reads the quantity
// from a layer and returns 9999 where there is none. All quantities share the horizontal scale
// that starts at t_min, which is why some are multiplied first. The results in physics are matched
// to the stations in data by index.
const double kMissing = 9999;

// A missing value must pass through unscaled: 9999 times 1000 would no longer equal kMissing and
// would be plotted as a reading.
double scaled(double v, double factor) { return v == kMissing ? kMissing : v * factor; }

double q(const tag_physics_layer& l) { return scaled(l.q, 1000); }
double qs(const tag_physics_layer& l) { return scaled(l.qs, 1000); }
double e(const tag_physics_layer& l) { return l.td == kMissing ? kMissing : E(l.td); }
double es(const tag_physics_layer& l) { return l.e; }
double th(const tag_physics_layer& l) { return l.theta; }
double thSe(const tag_physics_layer& l) { return l.theta_se; }
double thSes(const tag_physics_layer& l) { return l.theta_se_s; }
// Without a wind the level keeps its static part: the kinetic term alone needs the wind.
double td(const tag_physics_layer& l) {
    if (l.p == kMissing || l.t == kMissing || l.z == kMissing) return kMissing;
    const double wind = l.wind_speed == kMissing ? 0 : l.wind_speed;
    return Td(l.p, l.t, sounding_height_metres(l.z), wind);
}
double tsigma(const tag_physics_layer& l) { return l.ts; }
double tsigmas(const tag_physics_layer& l) { return l.tss; }
// Turns a fraction into percent, 0.85 into 85, to spread it over the shared scale.
double rh(const tag_physics_layer& l) { return scaled(l.rh, 100); }
double fc(const tag_physics_layer& l) { return l.fc; }
double tw(const tag_physics_layer& l) { return l.tw; }

}  // namespace

void mGraphicTlogp::drawProfile(int element, double (*value)(const tag_physics_layer&)) {
    setElementStyle(element);
    std::vector<float> xs, ys;
    bool found = false;
    for (int i = 0; i < data.station_count && i < int(data.stations.size()); ++i) {
        if (data.stations[i].id != current_station || i >= int(physics.size())) continue;
        // With duplicated ids the last match is the one drawn.
        found = true;
        xs.clear();
        ys.clear();
        const tag_physics_station& ph = physics[i];
        for (int j = 0; j < ph.layer_count && j < int(ph.layers.size()); ++j) {
            const tag_physics_layer& l = ph.layers[j];
            // Ends the profile at the first layer above the main scale, which relies on layers
            // ordered by falling pressure.
            if (l.p < p_min_lower) break;
            const double v = value(l);
            // NaN needs its own test because it compares unequal to everything, kMissing included.
            if (v == kMissing || std::isnan(v)) continue;
            // With t_min at -80 and 5 pixels per unit, a value of 12 lands 460 pixels right of
            // x_origin.
            xs.push_back(float(x_origin + (v - t_min) * gridspace_x));
            ys.push_back(yOfP(l.p));
        }
    }
    if (!found) return;
    // Values beyond the range would run over the axis labels.
    tlogpLineBatch lines(float(x_origin), float(y_origin), float(x_origin + width),
                         float(y_origin + height));
    lines.addPolyline(xs, ys);
    lines.draw();
}

void mGraphicTlogp::drawQ() { drawProfile(TLOGP_Q, q); }
void mGraphicTlogp::drawQs() { drawProfile(TLOGP_QS, qs); }
void mGraphicTlogp::drawE() { drawProfile(TLOGP_E, e); }
void mGraphicTlogp::drawEs() { drawProfile(TLOGP_ES, es); }
void mGraphicTlogp::drawTheta() { drawProfile(TLOGP_THETA, th); }
void mGraphicTlogp::drawThetaSe() { drawProfile(TLOGP_THETA_SE, thSe); }
void mGraphicTlogp::drawThetaSes() { drawProfile(TLOGP_THETA_SES, thSes); }
void mGraphicTlogp::drawTd() { drawProfile(TLOGP_TD, td); }
void mGraphicTlogp::drawTsigma() { drawProfile(TLOGP_TSIGMA, tsigma); }
void mGraphicTlogp::drawTsigmas() { drawProfile(TLOGP_TSIGMAS, tsigmas); }
void mGraphicTlogp::drawRH() { drawProfile(TLOGP_RH, rh); }
void mGraphicTlogp::drawF() { drawProfile(TLOGP_F, fc); }
void mGraphicTlogp::drawTw() { drawProfile(TLOGP_TW, tw); }
