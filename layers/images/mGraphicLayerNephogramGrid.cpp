#include "layers/images/mGraphicLayerNephogramGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/images/mNephogramPixels.h"

mGraphicLayerNephogramGrid::mGraphicLayerNephogramGrid(const char* path, const micaps_data4& g)
    : mGraphicLayerNephogram(path), source_kind(4), grid(g) {
    param = tagGraphicNephogramParam(PALETTE_THEME_VALUED, 0);
    create_tex_image();
}

mGraphicLayerNephogramGrid::~mGraphicLayerNephogramGrid() {}

void mGraphicLayerNephogramGrid::Draw() { draw_picture(); }

std::string mGraphicLayerNephogramGrid::name() const {
    return std::string(grid.description, strnlen(grid.description, sizeof grid.description));
}

void mGraphicLayerNephogramGrid::create_tex_image() {
    const double* values = grid.gridPtr();
    // The header's column count, not a count of longitude steps: a step of 0 or
    // below never ends, and rounding could count more columns than the grid has.
    const int columns = grid.nx, rows = grid.ny;
    if (!values || columns <= 0 || rows <= 0) return;
    if (!select_palette()) return;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, columns, rows)) {
        std::fprintf(stderr, "mGraphicLayerNephogramGrid::create_tex_image(): memory allocation error.\n");
        return;
    }
    const bool valued = param.family == PALETTE_THEME_VALUED;
    double lo = 0, hi = 0;
    bool any = false;
    const size_t n = static_cast<size_t>(columns) * rows;
    if (!valued) {
        for (size_t i = 0; i < n; ++i) {
            double v = values[i];
            if (v == micaps_data4::undef) continue;
            if (!any || v < lo) lo = v;
            if (!any || v > hi) hi = v;
            any = true;
        }
    }
    const bool north_up = grid.lat_end > grid.lat_start;
    for (int j = 0; j < rows; ++j) {
        const double* row = values + static_cast<size_t>(north_up ? j : rows - 1 - j) * columns;
        for (int k = 0; k < columns; ++k) {
            size_t at = static_cast<size_t>(j) * columns + k;
            double v = row[k];
            if (v == micaps_data4::undef) continue;  // stays (0, 0, 0, 0)
            if (valued)
                nephogram_put(rgba, at, nephogram_valued_colour(v));
            else
                nephogram_put_entry(rgba, at, nephogram_scaled_index(v, lo, hi));
        }
    }
    float south = static_cast<float>(std::min(grid.lat_start, grid.lat_end));
    float north = static_cast<float>(std::max(grid.lat_start, grid.lat_end));
    set_picture(1, columns, rows, rgba, static_cast<float>(grid.lon_start),
                static_cast<float>(grid.lon_end), south, north);
}
