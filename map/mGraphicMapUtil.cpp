/*
 * Bends map lines and the graticule onto the globe or into the box, strokes outlines, and turns
 * closed rings into triangle patches of a mesh. Raw lines are left untouched; the drawn ones are a
 * copy that draping overwrites in place. Filling takes a ring through stages: repeated points
 * dropped, longitudes unwrapped, the outline simplified if asked, then triangulated and its long
 * edges halved. Each stage relies on the one before it, so their order matters. Simple fills take
 * one ring at a time, while polygon fills first group outer rings with their holes.
 */
#include "map/mGraphicMapUtil.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <new>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapGeometry.h"
#include "map/mGraphicMesh.h"
#include "mgral/mgral.h"
#include "util/PolygonTessTriangle.h"
#include "util/mGeometry.h"
#include "util/mGlobe.h"
#include "util/mGridSample.h"

namespace {

// Overwrites longitude and latitude with Cartesian coordinates in the same fields, so a set of
// points may go through it just once. With f = 0 the grid is not consulted and the points lie on
// the bare sphere; otherwise the radius grows by f times the elevation.
void drape_points(std::vector<tag_mappoint>& points, const mElevationGrid& tile, float f) {
    for (auto& p : points) {
        float r = mGraphicComponent::sphere_radius;
        if (f != 0) r += f * mGraphicMapUtil::find_elevation(tile, p.x, p.y);
        float x, y, z;
        geographic2cardisian(r, p.x, p.y, &x, &y, &z);
        p = {x, y, z};
    }
}

// NaN coordinates compare false here, so such points are never merged as duplicates.
bool same_point(const tag_mpoint& a, const tag_mpoint& b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

// An outline crossing the date line jumps by a whole turn there; carried on
// past +-180 it stays one simple polygon (the globe takes any longitude). An
// outline around a pole does not come back to its start that way: it is kept.
const float kMaximumLongitude = 720.0f;

// Collects the new longitudes in lon and copies them back only if the ring closes. For 170
// followed by -170 the step is -340, so turns is -1, shift becomes 360 and the point lands on 190;
// a following 175 starts as 535, steps by 345 and comes back to 175 with shift 0. NaN fails the
// range test too, which leaves the whole ring alone.
void unwrap_longitudes(tag_mpoint* p, int n) {
    if (n < 3) return;
    std::vector<float> lon(n);
    lon[0] = p[0].x;
    float shift = 0;
    bool jumped = false;
    // A ring holding a longitude no map can place is left as it is.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(p[i].x) <= kMaximumLongitude)) return;
    for (int i = 1; i < n; ++i) {
        float x = p[i].x + shift;
        const float d = x - lon[i - 1];
        const float turns =
            d > 180 ? std::ceil((d - 180) / 360) : (d < -180 ? std::floor((d + 180) / 360) : 0);
        if (turns != 0) x -= 360 * turns, shift -= 360 * turns, jumped = true;
        lon[i] = x;
    }
    // A ring around a pole such as 0, 90, 180, -90 unwraps to 0, 90, 180, 270 and ends 270 away
    // from its start, so p is not written.
    if (!jumped || std::fabs(lon[n - 1] - lon[0]) > 180) return;
    for (int i = 0; i < n; ++i) p[i].x = lon[i];
}

// Map fills are the outline's own triangles (no quality refinement); edges
// longer than 5 degrees are then halved, in both triangles that share them,
// so that on the globe no flat triangle sinks below the sphere by more than
// about a thousandth of its radius or reaches far past the horizon.
const float kFillMaximumEdge = 5.0f;

// Length in the plane of the coordinates, in degrees for geographic nodes, not a distance along
// the sphere.
float edge_length(const tagTriangleNode& a, const tagTriangleNode& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// One pass: every edge longer than the limit gets its midpoint, and each
// triangle is cut into two, three or four in its own winding. False when no
// edge was long.
bool halve_long_edges(std::vector<tagTriangleNode>& nodes, std::vector<tagTriangleElement>& tris) {
    // Midpoints by edge, the smaller node index first, so that both triangles at an edge find the
    // same new node whichever way they run along it. Separate midpoints would leave duplicate
    // nodes along the seam.
    std::map<std::pair<unsigned, unsigned>, unsigned> middle;
    // Gives the index of the edge's midpoint node, or -1 when the edge is short enough to stay
    // whole. It may grow nodes, so no reference into nodes may be held across a call.
    auto midpoint = [&](unsigned a, unsigned b) -> int {
        if (edge_length(nodes[a], nodes[b]) <= kFillMaximumEdge) return -1;
        auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto found = middle.find(key);
        if (found != middle.end()) return int(found->second);
        const tagTriangleNode m = {(nodes[a].x + nodes[b].x) / 2, (nodes[a].y + nodes[b].y) / 2, 0};
        nodes.push_back(m);
        middle[key] = unsigned(nodes.size() - 1);
        return int(nodes.size() - 1);
    };
    std::vector<tagTriangleElement> out;
    out.reserve(tris.size());
    for (const auto& t : tris) {
        unsigned v[3] = {t.node[0], t.node[1], t.node[2]};
        int m[3] = {midpoint(v[0], v[1]), midpoint(v[1], v[2]), midpoint(v[2], v[0])};
        const int split = (m[0] >= 0) + (m[1] >= 0) + (m[2] >= 0);
        if (split == 0) {
            out.push_back(t);
            continue;
        }
        // Turn the corners so that the cut edges come first: m[0] for one, m[0] and m[1] for two.
        for (int turn = 0; turn < 3; ++turn) {
            // With m = {5, -1, 6} two turns are needed: {-1, 6, 5}, then {6, 5, -1}. Corners and
            // midpoints rotate together, so m[0] stays the midpoint of v[0]-v[1] and the winding
            // is kept.
            const bool ready =
                split == 3 || (split == 1 && m[0] >= 0) || (split == 2 && m[0] >= 0 && m[1] >= 0);
            if (ready) break;
            std::rotate(v, v + 1, v + 3);
            std::rotate(m, m + 1, m + 3);
        }
        // An uncut edge turns its -1 into a huge index here; the branches below use only the
        // midpoints that their split count guarantees.
        const unsigned a = unsigned(m[0]), b = unsigned(m[1]), c = unsigned(m[2]);
        if (split == 1) {
            out.push_back({{v[0], a, v[2]}});
            out.push_back({{a, v[1], v[2]}});
        } else if (split == 2) {
            // Cuts off the corner at v[1], then divides the remaining quadrilateral along v[0]-b.
            // That diagonal can itself be long; the next pass measures it like any other edge.
            out.push_back({{a, v[1], b}});
            out.push_back({{v[0], a, b}});
            out.push_back({{v[0], b, v[2]}});
        } else {
            out.push_back({{v[0], a, c}});
            out.push_back({{a, v[1], b}});
            out.push_back({{c, b, v[2]}});
            out.push_back({{a, b, c}});
        }
    }
    tris.swap(out);
    return !middle.empty();
}

// Nodes and triangles are replaced only on success; on false they keep what the caller had in
// them. Outlines with fewer than three points or an area below 0.0005 are refused before the
// tessellator sees them.
bool triangulate_fill(const tag_mpoint* points, int count, std::vector<tagTriangleNode>& nodes,
                      std::vector<tagTriangleElement>& triangles) {
    if (!points || count < 3 || polyarea(points, count) < 0.0005f) return false;
    PolygonTessTriangle tess;
    tess.minimumAngle = 0.0f;
    tess.maximumArea = 0.0f;
    tess.conforming = false;
    if (!tess.Triangulate(points, count)) return false;
    nodes.swap(tess.nodes);
    triangles.swap(tess.triangles);
    // A whole turn of longitude takes 7 halvings down to 5 degrees.
    for (int pass = 0; pass < 8 && halve_long_edges(nodes, triangles); ++pass) {
    }
    return true;
}

// Distance of p from the segment a-b (plane coordinates).
float segment_distance(const tag_mpoint& p, const tag_mpoint& a, const tag_mpoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is the place of the foot of the perpendicular along a-b, clamped to the segment's ends.
    // For a = (0, 0), b = (10, 0) and p = (12, 5) it is 1.2, cut to 1, so the distance is measured
    // to b. A segment of no length uses a.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::min(1.0, std::max(0.0, t));
    return float(std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
}

// Douglas-Peucker over a closed ring in place, from its first point and the point farthest
// from it: keeps every point farther than tolerance from the simplified outline. The count
// kept.
int simplify_ring(tag_mpoint* p, int n, float tolerance) {
    if (n < 4) return n;
    // A closed ring has no natural end points, so point 0 and the point farthest from it split it
    // into two chains that are simplified separately.
    int far = 0;
    float farthest = -1;
    for (int i = 1; i < n; ++i) {
        const float d = std::hypot(p[i].x - p[0].x, p[i].y - p[0].y);
        if (d > farthest) farthest = d, far = i;
    }
    std::vector<char> keep(size_t(n), 0);
    keep[0] = keep[size_t(far)] = 1;
    std::vector<std::pair<int, int>> spans = {{0, far}, {far, n}};  // n stands for point 0
    // The stack of spans replaces recursion, so a long outline cannot exhaust the call stack. A
    // span with no point beyond the tolerance is finished; otherwise its worst point is kept and
    // divides it in two.
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        int worst = -1;
        float worst_distance = tolerance;
        for (int i = a + 1; i < b; ++i) {
            const float d = segment_distance(p[i], p[a], p[b % n]);
            if (d > worst_distance) worst_distance = d, worst = i;
        }
        if (worst < 0) continue;
        keep[size_t(worst)] = 1;
        spans.push_back({a, worst});
        spans.push_back({worst, b});
    }
    // Compacts in place: kept never passes i, so no point is overwritten before it is read. As few
    // as two points can remain, which the caller has to check for.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (keep[size_t(i)]) p[kept++] = p[i];
    return kept;
}

// Whether the ring fits in a square of the given side.
bool ring_smaller_than(const tag_mpoint* ring, int n, float side) {
    float x0 = ring[0].x, x1 = x0, y0 = ring[0].y, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, ring[i].x), x1 = std::max(x1, ring[i].x);
        y0 = std::min(y0, ring[i].y), y1 = std::max(y1, ring[i].y);
    }
    return x1 - x0 < side && y1 - y0 < side;
}

// The ring's triangles, from its outline simplified to tolerance where that still gives a
// polygon, else from the whole outline. Long simplified edges can make the halving of long
// edges add more triangles than simplifying saved: then the whole outline's are taken if
// fewer. With a tolerance, a ring smaller than it has no fill: its outline covers it.
bool triangulate_ring(tag_mpoint* ring, int n, float tolerance, std::vector<tag_mpoint>& scratch,
                      std::vector<tagTriangleNode>& nodes,
                      std::vector<tagTriangleElement>& triangles) {
    if (tolerance > 0) {
        if (ring_smaller_than(ring, n, tolerance)) return false;
        // Simplification destroys its input, so it runs on a copy and the ring stays whole for the
        // fallbacks below.
        scratch.assign(ring, ring + n);
        const int kept = simplify_ring(scratch.data(), n, tolerance);
        if (kept >= 3 && triangulate_fill(scratch.data(), kept, nodes, triangles)) {
            // A simple polygon of k points needs k - 2 triangles, so more than 2k means that
            // halving added many. With 10 points kept, up to 20 triangles are accepted without
            // trying the whole outline.
            if (triangles.size() <= 2 * size_t(kept)) return true;
            std::vector<tagTriangleNode> whole_nodes;
            std::vector<tagTriangleElement> whole_triangles;
            if (triangulate_fill(ring, n, whole_nodes, whole_triangles) &&
                whole_triangles.size() < triangles.size()) {
                nodes.swap(whole_nodes);
                triangles.swap(whole_triangles);
            }
            return true;
        }
        nodes.clear();
        triangles.clear();
    }
    return triangulate_fill(ring, n, nodes, triangles);
}

// Triangulates the selected closed lines, one patch per polygon, their outlines simplified
// to tolerance (0: every point).
void triangulate_lines(const micaps_map& map, mGraphicMesh* mesh, bool useDrawn, const char* who,
                       const std::function<bool(const tag_mapline&)>& selected,
                       float tolerance = 0) {
    if (!mesh) return;
    mesh->Clear();
    const std::vector<tag_mapline>& lines = useDrawn ? map.drawn_lines : map.raw_lines;
    size_t largest = 0;
    // One buffer sized for the longest line serves them all, since a ring never has more points
    // than its line.
    for (const auto& l : lines) largest = std::max(largest, l.points.size());
    if (largest == 0) return;
    tag_mpoint* buffer = new (std::nothrow) tag_mpoint[largest];
    if (!buffer) {
        std::fprintf(stderr, "In mGraphicMap::%s(): memory allocation error.\n", who);
        return;
    }
    std::vector<tagTriangleNode> nodes;
    std::vector<tagTriangleElement> triangles;
    std::vector<tag_mpoint> scratch;
    for (const auto& line : lines) {
        if (!line.closed || line.points.size() <= 2 || !selected(line)) continue;
        int n = 0;
        for (const auto& p : line.points) {
            tag_mpoint q = {p.x, p.y, 0};
            if (n > 0 && same_point(q, buffer[n - 1])) continue;
            buffer[n++] = q;
        }
        // The outline is closed implicitly from here on, so a last point repeating the first would
        // only add an edge of no length.
        if (n > 1 && same_point(buffer[n - 1], buffer[0])) --n;
        unwrap_longitudes(buffer, n);
        nodes.clear();
        triangles.clear();
        if (triangulate_ring(buffer, n, tolerance, scratch, nodes, triangles))
            mesh->AddPatch(nodes, triangles);
    }
    delete[] buffer;
}

// A ring as distinct points, closed implicitly, with longitudes carried past the date line.
int ring_points(const tag_mapline& line, tag_mpoint* buffer, bool geographic = true) {
    // The buffer must have room for every point of the line; the returned count can be smaller,
    // even below three, so callers test it.
    int n = 0;
    for (const auto& p : line.points) {
        tag_mpoint q = {p.x, p.y, 0};
        if (n > 0 && same_point(q, buffer[n - 1])) continue;
        buffer[n++] = q;
    }
    if (n > 1 && same_point(buffer[n - 1], buffer[0])) --n;
    if (geographic) unwrap_longitudes(buffer, n);
    return n;
}

bool inside_ring(const std::vector<tag_mpoint>& ring, float x, float y) {
    bool in = false;
    // Counts the edges crossed by a ray towards +x; an odd count means inside. Comparing with > on
    // both ends counts a vertex at the ray's height consistently and rules out b.y == a.y, so the
    // division is never by zero. j starts at the last point to include the closing edge.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const tag_mpoint& a = ring[i];
        const tag_mpoint& b = ring[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

}  // namespace

std::vector<std::vector<size_t>> mGraphicMapUtil::polygon_rings(
    const std::vector<tag_mapline>& lines, bool geographic) {
    std::vector<std::vector<size_t>> polygons;
    std::vector<tag_mpoint> outer;
    for (size_t i = 0; i < lines.size(); ++i) {
        const tag_mapline& l = lines[i];
        if (!l.closed || l.inner || l.points.size() <= 2) continue;
        outer.resize(l.points.size());
        outer.resize(size_t(ring_points(l, outer.data(), geographic)));
        if (outer.size() < 3) continue;
        polygons.push_back({i});
        // Holes are sought only in the unbroken run of inner lines right after the outer ring. For
        // outer, inner, inner, outer, with both inner ones lying inside, the result is {0, 1, 2}
        // and {3}.
        for (size_t k = i + 1; k < lines.size() && lines[k].inner; ++k) {
            const tag_mapline& h = lines[k];
            if (h.closed && h.points.size() > 2 && inside_ring(outer, h.points[0].x, h.points[0].y))
                polygons.back().push_back(k);
        }
    }
    return polygons;
}

// Expects rings as polygon_rings builds them, with the outer ring's index first and the holes
// after it. As in triangulate_fill, the outputs are replaced only on success.
bool mGraphicMapUtil::triangulate_polygon(const std::vector<tag_mapline>& lines,
                                          const std::vector<size_t>& rings,
                                          std::vector<tagTriangleNode>& nodes,
                                          std::vector<tagTriangleElement>& triangles,
                                          bool geographic) {
    if (rings.empty()) return false;
    const tag_mapline& outer_line = lines[rings[0]];
    std::vector<tag_mpoint> outer(outer_line.points.size());
    outer.resize(size_t(ring_points(outer_line, outer.data(), geographic)));
    if (outer.size() < 3 || polyarea(outer.data(), int(outer.size())) < 0.0005f) return false;
    std::vector<std::vector<tag_mpoint>> holes;
    for (size_t k = 1; k < rings.size(); ++k) {
        const tag_mapline& l = lines[rings[k]];
        std::vector<tag_mpoint> hole(l.points.size());
        hole.resize(size_t(ring_points(l, hole.data(), geographic)));
        // A hole reduced to fewer than three distinct points has no area and is ignored; the
        // polygon is still filled.
        if (hole.size() >= 3) holes.push_back(std::move(hole));
    }
    PolygonTessTriangle tess;
    tess.minimumAngle = 0.0f;
    tess.maximumArea = 0.0f;
    tess.conforming = false;
    bool ok = holes.empty() ? tess.Triangulate(outer.data(), int(outer.size()))
                            : tess.Triangulate(outer.data(), int(outer.size()), holes);
    if (!ok) return false;
    nodes.swap(tess.nodes);
    triangles.swap(tess.triangles);
    // The edge limit is in degrees, so it would mean nothing for image coordinates, which skip the
    // halving.
    for (int pass = 0; geographic && pass < 8 && halve_long_edges(nodes, triangles); ++pass) {
    }
    return true;
}

void mGraphicMapUtil::triangulate_polygons(const micaps_map& map, mGraphicMesh* mesh, bool useDrawn,
                                           bool geographic) {
    if (!mesh) return;
    mesh->Clear();
    const std::vector<tag_mapline>& lines = useDrawn ? map.drawn_lines : map.raw_lines;
    std::vector<tagTriangleNode> nodes;
    std::vector<tagTriangleElement> triangles;
    for (const auto& rings : polygon_rings(lines, geographic)) {
        nodes.clear();
        triangles.clear();
        if (triangulate_polygon(lines, rings, nodes, triangles, geographic))
            mesh->AddPatch(nodes, triangles);
    }
}

float mGraphicMapUtil::find_elevation(const mElevationGrid& tile, float lon, float lat) {
    // Written as !(cellsize > 0) so that a NaN cell size is turned away together with zero and
    // negative ones.
    if (tile.empty() || !(tile.cellsize > 0)) return 0;
    float v = bilerp(tile.data.data(), tile.columns, tile.rows, lon, lat, tile.west, tile.south,
                     tile.cellsize, tile.cellsize, tile.nodata);
    if (v == tile.nodata || !std::isfinite(v)) return 0;
    return v;
}

// Starts from the raw lines each time because draping cannot be repeated on its own output; a new
// grid or scale therefore never adds to an earlier lift. The factor of 2 matches
// sphere_lonlat_lines, so lines and graticule rise alike.
void mGraphicMapUtil::sphere_map(micaps_map& map, const mElevationGrid& tile, float verticalScale) {
    map.drawn_lines.clear();
    map.max_points = 0;
    float f = 2 * verticalScale;
    map.drawn_lines.reserve(map.raw_lines.size());
    for (const auto& raw : map.raw_lines) {
        map.drawn_lines.push_back(raw);
        drape_points(map.drawn_lines.back().points, tile, f);
        map.max_points = std::max(map.max_points, int(raw.points.size()));
    }
}

int mGraphicMapUtil::sphere_lonlat_lines(micaps_map& map, float seam, float dlon, float dlat,
                                         const mElevationGrid& tile, float verticalScale) {
    // The lines are made in longitude and latitude and must be complete before draping; on failure
    // nothing is draped.
    if (create_lonlat_lines(map, -1, seam, dlon, dlat) != 0) return -1;
    for (auto& line : map.grid_lines) drape_points(line.points, tile, 2 * verticalScale);
    return 0;
}

// Flips the drawn lines where they are, so a second call undoes the first: it belongs once after
// each rebuild of them.
void mGraphicMapUtil::cube_map(micaps_map& map, const mElevationGrid&, float) {
    for (auto& line : map.drawn_lines)
        for (auto& p : line.points) p.y = -p.y;
}

void mGraphicMapUtil::cube_lonlat_lines(micaps_map& map, const mElevationGrid&, float) {
    for (auto& line : map.grid_lines)
        for (auto& p : line.points) p.y = -p.y;
}

void mGraphicMapUtil::triangulate_map(const micaps_map& map, mGraphicMesh* mesh, bool useDrawn,
                                      float tolerance) {
    triangulate_lines(
        map, mesh, useDrawn, "triangulate_map",
        [](const tag_mapline& l) {
            return l.kind != MAPLINE_RIVER && l.kind != MAPLINE_NATION &&
                   l.kind != MAPLINE_PROVINCE;
        },
        tolerance);
}

void mGraphicMapUtil::triangulate_country_map(const micaps_map& map, mGraphicMesh* mesh, int region,
                                              bool useDrawn) {
    triangulate_lines(map, mesh, useDrawn, "triangulate_country_map",
                      [region](const tag_mapline& l) {
                          if (l.count <= 2) return false;
                          return region == 0 ? (l.kind == MAPLINE_NATION && l.region == 0)
                                             : (l.kind == MAPLINE_PROVINCE && l.region == region);
                      });
}

void mGraphicMapUtil::stroke_line(const tag_mapline& line, bool flat,
                                  std::vector<tag_mpoint>& pts) {
    const size_t n = line.points.size();
    if (n < 2) return;
    auto point = [flat](const tag_mappoint& p) { return tag_mpoint{p.x, p.y, flat ? 0.0f : p.z}; };
    bool any_hidden = false;
    // The seam marks count only when there is one per point; otherwise the line is drawn whole.
    if (line.on_seam.size() == n)
        for (size_t i = 0; i < n && !any_hidden; ++i) any_hidden = is_seam_edge(line, i);
    pts.clear();
    if (!any_hidden) {
        for (const auto& p : line.points) pts.push_back(point(p));
        mgral::drawGeometricObject(line.closed ? 2 : 3, pts.data(), int(pts.size()));
        return;
    }
    const size_t edges = line.closed ? n : n - 1;
    // Collects visible edges into pts and draws them at each hidden edge. For a closed line of
    // four points with edge 1 hidden, the strips are 0-1 and 2-3-0. Runs are open even on a closed
    // line, hence mode 3.
    for (size_t i = 0; i < edges; ++i) {
        if (is_seam_edge(line, i)) {
            if (pts.size() >= 2) mgral::drawGeometricObject(3, pts.data(), int(pts.size()));
            pts.clear();
            continue;
        }
        if (pts.empty()) pts.push_back(point(line.points[i]));
        pts.push_back(point(line.points[(i + 1) % n]));
    }
    // The last run has no hidden edge after it to trigger its drawing.
    if (pts.size() >= 2) mgral::drawGeometricObject(3, pts.data(), int(pts.size()));
}
