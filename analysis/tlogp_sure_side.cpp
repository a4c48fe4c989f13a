#include "analysis/tlogp_sure_side.h"

#include <algorithm>
#include <cmath>

#include "analysis/tlogp_moist_adiabat_table.h"
#include "analysis/tlogp_thermo.h"

tlogp_sure_side::tlogp_sure_side(const tag_physics_layer* layers, int n, double theta_se)
    : theta_se_(theta_se) {
    // The levels the level walk takes: te is linear in ln p between neighbours.
    const tag_physics_layer* prev = nullptr;
    for (int i = 0; layers && i < n; ++i) {
        const tag_physics_layer& l = layers[i];
        if (!(l.valid && l.p > 0 && l.p <= kTlogpMaxPressure)) continue;
        if (prev) {
            if (!(l.p < prev->p)) {
                sorted_ = false;
                return;
            }
            const double slope = (l.t - prev->t) / (std::log(prev->p) - std::log(l.p));
            rise_ = std::max(rise_, slope);
            fall_ = std::max(fall_, -slope);
        }
        prev = &l;
        top_ = l.p;
    }
    if (!prev || !std::isfinite(rise_) || !std::isfinite(fall_)) sorted_ = false;
}

long tlogp_sure_side::steps(double p, double te, int& side) const {
    side = 0;
    if (!sorted_ || !(p > top_) || tlogp_missing(te)) return 0;
    double low, high;
    if (!tlogp_moist_adiabat_bounds(p, theta_se_, low, high)) return 0;
    // t_wet_adiabat answers within half a step of the adiabat (and a hair for rounding).
    const double half = 0.5 * kTlogpMoistAdiabatStep + 1e-9;
    double gap;
    // Beyond -100 and 100 deg C the bisection answers the outermost steps.
    const double high_answer = std::max(high, -100.0) + half,
                 low_answer = std::min(low, 100.0) - half;
    if (high_answer < te) {
        side = -1;
        gap = te - high_answer;
    } else if (low_answer > te) {
        side = 1;
        gap = low_answer - te;
    } else {
        return 0;
    }
    // A run stays below the top level and within 5 % of p.
    const double cap = std::min(std::floor((p - top_) * 10.0) - 1.0, std::floor(p * 0.5));
    if (!(cap >= 1)) return 0;
    const double p_low = p - 0.1 * cap;
    if (!(p_low > 0.2)) return 0;
    const double dlnp = 0.1 / (p_low - 0.1);  // at least ln(p' / (p' - 0.1)) within the run
    // The adiabat never warms upward, and while its vapour pressure is at
    // most half of p it cools by less than T (in K) per unit ln p.
    double rate;
    if (side < 0) {
        rate = fall_ * dlnp;
    } else {
        if (!(high < 100.0 && E(high) <= 0.5 * p_low)) return 0;
        rate = (high + 273.15 + rise_) * dlnp;
    }
    const double n = rate > 0 ? std::floor(0.999 * gap / rate) : cap;
    return long(std::max(0.0, std::min(n, cap)));
}
