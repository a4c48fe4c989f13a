#include "layers/contour/mGraphicLayerGrid.h"

#include <algorithm>
#include <cstdio>

mGraphicLayerGrid::mGraphicLayerGrid(const char* path, micaps_data4 g)
    : mGraphicLayerContour(path), grid(g) {
    converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
}

mGraphicLayerGrid::~mGraphicLayerGrid() {}

void mGraphicLayerGrid::Draw() { DrawContour(255, false); }
void mGraphicLayerGrid::DrawAlwaysOn() { DrawContour(255, true); }
std::string mGraphicLayerGrid::name() const { return grid.description; }

void mGraphicLayerGrid::OnDimensionChanged() {
    if (dimension == GRAPHICS_2D_PLANE) converter.view = 0;
    if (dimension == GRAPHICS_3D_CUBE) converter.view = 1;
    mGraphicLayerContour::OnDimensionChanged();
}

void mGraphicLayerGrid::default_isoline_param(const micaps_data4& g, isoline_analysis_param& ia) {
    fill_unset_isoline_settings(g, ia);
    if (ia.by_range) {
        double F = g.contour_first, I = g.contour_interval, G = g.contour_last;
        if (F - I > std::max(ia.level_begin, ia.level_end) ||
            std::min(ia.level_begin, ia.level_end) > G + I) {
            ia.level_begin = F;
            ia.level_step = I;
            ia.level_end = G;
        }
    }
}

bool mGraphicLayerGrid::contour_grid(ContourGrid& out) {
    if (grid.projection != 0) {
        std::fprintf(stderr,
                     "mGraphicLayerGrid::ComputeIsoline(): the grid is on map projection %d, not "
                     "on longitudes and latitudes.\n",
                     grid.projection);
        return false;
    }
    out.grid = grid;
    out.converter = &converter;
    out.longitudes = true;
    return true;
}

void mGraphicLayerGrid::default_isoline_settings(const micaps_data4& g,
                                                 isoline_analysis_param& ia) const {
    default_isoline_param(g, ia);
}
