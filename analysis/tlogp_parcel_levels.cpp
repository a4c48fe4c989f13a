/*
 * Finds the characteristic levels of a parcel from the first valid level by stepping up the
 * sounding in pressure and comparing its temperature with a humidity line or a moist adiabat. LFC
 * starts from the point LCL returns and EL from the point LFC returns, so a failure low in that
 * chain ends it. Tc rests on CCL alone. The stepwise searches write their outputs only on success.
 */
#include "analysis/tlogp_parcel_levels.h"

#include <cmath>

#include "analysis/tlogp_level_walk.h"
#include "analysis/tlogp_levels.h"
#include "analysis/tlogp_sure_side.h"
#include "analysis/tlogp_thermo.h"

namespace {

// Factor from absolute temperature at p to potential temperature at 1000 hPa; at 500 hPa it is
// 2^0.286, about 1.219.
double poisson(double p) { return std::pow(1000.0 / p, 0.286); }

}  // namespace

bool LCL(const tag_physics_layer* layers, int n, double& p, double& t) {
    const tag_physics_layer* s = first_valid_layer(layers, n);
    return s && pt_LCL(p, t, s->p, s->t, s->td);
}

// Holds the humidity of the surface dew point fixed and goes up in 1 hPa steps to the first one
// where the sounding is no warmer than that humidity line. From 1000 hPa the last step tried is 11
// hPa.
bool CCL(const tag_physics_layer* layers, int n, double& p, double& t) {
    const tag_physics_layer* s = first_valid_layer(layers, n);
    if (!s || !(s->p > 10)) return false;
    const double qs = q(s->p, s->td);
    tlogp_level_walk walk(layers, n);
    for (long k = 0;; ++k) {
        double pk = s->p - double(k);
        if (pk <= 10) return false;
        double te, tde;
        if (!walk.near(pk, te, tde)) return false;
        double tiso = t_iso_humidity(pk, qs);
        // Out of range (9999) is no crossing.
        if (!tlogp_missing(tiso) && te <= tiso) {
            p = pk;
            t = te;
            return true;
        }
    }
}

// Follows the dry adiabat from the CCL down to the surface: 10 deg C at 800 hPa arrives at 1000
// hPa with about 28.7 deg C.
double Tc_from_CCL(const tag_physics_layer* layers, int n, double p_c, double t_c) {
    const tag_physics_layer* s = first_valid_layer(layers, n);
    if (!s || s->p == 0) return kTlogpMissing;
    return poisson(p_c) * (t_c + 273.15) / poisson(s->p) - 273.15;
}

double Tc(const tag_physics_layer* layers, int n) {
    double p, t;
    if (!CCL(layers, n, p, t)) return kTlogpMissing;
    return Tc_from_CCL(layers, n, p, t);
}

bool LFC_from_LCL(const tag_physics_layer* layers, int n, double p_c, double t_c, double& p,
                  double& t, double& td) {
    const double th = theta_se_s(p_c, t_c);
    if (tlogp_missing(th)) return false;
    tlogp_level_walk walk(layers, n);
    const tlogp_sure_side sure(layers, n, th);
    for (long k = 0;; ++k) {
        // Computed from k instead of being lowered step by step, so rounding does not add up and a
        // jump in k lands on the same pressures.
        double pk = p_c - 0.1 * double(k);
        if (!(pk > 0)) return false;
        double te, tde;
        if (!walk.near(pk, te, tde)) return false;
        int side;
        // With side -1 and colder 7, k moves on by 7 here and by one in the loop header, so step k
        // + 8 is tested next. Side 0 leaves the decision to t_wet_adiabat.
        const long colder = sure.steps(pk, te, side);
        if (side < 0) {
            k += colder;
            continue;
        }
        const double parcel = t_wet_adiabat(pk, th);
        if (te <= parcel) {
            double tf, tdf;
            if (!walk.far(pk, tf, tdf)) return false;
            p = pk;
            t = parcel;
            td = tdf;
            return true;
        }
    }
}

bool LFC(const tag_physics_layer* layers, int n, double& p, double& t, double& td) {
    double pc, tc;
    return LCL(layers, n, pc, tc) && LFC_from_LCL(layers, n, pc, tc, p, t, td);
}

// Keeps overwriting the outputs at warmer steps up to the top, so a colder layer in between does
// not end the search and the highest recorded step wins.
bool EL_from_LFC(const tag_physics_layer* layers, int n, double p_f, double t_f, double& p,
                 double& t, double& td) {
    const double th = theta_se_s(p_f, t_f);
    if (tlogp_missing(th)) return false;
    bool found = false, skip = false;
    tlogp_level_walk walk(layers, n);
    const tlogp_sure_side sure(layers, n, th);
    // Above the highest level the interpolation fails at every step: stop there.
    double p_min = p_f;
    for (int i = 0; i < n; ++i)
        if (layers[i].valid && layers[i].p > 0 && layers[i].p < p_min) p_min = layers[i].p;
    for (long k = 0;; ++k) {
        double pk = p_f - 0.1 * double(k);
        if (!(pk > 0) || pk < p_min - 0.1) break;
        double te, tde;
        if (!walk.near(pk, te, tde)) continue;
        if (skip) {
            skip = false;
            continue;
        }
        int side;
        const long run = sure.steps(pk, te, side);
        if (side < 0) {
            k += run;
            continue;
        }
        if (side > 0 || t_wet_adiabat(pk, th) > te) {
            // Along a run of warmer steps every other one is taken: the last
            // of them is the one that counts.
            if (side > 0) {
                // With a run of 5, k moves on by 4; skip then passes over the fifth step and the
                // sixth is tested.
                k += 2 * (run / 2);
                pk = p_f - 0.1 * double(k);
            }
            skip = true;
            double tf, tdf;
            if (walk.far(pk, tf, tdf)) {
                p = pk;
                t = tf;
                td = tdf;
                found = true;
            }
        }
    }
    return found;
}

bool EL(const tag_physics_layer* layers, int n, double& p, double& t, double& td) {
    double pf, tf, tdf;
    return LFC(layers, n, pf, tf, tdf) && EL_from_LFC(layers, n, pf, tf, p, t, td);
}
