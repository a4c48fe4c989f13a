/*
 * Cuts the model field down to the analysis region, level by level, and keeps the result for later
 * calls. For each grid, span_of turns the region's bounds into a run of columns and one of rows,
 * using that grid's own start and step. The values of that window go into a block of their own,
 * and the header is rewritten to match it. The first level that cannot be cut ends the loop, so
 * the result holds an unbroken run of levels from the front.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "volume/mGraphicLayerVolume.h"

namespace {

// First index and count of the grid points from `first` by `step` (count points in all) that
// lie between from and to (either way round).
void span_of(double first, double step, int count, double from, double to, int& start, int& n) {
    // The slack of a millionth of a step keeps a point on the region's edge inside despite
    // rounding in first + i * step.
    const double lo = std::fmin(from, to), hi = std::fmax(from, to), eps = std::fabs(step) * 1e-6;
    auto inside = [&](int i) {
        const double x = first + i * step;
        return x >= lo - eps && x <= hi + eps;
    };
    // With points from 70 by 0.5, a region of 75.2 to 77 gives start 11 (75.5) and n 4 (up to 77).
    // When no point lies inside, start ends at count and n at 0.
    start = 0;
    while (start < count && !inside(start)) ++start;
    n = 0;
    while (start + n < count && inside(start + n)) ++n;
}

bool near(double a, double b) { return std::fabs(a - b) <= 0.01; }

}  // namespace

tagUniversalModelTemporalData* mGraphicLayerVolume::getVolumeDataOfInterest() {
    const tagGraphicVolumeParam& p = param;
    if (!croppedData.grids.empty()) {
        const micaps_data4& g = croppedData.grids.front();
        if (near(g.lon_start, p.lonStart) && near(g.lon_end, p.lonEnd) &&
            near(g.lat_start, p.latStart) && near(g.lat_end, p.latEnd))
            return &croppedData;
    }
    croppedData = tagUniversalModelTemporalData();
    croppedData.level_count = modelData.level_count;
    croppedData.year = modelData.year, croppedData.month = modelData.month,
    croppedData.day = modelData.day;
    croppedData.hour = modelData.hour, croppedData.minute = modelData.minute;
    // The loop stops at a bad level instead of skipping it, so k stays the grid's own position and
    // picks the matching entry of modelData.levels.
    size_t k = 0;
    for (const micaps_data4& grid : modelData.grids) {
        const double* from = grid.gridPtr();
        if (!from || grid.nx <= 0 || grid.ny <= 0) break;
        int column, columns, row, rows;
        span_of(grid.lon_start, grid.lon_step, grid.nx, p.lonStart, p.lonEnd, column, columns);
        span_of(grid.lat_start, grid.lat_step, grid.ny, p.latStart, p.latEnd, row, rows);
        if (columns <= 0 || rows <= 0) break;
        double* values =
            static_cast<double*>(std::malloc(size_t(columns) * size_t(rows) * sizeof(double)));
        if (!values) {
            std::fprintf(stderr,
                         "mGraphicLayerVolume::getVolumeDataOfInterest(): memory allocation error");
            break;
        }
        // Source rows lie grid.nx values apart but rows of the cut only columns apart, hence one
        // copy per row.
        for (int j = 0; j < rows; ++j)
            std::memcpy(values + size_t(j) * columns, from + size_t(row + j) * grid.nx + column,
                        size_t(columns) * sizeof(double));
        micaps_data4 cut;
        data4copy(cut, grid);
        // The edges of the points kept: a region between grid points keeps the header true.
        cut.lon_start = grid.lon_start + column * grid.lon_step;
        cut.lon_end = cut.lon_start + (columns - 1) * grid.lon_step;
        cut.lat_start = grid.lat_start + row * grid.lat_step;
        cut.lat_end = cut.lat_start + (rows - 1) * grid.lat_step;
        cut.nx = columns, cut.ny = rows;
        cut.set_gridPtr(values);
        croppedData.levels.push_back(k < modelData.levels.size() ? modelData.levels[k]
                                                                 : grid.level);
        croppedData.grids.push_back(cut);
        ++k;
    }
    return &croppedData;
}
