/*
 * Turns country polygons into simplified closed map lines and cuts open lines to the inside of
 * polygons. polygons_to_lines picks the rings by ring_area, thins them with simplify_ring and
 * stores them as floats; simplify_ring runs Douglas-Peucker on two halves of the ring.
 * clip_lines_to_polygons hands integer coordinates to Clipper and converts the pieces back.
 * Polygon longitudes may exceed 180, and both paths bring them back below that on output.
 */
#include "polylineTools.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Distance to the segment, not to the endless line: t is clamped to its ends. For a = (0,0), b =
// (2,0) and p = (5,4), t is 2.5, becomes 1, and the distance is 5. When a and b coincide t is 0
// and the distance to a results.
double segment_distance(const dcwPoint& p, const dcwPoint& a, const dcwPoint& b) {
    double dx = b.lon - a.lon, dy = b.lat - a.lat;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.lon - a.lon) * dx + (p.lat - a.lat) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.lon - (a.lon + t * dx), p.lat - (a.lat + t * dy));
}

// Marks the points of points[first..last] to keep (iteratively, no deep recursion).
void douglas_peucker(const std::vector<dcwPoint>& points, size_t first, size_t last,
                     double tolerance, std::vector<bool>& keep) {
    // The caller must mark first and last itself; just points between them are marked here.
    std::vector<std::pair<size_t, size_t>> stack{{first, last}};
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        // Stays -1 when no point lies between a and b, so such a span is not split and the loop
        // comes to an end.
        double worst = -1;
        size_t index = a;
        for (size_t i = a + 1; i < b; ++i) {
            double d = segment_distance(points[i], points[a], points[b]);
            if (d > worst) {
                worst = d;
                index = i;
            }
        }
        if (worst > tolerance) {
            keep[index] = true;
            stack.push_back({a, index});
            stack.push_back({index, b});
        }
    }
}

const double CLIP_SCALE = 1e6;  // Clipper works in integers: micro-degrees

}  // namespace

std::vector<dcwPoint> simplify_ring(const std::vector<dcwPoint>& ring, double tolerance) {
    // A triangle has no point to spare.
    if (ring.size() < 4) return ring;
    // Split the ring at its first point and the point farthest from it.
    size_t far = 0;
    double best = -1;
    for (size_t i = 1; i < ring.size(); ++i) {
        double d = std::hypot(ring[i].lon - ring[0].lon, ring[i].lat - ring[0].lat);
        if (d > best) {
            best = d;
            far = i;
        }
    }
    // Repeating the first point lets the second half run up to the closing edge. The repeat is
    // left out again when the result is collected, so rings stay unclosed in storage.
    std::vector<dcwPoint> closed = ring;
    closed.push_back(ring[0]);
    std::vector<bool> keep(closed.size(), false);
    keep[0] = keep[far] = keep[closed.size() - 1] = true;
    douglas_peucker(closed, 0, far, tolerance, keep);
    douglas_peucker(closed, far, closed.size() - 1, tolerance, keep);
    std::vector<dcwPoint> out;
    for (size_t i = 0; i + 1 < closed.size(); ++i)
        if (keep[i]) out.push_back(closed[i]);
    // For a flat ring just the two split points may remain; polygons_to_lines drops such results.
    return out;
}

// Shoelace formula; the absolute value makes the direction of the ring irrelevant. The corners
// (0,0), (2,0), (2,1), (0,1) sum to 4 and give an area of 2. An empty ring gives 0.
double ring_area(const std::vector<dcwPoint>& ring) {
    double sum = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const dcwPoint &a = ring[i], &b = ring[(i + 1) % n];
        sum += a.lon * b.lat - b.lon * a.lat;
    }
    return std::fabs(sum) / 2;
}

std::vector<tag_mapline> polygons_to_lines(const std::vector<dcwPolygon>& polygons, int kind,
                                           int area, int region, double tolerance,
                                           double min_area) {
    std::vector<tag_mapline> lines;
    size_t largest = 0;
    double largest_area = -1;
    for (size_t i = 0; i < polygons.size(); ++i) {
        double a = ring_area(polygons[i].points);
        if (a > largest_area) {
            largest_area = a;
            largest = i;
        }
    }
    for (size_t i = 0; i < polygons.size(); ++i) {
        const dcwPolygon& polygon = polygons[i];
        if (polygon.points.size() < 3) continue;
        // The largest ring is exempt from the area limit, so a country of tiny islands still gets
        // an outline.
        if (i != largest && ring_area(polygon.points) < min_area) continue;
        // Small countries keep their shape: never simplify by more than a tenth of the ring's size.
        double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
        for (const dcwPoint& p : polygon.points) {
            west = std::min(west, p.lon);
            east = std::max(east, p.lon);
            south = std::min(south, p.lat);
            north = std::max(north, p.lat);
        }
        // A ring 0.2 degrees across is simplified with 0.02 even if the tolerance is 0.05.
        double extent = std::max(east - west, north - south);
        std::vector<dcwPoint> ring =
            simplify_ring(polygon.points, std::min(tolerance, extent / 10));
        if (ring.size() < 3) continue;
        tag_mapline line;
        line.kind = kind;
        line.closed = 1;
        line.area = area;
        line.region = region;
        for (const dcwPoint& p : ring) {
            // 190 becomes -170, while 180 itself is kept.
            double lon = p.lon > 180 ? p.lon - 360 : p.lon;
            line.points.push_back({float(lon), float(p.lat), 0});
        }
        line.count = int(line.points.size());
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<tag_mapline> clip_lines_to_polygons(const std::vector<tag_mapline>& lines,
                                                const std::vector<dcwPolygon>& polygons) {
    std::vector<tag_mapline> out;
    ClipperLib::Paths clip;
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (const dcwPolygon& polygon : polygons) {
        ClipperLib::Path path;
        for (const dcwPoint& p : polygon.points) {
            path.push_back({ClipperLib::cInt(std::llround(p.lon * CLIP_SCALE)),
                            ClipperLib::cInt(std::llround(p.lat * CLIP_SCALE))});
            west = std::min(west, p.lon);
            east = std::max(east, p.lon);
            south = std::min(south, p.lat);
            north = std::max(north, p.lat);
        }
        if (path.size() >= 3) clip.push_back(path);
    }
    if (clip.empty()) return out;
    // With polygons reaching from 170 to 190, a line point at -175 is moved to 185 below, so that
    // both use the same range.
    bool past_dateline = east > 180;
    ClipperLib::Paths subject;
    for (const tag_mapline& line : lines) {
        ClipperLib::Path path;
        // Lines without a point in the bounding box of the polygons are left out before the
        // costlier clipping.
        bool near = false;
        for (const tag_mappoint& p : line.points) {
            double lon = p.x;
            if (past_dateline && lon < 0) lon += 360;
            if (lon >= west && lon <= east && p.y >= south && p.y <= north) near = true;
            path.push_back({ClipperLib::cInt(std::llround(lon * CLIP_SCALE)),
                            ClipperLib::cInt(std::llround(double(p.y) * CLIP_SCALE))});
        }
        if (near && path.size() >= 2) subject.push_back(path);
    }
    if (subject.empty()) return out;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, false);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    // Clipper delivers open paths through a PolyTree only; the overload of Execute filling plain
    // paths refuses them.
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                    ClipperLib::pftEvenOdd);
    ClipperLib::Paths pieces;
    ClipperLib::OpenPathsFromPolyTree(tree, pieces);
    for (const ClipperLib::Path& piece : pieces) {
        if (piece.size() < 2) continue;
        tag_mapline line;
        // The kind is fixed here and not copied from the input line. The area is left for the
        // caller to set.
        line.kind = MAPLINE_RIVER;
        for (const ClipperLib::IntPoint& p : piece) {
            double lon = double(p.X) / CLIP_SCALE;
            if (lon > 180) lon -= 360;
            line.points.push_back({float(lon), float(double(p.Y) / CLIP_SCALE), 0});
        }
        line.count = int(line.points.size());
        out.push_back(std::move(line));
    }
    // Clipper's order depends on its internals only: sort for a stable file.
    std::sort(out.begin(), out.end(), [](const tag_mapline& a, const tag_mapline& b) {
        // Reading points[0] is valid because pieces of fewer than two points were dropped above.
        if (a.points[0].x != b.points[0].x) return a.points[0].x < b.points[0].x;
        if (a.points[0].y != b.points[0].y) return a.points[0].y < b.points[0].y;
        return a.count < b.count;
    });
    return out;
}
