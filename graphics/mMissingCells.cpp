/*
 * Builds an image that tints a grid's missing cells a translucent grey and leaves the others fully
 * transparent. It returns null when the grid has no data, a projection other than 0, a side
 * outside 1 to 8192, or no missing cell. The image is made with new and not kept here, so
 * releasing it falls to the caller.
 */
#include "graphics/mMissingCells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/mGraphicImage2D.h"

namespace {

bool missing(double v) { return v == micaps_data4::undef || !std::isfinite(v); }

}  // namespace

mGraphicImage2D* new_missing_cells_image(const micaps_data4& grid) {
    const double* v = grid.gridPtr();
    if (!v || grid.projection != 0 || grid.nx < 1 || grid.ny < 1 || grid.nx > 8192 ||
        grid.ny > 8192)
        return nullptr;
    const size_t cells = size_t(grid.nx) * size_t(grid.ny);
    if (std::none_of(v, v + cells, missing)) return nullptr;
    std::vector<unsigned char> rgba(cells * 4, 0);
    const bool northward = grid.lat_end > grid.lat_start;
    for (int l = 0; l < grid.ny; ++l) {
        // With 3 rows running southward, image row 0 reads grid row 2.
        const int row = northward ? l : grid.ny - 1 - l;  // image row 0 is the southernmost
        for (int c = 0; c < grid.nx; ++c) {
            if (!missing(v[size_t(row) * grid.nx + c])) continue;
            unsigned char* px = &rgba[(size_t(l) * grid.nx + c) * 4];
            px[0] = px[1] = px[2] = 110;
            px[3] = 80;
        }
    }
    // The cells' outer edges: half a step beyond the outer grid points.
    const double hx = std::fabs(grid.lon_step) / 2, hy = std::fabs(grid.lat_step) / 2;
    // Longitudes 0 to 359 in steps of 1 give edges -0.5 and 359.5; latitudes are cut at the poles.
    const double lon0 = std::min(grid.lon_start, grid.lon_end) - hx,
                 lon1 = std::max(grid.lon_start, grid.lon_end) + hx;
    const double lat0 = std::max(-90.0, std::min(grid.lat_start, grid.lat_end) - hy),
                 lat1 = std::min(90.0, std::max(grid.lat_start, grid.lat_end) + hy);
    return new mGraphicImage2D(1, grid.nx, grid.ny, rgba.data(), float(lon0), float(lon1),
                               float(lat0), float(lat1), true);
}
