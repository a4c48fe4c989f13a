/*
 * Hands a two-dimensional diagram grid to the contour layer by copying it into the grid structure
 * of the analysis. The x axis travels in the longitude fields and the y axis in the latitude
 * fields, so the longitudes flag goes out as false. Drawing itself is left to DrawContour.
 */
#include "layers/contour/mGraphicLayerGeneralGrid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

mGraphicLayerGeneralGrid::mGraphicLayerGeneralGrid(const char* path, micaps_data24 g,
                                                   const CoordinateConverterTlogp* c)
    : mGraphicLayerContour(path), grid(g) {
    if (c) converter = *c;
    // Set after the copy, so a kind brought in by the caller's converter is replaced.
    converter.kind = 2;
}

mGraphicLayerGeneralGrid::~mGraphicLayerGeneralGrid() {}

void mGraphicLayerGeneralGrid::Draw() { DrawContour(drawn_contours(), false); }
void mGraphicLayerGeneralGrid::DrawAlwaysOn() { DrawContour(drawn_contours(), true); }
std::string mGraphicLayerGeneralGrid::name() const { return grid.description; }

// The diagram's grid as a grid of the analysis; its columns are no longitudes.
bool mGraphicLayerGeneralGrid::contour_grid(int, ContourGrid& out) {
    micaps_data4& g = out.grid;
    std::memcpy(g.description, grid.description, sizeof g.description);
    // The copy may cut a longer text before its terminator, so the last byte is forced to zero.
    g.description[sizeof g.description - 1] = 0;
    g.year = grid.year;
    g.month = grid.month;
    g.day = grid.day;
    g.hour = grid.hour;
    g.forecast_hour = grid.forecast_hour;
    g.level = 0;
    g.lon_start = grid.x_start;
    g.lon_step = grid.x_step;
    g.lon_end = grid.x_end;
    g.lat_start = grid.y_start;
    g.lat_step = grid.y_step;
    g.lat_end = grid.y_end;
    g.nx = grid.nx;
    g.ny = grid.ny;
    g.contour_interval = grid.contour_interval;
    g.contour_first = grid.contour_first;
    g.contour_last = grid.contour_last;
    g.projection = grid.projection;
    g.bold_value = grid.bold_value;
    // One factor is widened first so the product is not formed in int; an empty grid gives 0 and
    // no values are set.
    size_t n = grid.nx > 0 && grid.ny > 0 ? static_cast<size_t>(grid.nx) * grid.ny : 0;
    if (n && grid.gridPtr()) {
        double* values = static_cast<double*>(std::malloc(n * sizeof(double)));
        if (!values) {
            std::fprintf(stderr,
                         "mGraphicLayerGeneralGrid::ComputeIsoline: memory allocation error\n");
            return false;
        }
        std::memcpy(values, grid.gridPtr(), n * sizeof(double));
        g.set_gridPtr(values);
    }
    // Points into this layer, which must outlive any use of out.
    out.converter = &converter;
    out.longitudes = false;
    return true;
}
