// Indices built from the standard levels and the surface parcel.
#include <algorithm>
#include <cmath>

#include "analysis/tlogp_index_support.h"
#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_parcel_levels.h"

using namespace tlogp_support;

namespace {

// Index of the 850 hPa level when every level from the first entry up to it
// is valid; -1 otherwise.
int valid_run_to_850(const tlogp_layer* layers, int n) {
    int j = get_layer_p(layers, n, 850);
    if (j < 0) return -1;
    // Kmod divides its sums by j + 1, which is a true mean only when each entry in the run counts.
    for (int i = 0; i <= j; ++i)
        if (!layers[i].valid) return -1;
    return j;
}

// A stored value wins; it is computed from p, t and td only when missing.
double theta_se_of(const tlogp_layer& l) {
    return known(l.theta_se) ? l.theta_se : theta_se(l.p, l.t, l.td);
}

double depth(double z_lower, double z_upper) {
    return known(z_lower) && known(z_upper) ? z_upper - z_lower : kMiss;
}

}  // namespace

// Lapse between 850 and 500 hPa less the dewpoint depressions at three levels. With 15 and -15 deg
// C and depressions of 5, 10 and 15 the result is 30 - 30 = 0.
double A(const tlogp_layer* layers, int n) {
    const tlogp_layer *l850 = level_at(layers, n, 850), *l700 = level_at(layers, n, 700),
                      *l500 = level_at(layers, n, 500);
    if (!l850 || !l700 || !l500) return kMiss;
    return (l850->t - l500->t) -
           ((l850->t - l850->td) + (l700->t - l700->td) + (l500->t - l500->td));
}

// Trapezoidal integral of humidity over height, with heights used as stored and not converted to
// metres.
double IntQ(const tlogp_layer* layers, int n) {
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (layers[i].valid && known(layers[i].z)) first = i;
    if (first < 0 || first == n - 1) return kMiss;
    double sum = 0, z_prev = layers[first].z, q_prev = q(layers[first].p, layers[first].td);
    for (int i = first + 1; i < n; ++i) {
        const tlogp_layer& l = layers[i];
        // A skipped level leaves z_prev and q_prev alone, so the next trapezoid spans the gap.
        // Humidities 10 at height 0 and 6 at height 20 add 20 * 16 / 2 = 160, whatever unusable
        // entries lie between.
        if (!l.valid || !known(l.z)) continue;
        double ql = q(l.p, l.td);
        sum += (l.z - z_prev) * (ql + q_prev) / 2;
        z_prev = l.z;
        q_prev = ql;
    }
    return sum;
}

// Sum of the 850 hPa temperature and dewpoint, each taken relative to 500 hPa: 15, 10 and -15 deg
// C give 55.
double TT(const tlogp_layer* layers, int n) {
    const tlogp_layer *l850 = level_at(layers, n, 850), *l500 = level_at(layers, n, 500);
    if (!l850 || !l500) return kMiss;
    return l850->t + l850->td - 2 * l500->t;
}

double LI(const tlogp_layer* layers, int n) {
    const tlogp_layer *s = first_valid_layer(layers, n), *l500 = level_at(layers, n, 500);
    // The parcel has to start below 500 hPa, since it is lifted to that level.
    if (!s || !l500 || !(s->p > 500)) return kMiss;
    double lifted = t_lift2p(s->p, s->t, s->td, 500);
    // Negative when the lifted parcel is warmer than its surroundings: -15 outside and -11 inside
    // give -4.
    return known(lifted) ? l500->t - lifted : kMiss;
}

// Same sign convention as LI, but the parcel starts at 850 hPa, so the air below that level has no
// influence.
double SI(const tlogp_layer* layers, int n) {
    const tlogp_layer *l850 = level_at(layers, n, 850), *l500 = level_at(layers, n, 500);
    if (!l850 || !l500) return kMiss;
    double lifted = t_lift2p(850, l850->t, l850->td, 500);
    return known(lifted) ? l500->t - lifted : kMiss;
}

// Lapse plus low-level dewpoint less the 700 hPa depression. With 15 and -15 deg C, a dewpoint of
// 10 and a depression of 5 the result is 35.
double K(const tlogp_layer* layers, int n) {
    const tlogp_layer *l850 = level_at(layers, n, 850), *l700 = level_at(layers, n, 700),
                      *l500 = level_at(layers, n, 500);
    if (!l850 || !l700 || !l500) return kMiss;
    return l850->t - l500->t + l850->td - l700->t + l700->td;
}

double Kmod(const tlogp_layer* layers, int n) {
    const tlogp_layer *l700 = level_at(layers, n, 700), *l500 = level_at(layers, n, 500);
    int j = valid_run_to_850(layers, n);
    if (!l700 || !l500 || j < 0) return kMiss;
    double st = 0, std_ = 0;
    // Plain mean over the entries from the first up to 850 hPa, each with equal weight whatever
    // the pressure between them. It takes the place of the 850 hPa values in K.
    for (int i = 0; i <= j; ++i) {
        st += layers[i].t;
        std_ += layers[i].td;
    }
    return (l700->td - l700->t) + st / (j + 1) + std_ / (j + 1) - l500->t;
}

// Takes the lifted index as an argument, so a caller that already has it need not lift the parcel
// again. A negative li raises the result: 15 + 10 + 4 = 29.
double DCI_from(double li, const tlogp_layer* layers, int n) {
    const tlogp_layer* l850 = level_at(layers, n, 850);
    if (!l850 || !known(li)) return kMiss;
    return l850->t + l850->td - li;
}

double DCI(const tlogp_layer* layers, int n) { return DCI_from(LI(layers, n), layers, n); }

double SLW(const tlogp_layer* layers, int n) {
    const tlogp_layer *s = first_valid_layer(layers, n), *l850 = level_at(layers, n, 850),
                      *l700 = level_at(layers, n, 700), *l500 = level_at(layers, n, 500);
    if (!s || !l850 || !l700 || !l500 || !(s->p > 500)) return kMiss;
    double pc, tc;
    // A parcel that condenses above 500 hPa is still unsaturated there, and the moist adiabat
    // below would not describe it.
    if (!pt_LCL(pc, tc, s->p, s->t, s->td) || pc < 500) return kMiss;
    double tp = t_wet_adiabat(500, theta_se_s(pc, tc));
    if (!known(tp)) return kMiss;
    // Positive when the parcel is warmer than its surroundings, the opposite sign to LI.
    double dT = tp - l500->t;
    double q1 = q(pc, l850->t), q2 = q(l700->p, l700->td);
    double D = l850->t - l500->t + l850->td - l700->td;
    return dT - (q1 - q2) * D * dT / (1 + 0.2 * q1);
}

double BLI(const tlogp_layer* layers, int n) {
    const tlogp_layer *s = first_valid_layer(layers, n), *l500 = level_at(layers, n, 500);
    if (!l500 || !s) return kMiss;
    // With the surface above 700 hPa no start level is in range, and the result is the starting
    // value of the minimum.
    if (s->p < 700) return 1000;
    double best = 1000;
    bool any = false;
    // Parcels start every 50 hPa from the surface up to 700 hPa inclusive; a surface at 1000 hPa
    // gives seven. The lowest index among them is kept.
    for (int k = 0;; ++k) {
        double p = s->p - 50.0 * k;
        if (p < 700) break;
        tag_physics_layer l;
        interpolate_layer_at_p(l, layers, n, p);
        // Interpolation needs levels with height and wind, and these may begin above the surface.
        // A failed start level is therefore skipped and does not end the loop.
        if (!l.valid) continue;
        double lifted = t_lift2p(l.p, l.t, l.td, 500);
        if (!known(lifted)) continue;
        best = std::min(best, l500->t - lifted);
        any = true;
    }
    // No parcel could be lifted (no level with height and wind): no value,
    // which 1000 would hide.
    return any ? best : kMiss;
}

// The result is the parcel's temperature at 500 hPa itself, not a difference from the
// surroundings. The parcel has the 850 hPa temperature but the mean dewpoint of the three levels.
double Faust(const tlogp_layer* layers, int n) {
    const tlogp_layer *l850 = level_at(layers, n, 850), *l700 = level_at(layers, n, 700),
                      *l500 = level_at(layers, n, 500);
    if (!l850 || !l700 || !l500) return kMiss;
    return t_lift2p(850, l850->t, (l850->td + l700->td + l500->td) / 3, 500);
}

double Iconve(const tlogp_layer* layers, int n) {
    const tlogp_layer *lower = level_at(layers, n, 850), *l500 = level_at(layers, n, 500);
    // Without an 850 hPa level, as over high ground, 700 hPa serves as the lower level. The code
    // below takes the pressure from the level for that reason.
    if (!lower) lower = level_at(layers, n, 700);
    if (!lower || !l500) return kMiss;
    double upper_se = theta_se(500, l500->t, l500->td),
           lower_se = theta_se(lower->p, lower->t, lower->td);
    return known(upper_se) && known(lower_se) ? upper_se - lower_se : kMiss;
}

double Icondi(const tlogp_layer* layers, int n) {
    const tlogp_layer* l500 = level_at(layers, n, 500);
    if (!l500 || n < 1 || !layers[0].valid) return kMiss;
    // The upper term treats the 500 hPa air as saturated at its temperature, while the lower one
    // keeps the actual moisture of the first entry.
    double a = theta_se_s(500, l500->t), b = theta_se_of(layers[0]);
    return known(a) && known(b) ? a - b : kMiss;
}

double Icondi_conve(const tlogp_layer* layers, int n) {
    double a = Icondi(layers, n), b = Iconve(layers, n);
    // Both parts are tested first, because a sum that includes the missing marker would no longer
    // be recognised as missing.
    return known(a) && known(b) ? a + b : kMiss;
}

double JI(const tlogp_layer* layers, int n) {
    const tlogp_layer* l500 = level_at(layers, n, 500);
    // The parcel is the second entry of the sounding, not the first, so two entries are needed.
    if (!l500 || n < 2 || !layers[1].valid) return kMiss;
    // Jefferson's index takes the wet-bulb potential temperature.
    double th = theta_w(layers[1].p, layers[1].t, layers[1].td);
    // For a wet-bulb potential temperature of 20 and -15 deg C at 500 hPa: 32 + 15 - 11 = 36.
    return known(th) ? 1.6 * th - l500->t - 11 : kMiss;
}

double mJI(const tlogp_layer* layers, int n) {
    const tlogp_layer* l700 = level_at(layers, n, 700);
    double ji = JI(layers, n);
    if (!l700 || !known(ji)) return kMiss;
    // Dry air at 700 hPa lowers the index: a depression of 10 changes it by -5 + 3 = -2.
    return ji - 0.5 * (l700->t - l700->td) + 3;
}

double Teffer(const tlogp_layer*, int) { return kMiss; }

double TTmod(const tlogp_layer* layers, int n) {
    const tlogp_layer* l500 = level_at(layers, n, 500);
    int j = get_layer_p(layers, n, 850);
    if (!l500 || j < 0) return kMiss;
    double sum = 0;
    int k = 0;
    for (int i = 0; i <= j; ++i) {
        // Unlike Kmod, an invalid entry is left out of the mean and does not void the index. The
        // division by k is defined because get_layer_p returns only a usable level, so entry j
        // counts.
        if (!layers[i].valid) continue;
        sum += layers[i].t + layers[i].td;
        ++k;
    }
    return sum / k - 2 * l500->t;
}

double Kmod2(const tlogp_layer* layers, int n) {
    const tlogp_layer *l850 = level_at(layers, n, 850), *l700 = level_at(layers, n, 700),
                      *l500 = level_at(layers, n, 500);
    if (!l850 || !l700 || !l500 || n < 1 || !layers[0].valid) return kMiss;
    const tlogp_layer& l0 = layers[0];
    // K with the 850 hPa temperature and dewpoint replaced by their averages with the first entry.
    return (l700->td - l700->t) + 0.5 * (l0.td + l850->td) + 0.5 * (l0.t + l850->t) - l500->t;
}

double MDPI(const tlogp_layer* layers, int n) {
    double lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (!layers[i].valid) continue;
        double th = theta_se_of(layers[i]);
        if (!known(th)) continue;
        // The first known value seeds both extremes, so the starting zeros never enter the range.
        // Extremes of 340 and 320 give 1, and a single known level gives 0.
        lo = any ? std::min(lo, th) : th;
        hi = any ? std::max(hi, th) : th;
        any = true;
    }
    return any ? (hi - lo) / 20 : kMiss;
}

// Missing when the sounding does not cool to -20 deg C, or when its lowest level with a height is
// already below 0 deg C.
double Hd0_20(const tlogp_layer* layers, int n) {
    return depth(interpolate_z_at_t(layers, n, 0), interpolate_z_at_t(layers, n, -20));
}

double Hd20_40(const tlogp_layer* layers, int n) {
    return depth(interpolate_z_at_t(layers, n, -20), interpolate_z_at_t(layers, n, -40));
}

double sigma_C(const tlogp_layer*, int) { return kMiss; }

double sigma_P(const tlogp_layer*, int) { return kMiss; }

namespace {

// The interpolated level at p with its height and wind, or false.
bool energy_level(tag_physics_layer& l, const tlogp_layer* layers, int n, double p) {
    interpolate_layer_at_p(l, layers, n, p);
    return l.valid && known(l.z) && known(l.wind_speed);
}

// Temperature of g*z (z in metres) over cp.
double height_energy(const tag_physics_layer& l) { return kG * sounding_height_metres(l.z) / kCp; }

// Heat, height and motion as one temperature: a wind of 20 m/s adds 200 / kCp. The temperature
// stays in deg C, as the offset to kelvin cancels when two levels are subtracted.
double dry_energy(const tag_physics_layer& l) {
    return l.t + height_energy(l) + 0.5 * l.wind_speed * l.wind_speed / kCp;
}

double moist_energy(const tag_physics_layer& l) { return dry_energy(l) + q(l.p, l.td) * kL / kCp; }

}  // namespace

double sigma_D(const tlogp_layer* layers, int n) {
    tag_physics_layer l800, l850;
    if (!energy_level(l800, layers, n, 800) || !energy_level(l850, layers, n, 850)) return kMiss;
    return dry_energy(l800) - dry_energy(l850);
}

double sigma_L(const tlogp_layer* layers, int n) {
    tag_physics_layer l800, l850;
    if (!energy_level(l800, layers, n, 800) || !energy_level(l850, layers, n, 850)) return kMiss;
    // The temperature stands in for the dewpoint at 800 hPa, so the upper level counts as
    // saturated, while the 850 hPa level keeps its actual humidity.
    return (l800.t + height_energy(l800) + q(l800.p, l800.t) * kL / kCp) - moist_energy(l850);
}

double sigma_S(const tlogp_layer* layers, int n) {
    const tlogp_layer* l500 = level_at(layers, n, 500);
    tag_physics_layer l850;
    if (!l500 || !energy_level(l850, layers, n, 850)) return kMiss;
    return l500->t - moist_energy(l850);
}
