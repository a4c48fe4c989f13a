/*
 * Finds levels in a sounding and interpolates between them, without ever extrapolating beyond its
 * ends. The searches run upwards from the first entry and skip levels that lack what the query
 * needs: a usable pressure, also a height, or also a wind. Temperature lookups at a pressure work
 * in ln p, while whole levels and the heights or pressures of an isotherm are interpolated
 * linearly. Failure shows as false, -1, a null pointer, the missing marker or an invalid level.
 */
#include "analysis/tlogp_levels.h"

#include <cmath>

#include "analysis/tlogp_thermo.h"

namespace {

bool usable(const tag_physics_layer& l) { return l.valid && l.p > 0 && l.p <= kTlogpMaxPressure; }

bool known(double x) { return !tlogp_missing(x); }

// Next valid level after index i (i = -1: the first); -1 when none.
int next_valid(const tag_physics_layer* layers, int n, int i) {
    for (int k = i + 1; k < n; ++k)
        if (usable(layers[k])) return k;
    return -1;
}

bool with_height(const tag_physics_layer& l) { return usable(l) && known(l.z); }

bool with_wind(const tag_physics_layer& l) {
    return with_height(l) && known(l.wind_dir) && known(l.wind_speed);
}

// First entry after i that satisfies pred. Starting from -1 covers the whole array, and passing
// the last result continues the search.
template <typename Pred>
int next_where(const tag_physics_layer* layers, int n, int i, Pred pred) {
    for (int k = i + 1; k < n; ++k)
        if (pred(layers[k])) return k;
    return -1;
}

void interpolate_pair(double& t, double& td, const tag_physics_layer& lo,
                      const tag_physics_layer& up, double p) {
    // Fraction of the way from lo to up in ln p: between 1000 and 500 hPa it is 0.5 at about 707
    // hPa, not at 750. The two pressures must differ.
    double lambda = (std::log(p) - std::log(lo.p)) / (std::log(up.p) - std::log(lo.p));
    t = lo.t + (up.t - lo.t) * lambda;
    td = lo.td + (up.td - lo.td) * lambda;
}

// Where the temperature first falls to x: the height (want_z) or the pressure.
double level_of_temperature(const tag_physics_layer* layers, int n, double x, bool want_z) {
    if (!layers || tlogp_missing(x)) return kTlogpMissing;
    auto counts = [want_z](const tag_physics_layer& l) {
        return want_z ? with_height(l) : usable(l);
    };
    int lo = next_where(layers, n, -1, counts);
    // A sounding that starts colder than x has no crossing to report, even if a warmer layer
    // follows.
    if (lo < 0 || layers[lo].t < x) return kTlogpMissing;
    for (int up = next_where(layers, n, lo, counts); up >= 0;
         lo = up, up = next_where(layers, n, up, counts)) {
        const tag_physics_layer& a = layers[lo];
        const tag_physics_layer& b = layers[up];
        // The first crossing wins and later ones above an inversion are ignored. Equal
        // temperatures are passed over because they would divide by zero. With 2 deg C at height
        // 100 and -2 at 140, 0 deg C is found at 120.
        if (b.t <= x && b.t != a.t) {
            double ya = want_z ? a.z : a.p, yb = want_z ? b.z : b.p;
            return ya + (yb - ya) * (x - a.t) / (b.t - a.t);
        }
    }
    return kTlogpMissing;
}

// Resets only the measured fields; derived ones such as theta_se keep what the caller's object
// held.
void clear_basic(tag_physics_layer& level) {
    level.valid = false;
    level.p = level.z = level.t = level.td = level.wind_dir = level.wind_speed = kTlogpMissing;
}

// Fields p to wind_speed between a and b at fraction f; the wind by components.
void blend(tag_physics_layer& out, const tag_physics_layer& a, const tag_physics_layer& b,
           double f) {
    auto lin = [f](double x, double y) { return x + (y - x) * f; };
    out.p = lin(a.p, b.p);
    out.z = lin(a.z, b.z);
    out.t = lin(a.t, b.t);
    out.td = lin(a.td, b.td);
    // Components avoid the jump at north: equal winds from 350 and 10 degrees blend halfway to 0
    // degrees, where averaging the angles would give 180.
    double uu = lin(u(a.wind_speed, a.wind_dir), u(b.wind_speed, b.wind_dir));
    double vv = lin(v(a.wind_speed, a.wind_dir), v(b.wind_speed, b.wind_dir));
    double speed, dir;
    uv2magdir(speed, dir, uu, vv);
    out.wind_speed = speed;
    // A calm wind has no direction, so it gets a fixed one.
    out.wind_dir = speed > 0 ? dir : 0.0;
    out.valid = true;
}

}  // namespace

void init_physics_layer(tag_physics_layer& l) {
    l.valid = false;
    l.p = l.z = l.t = l.td = l.wind_dir = l.wind_speed = kTlogpMissing;
    l.e = l.q = l.qs = l.rh = l.fc = l.theta = l.theta_se = l.theta_se_s = kTlogpMissing;
    l.tw = l.tt = l.ts = l.tss = l.t_virtual = l.theta_v = kTlogpMissing;
}

// The match is exact, without tolerance: a level stored as 850.1 is not found for 850. With
// repeated pressures the lowest index is returned.
int get_layer_p(const tag_physics_layer* layers, int n, double p) {
    for (int i = 0; layers && i < n; ++i)
        if (usable(layers[i]) && layers[i].p == p) return i;
    return -1;
}

int get_layer_n(const tag_physics_layer* layers, int n, int i) {
    return layers && i >= 0 && i < n && usable(layers[i]) ? i : -1;
}

// The pointer refers into the caller's array and is valid only as long as that array is.
const tag_physics_layer* first_valid_layer(const tag_physics_layer* layers, int n) {
    int i = layers ? next_valid(layers, n, -1) : -1;
    return i < 0 ? nullptr : layers + i;
}

bool interpolate_t_at_p_near(const tag_physics_layer* layers, int n, double& t, double& td,
                             double p) {
    if (!layers || !(p > 0)) return false;
    int lo = next_valid(layers, n, -1);
    if (lo < 0 || p > layers[lo].p) return false;
    int up = next_valid(layers, n, lo);
    if (up < 0) return false;
    // Moves the pair up until its upper level is at or above p. A pair with equal pressures is
    // passed over too, since its logarithms would not differ. When p matches a level, that level
    // is normally the upper end and its own values result.
    while (p < layers[up].p || layers[up].p == layers[lo].p) {
        lo = up;
        up = next_valid(layers, n, up);
        if (up < 0) return false;
    }
    interpolate_pair(t, td, layers[lo], layers[up], p);
    return true;
}

bool interpolate_t_at_p_far(const tag_physics_layer* layers, int n, double& t, double& td,
                            double p) {
    if (!layers || !(p > 0)) return false;
    int lo = next_valid(layers, n, -1);
    if (lo < 0 || p > layers[lo].p) return false;
    const double p0 = layers[lo].p;
    // Here the lower end stays at the first level. For levels at 1000, 900 and 800 hPa and p =
    // 850, the ends are 1000 and 800, whereas the near version uses 900 and 800.
    int up = next_where(layers, n, lo, [p, p0](const tag_physics_layer& l) {
        return usable(l) && l.p <= p && l.p != p0;
    });
    if (up < 0) return false;
    interpolate_pair(t, td, layers[lo], layers[up], p);
    return true;
}

double interpolate_z_at_t(const tag_physics_layer* layers, int n, double t) {
    return level_of_temperature(layers, n, t, true);
}

double interpolate_p_at_t(const tag_physics_layer* layers, int n, double t) {
    return level_of_temperature(layers, n, t, false);
}

double interpolate_p_at_z(const tag_physics_layer* layers, int n, double z) {
    if (!layers || tlogp_missing(z)) return kTlogpMissing;
    int lo = next_where(layers, n, -1, with_height);
    if (lo < 0 || layers[lo].z > z) return kTlogpMissing;
    for (int up = next_where(layers, n, lo, with_height); up >= 0;
         lo = up, up = next_where(layers, n, up, with_height)) {
        const tag_physics_layer& a = layers[lo];
        const tag_physics_layer& b = layers[up];
        // Pressure is taken as linear in height between the two levels, not logarithmic. Levels of
        // equal height cannot form a pair.
        if (b.z >= z && b.z != a.z) return a.p + (b.p - a.p) * (z - a.z) / (b.z - a.z);
    }
    return kTlogpMissing;
}

double z_t0(const tag_physics_layer* layers, int n) { return interpolate_z_at_t(layers, n, 0); }
double z_tm20(const tag_physics_layer* layers, int n) { return interpolate_z_at_t(layers, n, -20); }
double z_tm30(const tag_physics_layer* layers, int n) { return interpolate_z_at_t(layers, n, -30); }
double p_t0(const tag_physics_layer* layers, int n) { return interpolate_p_at_t(layers, n, 0); }
double p_tm20(const tag_physics_layer* layers, int n) { return interpolate_p_at_t(layers, n, -20); }
double p_tm30(const tag_physics_layer* layers, int n) { return interpolate_p_at_t(layers, n, -30); }

void interpolate_layer_at_p(tag_physics_layer& level, const tag_physics_layer* layers, int n,
                            double p) {
    // The output is cleared before any test, so an early return leaves an invalid level and no
    // stale values.
    clear_basic(level);
    if (!layers || !(p > 0)) return;
    int lo = next_where(layers, n, -1, with_wind);
    // The reference is the lowest level with height and wind, so a pressure between it and a
    // surface level without wind yields nothing.
    if (lo < 0 || p > layers[lo].p) return;
    for (int up = next_where(layers, n, lo, with_wind); up >= 0;
         lo = up, up = next_where(layers, n, up, with_wind)) {
        const tag_physics_layer& a = layers[lo];
        const tag_physics_layer& b = layers[up];
        if (b.p <= p && b.p != a.p) {
            // The fraction is linear in pressure, so the temperature can differ slightly from
            // interpolate_t_at_p_near at the same p.
            blend(level, a, b, (p - a.p) / (b.p - a.p));
            // The blended pressure may be off by rounding; callers get exactly the one they asked
            // for.
            level.p = p;
            return;
        }
    }
}

void interpolate_layer_at_z(tag_physics_layer& level, const tag_physics_layer* layers, int n,
                            double z) {
    clear_basic(level);
    if (!layers || tlogp_missing(z)) return;
    int lo = next_where(layers, n, -1, with_wind);
    // Heights below the lowest level with a wind are not extrapolated, and the level stays
    // invalid.
    if (lo < 0 || z < layers[lo].z) return;
    for (int up = next_where(layers, n, lo, with_wind); up >= 0;
         lo = up, up = next_where(layers, n, up, with_wind)) {
        const tag_physics_layer& a = layers[lo];
        const tag_physics_layer& b = layers[up];
        // The first pair that reaches z is used. The second test keeps the fraction defined when
        // two levels share a height.
        if (b.z >= z && b.z != a.z) {
            blend(level, a, b, (z - a.z) / (b.z - a.z));
            level.z = z;
            return;
        }
    }
}
