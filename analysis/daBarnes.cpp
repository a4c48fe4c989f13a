/*
 * Interpolates scattered station values to a regular longitude-latitude grid by repeated
 * distance-weighted averaging. assimilate binds the input columns, selects the usable stations,
 * and lets firstPass fill the grid; then five rounds of computeStaVal and secondPass read the
 * field back at the stations and spread the remaining misfit over ever shorter distances. Both
 * passes share accumulate, which adds up weighted terms and weights per grid point and notes
 * points that coincide with a station. The grid geometry and the station list must be set before
 * any pass runs.
 */
#include "analysis/daBarnes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
const double kEps = 2.220446049250313e-16;
const double kDegToRad = 0.0174532925;
// Weights below exp(-40) of the nearest weight scale add nothing a double can hold next to
// a station within reach, so stations farther than that are left out of a grid point's sums.
const double kWeightExponentCut = 40.0;  // exp(-40) = 4.2e-18
}  // namespace

void daBarnes::init() {
    kappa = 0.25;
    radius = 20.0;
    gamma = 0.3;
}

template <typename Weight, typename Term>
void daBarnes::accumulate(const double* lons, const double* lats, double r2, bool exactOnly,
                          Weight weight, Term term, std::vector<double>& S, std::vector<double>& W,
                          std::vector<int>& taken) const {
    const double dlat = (lat1_ - lat0_) / (ny_ - 1), dlon = (lon1_ - lon0_) / (nx_ - 1);
    const double reach = std::sqrt(r2);
    // Chord length of the reach: points beyond it need no arc sine.
    const double chordReach = 2.0 * std::sin(std::min(180.0, reach * 1.0001) * kDegToRad / 2.0);
    const double chordReach2 = chordReach * chordReach;
    const size_t points = static_cast<size_t>(nx_) * ny_;
    // The vectors are reused by all six passes, and only their number is checked. assimilate must
    // empty them at its end, or a later grid with as many points elsewhere would use the old
    // positions.
    if (unit_.size() != 3 * points) {
        // Unit vectors as daBase::sphereDist forms them, once per grid point.
        unit_.resize(3 * points);
        for (size_t p = 0; p < points; ++p) {
            unit_[3 * p] = std::cos(lats[p] * kDegToRad) * std::cos(lons[p] * kDegToRad);
            unit_[3 * p + 1] = std::cos(lats[p] * kDegToRad) * std::sin(lons[p] * kDegToRad);
            unit_[3 * p + 2] = std::sin(lats[p] * kDegToRad);
        }
    }
    // Order matters when several stations share a grid point: the first one in used_ claims it.
    for (int k : used_) {
        const double slon = lons_[k], slat = lats_[k];
        const double sx = std::cos(slat * kDegToRad) * std::cos(slon * kDegToRad);
        const double sy = std::cos(slat * kDegToRad) * std::sin(slon * kDegToRad);
        const double sz = std::sin(slat * kDegToRad);
        // Rows within the latitude reach; columns within the longitude reach at the widest row.
        const int j0 = std::max(0, static_cast<int>(std::floor((slat - reach - lat0_) / dlat)));
        const int j1 =
            std::min(ny_ - 1, static_cast<int>(std::ceil((slat + reach - lat0_) / dlat)));
        if (j0 > j1) continue;
        // Degrees of longitude shrink towards the poles, so the row nearest a pole needs the
        // widest range. A station at 40 with a reach of 20 gives maxLat 60 and lonReach 1.1 * 20 /
        // 0.5 = 44; the extra columns cost time but no accuracy. Near a pole the range becomes the
        // full circle.
        const double maxLat =
            std::min(89.999, std::max(std::fabs(slat - reach), std::fabs(slat + reach)));
        const double lonReach =
            reach >= 90.0 || maxLat >= 89.999 ? 360.0 : 1.1 * reach / std::cos(maxLat * kDegToRad);
        // The station, and its copies a full turn east and west, on narrow grids; every
        // column when the reach spans the grid's width.
        const bool allColumns =
            lonReach >= 180.0 || (lon1_ - lon0_) >= 360.0 - 2.0 * lonReach - 4.0 * dlon;
        // On a grid over 170..190, a station at -175 is found by the shift of 360, as 185. The
        // allColumns test ensures that at most one of the shifted ranges touches a narrow grid, so
        // no point receives a station twice.
        for (double shift : {0.0, -360.0, 360.0}) {
            int i0 = 0, i1 = nx_ - 1;
            if (!allColumns) {
                i0 = std::max(
                    0, static_cast<int>(std::floor((slon + shift - lonReach - lon0_) / dlon)));
                i1 = std::min(
                    nx_ - 1, static_cast<int>(std::ceil((slon + shift + lonReach - lon0_) / dlon)));
            } else if (shift != 0.0) {
                // The first round has already covered all columns; another would add the same
                // weights again.
                break;
            }
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const size_t p = static_cast<size_t>(j) * nx_ + i;
                    if (taken[p] >= 0) continue;
                    const double dx = unit_[3 * p] - sx, dy = unit_[3 * p + 1] - sy,
                                 dz = unit_[3 * p + 2] - sz;
                    const double chord2 = dx * dx + dy * dy + dz * dz;
                    if (chord2 > chordReach2) continue;
                    const double d =
                        2.0 * std::asin(std::min(1.0, std::sqrt(chord2) / 2.0)) / kDegToRad;
                    const double d2 = d * d;
                    // The first pass treats anything closer than about 1.5e-8 degrees as
                    // coincident, while the correction passes require a distance of exactly 0. A
                    // claimed point takes no further contributions.
                    if (exactOnly ? d2 == 0.0 : d2 < kEps) {
                        taken[p] = k;
                        continue;
                    }
                    if (d2 < r2) {
                        const double w = weight(d2);
                        S[p] += w * term(k);
                        W[p] += w;
                    }
                }
        }
    }
}

// The returned grid comes from malloc and belongs to the caller, who releases it with free.
// Failures return null after a message.
double* daBarnes::assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1,
                             int n, double undef, int* column_codes, double* station_table,
                             int* grid_codes, double* grids, tagDAPARAM* /*param*/) {
    initDataPointers(n, column_codes, station_table, nx * ny, grid_codes, grids);
    if (!setGeometry("daBarnes::assimilate", nx, ny, lon0, lon1, lat0, lat1)) return nullptr;
    // Written as negated comparisons so that NaN fails too.
    if (!(kappa > 0.0) || !(radius > 0.0) || !(gamma > 0.0) || !std::isfinite(kappa) ||
        !std::isfinite(radius) || !std::isfinite(gamma)) {
        fprintf(stderr,
                "daBarnes::assimilate: invalid weight scale %g, radius %g or narrowing %g.\n",
                kappa, radius, gamma);
        return nullptr;
    }
    undef_ = undef;
    used_.clear();
    // If the longitude, latitude or value column is absent, the loop does not run and the empty
    // list is reported below.
    for (int k = 0; lons_ && lats_ && values_ && k < n; ++k)
        if (values_[k] != undef && std::isfinite(values_[k]) && std::isfinite(lons_[k]) &&
            std::isfinite(lats_[k]))
            used_.push_back(k);
    if (used_.empty()) {
        fprintf(stderr, "daBarnes::assimilate: no station has a valid value.\n");
        return nullptr;
    }
    const size_t points = static_cast<size_t>(nx) * ny;
    double* grid = static_cast<double*>(malloc(points * sizeof(double)));
    std::vector<double> lons, lats, sv;
    try {
        lons.resize(points);
        lats.resize(points);
        sv.resize(n);
    } catch (const std::bad_alloc&) {
        // The grid is raw memory that no destructor releases. Freeing it here also brings both
        // kinds of allocation failure to the same exit.
        free(grid);
        grid = nullptr;
    }
    if (!grid) {
        fprintf(stderr, "daBarnes::assimilate: memory allocation error.\n");
        return nullptr;
    }
    const double dlon = (lon1 - lon0) / (nx - 1), dlat = (lat1 - lat0) / (ny - 1);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const size_t p = static_cast<size_t>(j) * nx + i;
            lons[p] = lon0 + i * dlon;
            lats[p] = lat0 + j * dlat;
        }
    firstPass(grid, lons.data(), lats.data());
    // Starting from the observations gives a misfit of 0 to stations that computeStaVal skips.
    // They still add to the weight sum and so damp the corrections of their neighbours.
    std::copy(values_, values_ + n, sv.begin());
    for (int p = 1; p <= 5; ++p) {
        computeStaVal(sv.data(), grid, dlon, dlat);
        secondPass(grid, lons.data(), lats.data(), sv.data(), p);
    }
    std::vector<double>().swap(unit_);
    return grid;
}

void daBarnes::firstPass(double* grid, const double* lons, const double* lats) {
    const size_t points = static_cast<size_t>(nx_) * ny_;
    std::vector<double> S(points, 0.0), W(points, 0.0);
    std::vector<int> taken(points, -1);
    // The smaller limit wins. With the defaults, 40 * 4 * 0.25 = 40 square degrees is far below 20
    // * 20 = 400, so stations count up to about 6.3 degrees.
    const double r2 = std::min(radius * radius, kWeightExponentCut * 4.0 * kappa);
    accumulate(
        lons, lats, r2, false, [&](double d2) { return std::exp(-d2 / (4.0 * kappa)); },
        [&](int k) { return values_[k]; }, S, W, taken);
    for (size_t p = 0; p < points; ++p) {
        // A weight sum at or below kEps also counts as unreached. With the default kappa a lone
        // station therefore fills points out to about 6.0 degrees.
        if (taken[p] >= 0) grid[p] = values_[taken[p]];
        else grid[p] = W[p] > kEps ? S[p] / W[p] : missing;
    }
}

void daBarnes::computeStaVal(double* sv, double* grid, double dlon, double dlat) {
    for (int k : used_) {
        const double lon = lons_[k], lat = lats_[k];
        if (!(lon > lon0_ && lon < lon1_ && lat > lat0_ && lat < lat1_)) continue;
        const double x = (lon - lon0_) / dlon, y = (lat - lat0_) / dlat;
        // The limit nx_ - 2 keeps the right-hand neighbour on the grid if the division rounds up
        // to the last column.
        const int i = std::min(static_cast<int>(x), nx_ - 2),
                  j = std::min(static_cast<int>(y), ny_ - 2);
        const size_t p = static_cast<size_t>(j) * nx_ + i;
        const double g00 = grid[p], g10 = grid[p + 1], g01 = grid[p + nx_], g11 = grid[p + nx_ + 1];
        if (g00 == missing || g10 == missing || g01 == missing || g11 == missing)
            continue;  // a cell beyond reach gives no field value: no correction from this station
        // With a = 0.25 and b = 0.5, corners 10 and 14 give 11, corners 12 and 16 give 13, and the
        // station gets 12.
        const double a = x - i, b = y - j;
        const double top = g00 + (g10 - g00) * a, bottom = g01 + (g11 - g01) * a;
        sv[k] = top + (bottom - top) * b;
    }
}

void daBarnes::secondPass(double* grid, const double* lons, const double* lats, const double* sv,
                          int pass) {
    const size_t points = static_cast<size_t>(nx_) * ny_;
    std::vector<double> Q(points, 0.0), W(points, 0.0);
    std::vector<int> taken(points, -1);
    const double a = 4.0 * std::pow(gamma, pass);
    // Both limits shrink with the pass number. For pass 1 and the defaults, a = 1.2, the radius
    // term is about 44.4 and the weight term 40 * 0.25 * 1.2 = 12, so the reach is about 3.5
    // degrees; by pass 5 it is about 0.3.
    const double r2 =
        std::min(radius * radius / ((pass + 2.0) * (pass + 2.0)), kWeightExponentCut * kappa * a);
    accumulate(
        lons, lats, r2, true, [&](double d2) { return std::exp(-d2 / (kappa * a)); },
        [&](int k) { return values_[k] - sv[k]; }, Q, W, taken);
    for (size_t p = 0; p < points; ++p) {
        // Missing points stay missing, so corrections never extend the area the first pass filled.
        if (grid[p] == missing) continue;
        // A point exactly on a station returns to the observed value; one without enough weight
        // keeps its current value.
        if (taken[p] >= 0) grid[p] = values_[taken[p]];
        else if (W[p] > kEps) grid[p] += Q[p] / W[p];
    }
}
