// The South China Sea inset of the flat chart: the world (and Chinese) lines
// of the region, kept in device pixels and drawn in a corner of the frame.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <vector>

#include "graphics/layoutManager.h"
#include "map/core/mMapProjection.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "util/mViewTransform.h"

namespace {

const float kInsetWest = 107, kInsetEast = 122, kInsetSouth = 4.5f, kInsetNorth = 22.5f;

// Copies the attributes but neither points nor count: one line can be cut into several pieces, and
// each needs the same kind, region and closed flag to be drawn like its source.
tag_mapline header_of(const tag_mapline& l) {
    tag_mapline h;
    h.value = l.value;
    h.kind = l.kind;
    h.color = l.color;
    h.width = l.width;
    h.closed = l.closed;
    h.style = l.style;
    h.area = l.area;
    h.region = l.region;
    return h;
}

}  // namespace

// Appends the part of the map inside the given degrees to inset_map, in image coordinates. It does
// not clear first, so the world and country lines can be gathered by two calls.
void mGraphicMap::create_southsea(const micaps_map& map, float west, float east, float south,
                                  float north) {
    using namespace ClipperLib;
    // Clipper works on integers, so degrees are held in tenths: 4.5 becomes 45 and 122 becomes
    // 1220. Vertices of closed lines are cut to the same step, 113.27 coming back as 113.2.
    const cInt w = cInt(west * 10), e = cInt(east * 10), s = cInt(south * 10), n = cInt(north * 10);
    Path rect{{w, s}, {w, n}, {e, n}, {e, s}};
    for (const auto& l : map.drawn_lines) {
        std::vector<tag_mapline> out;
        // Closed outlines are clipped as polygons, so the pieces close along the rectangle's edge
        // and can still be filled.
        if (l.closed) {
            Path subject;
            for (const auto& p : l.points) {
                float lon = 0, lat = 0;
                if (project_image2world(hMP, lon, lat, 1, p.x, p.y) != 0) continue;
                subject.push_back({cInt(lon * 10), cInt(lat * 10)});
            }
            // Points that fail to project are dropped above, which can leave too few for a
            // polygon.
            if (subject.size() < 3) continue;
            Clipper c;
            c.AddPath(subject, ptSubject, true);
            c.AddPath(rect, ptClip, true);
            Paths result;
            c.Execute(ctIntersection, result, pftNonZero, pftNonZero);
            for (const auto& poly : result) {
                tag_mapline piece = header_of(l);
                for (const auto& q : poly) {
                    float x = 0, y = 0;
                    if (project_world2image(hMP, x, y, 1, q.X / 10.0f, q.Y / 10.0f) != 0) continue;
                    piece.points.push_back({x, y, 0});
                }
                if (piece.points.empty()) continue;
                out.push_back(std::move(piece));
            }
        } else {
            // Open lines are split into runs of consecutive inside points, ending at the last such
            // point and not at the rectangle's edge. In, in, out, in gives runs of two and one.
            tag_mapline run = header_of(l);
            for (const auto& p : l.points) {
                float lon = 0, lat = 0;
                bool in = project_image2world(hMP, lon, lat, 1, p.x, p.y) == 0 && lon >= west &&
                          lon <= east && lat >= south && lat <= north;
                if (in) {
                    run.points.push_back(p);
                } else if (!run.points.empty()) {
                    // Copied, not moved, because the attributes in run are needed again for the
                    // next piece.
                    out.push_back(run);
                    run.points.clear();
                }
            }
            if (!run.points.empty()) out.push_back(std::move(run));
        }
        for (auto& piece : out) {
            piece.count = int(piece.points.size());
            inset_map.max_points = std::max(inset_map.max_points, piece.count);
            inset_map.drawn_lines.push_back(std::move(piece));
        }
    }
}

// Clips in degrees, converts to device pixels, then shifts the result so that its smallest x and y
// are 0. The pixels are those of the view at the time of the call, and drawing calls this only
// while inset_map is empty.
void mGraphicMap::init_southsea() {
    inset_map.clear();
    inset_width = inset_height = 0;
    if (mGraphicComponent::dimension != GRAPHICS_2D_PLANE) return;
    create_southsea(world_map, kInsetWest, kInsetEast, kInsetSouth, kInsetNorth);
    if (param.ShowCountry == 156)
        create_southsea(country_map, kInsetWest, kInsetEast, kInsetSouth, kInsetNorth);
    if (inset_map.drawn_lines.empty()) return;
    float minX = 65535, minY = 65535, maxX = 0, maxY = 0;
    for (auto& l : inset_map.drawn_lines) {
        for (auto& p : l.points) {
            float gx = 0, gy = 0;
            convert_coordinate_im2gl(p.x, p.y, &gx, &gy, 0, 0, 0.5f);
            int dx = 0, dy = 0;
            mgral::convertCoordToolkit2Dev(gx, gy, &dx, &dy);
            p.x = float(dx);
            p.y = float(dy);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    // With x from 412 to 655 the width is 243, and after the shift below the points run from 0 to
    // 243.
    inset_width = int(maxX - minX);
    inset_height = int(maxY - minY);
    for (auto& l : inset_map.drawn_lines)
        for (auto& p : l.points) {
            p.x -= minX;
            p.y -= minY;
        }
}

void mGraphicMap::draw_chinasouthsea(bool bottomLeft) {
    if (mGraphicComponent::dimension != GRAPHICS_2D_PLANE) return;
    if (inset_map.drawn_lines.empty()) init_southsea();
    if (inset_map.drawn_lines.empty()) return;
    tagLayoutRect f = frame();
    // The inset sits one pixel inside the frame: for x 0, width 800 and inset width 243, ux is 556
    // and the right edge falls on 799.
    int ux = bottomLeft ? f.x + 1 : f.x + f.width - 1 - inset_width;
    int uy = f.y + f.height - 1 - inset_height;
    auto to_image = [&](float px, float py, tag_mpoint& out) {
        out.z = 0;
        // The stored pixels are turned back into image coordinates on each draw, which keeps the
        // inset's size on screen whatever the zoom. Adding 0.5 rounds to the nearest pixel.
        mGraphicComponent::convertCoordDev2Image(int(px + ux + 0.5f), int(py + uy + 0.5f), &out.x,
                                                 &out.y, nullptr, PICKINGRAY_SCENE_OBJECT, 0);
    };
    const tagMapColor& col = *GetCurrentMapColor();
    float savedWidth = mgral::getLineWidth();

    tag_mpoint box[4];
    float bw = float(inset_width), bh = float(inset_height);
    to_image(0, 0, box[0]);
    to_image(0, bh, box[1]);
    to_image(bw, bh, box[2]);
    to_image(bw, 0, box[3]);
    // The ocean box goes first to cover the chart beneath; land and lines follow on top of it.
    set_color(col.Ocean);
    mgral::drawGeometricObject(9, box, 4);
    if (mGraphicComponent::theme == GRAPHICS_THEME_OPERATION) mgral::foregroundColor3f(1, 1, 1);
    else mgral::foregroundColor3f(0, 0, 0);
    mgral::setLineWidth(2);
    mgral::drawGeometricObject(2, box, 4);

    std::vector<tag_mpoint> pts;
    auto fill_points = [&](const tag_mapline& l) {
        pts.resize(l.points.size());
        for (size_t i = 0; i < l.points.size(); ++i) to_image(l.points[i].x, l.points[i].y, pts[i]);
    };
    if (mGraphicComponent::theme == GRAPHICS_THEME_MODERN) {
        set_color(col.LandFill);
        mgral::newTesselation();
        for (const auto& l : inset_map.drawn_lines) {
            // Rivers and provinces are left out of the land fill, as are open lines, which enclose
            // nothing.
            if (!l.closed || l.kind == MAPLINE_RIVER || l.kind == MAPLINE_PROVINCE ||
                l.points.size() < 3)
                continue;
            fill_points(l);
            mgral::addTesselationPolygon(pts.data(), int(pts.size()));
        }
        mgral::endTesselation();
    }
    mgral::setLineWidth(1);
    for (const auto& l : inset_map.drawn_lines) {
        // Clipping can leave runs of a single point, which make no line.
        if (l.points.size() < 2) continue;
        set_color(l.kind == MAPLINE_LAND ? col.LandBorder : col.Province);
        fill_points(l);
        mgral::drawGeometricObject(l.closed ? 2 : 3, pts.data(), int(pts.size()));
    }
    mgral::setLineWidth(savedWidth);
}
