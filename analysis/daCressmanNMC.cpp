/*
 * Runs the Cressman scans on stations passed by the quality control, after adapting the first
 * guess to the element. If smoothing is requested, the analysed grid is searched for extrema,
 * nearby listed stations are pushed further out, and the scans run again from that grid before the
 * spline smoothing. Both runs share the same positions and cells, so a station dropped in the
 * first stays out of the second. The station values are changed in place between the runs.
 */
#include "analysis/daCressmanNMC.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

double* daCressmanNMC::assimilate(int nx, int ny, double lon0, double lon1, double lat0,
                                  double lat1, int n, double undef, int* column_codes,
                                  double* station_table, int* grid_codes, double* grids,
                                  tagDAPARAM* param) {
    if (!prepare("daCressmanNMC::assimilate", nx, ny, lon0, lon1, lat0, lat1, n, column_codes,
                 station_table, grid_codes, grids, param))
        return nullptr;
    std::vector<double> gx(n), gy(n), fx(n), fy(n);
    std::vector<int> cell(n);
    std::vector<unsigned short> accepted(n);
    const size_t points = static_cast<size_t>(nx) * ny;
    double* grid = static_cast<double*>(malloc(points * sizeof(double)));
    if (!grid) {
        fprintf(stderr, "daCressmanNMC::assimilate: memory allocation error.\n");
        return nullptr;
    }
    // Must come before locateStations, which skips stations whose flag is zero.
    qualityControl(accepted.data(), n, param);
    double mean = 0.0;
    // Longitudes are not wrapped here: on a grid from 100 to 200, a station given as -170 is left
    // out, not moved to 190.
    if (locateStations(gx.data(), gy.data(), fx.data(), fy.data(), cell.data(), undef, false,
                       accepted.data(), mean) == 0) {
        fprintf(stderr, "daCressmanNMC::assimilate: no station has valid height.\n");
        free(grid);
        return nullptr;
    }
    for (size_t p = 0; p < points; ++p) grid[p] = firstGuess_ ? firstGuess_[p] : mean;
    const double dlon = (lon1 - lon0) / (nx - 1), dlat = (lat1 - lat0) / (ny - 1);
    // A field filled with the station mean is already flat, so only a real first guess is
    // prepared.
    if (firstGuess_ && param) {
        if (param->element_kind == 2) gaussSmooth(grid, nx, ny, 4.0);
        else if (param->element_kind == 0)
            neutralizeTibetPlateau(grid, 60, 110, 20, 50, dlon, dlat, accepted.data());
    }
    do_cressman(grid, gx.data(), gy.data(), fx.data(), fy.data(), cell.data(), n, nx, ny, undef);
    if (param && param->smooth == 1) {
        extremaCompensate(grid, nx, ny, lon0, lat0, dlon, dlat, param);
        // Starts from the analysed grid, not the first guess, and begins again with the widest
        // radius and limit. Positions remain valid because only station values have changed.
        do_cressman(grid, gx.data(), gy.data(), fx.data(), fy.data(), cell.data(), n, nx, ny,
                    undef);
        // A failed smoothing leaves the analysed grid as it is.
        splineSmooth(grid, nx, ny, 6, param->element_kind == 2 ? 2 : 1);
    }
    return grid;
}

// Takes grid size and origin from the stored geometry, so prepare must have succeeded. The box
// edges count as inside for stations and grid points alike; two accepted stations of 1008 and 1012
// set the points there to 1010.
void daCressmanNMC::neutralizeTibetPlateau(double* grid, double lon_min, double lon_max,
                                           double lat_min, double lat_max, double dlon, double dlat,
                                           unsigned short* accepted) {
    double sum = 0.0;
    int count = 0;
    for (int l = 0; l < n_; ++l)
        if (accepted[l] && lons_[l] >= lon_min && lons_[l] <= lon_max && lats_[l] >= lat_min &&
            lats_[l] <= lat_max) {
            sum += values_[l];
            ++count;
        }
    if (count == 0)  // no station to take a mean from: keep the first guess there
        return;
    const double m = sum / count;
    for (int j = 0; j < ny_; ++j) {
        const double lat = lat0_ + j * dlat;
        if (lat < lat_min || lat > lat_max) continue;
        for (int i = 0; i < nx_; ++i) {
            const double lon = lon0_ + i * dlon;
            if (lon >= lon_min && lon <= lon_max) grid[static_cast<size_t>(j) * nx_ + i] = m;
        }
    }
}

void daCressmanNMC::extremaCompensate(double* grid, int nx, int ny, double lon0, double lat0,
                                      double dlon, double dlat, tagDAPARAM* param) {
    printf("Stations whose observation values are enhanced:\n");
    const auto g = [&](int j, int i) { return grid[static_cast<size_t>(j) * nx + i]; };
    // Two rows and columns are left out at each edge so that the 5 x 5 window stays in the grid.
    for (int j = 2; j <= ny - 3; ++j)
        for (int i = 2; i <= nx - 3; ++i) {
            const double centre = g(j, i);
            int below = 0;
            for (int b = -2; b <= 2; ++b)
                for (int a = -2; a <= 2; ++a)
                    if ((a || b) && g(j + b, i + a) < centre) ++below;
            // Of the 24 neighbours, none lower means a minimum and all lower a maximum. Equal
            // neighbours are not counted as lower, so a minimum may tie with them but a maximum
            // may not.
            if (below != 0 && below != 24) continue;
            const ExtremumKind kind = below == 0 ? EXTREMUM_MINIMUM : EXTREMUM_MAXIMUM;
            const double lon = lon0 + i * dlon, lat = lat0 + j * dlat;
            for (const Extremum& e : extrema_) {
                if (e.kind != kind) continue;
                const double d = sphereDist(lons_[e.station], lats_[e.station], lon, lat);
                if (d >= 4.0) continue;
                // A reference into the station column: a station near several matching grid
                // extrema is adjusted for each in turn, starting from the value already changed.
                double& value = values_[e.station];
                // The test uses the whole part of the value: 12.7 truncates to 12, divisible by 4,
                // and becomes 14.7 at a maximum or 10.7 at a minimum.
                if (param && param->element_kind == 2 && static_cast<long long>(value) % 4 == 0)
                    value += kind == EXTREMUM_MAXIMUM ? 2.0 : -2.0;
                else
                    value -=
                        (g(j + 1, i) + g(j - 1, i) + g(j, i + 1) + g(j, i - 1) - 4.0 * g(j, i)) *
                        0.5 * std::exp(-0.25 * d * d);
            }
        }
}
