/*
 * Draws one analysed grid field as contour lines, shading and printed values on a flat chart, in a
 * 3D box or on a globe. Traced lines and polygons are first clipped, then placed in view
 * coordinates and recorded in batch lists that Draw replays, or draws directly when a list is
 * absent. Clipping must therefore come before any building. A change of projection, colour scheme
 * or polygon count discards the affected lists and builds them again, while line width and style
 * are applied at each draw. The spacing of printed values is cached per view.
 */
#include "graphics/mGraphicContour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "graphics/mCanvasLabels.h"
#include "graphics/mContourPalette.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicBaseMap.h"
#include "graphics/mGraphicImage2D.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mGlobe.h"

namespace {

void set_color(unsigned int c) {
    float r, g, b;
    mcolor_get_norm_component(c, r, g, b);
    mgral::foregroundColor3f(r, g, b);
}

}  // namespace

// The traced geometry and both grids are copied, while the converter is merely pointed to and must
// outlive this object. Building is left to init in the subclass constructors, because a virtual
// clip_contour called from here would run the base version.
mGraphicContour::mGraphicContour(const micaps_data4& g, const micaps_data4& filled,
                                 const tag_isoline_layer& traced, const tagGraphicContourParam& p,
                                 CoordinateConverter* c)
    : isolines(traced.isolines),
      shades(traced.shades),
      isoline_list(0),
      shade_list(0),
      shade_image(nullptr),
      grid(g),
      filled_grid(filled),
      param(p),
      converter(c),
      shown_shade_count(0),
      line_value_min(0),
      line_value_max(0),
      line_class_count(0),
      label_round(0) {
    reset_legend();
}

mGraphicContour::~mGraphicContour() {
    delete_lists();
    delete shade_image;
    delete missing_image;
}

// A handle of 0 means that no list exists. Resetting both keeps a later call from deleting them
// twice and lets Draw see that they are gone.
void mGraphicContour::delete_lists() {
    if (isoline_list) mgral::deleteBatchLists(isoline_list, 1);
    if (shade_list) mgral::deleteBatchLists(shade_list, 1);
    isoline_list = shade_list = 0;
}

// The builders read the clipped lists, so clipping comes first. The count of shown polygons starts
// at all of them. Shading is prepared in one form only, polygons or raster image, and not at all
// with scheme 0.
void mGraphicContour::init() {
    clip_contour();
    shown_shade_count = static_cast<unsigned int>(clipped_shades.size());
    if (!clipped_isolines.empty()) create_isoline_list();
    if (param.shade_scheme != 0) {
        if (param.shade_vector) {
            if (!clipped_shades.empty()) create_shade_isoline_list();
        } else {
            createFilledContourImage();
        }
    }
}

void mGraphicContour::clip_contour() {
    // The traced lists are copied, not moved, so that clipping can start again from the full
    // geometry.
    clipped_isolines = isolines;
    clipped_shades = shades;
}

std::string mGraphicContour::name() const { return grid.description; }
unsigned int mGraphicContour::color() const { return contour_raw_color(param); }
void mGraphicContour::OnDimensionChanged() { OnProjChange(); }

// On the globe, coordinates of a converter of kind 3 are first turned back into longitude and
// latitude, then put on the sphere; other coordinates are taken as degrees already. The two flat
// views go through the converter, and the box flips y. In those views out is written even when
// placing fails, so callers must test the result before using the point.
bool mGraphicContour::place_point(double x, double y, bool above, tag_mpoint* out) {
    if (dimension == GRAPHICS_3D_SPHERE) {
        float lon = static_cast<float>(x), lat = static_cast<float>(y);
        if (converter && converter->kind == 3 &&
            project_image2world(converter->source_handle(), lon, lat, 0, static_cast<float>(x),
                                static_cast<float>(y)) != 0)
            return false;
        float r = sphere_radius * (above ? 1.01f : 1.0f);
        geographic2cardisian(r, lon, lat, &out->x, &out->y, &out->z);
        return true;
    }
    float X = 0, Y = 0;
    bool placed =
        !converter || converter->convert(static_cast<float>(x), static_cast<float>(y), &X, &Y);
    out->x = X;
    out->y = dimension == GRAPHICS_3D_CUBE ? -Y : Y;
    out->z = 0.0f;
    return placed;
}

// Any earlier list must be deleted before this call, since the handle is overwritten. Resetting
// label_round marks the placed labels as belonging to no round. If no list can be made the handle
// stays 0 and Draw issues the lines directly.
void mGraphicContour::create_isoline_list() {
    label_round = 0;
    mCanvasLabels::restart();
    isoline_list = mgral::newBatchList();
    if (isoline_list) {
        drawIsoline();
        mgral::endBatchList();
    }
}

// Rebuilds from the clipped lists as they stand, without clipping again; a caller whose seam has
// moved must run clip_contour first.
void mGraphicContour::GenBatchList() {
    values_thinned_for = mThinningView();  // placed anew: the projection may have changed
    delete_lists();
    delete shade_image;
    shade_image = nullptr;
    if (!clipped_isolines.empty()) create_isoline_list();
    if (!clipped_shades.empty()) create_shade_isoline_list();
    if (param.shade_scheme != 0 && !param.shade_vector) createFilledContourImage();
    if (missing_image) missing_image->GenBatchList();
}

// Spreads the value classes over the whole palette. With a lowest line of 0, interval 4, five
// classes and ten palette entries, the value 8 is class 2 and gets entry 2 * 10 / 5 + 0.5, cut to
// 4. The lowest value and class count are those drawIsoline last worked out, so it must set them
// first.
unsigned int mGraphicContour::value_color(double v) const {
    double interval = grid.contour_interval;
    int c = 0;
    // A zero or non-finite interval would make the division or the conversion to int meaningless;
    // class 0 is used instead.
    if (interval > 0 && std::isfinite(interval))
        c = static_cast<int>((v - line_value_min) / interval);
    int n = 0;
    contour_palette(param.line_color_scheme, &n);
    int classes = std::max(1, line_class_count);
    return contour_palette_color(param.line_color_scheme,
                                 static_cast<int>(c * static_cast<double>(n) / classes + 0.5));
}

// Works in two passes when colouring by value: the range of all clipped lines must be known before
// the first line can be given its class. Lines from 0 to 16 at interval 4 give 16 / 4 + 1 = 5
// classes, both ends counted.
void mGraphicContour::drawIsoline() {
    bool by_value = param.line_color_scheme != 0;
    if (by_value && !clipped_isolines.empty()) {
        line_value_min = DBL_MAX;
        line_value_max = -DBL_MAX;
        for (const tag_isoline& l : clipped_isolines) {
            line_value_min = std::min(line_value_min, l.value);
            line_value_max = std::max(line_value_max, l.value);
        }
        double interval = grid.contour_interval;
        // Without an interval there are no value classes: every line takes the first entry.
        line_class_count = interval > 0 && std::isfinite(interval)
                               ? static_cast<int>((line_value_max - line_value_min) / interval) + 1
                               : 1;
    }
    std::vector<tag_mpoint> pts;
    std::vector<unsigned char> placed;
    for (const tag_isoline& l : clipped_isolines) {
        size_t n = l.nodes.size();
        // Both buffers are reused from line to line. If one cannot grow, the lines drawn so far
        // remain and the rest are skipped.
        try {
            pts.resize(n);
            placed.resize(n);
        } catch (const std::bad_alloc&) {
            return;
        }
        if (by_value) set_color(value_color(l.value));
        bool whole = true;
        for (size_t i = 0; i < n; ++i) {
            placed[i] = place_point(l.nodes[i].x, l.nodes[i].y, false, &pts[i]);
            whole = whole && placed[i];
        }
        // Lines below zero get a style of their own, which is reset after each so that it does not
        // carry over to the next line.
        if (l.value < 0) mgral::setLineStyle(1, 2);
        // Type 2 closes the line back to its first point and type 3 leaves it open. A line without
        // nodes counts as whole but draws nothing.
        if (whole && n > 0)
            mgral::drawGeometricObject(l.closed ? 2 : 3, pts.data(), static_cast<int>(n));
        else if (!whole) draw_placed_runs(pts, placed, l.closed);
        if (l.value < 0) mgral::setLineStyle(0, 0);
    }
}

// A line with points the projection cannot place (a pole in Mercator, the far side
// of the globe in the orthographic projection) breaks there: each run of placed
// points is a strip of its own, the last and first runs of a closed line joined.
void mGraphicContour::draw_placed_runs(const std::vector<tag_mpoint>& pts,
                                       const std::vector<unsigned char>& placed, bool closed) {
    const size_t n = pts.size();
    size_t gap = 0;
    while (gap < n && placed[gap]) ++gap;
    // Every point was placed, or there are none, so there is no gap to break at.
    if (gap == n) return;
    // A closed line is walked from just after an unplaced point, so that the run
    // over its end stays one.
    const size_t start = closed ? gap + 1 : 0;
    std::vector<tag_mpoint> run;
    auto flush = [&run]() {
        // A single placed point between two gaps has no segment to draw.
        if (run.size() >= 2)
            mgral::drawGeometricObject(3, run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (size_t k = 0; k < n; ++k) {
        // The index wraps round the end. In a closed line of six points with point 2 unplaced, the
        // walk is 3, 4, 5, 0, 1, 2: the first five form one strip and the gap comes last.
        size_t i = (start + k) % n;
        if (placed[i]) run.push_back(pts[i]);
        else flush();
    }
    // An open line may end on a placed point, so its last run has not been drawn yet.
    flush();
}

// The order is the stacking order: shading, missing cells, lines, labels, then grid values. Depth
// testing is off for the shading and missing cells in the 3D views, so these are painted over what
// is already there, and is turned on again before the lines.
void mGraphicContour::Draw() {
    if (param.shade_scheme != 0) {
        if (!param.shade_vector) {
            if (shade_image) {
                if (dimension != GRAPHICS_2D_PLANE) mgral::enableDepthTest(false);
                shade_image->Draw();
                if (dimension != GRAPHICS_2D_PLANE) mgral::enableDepthTest(true);
            }
        } else if (dimension != GRAPHICS_2D_PLANE) {
            mgral::enableDepthTest(false);
            if (shade_list) {
                mgral::executeBatchList(shade_list);
            } else {
                // Without a list the stored meshes are drawn one by one, each in its own colour.
                for (tagContourShadeMesh& m : shade_meshes) {
                    mgral::foregroundColor4f(m.rgb[0], m.rgb[1], m.rgb[2], 1.0f);
                    mgral::drawGeometricObject(4, m.nodes.data(), static_cast<int>(m.nodes.size()),
                                               m.triangles.data(),
                                               static_cast<int>(m.triangles.size()));
                }
            }
            mgral::enableDepthTest(true);
        } else if (shade_list) {
            mgral::executeBatchList(shade_list);
        } else {
            drawShadedIsoline();
        }
        drawOwnColorbar();
    }
    if (missing_image) {
        if (dimension != GRAPHICS_2D_PLANE) mgral::enableDepthTest(false);
        missing_image->Draw();
        if (dimension != GRAPHICS_2D_PLANE) mgral::enableDepthTest(true);
    }
    if (param.line_width > 0) {
        set_color(contour_draw_color(param));
        // The width found here is put back after the lines, so that this layer does not change the
        // ones drawn after it.
        float width = mgral::getLineWidth();
        mgral::setLineWidth(static_cast<float>(param.line_width));
        if (param.line_style != 0)
            mgral::setLineStyle(1, static_cast<unsigned short>(param.line_style));
        // In the box and on the globe the lines break under every label of the frame.
        const bool broken = dimension != GRAPHICS_2D_PLANE;
        if (broken) mgral::maskLabels(true);
        // Over imagery the lines stand on a halo of the other lightness, drawn under them
        // (lines coloured by value carry their colours in their list).
        if (param.line_color_scheme == 0 && layout && layout->map && layout->map->DrawsImagery()) {
            const unsigned int line = contour_draw_color(param);
            // The extra 2.5 shows as 1.25 on either side of the line. Width and colour are then
            // set back, because the same geometry is drawn a second time on top.
            mgral::setLineWidth(static_cast<float>(param.line_width) + 2.5f);
            if (is_light(line)) mgral::foregroundColor4f(0.1f, 0.1f, 0.1f, 0.7f);
            else mgral::foregroundColor4f(1, 1, 1, 0.7f);
            if (isoline_list) mgral::executeBatchList(isoline_list);
            else drawIsoline();
            mgral::setLineWidth(static_cast<float>(param.line_width));
            set_color(line);
        }
        if (isoline_list) mgral::executeBatchList(isoline_list);
        else drawIsoline();
        if (broken) mgral::maskLabels(false);
        mgral::setLineWidth(width);
        mgral::setLineStyle(0, 0);
        drawLabels();
    }
    if (param.show_grid_value) drawGridField();
}

void mGraphicContour::DrawAlwaysOn() {
    if (param.shade_scheme != 0) drawOwnColorbar();
}

// Prints the values in half the brightness of the line colour. The visible range holds west, east,
// south and north, followed by the longitude and latitude of the view's centre. Rows and columns
// are thinned by the same stride, counted from the grid's first point, and missing values are left
// out.
void mGraphicContour::drawGridField() {
    unsigned int c = contour_draw_color(param);
    float r, g, b;
    mcolor_get_norm_component(c, r, g, b);
    mgral::foregroundColor3f(r * 0.5f, g * 0.5f, b * 0.5f);
    float visible[6];
    const bool found = mThinningView::visible_range(layout, visible);
    if (!found) {
        // With no known range there is no view to thin for, so dynamic content prints nothing;
        // otherwise the whole globe is taken as visible.
        if (apply_dynamic_content) return;
        visible[0] = -180;
        visible[1] = 180;
        visible[2] = -90;
        visible[3] = 90;
    }
    // A flat chart wider than the globe wraps its edges' longitudes past the one at its centre:
    // every longitude is in view.
    if (found && dimension == GRAPHICS_2D_PLANE && std::isfinite(visible[4]) &&
        !posInGeoRange(visible, visible[4], visible[5])) {
        visible[0] = -180;
        visible[1] = 180;
    }
    // Dynamic content aims at about 90 pixels between values, measured from the grid's middle when
    // the view calls for it; otherwise each grid point is a candidate.
    const int s = apply_dynamic_content
                      ? grid_value_stride(visible, found,
                                          static_cast<float>(0.5 * (grid.lon_start + grid.lon_end)),
                                          static_cast<float>(0.5 * (grid.lat_start + grid.lat_end)),
                                          static_cast<float>(grid.lon_step),
                                          static_cast<float>(grid.lat_step), 90)
                      : 1;
    const double* v = grid.gridPtr();
    if (!v) return;
    char text[64];
    for (int row = 0; row < grid.ny; row += s) {
        float lat = static_cast<float>(grid.lat_start + row * grid.lat_step);
        // Latitude is constant along a row, so a row out of view is dropped before its columns are
        // looked at.
        if (lat < visible[2] || lat > visible[3]) continue;
        for (int col = 0; col < grid.nx; col += s) {
            float lon = static_cast<float>(grid.lon_start + col * grid.lon_step);
            if (!posInGeoRange(visible, lon, lat)) continue;
            double value = v[static_cast<size_t>(row) * grid.nx + col];
            if (value == micaps_data4::undef) continue;
            std::snprintf(text, sizeof text, "%.1f", value);
            tag_mpoint p;
            // A point without a place in the projection gets no text; its coordinates would be
            // meaningless.
            if (!place_point(lon, lat, true, &p)) continue;
            if (dimension == GRAPHICS_2D_PLANE) drawString(text, p.x, p.y, 0, 0, 0, 1);
            else if (dimension == GRAPHICS_3D_CUBE)
                drawString3dcube(text, p.x, p.y, 0.01f, 0, 0, 0, 0, 0, 0, 0.5f);
            else drawString3dsphere(text, p.x, p.y, p.z, 0, 0, 0, p.x, p.y, p.z, 0.3f);
        }
    }
}

// The stride is kept until the current view replaces the one it was worked out for. Between such
// changes the other arguments are not looked at, so a caller with a different grid step or spacing
// must first reset values_thinned_for, as GenBatchList does.
int mGraphicContour::grid_value_stride(const float* visible, bool have_range, float grid_lon,
                                       float grid_lat, float dlon, float dlat, double apart) {
    const mThinningView view = mThinningView::current();
    if (!view.replaces(values_thinned_for)) return value_stride;
    float lon = 0, lat = 0;
    mThinningView::spacing_point(visible, have_range, grid_lon, grid_lat, &lon, &lat);
    const int q = mThinningView::step_pixels_sqr(lon, lat, dlon, dlat);
    value_stride = stride_for_step(q, lon, lat, dlon, dlat, apart);
    values_thinned_for = view;
    return value_stride;
}

// Here q is a squared length in pixels. With 90 pixels wanted, q = 8100 or more needs no thinning,
// and q = 900 is a step of 30 pixels, giving 90 / 30 + 0.5, cut to 3.
int mGraphicContour::stride_for_step(int q, float lon, float lat, float dlon, float dlat,
                                     double apart) const {
    if (q >= apart * apart) return 1;
    if (q > 2) return std::max(1, static_cast<int>(apart / std::sqrt(double(q)) + 0.5));
    // A step of about a pixel or less, which whole pixels cannot measure: measured over `apart`
    // steps, never fewer than that many apart.
    const int n = static_cast<int>(apart);
    // With apart = 90, the length of 90 steps is measured at once. If they cover 45 pixels, qn is
    // 2025 and the stride is 90 * 90 / 45 + 0.5, cut to 180, unless the grid is smaller than that.
    const int qn = mThinningView::step_pixels_sqr(lon, lat, n * dlon, n * dlat);
    // A stride as large as both grid dimensions leaves only row 0 and column 0, so this limit
    // prints one value at most. It also serves when even the long distance measures as nothing.
    const int most = std::max({n, grid.nx, grid.ny});
    if (qn < 1) return most;
    const double s = apart * n / std::sqrt(double(qn)) + 0.5;
    return s >= most ? most : std::max(n, static_cast<int>(s));
}

// Compares the new settings with the old and rebuilds only what is stored with them. Turning
// shading off builds and frees nothing, since Draw skips it; turning it on again counts as a
// change of scheme and rebuilds it.
void mGraphicContour::set_contour_graph_param(const tagGraphicContourParam& p) {
    const tagGraphicContourParam old = param;
    param = p;  // the builders read the new settings
    if (p.shade_scheme != 0 &&
        (p.shade_scheme != old.shade_scheme || p.shade_vector != old.shade_vector ||
         p.shade_direct_color != old.shade_direct_color)) {
        if (p.shade_vector) {
            // Polygons take over from the raster image, so the image is freed and the pointer
            // cleared before the new list is built.
            delete shade_image;
            shade_image = nullptr;
            if (shade_list) mgral::deleteBatchLists(shade_list, 1);
            shade_list = 0;
            if (!clipped_shades.empty()) create_shade_isoline_list();
        } else {
            if (shade_list) mgral::deleteBatchLists(shade_list, 1);
            shade_list = 0;
            createFilledContourImage();
        }
    }
    // Line colours chosen by value are recorded inside the list, so a new scheme needs a new list.
    // Other line settings take effect at the next Draw.
    if (p.line_color_scheme != old.line_color_scheme) {
        if (isoline_list) mgral::deleteBatchLists(isoline_list, 1);
        isoline_list = 0;
        if (!clipped_isolines.empty()) create_isoline_list();
    }
}

// Steps the count up and wraps from the last polygon to 1: with five polygons, 5 is followed by 1.
// The old list is dropped and built again after the count has changed, and with no polygons none
// is built.
unsigned int mGraphicContour::IncreShownShadeCount() {
    unsigned int n = static_cast<unsigned int>(clipped_shades.size());
    ++shown_shade_count;
    if (shown_shade_count > n) shown_shade_count = 1;
    if (shade_list) mgral::deleteBatchLists(shade_list, 1);
    shade_list = 0;
    if (n > 0) create_shade_isoline_list();
    return shown_shade_count;
}

// The reverse walk: with five polygons, 1 is followed by 5 and then 4. A count of 0 also goes to
// the full number.
unsigned int mGraphicContour::DecreShownShadeCount() {
    unsigned int n = static_cast<unsigned int>(clipped_shades.size());
    if (shown_shade_count <= 1) shown_shade_count = n;
    else --shown_shade_count;
    if (shade_list) mgral::deleteBatchLists(shade_list, 1);
    shade_list = 0;
    if (n > 0) create_shade_isoline_list();
    return shown_shade_count;
}
