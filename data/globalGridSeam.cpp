/*
 * Detects global grids that stop one column short of closing and builds a closed copy, leaving the
 * source values untouched.
 */
#include "data/globalGridSeam.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

bool grid_is_open_global(const micaps_data4& grid) {
    if (grid.projection != 0 || grid.nx < 2 || grid.ny < 1) return false;
    const double step = std::fabs(grid.lon_step);
    if (!(step > 0)) return false;
    const double span = std::fabs(grid.lon_end - grid.lon_start);
    // Both the longitudes and the column count must agree: 0 to 357.5 by 2.5 gives 357.5 + 2.5 =
    // 360, and 144 columns give 144 * 2.5 = 360.
    return std::fabs(span + step - 360.0) <= 0.01 * step &&
           std::fabs(grid.nx * step - 360.0) <= 0.01 * step;
}

micaps_data4 closed_global_grid(const micaps_data4& grid) {
    if (!grid_is_open_global(grid) || !(grid.lon_step > 0) || !grid.gridPtr()) return grid;
    const size_t nx = static_cast<size_t>(grid.nx), ny = static_cast<size_t>(grid.ny);
    double* values = static_cast<double*>(std::malloc((nx + 1) * ny * sizeof(double)));
    if (!values) return grid;
    const double* source = grid.gridPtr();
    for (size_t r = 0; r < ny; ++r) {
        std::memcpy(values + r * (nx + 1), source + r * nx, nx * sizeof(double));
        values[r * (nx + 1) + nx] = source[r * nx];
    }
    micaps_data4 closed = grid;
    // If the copy did not take the new array, it is still owned here and must be freed.
    if (closed.set_gridPtr(values)->values != values) {
        std::free(values);
        return grid;
    }
    closed.nx = grid.nx + 1;
    closed.lon_end = grid.lon_start + 360.0;
    return closed;
}
