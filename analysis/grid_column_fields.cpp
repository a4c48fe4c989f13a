/*
 * Computes derived fields point by point from one or more pressure levels, each level an array of
 * nx * ny values. Most routines share one pattern: reset the limits, compute each point or mark it
 * missing, and let extend widen the limits by the usable results. If no point is usable, the
 * limits stay inverted, with min above max. CAPE is computed in threads and its limits are
 * gathered after they have finished.
 */
#include "analysis/grid_column_fields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <thread>
#include <vector>

#include "analysis/grid_diagnostics.h"
#include "analysis/tag_physics_layer.h"
#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_thermo.h"

namespace {

// Exponent of (p / 1000) when converting between temperature and potential temperature. psi_theta
// and compute_field_psi2t have to use the same one for their factors to agree.
const double kKappa = 0.28583299663031597;

// The second test is true only for NaN, which compares unequal even to itself.
bool missing(double v) { return v == kGridMissing || v != v; }

// A size that is zero or negative gives no points, so the loops simply do not run; widening before
// the product avoids int overflow.
size_t points(int nx, int ny) { return nx > 0 && ny > 0 ? size_t(nx) * size_t(ny) : 0; }

void reset(double& min, double& max) {
    // Inverted limits let the first usable value set both.
    min = DBL_MAX;
    max = -DBL_MAX;
}

void extend(double v, double undef, double& min, double& max) {
    if (v == undef || missing(v)) return;
    min = std::min(min, v);
    max = std::max(max, v);
}

// CAPE of the columns [first, last) into out; the column starts at the highest pressure.
void cape_rows(double* out, const double* const* t, const double* const* td, const double* p,
               int nlev, size_t first, size_t last) {
    // One column per call, reused for every point, so threads share no scratch memory and the loop
    // does not allocate.
    std::vector<tag_physics_layer> column(static_cast<size_t>(nlev));
    // Decided from the two end levels, so the pressures are expected in order. Levels given as
    // 500, 700, 850 are read backwards to start at 850.
    const bool upward = p[nlev - 1] <= p[0];
    for (size_t k = first; k < last; ++k) {
        for (int l = 0; l < nlev; ++l) {
            int src = upward ? l : nlev - 1 - l;
            tag_physics_layer& level = column[size_t(l)];
            init_physics_layer(level);
            level.p = p[src];
            level.t = t[src][k];
            level.td = td[src][k];
            level.valid = !missing(level.p) && !missing(level.t) && !missing(level.td);
        }
        out[k] = CAPE(column.data(), nlev);
    }
}

// Linear interpolation in pressure of the first crossing of key below target, walking the
// column in array order.
double crossing(const double* const* key, const double* const* value, const double* p,
                double target, double undef, int nlev, size_t k) {
    for (int l = 0; l < nlev; ++l) {
        // Only the first level below target counts; later crossings in the same column are
        // ignored.
        if (!(key[l][k] < target)) continue;
        // The column already starts below target, so there is no level before it to interpolate
        // from.
        if (l == 0) return undef;
        double k0 = key[l - 1][k], k1 = key[l][k], v0 = value[l - 1][k], v1 = value[l][k];
        if (k0 == undef || k1 == undef || v0 == undef || v1 == undef || k1 == k0 ||
            p[l] == p[l - 1])
            return undef;
        // With key 320 at 500 and 310 at 700, a target of 315 lies at 500 + (-5) * 200 / (-10) =
        // 600. Values of 4 and 2 at those levels then give 3.
        double ps = p[l - 1] + (target - k0) * (p[l] - p[l - 1]) / (k1 - k0);
        return v0 + (ps - p[l - 1]) * (v1 - v0) / (p[l] - p[l - 1]);
    }
    return undef;
}

double psi_theta(double psi_a, double psi_b, double p, double pa, double pb) {
    // Rules out the zero divisor of equal levels, and pressures for which the power and the
    // division below have no meaning.
    if (missing(psi_a) || missing(psi_b) || pa == pb || p <= 0) return kGridMissing;
    double pi = std::pow(p / 1000, kKappa);
    // The factor 0.01 turns a difference per hPa into one per pascal, and p * 100 does the same
    // for the pressure. The minus sign makes the result positive when psi falls with increasing
    // pressure.
    return ((psi_a - psi_b) * 0.01 / (pa - pb)) * (-0.0001) / (pi * 1004.842 * kKappa / (p * 100));
}

}  // namespace

int compute_field_cape(double* out, double& min, double& max, const double* const* t,
                       const double* const* td, const double* p, int nlev, int nx, int ny, double) {
    if (!out || !t || !td || !p || nlev <= 0) return 1;
    const size_t n = points(nx, ny);
    // hardware_concurrency may return 0 when the number is unknown, so at least one worker is
    // kept; 16 is the upper limit.
    unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    // Rounded up so that no point is left over: 10 points and 4 workers give chunks of 3, 3, 3 and
    // 1. With 5 points the chunk is 2, three threads cover everything and the loop stops early.
    size_t chunk = (n + workers - 1) / workers;
    for (unsigned w = 0; w < workers; ++w) {
        size_t first = w * chunk, last = std::min(n, first + chunk);
        if (first >= last) break;
        // Each thread writes its own range of out and only reads the inputs, so no lock is needed.
        // The arrays must stay alive until the join.
        threads.emplace_back(cape_rows, out, t, td, p, nlev, first, last);
    }
    for (std::thread& th : threads) th.join();
    // The limits are gathered here and not in the threads, which would otherwise compete for min
    // and max.
    reset(min, max);
    for (size_t k = 0; k < n; ++k) extend(out[k], kGridMissing, min, max);
    return 0;
}

int compute_field_isop_pv(double* out, double& min, double& max, const double* abs_vorticity,
                          const double* t1, const double* t2, double p1, double p2, int nx, int ny,
                          double scale) {
    if (!out) return 1;
    reset(min, max);
    const size_t n = points(nx, ny);
    for (size_t k = 0; k < n; ++k) {
        if (missing(abs_vorticity[k]) || missing(t1[k]) || missing(t2[k]) || p1 == p2) {
            out[k] = kGridMissing;
            continue;
        }
        // The two levels may come in either order: swapping them changes the sign of both this
        // difference and p1 - p2, and the quotient stays the same.
        double dtheta = theta(p1, t1[k]) - theta(p2, t2[k]);
        out[k] = (dtheta * 0.01 / (p1 - p2)) * (-9.81) * abs_vorticity[k] * scale;
        extend(out[k], kGridMissing, min, max);
    }
    return 0;
}

int compute_field_isop_pv(double* out, double& min, double& max, const double* u, const double* v,
                          const double* t1, const double* t2, double p1, double p2, int nx, int ny,
                          double lat0, double dlat, double lon0, double dlon, double scale) {
    if (!out) return 1;
    std::vector<double> zeta(points(nx, ny));
    double lo, hi;
    // The vorticity is computed with scale 1.0 because the caller's scale is applied once, in the
    // overload called below. Its limits lo and hi are not used.
    if (compute_field_absvor(zeta.data(), lo, hi, u, v, nx, ny, lat0, dlat, lon0, dlon, 1.0) != 0)
        return 1;
    return compute_field_isop_pv(out, min, max, zeta.data(), t1, t2, p1, p2, nx, ny, scale);
}

int compute_field_isentropic_pv(double* out, double& min, double& max, const double* const* pv,
                                const double* const* theta_stack, const double* p, double theta0,
                                double undef, int nlev, int nx, int ny) {
    if (!out || !pv || !theta_stack || !p || nlev <= 0) return 1;
    reset(min, max);
    const size_t n = points(nx, ny);
    for (size_t k = 0; k < n; ++k) {
        // The first level where potential temperature falls below theta0 is used, so stacks
        // ordered from low to high pressure meet the surface from above. Points without a crossing
        // get the caller's undef, not kGridMissing.
        out[k] = crossing(theta_stack, pv, p, theta0, undef, nlev, k);
        extend(out[k], undef, min, max);
    }
    return 0;
}

int compute_field_height_pvunit(double* out, double& min, double& max, const double* const* pv,
                                const double* const* z, const double* p, double pv0, double undef,
                                int nlev, int nx, int ny) {
    if (!out || !pv || !z || !p || nlev <= 0) return 1;
    reset(min, max);
    const size_t n = points(nx, ny);
    bool found = false;
    for (size_t k = 0; k < n; ++k) {
        out[k] = crossing(pv, z, p, pv0, undef, nlev, k);
        if (out[k] != undef) found = true;
        extend(out[k], undef, min, max);
    }
    // -1 tells that not one point reached pv0, which also happens for an empty grid. The output is
    // still filled, with undef throughout.
    return found ? 0 : -1;
}

int compute_field_psi2h(double* out, double& min, double& max, const double* psi, int nx, int ny) {
    if (!out) return 1;
    reset(min, max);
    const size_t n = points(nx, ny);
    for (size_t k = 0; k < n; ++k) {
        out[k] = missing(psi[k]) ? kGridMissing : psi[k] * 1e-05 / 9.81;
        extend(out[k], kGridMissing, min, max);
    }
    return 0;
}

int compute_field_psi2theta(double* out, double& min, double& max, const double* psi_a,
                            const double* psi_b, double p, double pa, double pb, int nx, int ny) {
    if (!out) return 1;
    reset(min, max);
    const size_t n = points(nx, ny);
    for (size_t k = 0; k < n; ++k) {
        out[k] = psi_theta(psi_a[k], psi_b[k], p, pa, pb);
        extend(out[k], kGridMissing, min, max);
    }
    return 0;
}

int compute_field_psi2t(double* out, double& min, double& max, const double* psi_a,
                        const double* psi_b, double p, double pa, double pb, int nx, int ny) {
    if (!out) return 1;
    reset(min, max);
    const size_t n = points(nx, ny);
    // Computed once, as p is the same for all points. For a p that is not positive it may be
    // meaningless, but psi_theta then returns missing and it is not used.
    const double pi = std::pow(p / 1000, kKappa);
    for (size_t k = 0; k < n; ++k) {
        double th = psi_theta(psi_a[k], psi_b[k], p, pa, pb);
        // Multiplying by pi turns potential temperature into temperature in kelvin, and 273.15
        // brings it to degrees Celsius.
        out[k] = missing(th) ? kGridMissing : th * pi - 273.15;
        extend(out[k], kGridMissing, min, max);
    }
    return 0;
}

int compute_field_psi2wind(double* u, double* v, const double* psi, int nx, int ny, double, double,
                           double, double spacing) {
    if (!u || !v || !psi) return 1;
    // Both derivatives use this one constant distance at every point, so the grid is treated as
    // evenly spaced whatever the latitude; the unnamed coordinate arguments have no effect.
    std::vector<double> d(points(nx, ny), spacing * 90000);
    // The wind follows from the stream function as v = dpsi/dx and u = -dpsi/dy. The sign of u is
    // applied in the loop below.
    compute_field_dfdx(v, psi, d.data(), nx, ny);
    compute_field_dfdy(u, psi, d.data(), nx, ny);
    const size_t n = d.size();
    for (size_t k = 0; k < n; ++k)
        if (!missing(u[k])) u[k] = -u[k];
    return 0;
}
