/*
 * Builds input for the flow tests by calling a function at each grid point. One builder makes a
 * RegularGrid directly from a box and voxel counts, the other a model component with one layer per
 * level. Both write x or longitude fastest, then y or latitude.
 */
#include "volume/flow_grid_support.h"

#include <cstdio>
#include <cstdlib>

std::unique_ptr<RegularGrid> makeFlowGrid(int nx, int ny, int nz, const float lo[3],
                                          const float hi[3],
                                          const std::function<float(float, float, float)>& f,
                                          const float* missing) {
    typedef RegularGrid::size_type st;
    const st n[3] = {st(nx), st(ny), st(nz)};
    const st min[3] = {0, 0, 0};
    // Inclusive indices of the last voxel: 5 voxels along an axis give 4.
    const st max[3] = {n[0] - 1, n[1] - 1, n[2] - 1};
    const float extents[6] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    // A grid takes an array of block pointers; here a single block holds all voxels.
    float** blocks = new float*[1];
    blocks[0] = new float[n[0] * n[1] * n[2]];
    for (st k = 0; k < n[2]; ++k)
        for (st j = 0; j < n[1]; ++j)
            for (st i = 0; i < n[0]; ++i) {
                auto at = [&](int a, st idx) {
                    // Spreads the voxels evenly with both ends on the box: from 0 to 40 with 5
                    // voxels, index 2 lies at 40 * 2 / 4 = 20. A single voxel sits at lo, as n - 1
                    // would divide by zero.
                    return n[a] > 1 ? lo[a] + (hi[a] - lo[a]) * float(idx) / float(n[a] - 1)
                                    : lo[a];
                };
                blocks[0][(k * n[1] + j) * n[0] + i] = f(at(0, i), at(1, j), at(2, k));
            }
    const bool periodic[3] = {false, false, false};
    // The constructor with a missing value is used just when the caller gave one, so a plain grid
    // is not handed an invented value.
    if (missing)
        return std::make_unique<RegularGrid>(n, min, max, extents, periodic, blocks, false,
                                             *missing);
    return std::make_unique<RegularGrid>(n, min, max, extents, periodic, blocks, false);
}

tagUniversalModelTemporalData syntheticComponent(const FieldFn& f, std::vector<int> levels, int nx,
                                                 int ny) {
    tagUniversalModelTemporalData t;
    t.level_count = int(levels.size());
    t.levels = levels;
    for (int level : levels) {
        micaps_data4 g;
        std::snprintf(g.description, sizeof g.description, "synthetic %d", level);
        g.nx = nx;
        g.ny = ny;
        // The last point is part of the grid: 11 columns from 100 end at 110.
        g.lon_start = 100, g.lon_step = 1, g.lon_end = 100 + nx - 1;
        g.lat_start = 20, g.lat_step = 1, g.lat_end = 20 + ny - 1;
        g.level = level;
        double* v = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) v[j * nx + i] = f(100 + i, 20 + j, level);
        g.set_gridPtr(v);
        t.grids.push_back(g);
    }
    return t;
}
