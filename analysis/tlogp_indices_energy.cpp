// Parcel energies, updraughts and convection depths.
#include <cmath>

#include "analysis/tlogp_index_support.h"
#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_level_walk.h"
#include "analysis/tlogp_parcel_levels.h"

using namespace tlogp_support;

namespace {

// Factor between temperature in kelvin and potential temperature referred to 1000 hPa: multiply to
// go to theta, divide to come back. At 500 hPa it is 2 to the power 0.286, about 1.22.
double poisson(double p) { return std::pow(1000.0 / p, 0.286); }

}  // namespace

double CAPE_from_LFC(const tlogp_layer* layers, int n, double p_f, double t_f) {
    double p_el, t_el, td_el;
    // A parcel that is never warmer than its surroundings above the LFC has
    // no positive area.
    if (!EL_from_LFC(layers, n, p_f, t_f, p_el, t_el, td_el)) return 0;
    return CAPE_between(layers, n, p_f, t_f, p_el);
}

double CAPE_between(const tlogp_layer* layers, int n, double p_f, double t_f, double p_el) {
    if (tlogp_missing(p_el)) return 0;
    // The parcel stays on one moist adiabat all the way up, so its theta_se is fixed once, from
    // saturated air at the LFC.
    const double th = theta_se_s(p_f, t_f);
    PositiveArea area;
    tlogp_level_walk walk(layers, n);
    auto step = [&](double p) {
        double te, tde;
        if (!walk.near(p, te, tde)) return;
        area.add(p, t_wet_adiabat(p, th) - te);
    };
    // Pressure comes from the step number, so rounding does not build up over a long ascent. The
    // strict test leaves p_el to the call after the loop, which closes the last partial step: from
    // 700 to 695 hPa the points are 700, 698, 696 and 695.
    for (long k = 0;; ++k) {
        double p = p_f - 2.0 * double(k);
        if (!(p > p_el)) break;
        step(p);
    }
    step(p_el);
    return kRd * area.sum();
}

double CAPE(const tlogp_layer* layers, int n) {
    double pf, tf, tdf;
    // No LFC gives a missing value, while an LFC without an equilibrium level gives 0.
    if (!LFC(layers, n, pf, tf, tdf)) return kMiss;
    return CAPE_from_LFC(layers, n, pf, tf);
}

double CIN_from(const tlogp_layer* layers, int n, double p_c, double t_c, double p_f) {
    const tag_physics_layer* s = first_valid_layer(layers, n);
    if (!s) return kMiss;
    // An LFC at or below the lowest valid level leaves no layer to cross, hence no inhibition.
    if (p_f >= s->p) return 0;
    const double th = theta_se_s(p_c, t_c);
    const double thetaK = (s->t + 273.15) * poisson(s->p);
    PositiveArea area;
    tlogp_level_walk walk(layers, n);
    for (long k = 0;; ++k) {
        double p = s->p - 0.1 * double(k);
        if (!(p > p_f)) break;
        double te, tde;
        if (!walk.near(p, te, tde)) continue;
        // Up to the condensation level the parcel keeps the surface potential temperature, above
        // it the moist adiabat through (p_c, t_c). The difference is then taken as surroundings
        // minus parcel, the reverse of CAPE_between, so that a colder parcel counts as positive.
        double parcel = p >= p_c ? thetaK / poisson(p) - 273.15 : t_wet_adiabat(p, th);
        area.add(p, te - parcel);
    }
    return kRd * area.sum();
}

double CIN(const tlogp_layer* layers, int n) {
    double pc, tc, pf, tf, tdf;
    if (!LCL(layers, n, pc, tc) || !LFC_from_LCL(layers, n, pc, tc, pf, tf, tdf)) return kMiss;
    return CIN_from(layers, n, pc, tc, pf);
}

// Speed gained when all the energy becomes motion: 800 J/kg gives 40 m/s.
double w_from_energy(double energy) {
    return known(energy) && energy >= 0 ? std::sqrt(2 * energy) : kMiss;
}

double w_cape(const tlogp_layer* layers, int n) { return w_from_energy(CAPE(layers, n)); }

double w_cin(const tlogp_layer* layers, int n) { return w_from_energy(CIN(layers, n)); }

double Wm_from_LFC(const tlogp_layer* layers, int n, double p_f, double t_f) {
    const tag_physics_layer* s = first_valid_layer(layers, n);
    if (!s) return kMiss;
    const double th = theta_se_s(p_f, t_f);
    const double top = top_pressure(layers, n);
    double best = 0, p_m = 0;
    tlogp_level_walk walk(layers, n);
    for (long k = 0;; ++k) {
        // The search for the largest excess starts at the surface, not at the LFC, so p_m may lie
        // below p_f.
        double p = s->p - 2.0 * double(k);
        if (!(p > 0) || p < top) break;
        double te, tde;
        if (!walk.near(p, te, tde)) continue;
        double dT = t_wet_adiabat(p, th) - te;
        if (dT > best) {
            best = dT;
            p_m = p;
        }
    }
    // Without an excess p_m is still 0, and the divisions by it below would have no meaning.
    if (!(best > 0)) return kMiss;
    // Temperature of the LFC parcel if it were moved to p_m along a dry adiabat.
    double t_dry = poisson(p_f) * (t_f + 273.15) / poisson(p_m) - 273.15;
    double arg = 287.217 * std::log(p_f / p_m) * best * 2 * (t_f - t_dry) / (t_f + 273.15);
    // The logarithm and t_f - t_dry change sign together when p_m is below the LFC, so their
    // product does not turn negative there.
    return arg >= 0 ? std::sqrt(arg) : kMiss;
}

double Wm(const tlogp_layer* layers, int n) {
    double pf, tf, tdf;
    if (!LFC(layers, n, pf, tf, tdf)) return kMiss;
    return Wm_from_LFC(layers, n, pf, tf);
}

double Dm_from_Wm(double wm) { return known(wm) ? 2 * wm * wm / 22 / 22 : kMiss; }

double Dm(const tlogp_layer* layers, int n) { return Dm_from_Wm(Wm(layers, n)); }

double VV_from_Tc(double tc, const tlogp_layer* layers, int n) {
    double p0 = p_t0(layers, n);
    if (!known(tc) || !known(p0) || n < 1 || !known(layers[0].p) || !(layers[0].p > 0))
        return kMiss;
    // Temperature at the pressure of the first entry on the moist adiabat that passes through 0
    // deg C at the freezing level.
    double tw = t_wet_adiabat(layers[0].p, theta_se_s(p0, 0));
    return known(tw) ? 2 * (tc - tw) : kMiss;
}

double VV(const tlogp_layer* layers, int n) { return VV_from_Tc(Tc(layers, n), layers, n); }

double CT(double heating, const tlogp_layer* layers, int n) {
    if (n < 1 || !layers[0].valid || tlogp_missing(heating)) return kMiss;
    const double p0 = layers[0].p, p_top = layers[n - 1].p;
    // The sounding must end at a lower pressure than it starts, and the upper bound on p0 limits
    // how many 1 hPa steps the loops can take.
    if (!known(p_top) || !(p0 > p_top) || p0 > kTlogpMaxPressure) return kMiss;
    const double thetaK = poisson(p0) * (layers[0].t + heating + 273.15);
    auto parcel = [thetaK](double p) { return thetaK / poisson(p) - 273.15; };
    double p1 = kMiss;
    tlogp_level_walk walk(layers, n);
    for (long k = 0;; ++k) {
        double p = p0 - double(k);
        if (!(p > p_top) || !(p > 0)) break;
        double te, tde;
        if (!walk.near(p, te, tde)) continue;
        if (te >= parcel(p)) {
            p1 = p;
            break;
        }
    }
    if (!known(p1)) return kMiss;
    // With the parcel's own temperature given as dewpoint, q yields its saturation humidity at p1.
    const double q1 = q(p1, parcel(p1));
    for (long k = 0;; ++k) {
        double p = p1 + double(k);
        if (p > p0) break;
        double te, tde;
        // Pressure rises in this loop, and a tlogp_level_walk restarts from the surface whenever
        // it does, so reusing the walk would save nothing.
        if (!interpolate_t_at_p_near(layers, n, te, tde, p)) continue;
        double tiso = t_iso_humidity(p, q1);
        if (known(tiso) && tde >= tiso) return p0 - p;
    }
    return kMiss;
}
