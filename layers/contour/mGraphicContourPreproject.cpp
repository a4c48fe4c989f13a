/*
 * Moves traced isolines and shades from grid index units to kilometres of the grid's own
 * projection, then cuts the isolines at the chart's seam by way of longitude and latitude. The
 * constructor converts the received lists once, before init(). clip_contour() rebuilds the clipped
 * lists from those converted ones, so repeated projection changes do not add up. placed() and
 * first_point_km() decide whether a conversion is possible, and drawGridField() relies on the same
 * two to write the grid's values at matching positions.
 */
#include "layers/contour/mGraphicContourPreproject.h"

#include <cmath>
#include <cstdio>

#include "layers/contour/mContourSeam.h"
#include "layers/contour/CoordinateConverterPreproject.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mGlobe.h"

mGraphicContourPreproject::mGraphicContourPreproject(const micaps_data4& grid,
                                                     const micaps_data4& filled,
                                                     const tag_isoline_layer& traced,
                                                     const tagGraphicContourParam& param,
                                                     CoordinateConverter* converter)
    : mGraphicContour(grid, filled, traced, param, converter) {
    // Runs once and before init(): the lists are scaled in place, so a second call would scale
    // kilometres as if they were indices.
    cs2cs_transform();
    init();
}

mGraphicContourPreproject::~mGraphicContourPreproject() {}

// A null converter, or one of another class, fails the cast and counts as not placed. The lists
// then stay in grid index units, and clip_contour() copies them uncut on the flat chart.
bool mGraphicContourPreproject::placed() const {
    const CoordinateConverterPreproject* c =
        dynamic_cast<const CoordinateConverterPreproject*>(converter);
    return c && c->projection_type != 0 && c->source >= 0;
}

bool mGraphicContourPreproject::first_point_km(float* x0, float* y0) const {
    *x0 = *y0 = 0;
    // A result of 0 means success; after any other result the callers give up and leave x0 and y0
    // unused.
    return project_world2image(converter->source_handle(), *x0, *y0, 0,
                               static_cast<float>(grid.lon_start),
                               static_cast<float>(grid.lat_start)) == 0;
}

void mGraphicContourPreproject::cs2cs_transform() {
    if (!placed()) return;
    float x0, y0;
    if (!first_point_km(&x0, &y0)) return;
    // Steps are metres and positions kilometres: with a step of 12000 and x0 = -3000, index 10
    // becomes 10 * 12 - 3000 = -2880.
    float sx = static_cast<float>(grid.lon_step * 0.001);
    float sy = static_cast<float>(grid.lat_step * 0.001);
    for (tag_isoline& line : isolines) {
        for (tag_isoline_node& n : line.nodes) {
            n.x = n.x * sx + x0;
            n.y = n.y * sy + y0;
        }
        // Labels and shade nodes need the same scale and offset as the line nodes, or they would
        // drift away from their lines.
        for (tag_isoline_label& l : line.labels) {
            l.x = l.x * sx + x0;
            l.y = l.y * sy + y0;
        }
    }
    for (tag_shade_isoline& s : shades)
        for (tag_isoline_node& n : s.nodes) {
            n.x = n.x * sx + x0;
            n.y = n.y * sy + y0;
        }
}

void mGraphicContourPreproject::OnProjChange() {
    // The cut is made only where the projection needs one, but the batch list is recorded again in
    // either case.
    if (proj_param.is_clip_required()) clip_contour();
    GenBatchList();
}

void mGraphicContourPreproject::clip_contour() {
    if (dimension == GRAPHICS_3D_SPHERE) {
        mGraphicContour::clip_contour();
        return;
    }
    float seam = contour_seam_longitude();
    clipped_isolines.clear();
    clipped_shades.clear();  // no vector shading of these grids in the flat map and the box
    if (!placed()) {
        clipped_isolines = isolines;  // unconverted grid index units
        return;
    }
    int source = converter->source_handle();
    std::vector<tag_mpoint> pieces[2];
    // The seam is a longitude while the nodes are kilometres, so each node goes to degrees, is cut
    // there and is projected back.
    for (const tag_isoline& line : isolines) {
        std::vector<tag_mpoint> pts;
        pts.reserve(line.nodes.size());
        for (const tag_isoline_node& n : line.nodes) {
            float lon = 0, lat = 0;
            project_image2world(source, lon, lat, 0, static_cast<float>(n.x),
                                static_cast<float>(n.y));
            // Longitudes come down to at most 180 before the cut, 190 becoming -170.
            if (lon > 180.0f) lon -= 360.0f;
            pts.push_back({lon, lat, 0.0f});
        }
        int count = cut_at_seam(seam, pts, line.closed, pieces);
        for (int k = 0; k < count; ++k) {
            if (pieces[k].empty()) continue;
            tag_isoline piece;
            piece.value = line.value;
            piece.closed = line.closed;
            piece.labels = line.labels;
            piece.label_count = line.labels.size();
            piece.nodes.resize(pieces[k].size());
            for (size_t i = 0; i < pieces[k].size(); ++i) {
                float x = 0, y = 0;
                project_world2image(source, x, y, 0, pieces[k][i].x, pieces[k][i].y);
                piece.nodes[i].x = x;
                piece.nodes[i].y = y;
                // Both ends of a piece are flagged, including those the cut has just made.
                piece.nodes[i].end_flag = i == 0 || i + 1 == pieces[k].size();
            }
            piece.node_count = piece.nodes.size();
            clipped_isolines.push_back(piece);
        }
    }
}

void mGraphicContourPreproject::drawGridField() {
    unsigned int c = contour_draw_color(param);
    float r, g, b;
    mcolor_get_norm_component(c, r, g, b);
    mgral::foregroundColor3f(r * 0.5f, g * 0.5f, b * 0.5f);
    if (!placed()) return;
    float x0, y0;
    if (!first_point_km(&x0, &y0)) return;
    double dx = grid.lon_step * 0.001, dy = grid.lat_step * 0.001;
    float visible[6];
    const bool found = mThinningView::visible_range(layout, visible);
    // With thinning on, no visible range means no values are written. With thinning off the range
    // is not needed and the stride stays 1, which writes every defined value.
    if (!found && apply_dynamic_content) return;
    int s = 1;
    if (apply_dynamic_content) {
        // The metre spacing turned into degrees; the grid's middle taken back to the globe.
        float mid_lon = 0, mid_lat = 0;
        project_image2world(converter->source_handle(), mid_lon, mid_lat, 0,
                            static_cast<float>(x0 + 0.5 * (grid.nx - 1) * dx),
                            static_cast<float>(y0 + 0.5 * (grid.ny - 1) * dy));
        if (visible[4] > 180) visible[4] -= 360;
        // The factor is degrees per metre along a great circle, so a step of 12000 m counts as
        // about 0.108 degrees.
        s = grid_value_stride(visible, found, mid_lon, mid_lat,
                              static_cast<float>(grid.lon_step * 8.993e-6),
                              static_cast<float>(grid.lat_step * 8.993e-6),
                              dimension == GRAPHICS_3D_SPHERE ? 40 : 90);
    }
    const double* v = grid.gridPtr();
    if (!v) return;
    char text[64];
    for (int row = 0; row < grid.ny; row += s)
        for (int col = 0; col < grid.nx; col += s) {
            double value = v[static_cast<size_t>(row) * grid.nx + col];
            if (value == micaps_data4::undef) continue;
            std::snprintf(text, sizeof text, "%.1f", value);
            float px = static_cast<float>(x0 + col * dx), py = static_cast<float>(y0 + row * dy);
            if (dimension == GRAPHICS_3D_SPHERE) {
                float lon = 0, lat = 0, P[3];
                // The globe is placed by longitude and latitude, so the kilometres are projected
                // back first. The radius is 1 percent larger to lift the text off the surface.
                project_image2world(converter->source_handle(), lon, lat, 0, px, py);
                geographic2cardisian(sphere_radius * 1.01f, lon, lat, &P[0], &P[1], &P[2]);
                drawString3dsphere(text, P[0], P[1], P[2], 0, 0, 0, P[0], P[1], P[2], 0.3f);
                continue;
            }
            float X = 0, Y = 0;
            // The converter takes kilometres of the grid's projection here, not degrees. The cube
            // needs Y negated, the plane does not.
            converter->convert(px, py, &X, &Y);
            if (dimension == GRAPHICS_2D_PLANE) drawString(text, X, Y, 0, 0, 0, 1);
            else drawString3dcube(text, X, -Y, 0.01f, 0, 0, 0, 0, 0, 0, 0.5f);
        }
}
