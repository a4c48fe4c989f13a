/*
 * Feeds a longitude-latitude grid to the contour layer together with a converter for the current
 * view. fit_carried_settings replaces an area this grid cannot cover, and default_isoline_param
 * fills what is unset and swaps a level range that misses the grid for the grid's own.
 * contour_grid hands over grid and converter, or refuses a grid on a map projection.
 */
#include "layers/contour/mGraphicLayerGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "graphics/mDescriptionUnit.h"

mGraphicLayerGrid::mGraphicLayerGrid(const char* path, micaps_data4 g)
    : mGraphicLayerContour(path), grid(g) {
    // A globe starts with view 1 here, while OnDimensionChanged leaves the view as it was.
    converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
    unit = unit_in_description(grid.description);
}

mGraphicLayerGrid::~mGraphicLayerGrid() {}

void mGraphicLayerGrid::Draw() { DrawContour(drawn_contours(), false); }
void mGraphicLayerGrid::DrawAlwaysOn() { DrawContour(drawn_contours(), true); }
std::string mGraphicLayerGrid::name() const { return grid.description; }

tagPageTitle mGraphicLayerGrid::page_title() const {
    return {page_title_element(grid.description,
                               page_title_word("Grid", "\xb8\xf1\xb5\xe3\xca\xfd\xbe\xdd")),
            page_title_detail_from_base(isobaric_level_text(grid.level), grid.year, grid.month,
                                        grid.day, grid.hour, grid.forecast_hour)};
}

void mGraphicLayerGrid::OnDimensionChanged() {
    if (dimension == GRAPHICS_2D_PLANE) converter.view = 0;
    if (dimension == GRAPHICS_3D_CUBE) converter.view = 1;
    // The view is set first, so work done by the base handler already converts with it.
    mGraphicLayerContour::OnDimensionChanged();
}

namespace {

// The area of the settings lies inside the grid, runs its way and is no finer: the tracer can
// take it from this grid (settings carried over from a grid of another area may not).
bool area_fits_grid(const micaps_data4& g, const isoline_analysis_param& ia) {
    // s turns a north-to-south grid round so that one set of comparisons serves both directions. A
    // grid from 60 to 10 by -2.5 gives s = -1, and an area from 50 to 20 passes as -60 <= -50 and
    // -20 <= -10.
    const double tol = 1e-6, s = g.lat_step > 0 ? 1 : -1;
    return g.lon_step > 0 && g.lat_step != 0 && ia.lon_step > 0 &&
           g.lon_start <= ia.lon_start + tol && ia.lon_end <= g.lon_end + tol &&
           s * g.lat_start <= s * ia.lat_start + tol && s * ia.lat_end <= s * g.lat_end + tol &&
           g.lon_step <= ia.lon_step + tol && s * g.lat_step <= s * ia.lat_step + tol;
}

// Some level from begin to end lies within the grid's values (true for a grid without any).
bool levels_meet_values(const micaps_data4& g, double begin, double end) {
    const double* v = g.gridPtr();
    if (!v || g.nx <= 0 || g.ny <= 0) return true;
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (size_t i = 0, n = size_t(g.nx) * size_t(g.ny); i < n; ++i)
        if (v[i] != micaps_data4::undef && std::isfinite(v[i])) {
            low = std::min(low, v[i]);
            high = std::max(high, v[i]);
        }
    // With no usable value low stays above high and the answer is true. Otherwise the two
    // intervals must overlap; min and max allow for a range given from high to low.
    return !(low <= high) || (std::min(begin, end) <= high && std::max(begin, end) >= low);
}

}  // namespace

void mGraphicLayerGrid::default_isoline_param(const micaps_data4& g, isoline_analysis_param& ia) {
    fill_unset_isoline_settings(g, ia);
    if (ia.by_range) {
        double F = g.contour_first, I = g.contour_interval, G = g.contour_last;
        // One interval of slack is allowed: with first 500 and interval 4, a range ending at 497
        // passes this test since 496 is not above it, while one ending at 490 is replaced.
        if (F - I > std::max(ia.level_begin, ia.level_end) ||
            std::min(ia.level_begin, ia.level_end) > G + I ||
            !levels_meet_values(g, ia.level_begin, ia.level_end)) {
            ia.level_begin = F;
            ia.level_step = I;
            ia.level_end = G;
        }
    }
}

bool mGraphicLayerGrid::contour_grid(int, ContourGrid& out) {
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

void mGraphicLayerGrid::fit_carried_settings(isoline_analysis_param& ia) const {
    if (ia.initialised && !area_fits_grid(grid, ia)) take_grid_area(grid, ia);
}

void mGraphicLayerGrid::default_isoline_settings(const micaps_data4& g,
                                                 isoline_analysis_param& ia) const {
    default_isoline_param(g, ia);
}
