/*
 * Contours a projected model grid in units of its own columns and rows and leaves the placing on
 * the map to a converter that holds a handle to the grid's projection. The constructor picks the
 * projection and gets the handle, contour_grid refuses the grid if either is lacking, and the
 * destructor gives the handle back. Contours built on the converter must not outlive that handle.
 */
#include "layers/contour/mGraphicLayerPreprojectedGrid.h"

#include <cstdio>
#include <string>

#include "graphics/mGraphicContour.h"
#include "map/core/mMapProjection.h"

namespace {

// The PROJ definition (kilometres) of a Lambert conformal grid on its own earth.
std::string lambert_definition(const micaps_data4& g) {
    const tagGridProjection& p = g.projection_param;
    char earth[96] = "+ellps=WGS84";
    // Two different axes give an ellipsoid, a major axis alone or two equal ones a sphere, and no
    // major axis WGS84. PROJ reads these lengths in metres even with +units=km.
    if (p.earth_major > 0 && p.earth_minor > 0 && p.earth_major != p.earth_minor)
        std::snprintf(earth, sizeof earth, "+a=%.3f +b=%.3f", p.earth_major, p.earth_minor);
    else if (p.earth_major > 0) std::snprintf(earth, sizeof earth, "+R=%.3f", p.earth_major);
    char text[256];
    // lon_end and lat_end serve here as the projection's origin, not as the end of the grid.
    std::snprintf(text, sizeof text,
                  "+proj=lcc %s +lon_0=%.6f +lat_0=%.6f +lat_1=%.6f +lat_2=%.6f +units=km", earth,
                  g.lon_end, g.lat_end, p.standard_parallel1, p.standard_parallel2);
    return text;
}

}  // namespace

mGraphicLayerPreprojectedGrid::mGraphicLayerPreprojectedGrid(const char* path, micaps_data4 g)
    : mGraphicLayerContour(path), grid(g) {
    converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
    // Another code leaves projection_type as constructed, and contour_grid turns the grid away
    // when that is 0.
    if (grid.projection == 20) {
        converter.projection_type = grid.lat_start > 0 ? 3 : 4;
        converter.source = GetMP(converter.projection_type, 0, 0, static_cast<float>(grid.lon_end),
                                 static_cast<float>(grid.lat_end), 1.0f);
    } else if (grid.projection == 30) {
        converter.projection_type = 1;
        converter.source = GetMPFromDefinition(lambert_definition(grid).c_str());
    }
}

mGraphicLayerPreprojectedGrid::~mGraphicLayerPreprojectedGrid() {
    // Components convert through the source handle: they go before it.
    for (mContourData& e : contours) {
        delete e.contour;
        // The base destructor runs after this one and must not meet freed pointers.
        e.contour = nullptr;
    }
    ReleaseMP(converter.source);
}

void mGraphicLayerPreprojectedGrid::Draw() { DrawContour(drawn_contours(), false); }
void mGraphicLayerPreprojectedGrid::DrawAlwaysOn() { DrawContour(drawn_contours(), true); }
std::string mGraphicLayerPreprojectedGrid::name() const { return grid.description; }

void mGraphicLayerPreprojectedGrid::OnDimensionChanged() {
    if (dimension == GRAPHICS_2D_PLANE) converter.view = 0;
    if (dimension == GRAPHICS_3D_CUBE) converter.view = 1;
    mGraphicLayerContour::OnDimensionChanged();
}

bool mGraphicLayerPreprojectedGrid::contour_grid(int, ContourGrid& out) {
    if (converter.projection_type == 0) {
        std::fprintf(stderr,
                     "mGraphicLayerPreprojectedGrid::ComputeIsoline(): map projection %d of the "
                     "grid is not supported.\n",
                     grid.projection);
        return false;
    }
    if (converter.source < 0) {
        std::fprintf(stderr,
                     "mGraphicLayerPreprojectedGrid::ComputeIsoline(): no projection handle for "
                     "the grid.\n");
        return false;
    }
    out.grid = grid;
    out.converter = &converter;
    out.longitudes = false;
    return true;
}

// Grid index space; the component turns it into kilometres.
void mGraphicLayerPreprojectedGrid::default_isoline_settings(const micaps_data4& g,
                                                             isoline_analysis_param& ia) const {
    // Settings already initialised are kept whole. Otherwise the area is the index range: 101
    // columns give 0 to 100 in steps of 1.
    if (ia.initialised) return;
    ia.initialised = true;
    ia.lon_start = 0;
    ia.lon_end = g.nx - 1;
    ia.lat_start = 0;
    ia.lat_end = g.ny - 1;
    ia.lon_step = 1;
    ia.lat_step = 1;
    ia.by_range = true;
    ia.level_begin = g.contour_first;
    ia.level_step = g.contour_interval;
    ia.level_end = g.contour_last;
    ia.levels.clear();
}
