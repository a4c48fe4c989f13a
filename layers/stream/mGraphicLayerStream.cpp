/*
 * Turns a wind grid into streamlines, barbs, arrows or particles for the plane, the box, the globe
 * or a diagram. Draw branches on the graphics type: streamlines and particles share one trace,
 * redone when the visible range has moved far enough, while barbs and arrows are thinned to the
 * view and sampled straight from the grid. Both paths send their points through place, which
 * depends on the dimension and the current converter. Batch lists and the particle set hold placed
 * coordinates, so a change of projection, dimension or toolkit has to drop them. The traced
 * streamlines stay in longitude and latitude and can be recorded again without a new trace.
 */
#include "layers/stream/mGraphicLayerStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "analysis/do_isoline_analysis.h"
#include "analysis/grid_diagnostics.h"
#include "analysis/tlogp_thermo.h"
#include "graphics/layerTypes.h"
#include "graphics/layoutManager.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mColorTables.h"
#include "util/mGlobe.h"

namespace {

// Ordered as streamline_range. compute_streamline compares the first four numbers exactly with
// these to decide that nothing has to be cut out of the grid.
const float kWholeGlobe[6] = {0, 360, -90, 90, 180, 0};
const double kPi = 3.14159265358979323846;

// Splits 0xAARRGGBB into fractions with alpha passed last: 0xffff0000 becomes 1, 0, 0, 1.
void set_color(unsigned int argb) {
    mgral::foregroundColor4f(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
                             (argb & 0xff) / 255.0f, ((argb >> 24) & 0xff) / 255.0f);
}

}  // namespace

mGraphicLayerStream::mGraphicLayerStream(const char* path, const micaps_data11& w,
                                         const CoordinateConverterTlogp* diagram)
    : mGraphicLayerContour(path),
      wind(w),
      streamline_list(0),
      barb_list(0),
      particles_added(false) {
    // The index is held for the life of the layer and given back in the destructor. A negative
    // index means there is no automatic colour, and then param.color is what is drawn.
    param.color_index = assign_contour_color();
    param.color = param.color_index < 0 ? 0xff000000u : MCOLOR_ISOLINE[param.color_index];
    param.line_width = 1;
    param.line_style = 0;
    param.graphics_type = 1;
    param.density = 2;
    param.skip = 1;
    param.velocity_threshold = 0;
    param.contour_selector = 0;
    param.show_colorbar = true;
    std::memcpy(streamline_range, kWholeGlobe, sizeof streamline_range);
    // The view is 0 for the plane and 1 for the box and the globe alike; OnDimensionChanged later
    // keeps it in step.
    map_converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
    // The pointer aims at a member of this same object, and other methods compare it with the
    // address of map_converter or diagram_converter to tell a map from a diagram.
    current_converter = &map_converter;
    if (diagram) {
        diagram_converter = *diagram;
        current_converter = &diagram_converter;
    }
}

mGraphicLayerStream::~mGraphicLayerStream() {
    delete_streamline_list();
    delete_barb_list();
    release_contour_color(param.color_index);
    discard_particles();
    if (particles_added) mgral::particleSystemRemove(PARTICLE_SYSTEM_WIND_STREAMLINE, id);
}

std::string mGraphicLayerStream::name() const { return wind.description; }

tagPageTitle mGraphicLayerStream::page_title() const {
    return {page_title_element(wind.description, page_title_word("Wind", "\xb7\xe7\xb3\xa1")),
            page_title_detail_from_base(isobaric_level_text(wind.level), wind.year, wind.month,
                                        wind.day, wind.hour, wind.forecast_hour)};
}

void mGraphicLayerStream::set_param(const tagGraphicLayerStreamParam& next) {
    tagGraphicLayerStreamParam p = next;
    // Has to run while param still holds the old index and colour, since the call is given both
    // the old pair and the new one.
    settle_contour_color(param.color_index, param.color, p.color_index, p.color);
    param = p;
}
bool mGraphicLayerStream::do_particles_rendering() const { return param.graphics_type == 3; }

unsigned int mGraphicLayerStream::color() const {
    // Particles are coloured by speed class in add_trajectory, so there is no single layer colour
    // to report.
    if (param.graphics_type == 3) return 0;
    return param.color_index < 0 ? param.color : MCOLOR_ISOLINE[param.color_index];
}

unsigned int mGraphicLayerStream::drawing_color() const {
    if (param.color_index < 0) return param.color;
    unsigned int c = MCOLOR_ISOLINE[param.color_index];
    // A table entry of 0 follows the theme, becoming opaque black when theme is nonzero and opaque
    // white when it is 0. color() returns the 0 as it stands.
    if (c == 0) c = theme != 0 ? 0xff000000u : 0xffffffffu;
    return c;
}

void mGraphicLayerStream::delete_streamline_list() {
    if (streamline_list) mgral::deleteBatchLists(streamline_list, 1);
    // Zeroing the number makes a second call harmless and tells Draw that no list exists.
    streamline_list = 0;
}

void mGraphicLayerStream::delete_barb_list() {
    if (barb_list) mgral::deleteBatchLists(barb_list, 1);
    barb_list = 0;
}

// Collects what decides whether recorded barbs can be replayed. The grid is identified by the
// address of its u array, not by its values, and the projection is not part of the state, which is
// why OnProjChange deletes the list itself.
mGraphicLayerStream::BarbState mGraphicLayerStream::barb_state() const {
    BarbState s;
    s.scale = scale;
    s.skip = param.skip;
    s.graphics_type = param.graphics_type;
    s.dimension = int(dimension);
    s.velocity_threshold = param.velocity_threshold;
    s.u = wind.gridPtrU();
    return s;
}

bool mGraphicLayerStream::record_barbs = true;

void mGraphicLayerStream::draw_barbs() {
    if (current_converter != &map_converter || !record_barbs) {
        draw_samples();
        return;
    }
    const BarbState now = barb_state();
    // The list number is tested as well as the state, because delete_barb_list leaves
    // recorded_barbs untouched and an equal state alone does not prove that a list exists.
    if (!barb_list || !(now == recorded_barbs)) {
        delete_barb_list();
        barb_list = mgral::newBatchList();
        if (barb_list) {
            mgral::keepSymbolsInBatchList();
            draw_samples();
            mgral::endBatchList();
            // Noted only after a list was really recorded; when newBatchList gives 0, the samples
            // are drawn directly and the next frame tries again.
            recorded_barbs = now;
        }
    }
    if (barb_list) mgral::executeBatchList(barb_list);
    else draw_samples();
}

// Overwrites streamline_list without freeing it, so callers delete the old list first. If it stays
// 0, Draw falls back on draw_streamline.
void mGraphicLayerStream::create_streamline_list() {
    if (streamlines.lines.empty()) return;
    streamline_list = mgral::newBatchList();
    if (streamline_list) {
        draw_streamline();
        mgral::endBatchList();
    }
}

bool mGraphicLayerStream::ComputeStreamline(int density) {
    param.density = density;
    bool ok = compute_streamline();
    // A failed trace leaves the earlier list in place, so the picture does not vanish.
    if (ok) {
        delete_streamline_list();
        create_streamline_list();
    }
    return ok;
}

int mGraphicLayerStream::tracer_density() const {
    float w = computeWorldDistance(streamline_range[4], streamline_range[5], 20);
    double d = param.density;
    // Zooming in shrinks w and so raises the density. With density 2 and a 2.5 degree grid, 20
    // pixels spanning 5 degrees give 2 x 2.5 / 5 = 1, and 20 pixels spanning 1 degree give 5. If w
    // is unusable, the density setting itself is taken.
    if (std::isfinite(w) && w > 0) d = std::trunc(param.density * wind.lon_step / w + 0.5);
    // Written as a negation so that a NaN also becomes 1.
    if (!(d >= 1)) d = 1;
    return static_cast<int>(std::min(d, 10.0));
}

// Traces either the full grid or, with dynamic content and a limited range, a copy of just the
// rows and columns inside streamline_range. The result lands in streamlines through the builder;
// the caller sets the range beforehand and renews the list afterwards.
bool mGraphicLayerStream::compute_streamline() {
    strmStreamlineBuilder builder(&streamlines);
    streamline_analysis_gx tracer(&builder);
    const int density = tracer_density();
    const int nx = wind.nx, ny = wind.ny;
    double* u = wind.gridPtrU();
    double* v = wind.gridPtrV();
    bool ok = false;
    const float* r = streamline_range;
    bool whole = r[0] == 0 && r[1] == 360 && r[2] == -90 && r[3] == 90;
    // Steps must be positive, because the cut below walks north and east by adding them; the
    // negated tests also reject NaN.
    if (!u || !v || nx < 1 || ny < 1 || !(wind.lon_step > 0) || !(wind.lat_step > 0)) {
        ok = false;
    } else if (apply_dynamic_content && !whole) {
        double lo = r[0], hi = r[1];
        const double dlon = wind.lon_step;
        // One step is added because a global grid usually stops one column short: 0 to 357.5 by
        // 2.5 spans 357.5, and with the step 360.
        bool global = std::fabs(wind.lon_end - wind.lon_start + dlon) >= 360;
        // Range ends west of the first column are moved once round the globe. For a grid from 0
        // and a range of -30 to 40, lo becomes 330 while hi stays 40, and lo > hi then marks a
        // range that crosses the grid's seam.
        if (global && wind.lon_start > lo) lo += 360;
        if (global && wind.lon_start > hi) hi += 360;
        // t ends as the longitude of the first column kept and is passed to the tracer as the
        // start of the cut grid.
        float t = static_cast<float>(wind.lon_start);
        int k0 = 0;
        while (t < lo && t <= wind.lon_end && k0 < nx) {
            t += static_cast<float>(dlon);
            ++k0;
        }
        std::vector<int> columns;
        // Across the seam the eastern columns come first and those from the grid's start follow.
        // In the example above, 330 to 357.5 is followed by 0 to 40, which the tracer sees as one
        // even run from 330 past 360.
        if (lo > hi) {
            for (int k = k0; k < nx; ++k) columns.push_back(k);
            for (int k = 0; k < nx && wind.lon_start + k * dlon <= hi; ++k) columns.push_back(k);
        } else {
            for (int k = k0; k < nx; ++k) {
                double lon = wind.lon_start + k * dlon;
                // The small slack keeps the last column when rounding puts its computed longitude
                // a hair above lon_end.
                if (lon > wind.lon_end + 1e-6 || lon > hi) break;
                columns.push_back(k);
            }
        }
        int r0 = 0;
        while (r0 < ny - 1 && wind.lat_start + r0 * wind.lat_step < r[2]) ++r0;
        std::vector<int> rows;
        for (int j = r0; j < ny; ++j) {
            double lat = wind.lat_start + j * wind.lat_step;
            if (lat > r[3] || lat > wind.lat_end + 1e-6) break;
            rows.push_back(j);
        }
        // When no grid point falls inside the range, ok stays false and this counts as a failed
        // trace.
        if (!columns.empty() && !rows.empty()) {
            const int cx = static_cast<int>(columns.size()), cy = static_cast<int>(rows.size());
            std::vector<double> su(static_cast<size_t>(cx) * cy), sv(su.size());
            for (int j = 0; j < cy; ++j)
                for (int i = 0; i < cx; ++i) {
                    size_t from = static_cast<size_t>(rows[j]) * nx + columns[i] % nx;
                    su[static_cast<size_t>(j) * cx + i] = u[from];
                    sv[static_cast<size_t>(j) * cx + i] = v[from];
                }
            ok = tracer.create_streamline(su.data(), sv.data(), cx, cy, t,
                                          wind.lat_start + rows[0] * wind.lat_step, dlon,
                                          wind.lat_step, micaps_data11::undef, density);
        }
    } else {
        ok = tracer.create_streamline(u, v, nx, ny, wind.lon_start, wind.lat_start, wind.lon_step,
                                      wind.lat_step, micaps_data11::undef, density);
    }
    // Set on failure too, otherwise Draw would repeat a failing trace every frame; the next
    // attempt waits until the range has moved.
    streamlines_traced = true;
    if (!ok) std::fprintf(stderr, "streamline analysis fails.\n");
    return ok;
}

bool mGraphicLayerStream::place(float lon, float lat, float* x, float* y, float* z) {
    *z = 0;
    // On the globe the position follows from the sphere radius alone, so this comes before any use
    // of a converter.
    if (dimension == GRAPHICS_3D_SPHERE) {
        geographic2cardisian(sphere_radius, lon, lat, x, y, z);
        return true;
    }
    if (current_converter == &map_converter) {
        float X = 0, Y = 0;
        if (project_world2image(map_converter.projection_handle(), X, Y, 1, lon, lat) != 0)
            return false;
        *x = X;
        *y = dimension == GRAPHICS_3D_CUBE ? -Y : Y;
        // A projection can report success and still give an infinite or undefined position, so the
        // result is checked as well.
        return std::isfinite(X) && std::isfinite(Y);
    }
    current_converter->convert(lon, lat, x, y);
    return std::isfinite(*x) && std::isfinite(*y);
}

// Emits geometry only and sets no colour or width, so the same code serves direct drawing and
// recording. A line none of whose points can be placed is skipped.
void mGraphicLayerStream::draw_streamline() {
    std::vector<tag_mpoint> strip;
    for (const tagSTREAMLINE& line : streamlines.lines) {
        strip.clear();
        for (const tagSTREAMLINE_POINT& p : line.points) {
            tag_mpoint q;
            if (place(static_cast<float>(p.x), static_cast<float>(p.y), &q.x, &q.y, &q.z))
                strip.push_back(q);
        }
        if (!strip.empty())
            mgral::drawGeometricObject(3, strip.data(), static_cast<int>(strip.size()));
    }
    // Arrowhead lengths are divided by this: at scale 2 a 10 unit wing on the plane becomes 5. A
    // scale of zero or less counts as 1 to keep the division valid.
    const float s = scale > 0 ? scale : 1.0f;
    for (const tagSTREAMLINE_ARROW& a : streamlines.arrows) {
        // Filled as wing, tip, wing (w * 2 gives 0 and 2, the tip is 1), so one three-point line
        // draws both strokes through the tip.
        tag_mpoint head[3];
        if (dimension == GRAPHICS_3D_SPHERE) {
            // Wings in longitude and latitude, so they lie on the globe at the tip.
            double dir = std::atan2(a.y2 - a.y1, a.x2 - a.x1);
            // An arc on the sphere turned into degrees: with scale and radius 1, 0.01 radians is
            // about 0.57 degrees.
            double L = 0.01 / s / (sphere_radius > 0 ? sphere_radius : 1.0) * 180.0 / kPi;
            // A degree of longitude shrinks with the cosine of latitude, so the longitude offset
            // is divided by it; at 60 degrees it doubles. The floor of 0.01 keeps the wings finite
            // at the poles.
            double coslat = std::max(0.01, std::cos(a.y2 * kPi / 180.0));
            for (int w = 0; w < 2; ++w) {
                double b = dir + (w == 0 ? 150.0 : -150.0) * kPi / 180.0;
                float lon = static_cast<float>(a.x2 + L * std::cos(b) / coslat);
                float lat = static_cast<float>(a.y2 + L * std::sin(b));
                place(lon, lat, &head[w * 2].x, &head[w * 2].y, &head[w * 2].z);
            }
            place(static_cast<float>(a.x2), static_cast<float>(a.y2), &head[1].x, &head[1].y,
                  &head[1].z);
        } else {
            tag_mpoint from;
            if (!place(static_cast<float>(a.x1), static_cast<float>(a.y1), &from.x, &from.y,
                       &from.z) ||
                !place(static_cast<float>(a.x2), static_cast<float>(a.y2), &head[1].x, &head[1].y,
                       &head[1].z))
                continue;
            // The direction is taken from the placed points, so the head follows the shaft as
            // drawn, whatever the projection does to angles.
            double dir = std::atan2(head[1].y - from.y, head[1].x - from.x);
            double L = (dimension == GRAPHICS_2D_PLANE ? 10.0 : 0.01) / s;
            for (int w = 0; w < 2; ++w) {
                // Turning 150 degrees either way from the direction of flow puts each wing 30
                // degrees off the shaft, pointing backwards.
                double b = dir + (w == 0 ? 150.0 : -150.0) * kPi / 180.0;
                head[w * 2].x = static_cast<float>(head[1].x + L * std::cos(b));
                head[w * 2].y = static_cast<float>(head[1].y + L * std::sin(b));
                head[w * 2].z = head[1].z;
            }
        }
        mgral::drawGeometricObject(3, head, 3);
    }
}

// With n 12 and skip 4 the result is 0, 4, 8 and then 11, since the remaining gap of 3 reaches
// half a step (2). With n 10 the gap from 8 to 9 is only 1 and nothing is added. A skip below 1
// counts as 1, and n of 0 gives an empty list.
std::vector<int> mGraphicLayerStream::sample_indices(int n, int skip, bool periodic) {
    std::vector<int> at;
    skip = std::max(1, skip);
    for (int i = 0; i < n; i += skip) at.push_back(i);
    // The edge row or column is drawn too, unless the last sample lies within half a step of
    // it; a grid round the globe has no edge.
    if (!periodic && !at.empty() && at.back() != n - 1 && n - 1 - at.back() >= (skip + 1) / 2)
        at.push_back(n - 1);
    return at;
}

void mGraphicLayerStream::diagram_skips(int* column_skip, int* row_skip) {
    // Barbs of a diagram stand about 30 pixels apart along a row and 20 between rows.
    float x0, y0, x1, y1;
    diagram_converter.convert(0, 0, &x0, &y0);
    diagram_converter.convert(1, 0, &x1, &y1);
    // One pair of columns stands for all of them. Columns 12 pixels apart give ceil(30 / 12) = 3,
    // so barbs stand 36 pixels apart; a zero or infinite distance falls back to 1.
    const float dx = std::fabs(x1 - x0);
    *column_skip = dx > 0 && std::isfinite(dx) ? std::max(1, int(std::ceil(30 / dx))) : 1;
    // Rows may be unevenly spaced on the canvas, so the narrowest gap between neighbours decides
    // for the whole diagram.
    float gap = 0;
    for (int r = 0; r + 1 < wind.ny; ++r) {
        diagram_converter.convert(0, float(r), &x0, &y0);
        diagram_converter.convert(0, float(r + 1), &x1, &y1);
        const float d = std::fabs(y1 - y0);
        if (std::isfinite(d) && (r == 0 || d < gap)) gap = d;
    }
    *row_skip = gap > 0 ? std::max(1, int(std::ceil(20 / gap))) : 1;
}

// The distance is squared, hence the comparison with m * m. For m 60, a d of 400 means 20 pixels
// per grid step and a skip of 3; from 3600 up every point is drawn, and below 1 the skip is m
// itself.
int mGraphicLayerStream::skip_for_distance(int d, int m) {
    if (d < 1) return m;
    if (d >= m * m) return 1;
    return static_cast<int>(std::trunc(m / std::sqrt(static_cast<double>(d)) + 0.5));
}

bool mGraphicLayerStream::visible_range(float* r) const {
    return mThinningView::visible_range(layout, r);
}

bool mGraphicLayerStream::range_moved(const float* r, const float* v) {
    float slon = r[1] - r[0], slat = r[3] - r[2];
    // A traced range without a positive span cannot be measured against, so it counts as moved.
    if (!(slon > 0) || !(slat > 0)) return true;
    if (std::fabs(r[0] - v[0]) / slon > 0.25f || std::fabs(r[1] - v[1]) / slon > 0.25f ||
        std::fabs(r[2] - v[2]) / slat > 0.25f || std::fabs(r[3] - v[3]) / slat > 0.25f)
        return true;
    // A zoom about the centre can escape the edge test: a span of 40 shrinking to 28 moves each
    // edge by 6, only 0.15 of the span, but the ratio of 0.7 is below 0.75.
    float qlon = (v[1] - v[0]) / slon, qlat = (v[3] - v[2]) / slat;
    return qlon > 1.25f || qlon < 0.75f || qlat > 1.25f || qlat < 0.75f;
}

// Contours go first, then the wind in the style chosen. Line and label state changed here is put
// back at the end, so there must be no early return in between.
void mGraphicLayerStream::Draw() {
    DrawContour(drawn_contours(), false);
    // In the box and on the globe the streamlines and barbs break under every label of the
    // frame, whichever layer it belongs to.
    const bool broken = dimension != GRAPHICS_2D_PLANE;
    if (broken) mgral::maskLabels(true);
    // Colour, width and line style are set outside the batch lists and are not part of BarbState,
    // so changing them does not call for a new recording.
    set_color(drawing_color());
    const float saved_width = mgral::getLineWidth();
    mgral::setLineWidth(static_cast<float>(param.line_width));
    if (param.line_style != 0)
        mgral::setLineStyle(1, static_cast<unsigned short>(param.line_style & 0xffff));

    float visible[6];
    bool have_range = visible_range(visible);
    // Without a known range the next trace covers the whole globe; this frame draws whatever has
    // been traced already.
    if (!have_range) std::memcpy(streamline_range, kWholeGlobe, sizeof streamline_range);

    const int type = param.graphics_type;
    if (type == 0 || type == 3) {
        if (have_range && update_content && current_converter == &map_converter &&
            (!streamlines_traced || range_moved(streamline_range, visible))) {
            // The range has to be stored before tracing, since compute_streamline and
            // tracer_density both read it.
            std::memcpy(streamline_range, visible, sizeof streamline_range);
            if (compute_streamline()) {
                delete_streamline_list();
                create_streamline_list();
            }
            // Particles are cut from the streamlines and filtered by the range, so they go stale
            // even when the trace fails.
            discard_particles();
        }
        if (type == 3) {
            draw_particles();
        } else if (streamline_list) {
            mgral::executeBatchList(streamline_list);
        } else {
            draw_streamline();
        }
    } else {
        // Thinned for the view now shown: by the spacing of the grid where it is looked at.
        const mThinningView view = mThinningView::current();
        if (apply_dynamic_content && !skip_typed &&
            (view.replaces(thinned_for) || prev_title != wind.description)) {
            float lon = 0, lat = 0;
            mThinningView::spacing_point(
                visible, have_range, static_cast<float>(0.5 * (wind.lon_start + wind.lon_end)),
                static_cast<float>(0.5 * (wind.lat_start + wind.lat_end)), &lon, &lat);
            const int d = mThinningView::step_pixels_sqr(
                lon, lat, static_cast<float>(wind.lon_step), static_cast<float>(wind.lat_step));
            // Changing param.skip is enough to renew the barbs, because draw_barbs compares it
            // with the recorded state. Thinning runs again only for a new view or another
            // description, and never over a skip typed by the user.
            param.skip = skip_for_distance(d, dimension == GRAPHICS_3D_CUBE ? 100 : 60);
            thinned_for = view;
            prev_title = wind.description;
        }
        draw_barbs();
    }
    if (broken) mgral::maskLabels(false);
    mgral::setLineWidth(saved_width);
    mgral::setLineStyle(0, 0);
}

// Draws one barb or arrow per sampled grid point. It is also the body of the batch list, so
// whatever it depends on has to be in BarbState or must cause the list to be deleted.
void mGraphicLayerStream::draw_samples() {
    const double* u = wind.gridPtrU();
    const double* v = wind.gridPtrV();
    if (!u || !v) return;
    const bool diagram = current_converter == &diagram_converter;
    int skip = std::max(1, param.skip), row_skip = skip;
    if (diagram) diagram_skips(&skip, &row_skip);
    // A global grid's columns go round the globe; a last column repeating the first is not drawn
    // twice.
    const double step = std::fabs(wind.lon_step);
    // At 2.5 degrees, 145 columns span 144 x 2.5 = 360, so the last repeats the first and 144 are
    // sampled. 144 columns go round without a repeat and are only periodic. Half a step of
    // tolerance absorbs rounding in the header's step.
    const bool repeated =
        !diagram && wind.nx > 1 && std::fabs((wind.nx - 1) * step - 360.0) < 0.5 * step;
    const bool periodic = !diagram && (repeated || std::fabs(wind.nx * step - 360.0) < 0.5 * step);
    const std::vector<int> rows = sample_indices(wind.ny, row_skip, false);
    const std::vector<int> columns =
        sample_indices(repeated ? wind.nx - 1 : wind.nx, skip, periodic);
    for (int r : rows) {
        for (int k : columns) {
            size_t at = static_cast<size_t>(r) * wind.nx + k;
            // A point missing either component is left out before the speed is computed, since the
            // marker would otherwise pass as a wind.
            if (u[at] == micaps_data11::undef || v[at] == micaps_data11::undef) continue;
            double speed = 0, direction = 0;
            uv2magdir(speed, direction, u[at], v[at]);
            if (speed < param.velocity_threshold) continue;
            float lon = static_cast<float>(wind.lon_start + k * wind.lon_step);
            float lat = static_cast<float>(wind.lat_start + r * wind.lat_step);
            float x, y, z;
            if (!place(lon, lat, &x, &y, &z)) continue;
            // Section barbs are drawn with north up, as on a chart of the same winds.
            float dir =
                static_cast<float>(direction) + (diagram ? 0.0f : compute_wind_delta(lon, lat));
            float spd = static_cast<float>(speed);
            // Type 1 gives barbs and any other type arrows; Draw sends types 0 and 3 to the
            // streamline branch, so they do not arrive here.
            if (param.graphics_type == 1) {
                if (dimension == GRAPHICS_2D_PLANE) drawWind(spd, dir, x, y, 0.2f);
                else if (dimension == GRAPHICS_3D_CUBE) drawWind3dcube(spd, dir, x, y, z, 0.2f);
                else drawWind3dsphere(spd, dir, x, y, z, 0.12f);
            } else if (dimension == GRAPHICS_2D_PLANE) {
                drawVectorArrow(spd, dir, x, y);
            } else {
                drawVectorArrow3d(spd, dir, x, y, z);
            }
        }
    }
}

void mGraphicLayerStream::DrawAlwaysOn() {
    // The second contour pass: Draw makes the same call with false.
    DrawContour(drawn_contours(), true);
    if (param.graphics_type == 3 && param.show_colorbar) draw_colorbar();
}

void mGraphicLayerStream::draw_colorbar() {
    if (!colorbar) create_colorbar();
    // The page draws the bars of all layers last in the frame.
    if (layout) layout->TakeColorbar(this, *colorbar);
    else colorbar->Draw();
}

void mGraphicLayerStream::create_colorbar() {
    ColorTableItem table[8];
    // Marks run from 2.5 to 20 m/s in steps of 2.5. The colours come from the table that
    // add_trajectory indexes by speed class, so the bar and the particles must be changed
    // together.
    for (int i = 0; i < 8; ++i) table[i] = {MCOLOR_PARTICLES[i], 2.5 * (i + 1)};
    colorbar.reset(new mGraphicColorbar);
    colorbar->SetLayout(layout);
    colorbar->SetColorTable(table, 8);
    colorbar->unit = "m/s";
}

void mGraphicLayerStream::draw_particles() {
    // A null set means the particles are out of date, and the old system under this id is removed
    // before a new set is cut.
    if (!particles) {
        mgral::particleSystemRemove(PARTICLE_SYSTEM_WIND_STREAMLINE, id);
        particles_added = false;
        create_streamline_particles();
        // An empty set is kept but not registered, so cutting is not repeated each frame. Without
        // a usable projection the set stays null and the next frame tries again.
        if (particles && particles->count > 0) {
            mgral::particleSystemAdd(PARTICLE_SYSTEM_WIND_STREAMLINE, id, particles.get());
            particles_added = true;
        }
    }
    if (param.show_colorbar) draw_colorbar();
    mgral::particleSystemRender(PARTICLE_SYSTEM_WIND_STREAMLINE, id);
}

int mGraphicLayerStream::speed_class(const tagWINDSTREAM_PARTICLE_TRAJECTORY& t) {
    double sum = 0;
    int n = 0;
    // Speeds are stored as float, so the marker is cast to float too; otherwise the comparison
    // could miss it.
    for (const tagWINDSTREAM_PARTICLE_POINT& p : t.points)
        if (p.speed != static_cast<float>(micaps_data11::undef)) {
            sum += p.speed;
            ++n;
        }
    if (n == 0) return 0;
    // A mean below zero (speeds of -1 where none was recorded) is the slowest class.
    double c = std::trunc(sum / n / 2.5 + 0.5);
    return c < 0 ? 0 : static_cast<int>(std::min(c, 7.0));
}

// Needs an existing particle set. The push stores a copy, so the caller can go on extending or
// trimming the same points.
void mGraphicLayerStream::add_trajectory(tagWINDSTREAM_PARTICLE_TRAJECTORY& t) {
    const int c = speed_class(t);
    const unsigned int argb = MCOLOR_PARTICLES[c];
    // 0xAARRGGBB to 0xAABBGGRR: the bytes in memory read R, G, B, A.
    t.color = (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
    // Rates run from 1 to 8, faster winds having the higher ones; the set's steps field holds the
    // largest rate among its trajectories.
    t.rate = static_cast<std::uint16_t>(c + 1);
    t.count = t.points.size();
    particles->steps = std::max(particles->steps, t.rate);
    particles->trajectories.push_back(t);
    particles->count = particles->trajectories.size();
}

// In the box the map spans -1 to 1 in x and y: particles keep to it.
bool mGraphicLayerStream::inside_box(float x, float y) const {
    return dimension != GRAPHICS_3D_CUBE || (std::fabs(x) <= 1 && std::fabs(y) <= 1);
}

void mGraphicLayerStream::create_streamline_particles() {
    discard_particles();
    // A negative handle means there is no projection to place points with; the globe and diagrams
    // do not need one.
    if (dimension != GRAPHICS_3D_SPHERE && current_converter == &map_converter &&
        map_converter.projection_handle() < 0)
        return;
    particles.reset(new tagWINDSTREAM_PARTICLE_SET{0, {}, 0});
    tagWINDSTREAM_PARTICLE_TRAJECTORY t{0, {}, 0, 0};
    for (const tagSTREAMLINE& line : streamlines.lines) {
        t.points.clear();
        for (const tagSTREAMLINE_POINT& p : line.points) {
            const float lon = static_cast<float>(p.x), lat = static_cast<float>(p.y);
            if (!posInGeoRange(streamline_range, lon, lat)) continue;
            tagWINDSTREAM_PARTICLE_POINT q;
            if (!place(lon, lat, &q.x, &q.y, &q.z)) continue;
            if (!inside_box(q.x, q.y)) {
                // Beyond the box's map a trajectory ends; one may start again inside.
                if (t.points.size() > 3) add_trajectory(t);
                t.points.clear();
                continue;
            }
            q.speed = static_cast<float>(p.value);
            t.points.push_back(q);
            // Emitting at 20 points and dropping the first 10 makes the overlap. A line of 35
            // points gives 1 to 20, 11 to 30 and, after the loop, 21 to 35.
            if (t.points.size() > 19) {
                add_trajectory(t);
                t.points.erase(t.points.begin(), t.points.begin() + 10);
            }
        }
        // A remainder of three points or fewer is dropped as too short.
        if (t.points.size() > 3) add_trajectory(t);
    }
}

void mGraphicLayerStream::OnProjChange() {
    mGraphicLayerContour::OnProjChange();
    delete_barb_list();
    delete_streamline_list();
    create_streamline_list();
    discard_particles();
    thinned_for = mThinningView();  // the pixel spacing of the grid changes with the projection
}

void mGraphicLayerStream::GenBatchList() {
    mGraphicLayerContour::GenBatchList();
    delete_barb_list();
    delete_streamline_list();
    create_streamline_list();
    discard_particles();  // a new toolkit holds none of the old particle systems
}

void mGraphicLayerStream::OnDimensionChanged() {
    if (current_converter == &map_converter) {
        // The view is settled before the streamlines are recorded again, since that places points
        // through the converter. The globe leaves it alone because place does not use the
        // converter there.
        if (dimension == GRAPHICS_2D_PLANE) map_converter.view = 0;
        if (dimension == GRAPHICS_3D_CUBE) map_converter.view = 1;
    }
    delete_barb_list();
    delete_streamline_list();
    create_streamline_list();
    mGraphicLayerContour::OnDimensionChanged();
    discard_particles();
    thinned_for = mThinningView();  // the box spaces barbs further apart
}

// The isotachs (8), divergence (16) or vorticity (17) of the wind, analysed as a grid's values.
bool mGraphicLayerStream::contour_grid(int kind, ContourGrid& out) {
    const double* u = wind.gridPtrU();
    const double* v = wind.gridPtrV();
    if (!u || !v || wind.nx < 1 || wind.ny < 1) return false;
    if (kind != 8 && kind != 16 && kind != 17) return false;
    micaps_data4& grid = out.grid;
    copy_wind_header(grid, wind);
    const size_t n = static_cast<size_t>(wind.nx) * wind.ny;
    double* values = static_cast<double*>(std::malloc(sizeof(double) * n));
    if (!values) {
        std::fprintf(stderr, "Memory allocation error in mGraphicLayerStream::ComputeIsoline().\n");
        return false;
    }
    // From here the buffer is left to the grid, also when the computation below fails; this method
    // does not free it.
    grid.set_gridPtr(values);
    double lo = 0, hi = 0;
    int failed = 0;
    if (kind == 8) failed = compute_field_isotachs(values, lo, hi, u, v, wind.nx, wind.ny, 1.0);
    else if (kind == 16)
        failed = compute_field_div(values, lo, hi, u, v, wind.nx, wind.ny, wind.lat_start,
                                   wind.lat_step, wind.lon_start, wind.lon_step, 1e5);
    else
        failed = compute_field_vor(values, lo, hi, u, v, wind.nx, wind.ny, wind.lat_start,
                                   wind.lat_step, wind.lon_start, wind.lon_step, 1e5);
    if (failed) return false;
    // The two contour fields carry the lowest and highest value of the field, which
    // default_isoline_settings turns into levels.
    grid.contour_first = lo;
    grid.contour_last = hi;
    out.converter = current_converter;
    out.longitudes = current_converter == &map_converter;
    out.derived = true;
    return true;
}

// Levels at the interval asked for (1 without one) between the lowest and highest value.
void mGraphicLayerStream::default_isoline_settings(const micaps_data4& g,
                                                   isoline_analysis_param& ia) const {
    if (ia.initialised) return;
    // Read before fill_unset_isoline_settings and written back after it, so that call cannot
    // change the interval.
    const double i = ia.level_step > 0 ? ia.level_step : 1;
    fill_unset_isoline_settings(g, ia);
    // For values from 3.2 to 17.9 at interval 5, the first level is floor(8.2 / 5) x 5 = 5 and the
    // last floor(17.9 / 5) x 5 = 15. A minimum lying exactly on a level is passed over: 5 starts
    // at 10.
    ia.level_begin = std::floor((g.contour_first + i) / i) * i;
    ia.level_step = i;
    ia.level_end = std::floor(g.contour_last / i) * i;
}

int mGraphicLayerStream::update_graph_param(mGraphicLayerContour* old, unsigned int mask) {
    mGraphicLayerStream* other = dynamic_cast<mGraphicLayerStream*>(old);
    if (other && other != this) {
        // The colour index is taken over: the two layers exchange theirs.
        int mine = param.color_index;
        param = other->param;
        // Each destructor releases the index its layer holds, so the old layer must get this
        // one's; a plain copy would release one index twice and the other never.
        other->param.color_index = mine;
        skip_typed = other->skip_typed;
    }
    return mGraphicLayerContour::update_graph_param(old, mask);
}

unsigned int mGraphicLayerStream::carried_contour_mask(int layer_type) const {
    return layer_type == kWindLayerType ? param.contour_selector : 2;
}

void mGraphicLayerStream::write_session_blocks(std::ostream& out, int layer_type) const {
    // The base class's blocks come first, so the wind settings follow them in the session.
    mGraphicLayerContour::write_session_blocks(out, layer_type);
    if (layer_type_writes(layer_type, BLOCK_WIND)) out << param;
}
