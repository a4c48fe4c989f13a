/*
 * Turns latitude-longitude grids into diagnostic fields, one value per grid point. Simple fields
 * hand a lambda to one shared loop, which stores each value and tracks the extremes. Fields with
 * horizontal derivatives first build a Gradient, whose spacing arrays turn differences into rates
 * per metre, and then run the same loop over the finished derivative arrays. Relative vorticity
 * feeds the absolute vorticity and the vorticity advection, and the moisture flux divergence
 * reuses the plain divergence. Nothing is kept between calls.
 */
#include "analysis/grid_diagnostics.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "analysis/tlogp_thermo.h"

namespace {

const double kRadius = 6371110.0;
const double kDegToRad = 0.017453292519943;

// The marker is matched exactly, and v != v holds only for NaN, so a NaN counts as missing too.
bool missing(double v) { return v == kGridMissing || v != v; }

// Positive north of the equator, negative south of it; at latitude 30 the sine is 0.5 and the
// result about 7.29e-05 per second.
double coriolis(double lat) { return 0.0001458423 * std::sin(lat * kDegToRad); }

// Starting from reversed limits lets the first valid value replace both. If none arrives, min
// stays DBL_MAX, which compute_field_qdiv uses to recognise a field without values.
void reset(double& min, double& max) {
    min = DBL_MAX;
    max = -DBL_MAX;
}

void extend(double v, double& min, double& max) {
    if (missing(v)) return;
    if (v < min) min = v;
    if (v > max) max = v;
}

// Widening before the multiplication avoids int overflow on large grids; a zero or negative
// dimension gives 0, so loops over the result do nothing.
size_t points(int nx, int ny) { return nx > 0 && ny > 0 ? size_t(nx) * size_t(ny) : 0; }

// Applies f to every point; f returns the output value.
template <typename F>
int pointwise(double* out, double& min, double& max, int nx, int ny, F f) {
    // The null test precedes the reset, so min and max keep their old values on failure. f
    // receives only the index and must reach its inputs through its captures.
    if (!out) return 1;
    reset(min, max);
    const size_t n = points(nx, ny);
    for (size_t k = 0; k < n; ++k) {
        out[k] = f(k);
        extend(out[k], min, max);
    }
    return 0;
}

// The spacing arrays and the x and y derivatives of a field on one grid.
struct Gradient {
    std::vector<double> dx, dy;
    int nx, ny;
    Gradient(int nx_, int ny_, double lat0, double dlat, double lon0, double dlon)
        : nx(nx_), ny(ny_) {
        dx.resize(points(nx, ny));
        dy.resize(points(nx, ny));
        // The spacing is built once and shared by the ddx and ddy calls, so fields passed to them
        // must have this same nx, ny and row order.
        compute_field_dxdy(dx.data(), dy.data(), nx, ny, lat0, dlat, lon0, dlon, true);
    }
    std::vector<double> ddx(const double* f) const {
        std::vector<double> out(dx.size());
        compute_field_dfdx(out.data(), f, dx.data(), nx, ny);
        return out;
    }
    std::vector<double> ddy(const double* f) const {
        std::vector<double> out(dy.size());
        compute_field_dfdy(out.data(), f, dy.data(), nx, ny);
        return out;
    }
};

double difference(double a, double b, double d) {
    // A zero spacing also yields the marker, which keeps a division by zero out of the derived
    // fields.
    if (missing(a) || missing(b) || d == 0) return kGridMissing;
    return (a - b) / d;
}

// Relative vorticity (scale 1) into out.
void relative_vorticity(std::vector<double>& out, const Gradient& g, const double* u,
                        const double* v) {
    // Vorticity is dv/dx minus du/dy, positive for counterclockwise turning. No scale is applied
    // here, so callers can add the Coriolis parameter or differentiate again in plain units.
    std::vector<double> vx = g.ddx(v), uy = g.ddy(u);
    out.resize(vx.size());
    for (size_t k = 0; k < vx.size(); ++k)
        out[k] = missing(vx[k]) || missing(uy[k]) ? kGridMissing : vx[k] - uy[k];
}

double theta_se_kelvin(double p, double t) {
    double v = theta_se_s(p, t);
    // The marker must be tested before the shift to kelvin: 9999 + 273.15 would be 10272.15 and
    // pass as data.
    return missing(v) ? kGridMissing : v + 273.15;
}

}  // namespace

void compute_field_dxdy(double* dx, double* dy, int nx, int ny, double lat0, double dlat, double,
                        double dlon, bool geographic) {
    if (!dx || !dy || nx <= 0 || ny <= 0) return;
    for (int j = 0; j < ny; ++j) {
        double lat = lat0 + j * dlat;
        // A row at a pole (beyond 89 degrees) takes the spacing of its neighbour row; a
        // single such row takes that of 89 degrees.
        if (geographic && std::fabs(lat) > 89) {
            // At the pole itself the cosine is nearly 0, and dividing by such a dx would blow up
            // the x derivatives. With lat0 = 90 and dlat = -1, row 0 uses latitude 89, so a 1
            // degree dlon gives about 1941 m.
            if (j == 0 && ny > 1) lat = lat0 + dlat;
            else if (j == ny - 1 && ny > 1) lat = lat0 + (ny - 2) * dlat;
            else lat = lat > 0 ? 89 : -89;
        }
        for (int i = 0; i < nx; ++i) {
            size_t k = size_t(j) * nx + i;
            if (geographic) {
                // Meridians draw together with the cosine of the latitude, while the row distance
                // stays constant: one degree is about 111197 m in dy on every row, but in dx only
                // at the equator.
                dx[k] = std::fabs(dlon) * kDegToRad * kRadius * std::cos(lat * kDegToRad);
                dy[k] = dlat * kDegToRad * kRadius;
            } else {
                dx[k] = dlon * 90000;
                dy[k] = dlat * 90000;
            }
        }
    }
}

// out must not be the same array as f, because each inner point still reads f[k - 1] after that
// position has been written.
void compute_field_dfdx(double* out, const double* f, const double* dx, int nx, int ny) {
    if (!out || !f || !dx || nx <= 0 || ny <= 0) return;
    for (int j = 0; j < ny; ++j) {
        const size_t row = size_t(j) * nx;
        for (int i = 0; i < nx; ++i) {
            size_t k = row + i;
            // Edge columns use one neighbour and one spacing, inner columns span two cells:
            // neighbours 2 and 8 with dx 1000 give 6 / 2000 = 0.003. Inner points do not read
            // their own value, so a marker blanks the derivatives beside it.
            if (nx == 1) out[k] = kGridMissing;
            else if (i == 0) out[k] = difference(f[k + 1], f[k], dx[k]);
            else if (i == nx - 1) out[k] = difference(f[k], f[k - 1], dx[k]);
            else out[k] = difference(f[k + 1], f[k - 1], dx[k + 1] + dx[k - 1]);
        }
    }
}

void compute_field_dfdy(double* out, const double* f, const double* dy, int nx, int ny) {
    if (!out || !f || !dy || nx <= 0 || ny <= 0) return;
    // dy carries the sign of the row step, so the difference along rows points north.
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            size_t k = size_t(j) * nx + i;
            // With rows running from north to south, a northern neighbour of 16, a southern one of
            // 10 and dy = -1000 give (10 - 16) / -2000 = 0.003, a rise towards north. As in the x
            // direction, out must not be f.
            if (ny == 1) out[k] = kGridMissing;
            else if (j == 0) out[k] = difference(f[k + nx], f[k], dy[k]);
            else if (j == ny - 1) out[k] = difference(f[k], f[k - nx], dy[k]);
            else out[k] = difference(f[k + nx], f[k - nx], dy[k + nx] + dy[k - nx]);
        }
    }
}

int compute_field_diff(double* out, double& min, double& max, const double* a, const double* b,
                       int nx, int ny, double scale) {
    // scale divides here and in compute_field_isotachs, whereas the fields below multiply by it;
    // it must not be 0.
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        return missing(a[k]) || missing(b[k]) ? kGridMissing : (a[k] - b[k]) / scale;
    });
}

int compute_field_ttd2rh(double* out, double& min, double& max, const double* t, const double* td,
                         int nx, int ny, double) {
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        // The ratio of E at the dew point to E at the temperature, in percent, so td equal to t
        // gives 100. The result is not clamped, and the unnamed last argument has no effect.
        return missing(t[k]) || missing(td[k]) ? kGridMissing : 100 * E(td[k]) / E(t[k]);
    });
}

int compute_field_isotachs(double* out, double& min, double& max, const double* u, const double* v,
                           int nx, int ny, double scale) {
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        return missing(u[k]) || missing(v[k]) ? kGridMissing
                                              : std::sqrt(u[k] * u[k] + v[k] * v[k]) / scale;
    });
}

int compute_field_q(double* out, double& min, double& max, const double* td, double p, int nx,
                    int ny, double scale) {
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        double v = missing(td[k]) ? kGridMissing : q(p, td[k]);
        return missing(v) ? kGridMissing : v * scale;
    });
}

int compute_field_theta(double* out, double& min, double& max, const double* t, double p, int nx,
                        int ny, double scale) {
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        // The thermodynamic helper may itself return the marker, so its result is tested again
        // before the shift to kelvin and the scaling.
        double v = missing(t[k]) ? kGridMissing : theta(p, t[k]);
        return missing(v) ? kGridMissing : (v + 273.15) * scale;
    });
}

int compute_field_thetase(double* out, double& min, double& max, const double* t, const double* td,
                          double p, int nx, int ny, double scale) {
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        // td is tested for null before it is indexed, since a null td is a valid request for the
        // saturated form.
        if (missing(t[k]) || (td && missing(td[k]))) return kGridMissing;
        double v = td ? theta_se(p, t[k], td[k]) : theta_se_s(p, t[k]);
        return missing(v) ? kGridMissing : (v + 273.15) * scale;
    });
}

int compute_field_qflux(double* out, double& min, double& max, const double* u, const double* v,
                        const double* t, const double* rh, double p, int nx, int ny, double scale) {
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        if (missing(u[k]) || missing(v[k]) || missing(t[k]) || missing(rh[k])) return kGridMissing;
        double f = wvflux(u[k], v[k], p, t[k], rh[k]);
        return missing(f) ? kGridMissing : f * scale;
    });
}

int compute_field_div(double* out, double& min, double& max, const double* u, const double* v,
                      int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                      double scale) {
    // Testing out here, before pointwise does so again, avoids building the spacing and derivative
    // arrays for nothing.
    if (!out) return 1;
    Gradient g(nx, ny, lat0, dlat, lon0, dlon);
    std::vector<double> ux = g.ddx(u), vy = g.ddy(v);
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        return missing(ux[k]) || missing(vy[k]) ? kGridMissing : (ux[k] + vy[k]) * scale;
    });
}

int compute_field_vor(double* out, double& min, double& max, const double* u, const double* v,
                      int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                      double scale) {
    if (!out) return 1;
    Gradient g(nx, ny, lat0, dlat, lon0, dlon);
    std::vector<double> zeta;
    relative_vorticity(zeta, g, u, v);
    return pointwise(out, min, max, nx, ny,
                     [&](size_t k) { return missing(zeta[k]) ? kGridMissing : zeta[k] * scale; });
}

int compute_field_absvor(double* out, double& min, double& max, const double* u, const double* v,
                         int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                         double scale) {
    if (!out) return 1;
    Gradient g(nx, ny, lat0, dlat, lon0, dlon);
    std::vector<double> zeta;
    relative_vorticity(zeta, g, u, v);
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        // The integer division recovers the row from the index: with nx = 4, k = 9 lies in row 2,
        // so lat0 = 60 and dlat = -1 give latitude 58.
        double lat = lat0 + double(k / size_t(nx)) * dlat;
        return missing(zeta[k]) ? kGridMissing : (zeta[k] + coriolis(lat)) * scale;
    });
}

int compute_field_adv(double* out, double& min, double& max, const double* s, const double* u,
                      const double* v, int nx, int ny, double lat0, double dlat, double lon0,
                      double dlon, double scale) {
    if (!out) return 1;
    Gradient g(nx, ny, lat0, dlat, lon0, dlon);
    std::vector<double> sx = g.ddx(s), sy = g.ddy(s);
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        if (missing(sx[k]) || missing(sy[k]) || missing(u[k]) || missing(v[k])) return kGridMissing;
        // The minus sign makes advection positive where the wind blows from higher towards lower
        // values: u = 10 with sx = -2e-05 and v = 0 gives 2e-04 times scale.
        return -(u[k] * sx[k] + v[k] * sy[k]) * scale;
    });
}

int compute_field_voradv(double* out, double& min, double& max, const double* u, const double* v,
                         int nx, int ny, double lat0, double dlat, double lon0, double dlon,
                         double scale) {
    if (!out) return 1;
    Gradient g(nx, ny, lat0, dlat, lon0, dlon);
    std::vector<double> zeta;
    // The vorticity stays unscaled here because compute_field_adv applies scale once at the end.
    // Differences are taken twice, so a missing wind value can blank points up to two cells away.
    relative_vorticity(zeta, g, u, v);
    return compute_field_adv(out, min, max, zeta.data(), u, v, nx, ny, lat0, dlat, lon0, dlon,
                             scale);
}

int compute_field_qdiv(double* out, double& min, double& max, const double* u, const double* v,
                       const double* t, const double* rh, double p, int nx, int ny, double lat0,
                       double dlat, double lon0, double dlon, double scale) {
    if (!out) return 1;
    const size_t n = points(nx, ny);
    std::vector<double> qu(n), qv(n);
    for (size_t k = 0; k < n; ++k) {
        if (missing(u[k]) || missing(v[k]) || missing(t[k]) || missing(rh[k])) {
            qu[k] = qv[k] = kGridMissing;
            continue;
        }
        // The humidity q gives for t as dew point is that of saturated air; rh in percent reduces
        // it to the actual amount, and 9.81 is the acceleration of gravity.
        double w = q(p, t[k]) * (rh[k] / 100) / 9.81;
        qu[k] = missing(w) ? kGridMissing : w * u[k];
        qv[k] = missing(w) ? kGridMissing : w * v[k];
    }
    int r = compute_field_div(out, min, max, qu.data(), qv.data(), nx, ny, lat0, dlat, lon0, dlon,
                              scale);
    if (r != 0) return r;
    for (size_t k = 0; k < n; ++k)
        if (!missing(out[k])) out[k] /= 100;
    // The extremes are divided along with the values so they still match out. With no valid point
    // the DBL_MAX limits are left untouched.
    if (min != DBL_MAX) {
        min /= 100;
        max /= 100;
    }
    return 0;
}

int compute_field_frontogen(double* out, double& min, double& max, const double* t_prev,
                            const double* t_now, const double* t_above, const double* t_below,
                            const double* u, const double* v, const double* w, double p,
                            double p_above, double p_below, int nx, int ny, int dt, double lat0,
                            double dlat, double lon0, double dlon, double scale) {
    if (!out) return 1;
    const size_t n = points(nx, ny);
    Gradient g(nx, ny, lat0, dlat, lon0, dlon);
    std::vector<double> th(n), thp(n), tht(n);
    for (size_t k = 0; k < n; ++k) {
        // Each temperature is converted with the pressure of its own level; t_prev and t_now share
        // p, so their difference over dt is the local change at that level.
        double a = missing(t_now[k]) ? kGridMissing : theta_se_kelvin(p, t_now[k]);
        double a0 = missing(t_prev[k]) ? kGridMissing : theta_se_kelvin(p, t_prev[k]);
        double ta = missing(t_above[k]) ? kGridMissing : theta_se_kelvin(p_above, t_above[k]);
        double tb = missing(t_below[k]) ? kGridMissing : theta_se_kelvin(p_below, t_below[k]);
        th[k] = a;
        // The factor 0.01 turns a change per hPa into one per Pa: 320 K at 700 hPa over 314 K at
        // 850 hPa gives 6 * 0.01 / -150 = -0.0004 K/Pa. Equal pressures would divide by zero and
        // give the marker.
        thp[k] = missing(ta) || missing(tb) || p_above == p_below
                     ? kGridMissing
                     : (ta - tb) * 0.01 / (p_above - p_below);
        tht[k] = missing(a) || missing(a0) || dt == 0 ? kGridMissing : (a - a0) / dt;
    }
    std::vector<double> thx = g.ddx(th.data()), thy = g.ddy(th.data());
    std::vector<double> ux = g.ddx(u), uy = g.ddy(u), vx = g.ddx(v), vy = g.ddy(v);
    std::vector<double> wx = g.ddx(w), wy = g.ddy(w), ttx = g.ddx(tht.data()),
                        tty = g.ddy(tht.data());
    return pointwise(out, min, max, nx, ny, [&](size_t k) {
        const double parts[] = {thx[k], thy[k], ux[k],  uy[k],  vx[k], vy[k],
                                wx[k],  wy[k],  ttx[k], tty[k], thp[k]};
        // One missing term among the eleven makes the whole point missing, because a partial sum
        // would look like a valid result.
        for (double x : parts)
            if (missing(x)) return kGridMissing;
        double grad = std::sqrt(thx[k] * thx[k] + thy[k] * thy[k]);
        // Without a gradient there is no direction to project on and the division below would
        // explode, so the point counts as 0, not as missing.
        if (grad < 1e-09) return 0.0;
        double s = scale / grad;
        // Converging flow along the gradient gives a positive contribution: thx = 2e-05 and ux =
        // -1e-05, with the other terms 0, give 4e-15 / 2e-05 = 2e-10 times scale.
        return -s * ((thx[k] * wx[k] + thy[k] * wy[k]) * thp[k] + thx[k] * thx[k] * ux[k] +
                     thx[k] * thy[k] * (uy[k] + vx[k]) + thy[k] * thy[k] * vy[k]) -
               s * (thx[k] * ttx[k] + thy[k] * tty[k]);
    });
}

void compute_field_probability(const double* values, int* counts, double threshold, int mode,
                               int nx, int ny, double undef) {
    if (!values || !counts) return;
    const size_t n = points(nx, ny);
    // counts is added to and never cleared, so the caller must zero it before the first field and
    // can then accumulate several fields over the same grid.
    for (size_t k = 0; k < n; ++k) {
        double v = values[k];
        if (v == undef) continue;
        // Equality allows a tolerance of 1e-09 because computed values rarely match exactly. A NaN
        // fails each comparison, and a mode outside 0 to 4 counts nothing.
        bool hit = (mode == 0 && std::fabs(v - threshold) < 1e-09) ||
                   (mode == 1 && v > threshold) || (mode == 2 && v >= threshold) ||
                   (mode == 3 && v < threshold) || (mode == 4 && v <= threshold);
        if (hit) counts[k] += 1;
    }
}
