/*
 * Corrects a start field on a regular longitude/latitude grid towards station values, scan by
 * scan. The setup binds and checks the data, turns stations into grid positions and cells, and
 * fills the grid; each scan then adds weighted station departures from the field the previous scan
 * left. The cell array links these steps: -1 takes a station out, first for its position or value,
 * later for departing too far, and no scan brings it back. The scans rely on the geometry, station
 * columns and element kind stored during setup.
 */
#include "analysis/daCressman.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "util/mGeometry.h"

// Leaves scans as it is. Radii and limits shrink together: early scans reach far and tolerate
// large departures, later ones fit local detail to a field already close to the stations.
void daCressman::init() {
    weightFactor = 1.0;
    windWeightFactor = 0.25;
    const double r[5] = {25, 10, 5, 2, 1}, l[5] = {24, 21, 18, 15, 10};
    for (int s = 0; s < 5; ++s) {
        radii[s] = r[s];
        limits[s] = l[s];
    }
}

bool daCressman::radiiValid(const char* who) const {
    // Reads only the scans in use, so prepare first brings scans into 1 to 5, the size of both
    // arrays. The negated comparison also refuses a NaN radius.
    for (int s = 0; s < scans; ++s)
        if (!(radii[s] > 0.0) || !std::isfinite(radii[s]) || !std::isfinite(limits[s])) {
            fprintf(stderr, "%s: invalid radius %g or limit %g of scan %d.\n", who, radii[s],
                    limits[s], s);
            return false;
        }
    return true;
}

// Interpolates along the cell's two rows, then between them. With corners 10 and 14 in the first
// row, 20 and 24 in the second, fx 0.25 and fy 0.5, the rows give 11 and 21 and the result is 16.
double daCressman::interpolated(const double* g, int nx, int p, double fx, double fy) {
    const double top = g[p] + (g[p + 1] - g[p]) * fx;
    const double bottom = g[p + nx] + (g[p + nx + 1] - g[p + nx]) * fx;
    return top + (bottom - top) * fy;
}

int daCressman::locateStations(double* gx, double* gy, double* fx, double* fy, int* cell,
                               double undef, bool wrapLongitude, const unsigned short* accepted,
                               double& mean) const {
    const double dlon = (lon1_ - lon0_) / (nx_ - 1), dlat = (lat1_ - lat0_) / (ny_ - 1);
    int used = 0;
    double sum = 0.0;
    for (int l = 0; l < n_; ++l) {
        double lambda = lons_[l];
        // One turn at most is added or taken off: on a grid from 0 to 359, a station at -10 moves
        // to 350.
        if (wrapLongitude) {
            if (lambda < lon0_) lambda += 360.0;
            else if (lambda > lon1_) lambda -= 360.0;
        }
        gx[l] = (lambda - lon0_) / dlon;
        gy[l] = (lats_[l] - lat0_) / dlat;
        cell[l] = -1;
        // Converting a NaN or a value too large for int is undefined, so such positions are
        // dropped before the casts.
        if (!(std::fabs(gx[l]) < 1e9 && std::fabs(gy[l]) < 1e9)) continue;
        const int ix = static_cast<int>(gx[l]), iy = static_cast<int>(gy[l]);  // toward zero
        // A station less than one step before column 0 or row 0 still lands in the first cell: gx
        // -0.4 gives ix 0 and fx -0.4, so its field value is extrapolated. The last column and row
        // are excluded because interpolation also reads the point after the cell.
        const bool inside = ix >= 0 && iy >= 0 && ix < nx_ - 1 && iy < ny_ - 1;
        if (!inside || values_[l] == undef || !std::isfinite(values_[l]) ||
            (accepted && !accepted[l]))
            continue;
        cell[l] = ix + nx_ * iy;
        fx[l] = gx[l] - ix;
        fy[l] = gy[l] - iy;
        sum += values_[l];
        ++used;
    }
    mean = used > 0 ? sum / used : 0.0;
    return used;
}

bool daCressman::prepare(const char* who, int nx, int ny, double lon0, double lon1, double lat0,
                         double lat1, int n, int* column_codes, double* station_table,
                         int* grid_codes, double* grids, tagDAPARAM* param) {
    // The corrected count stays in the object for later calls.
    if (scans < 1 || scans > 5) {
        fprintf(stderr, "%s: invalid scan number. Set to default %d.\n", who, 5);
        scans = 5;
    }
    initDataPointers(n, column_codes, station_table, nx * ny, grid_codes, grids);
    if (!setGeometry(who, nx, ny, lon0, lon1, lat0, lat1) || !radiiValid(who)) return false;
    // With -1, do_cressman leaves out the wind term, as it needs kind 0 or 1.
    elementKind_ = param ? param->element_kind : -1;
    if (n <= 0 || !lons_ || !lats_ || !values_) {
        fprintf(stderr, "%s: no station has valid height.\n", who);
        return false;
    }
    return true;
}

double* daCressman::assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1,
                               int n, double undef, int* column_codes, double* station_table,
                               int* grid_codes, double* grids, tagDAPARAM* param) {
    if (!prepare("daCressman::assimilate", nx, ny, lon0, lon1, lat0, lat1, n, column_codes,
                 station_table, grid_codes, grids, param))
        return nullptr;
    std::vector<double> gx(n), gy(n), fx(n), fy(n);
    std::vector<int> cell(n);
    double mean = 0.0;
    // No quality control here: a null accepted array lets in each station that has a usable value
    // and lies in the grid.
    if (locateStations(gx.data(), gy.data(), fx.data(), fy.data(), cell.data(), undef, true,
                       nullptr, mean) == 0) {
        fprintf(stderr, "daCressman::assimilate: no station has valid height.\n");
        return nullptr;
    }
    const size_t points = static_cast<size_t>(nx) * ny;
    double* grid = static_cast<double*>(malloc(points * sizeof(double)));
    if (!grid) {
        fprintf(stderr, "daCressman::assimilate: memory allocation error.\n");
        return nullptr;
    }
    for (size_t p = 0; p < points; ++p) grid[p] = firstGuess_ ? firstGuess_[p] : mean;
    do_cressman(grid, gx.data(), gy.data(), fx.data(), fy.data(), cell.data(), n, nx, ny, undef);
    return grid;
}

void daCressman::do_cressman(double* grid, double* gx, double* gy, double* fx, double* fy,
                             int* cell, int n, int nx, int ny, double undef) {
    const size_t points = static_cast<size_t>(nx) * ny;
    const double dlon = (lon1_ - lon0_) / (nx - 1), dlat = (lat1_ - lat0_) / (ny - 1);
    // Metres of height to the element's unit: hPa for sea-level pressure, dagpm for heights.
    const double heightFactor = elementKind_ == 0 ? 0.108 : 0.1;
    const bool wind = windDirections_ && windSpeeds_ && (elementKind_ == 0 || elementKind_ == 1);
    // work starts equal to grid, so points that no station reaches keep their value when it is
    // copied back.
    std::vector<double> work(grid, grid + points), S(points), W(points), field(n);
    for (int s = 0; s < scans; ++s) {
        const double R = radii[s], L = limits[s], R2 = R * R;
        for (int l = 0; l < n; ++l) {
            if (cell[l] == -1) continue;
            // The field is sampled for the stations before any correction of this scan, so
            // departures don't depend on station order.
            field[l] = interpolated(grid, nx, cell[l], fx[l], fy[l]);
            const double d = values_[l] - field[l];
            // A departure equal to the limit stays: with limit 24, 24 passes and 24.5 is dropped
            // for the remaining scans too.
            if (d > L || d < -L) {
                cell[l] = -1;
                printf("Station rejected in %d-th scan: %.0f, %.1f, %.1f, %.0f\n", s,
                       stationNumbers_ ? stationNumbers_[l] : l, lons_[l], lats_[l], values_[l]);
            }
        }
        std::fill(S.begin(), S.end(), 0.0);
        std::fill(W.begin(), W.end(), 0.0);
        // Station by station over the grid points of its radius: the sums of each grid point
        // still run over the stations in their order.
        for (int l = 0; l < n; ++l) {
            if (cell[l] == -1) continue;
            const double phi = lats_[l];
            const bool windTerm = s >= 1 && wind && windDirections_[l] != undef &&
                                  windSpeeds_[l] != undef && phi >= 23.0 && phi <= 66.0;
            double u = 0, v = 0, coriolis = 0;
            if (windTerm) {
                // Wind direction is where the wind blows from: 270 degrees gives angle 0, so u is
                // the full speed and v is 0.
                const double a = (270.0 - windDirections_[l]) * M_PI / 180.0;
                u = windSpeeds_[l] * std::cos(a);
                v = windSpeeds_[l] * std::sin(a);
                coriolis = heightFactor * 1.458423e-4 * std::sin(phi * M_PI / 180.0) / 9.8;
            }
            const double departure = values_[l] - field[l];
            // Bounds the loops to the grid points that can lie in the circle, clipped to the grid:
            // gx 3.4 with R 2 gives columns 2 to 5. The d2 test then cuts the corners.
            const int k0 = std::max(0, static_cast<int>(std::ceil(gx[l] - R)));
            const int k1 = std::min(nx - 1, static_cast<int>(std::floor(gx[l] + R)));
            const int j0 = std::max(0, static_cast<int>(std::ceil(gy[l] - R)));
            const int j1 = std::min(ny - 1, static_cast<int>(std::floor(gy[l] + R)));
            for (int j = j0; j <= j1; ++j)
                for (int k = k0; k <= k1; ++k) {
                    const double ddx = k - gx[l], ddy = j - gy[l], d2 = ddx * ddx + ddy * ddy;
                    if (d2 > R2) continue;
                    const size_t p = static_cast<size_t>(j) * nx + k;
                    // Falls from 1 at the station to 0 at the radius: R 5 and distance 3 give
                    // 16/34, about 0.47.
                    const double w = (R2 - d2) / (R2 + d2);
                    S[p] += departure * w * weightFactor;
                    W[p] += w * weightFactor;
                    if (windTerm) {
                        // Offsets from the grid point to the station in metres, from its steps in
                        // degrees.
                        const double DX =
                            111321.4 * std::cos(phi * M_PI / 180.0) * (gx[l] - k) * dlon;
                        const double DY = 111137.0 * (gy[l] - j) * dlat;
                        // Extends the station value to the grid point along the geostrophic slope,
                        // then takes the departure from the field. For kind 1, a west wind of 10
                        // m/s at 45 degrees north makes the estimate 100 km to the south about
                        // 1.05 higher than the station value.
                        const double z = (u * DY - v * DX) * coriolis + values_[l] - grid[p];
                        const double w2 = w * windWeightFactor;
                        S[p] += z * w2;
                        W[p] += w2;
                    }
                }
        }
        // W can be 0 even within reach: in a scan of radius 1, a station exactly on a grid point
        // gives its four neighbours weight 0. The threshold avoids dividing by that.
        for (size_t p = 0; p < points; ++p)
            if (W[p] > 1e-6) work[p] = S[p] / W[p] + grid[p];
        // Copied only after the whole scan, since the wind term reads grid as the previous scan
        // left it.
        std::copy(work.begin(), work.end(), grid);
    }
}
