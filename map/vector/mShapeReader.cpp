/*
 * Reads the parts of a shapefile as map lines, thinning the long ones to a fixed number of points.
 * The reader refuses files in projected coordinates, then walks the shapes and hands each valid
 * vertex range to a helper that drops unplaceable points, thins the rest and closes polygon rings.
 * The direction in which a ring runs then decides whether it is a hole. Thinning works by count
 * and not by tolerance, so the size of a result follows from the number of points alone.
 */
#include "map/vector/mShapeReader.h"

#include <shapefil.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <queue>
#include <sstream>
#include <string>
#include "util/mReaderMessage.h"

namespace {

float segment_distance(const tag_mappoint& p, const tag_mappoint& a, const tag_mappoint& b) {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double len2 = dx * dx + dy * dy;
    // The position along the segment is clamped to its ends. For a segment from (0,0) to (4,0),
    // the point (6,3) gives t = 1.5, cut to 1, and a distance of about 3.6. A segment of zero
    // length uses t = 0, the distance to its single point.
    double t = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return float(std::hypot(double(p.x) - (a.x + t * dx), double(p.y) - (a.y + t * dy)));
}

struct Span {
    int first, last, farthest;
    float distance;
    bool operator<(const Span& o) const {
        // The priority queue hands out the greatest span, that is the largest distance; at equal
        // distance the lower point index comes first, which keeps the choice repeatable.
        return distance < o.distance || (distance == o.distance && farthest > o.farthest);
    }
};

Span make_span(const std::vector<tag_mappoint>& line, int first, int last) {
    // Starting at -1 lets a point lying exactly on the segment still be chosen, so farthest stays
    // -1 when nothing lies between the ends.
    Span s = {first, last, -1, -1.0f};
    for (int i = first + 1; i < last; ++i) {
        float d = segment_distance(line[size_t(i)], line[size_t(first)], line[size_t(last)]);
        if (d > s.distance) s.distance = d, s.farthest = i;
    }
    return s;
}

// The .prj next to the shapefile names a projected system: its coordinates are not degrees.
bool projected_prj(const std::string& path) {
    std::string base = path;
    size_t dot = base.find_last_of('.');
    size_t slash = base.find_last_of('/');
    // A dot counts as the start of an extension just when it follows the last slash, so a dot in a
    // folder name does not cut the path.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    for (const char* ext : {".prj", ".PRJ"}) {
        std::ifstream in(base + ext);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        size_t start = s.find_first_not_of(" \t\r\n");
        // The first file that opens decides. When neither opens, the coordinates are taken as
        // degrees.
        return start != std::string::npos && s.compare(start, 6, "PROJCS") == 0;
    }
    return false;
}

tag_mapline part_line(const SHPObject* shape, int begin, int end, int kind, long& dropped) {
    tag_mapline line;
    line.kind = MAPLINE_LAND;
    line.color = 0x808080;
    line.width = 1;
    line.style = 0xffff;
    line.closed = kind == SHAPE_KIND_POLYGON;
    std::vector<tag_mappoint> all;
    all.reserve(size_t(end - begin));
    for (int v = begin; v < end; ++v) {
        if (map_point_placeable(shape->padfX[v], shape->padfY[v]))
            all.push_back({float(shape->padfX[v]), float(shape->padfY[v]), 0.0f});
        else ++dropped;
    }
    // The count is taken after dropping points, so the choice of thinning depends on what is left.
    const int n = int(all.size());
    if (n <= 50) {
        line.points.swap(all);
    } else {
        // Both ends are kept regardless, so the thinning sees the inner points alone. With n = 120
        // the target is 32 points: the two ends and 30 of the 118 between them.
        std::vector<tag_mappoint> interior(all.begin() + 1, all.end() - 1);
        line.points.push_back(all.front());
        for (int i : douglas_peucker_fixed(interior, shape_kept_points(n) - 2))
            line.points.push_back(interior[size_t(i)]);
        line.points.push_back(all.back());
    }
    if (line.closed && !line.points.empty()) {
        const tag_mappoint& a = line.points.front();
        const tag_mappoint& b = line.points.back();
        // Closes a ring whose ends differ, for instance after its last vertex was dropped; this
        // may add one point beyond the thinned number.
        if (a.x != b.x || a.y != b.y) line.points.push_back(a);
    }
    line.count = int(line.points.size());
    return line;
}

// Shapefile rings: outer rings run clockwise, holes counter-clockwise.
bool counter_clockwise(const tag_mapline& line) {
    // Twice the signed area, positive for counter-clockwise: the square (0,0), (1,0), (1,1), (0,1)
    // gives 2. Starting j at the last point includes the closing edge.
    double sum = 0;
    const auto& p = line.points;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        sum += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    return sum > 0;
}

}  // namespace

int shape_kind_of_type(int t) {
    switch (t) {
        case SHPT_POINT:
        case SHPT_MULTIPOINT:
        case SHPT_POINTZ:
        case SHPT_MULTIPOINTZ:
        case SHPT_POINTM:
        case SHPT_MULTIPOINTM: return SHAPE_KIND_POINT;
        case SHPT_ARC:
        case SHPT_ARCZ:
        case SHPT_ARCM: return SHAPE_KIND_ARC;
        case SHPT_POLYGON:
        case SHPT_POLYGONZ:
        case SHPT_POLYGONM: return SHAPE_KIND_POLYGON;
        default: return SHAPE_KIND_NONE;
    }
}

int shape_kept_points(int n) {
    if (n <= 50) return n;
    // The result does not grow steadily with n: 99 points keep 51, 100 keep 27, 199 keep 51 and
    // 200 keep 27.
    int g = n < 100 ? n / 2 : (n < 200 ? n / 4 : n / 8);
    return g + 2;
}

// Splits the span with the largest deviation again and again until count points are taken. A count
// of 1 yields the first point alone, and a count of n or more yields every index.
std::vector<int> douglas_peucker_fixed(const std::vector<tag_mappoint>& line, int count) {
    const int n = int(line.size());
    std::vector<int> kept;
    if (n == 0 || count <= 0) return kept;
    if (count >= n) {
        for (int i = 0; i < n; ++i) kept.push_back(i);
        return kept;
    }
    std::vector<char> take(size_t(n), 0);
    take[0] = 1;
    int taken = 1;
    if (count >= 2 && n > 1) take[size_t(n - 1)] = 1, ++taken;
    std::priority_queue<Span> spans;
    if (n > 2) spans.push(make_span(line, 0, n - 1));
    while (taken < count && !spans.empty()) {
        Span s = spans.top();
        spans.pop();
        if (s.farthest < 0) continue;
        take[size_t(s.farthest)] = 1;
        ++taken;
        // A half is queued only if it still has a point between its ends; the chosen point serves
        // as an end of both halves.
        if (s.farthest - s.first > 1) spans.push(make_span(line, s.first, s.farthest));
        if (s.last - s.farthest > 1) spans.push(make_span(line, s.farthest, s.last));
    }
    for (int i = 0; i < n; ++i)
        if (take[size_t(i)]) kept.push_back(i);
    return kept;
}

int read_shape(const char* path, micaps_map& map, int& kind) {
    // The outputs are reset before anything can fail, so an early return leaves no lines from a
    // previous file.
    kind = SHAPE_KIND_NONE;
    map.path = path ? path : "";
    map.name = map.path;
    map.max_points = 0;
    map.raw_lines.clear();
    map.drawn_lines.clear();
    map.grid_lines.clear();
    if (!path) return -1;
    SHPHandle file = SHPOpen(path, "rb");
    if (!file) {
        reader_message("SHPOpen fails to open %s\n", path);
        return -1;
    }
    if (projected_prj(path)) {
        reader_message("read_shape(): %s is in projected coordinates, not longitude and latitude\n",
                       path);
        SHPClose(file);
        return -1;
    }
    int count = 0, type = 0;
    long dropped = 0;
    SHPGetInfo(file, &count, &type, nullptr, nullptr);
    kind = shape_kind_of_type(type);
    for (int i = 0; i < count; ++i) {
        SHPObject* shape = SHPReadObject(file, i);
        if (!shape) {
            reader_message("SHPReadObject failed\n");
            SHPClose(file);
            return -1;
        }
        const int vertices = shape->nVertices;
        // Null shapes, and shapes whose type differs from the file's, are passed over.
        if (shape->nSHPType != 0 && shape->nSHPType == type && shape->nParts >= 0 && vertices > 0) {
            const int parts = shape->nParts > 0 ? shape->nParts : 1;
            for (int p = 0; p < parts; ++p) {
                int begin = shape->nParts > 0 ? shape->panPartStart[p] : 0;
                // A part runs up to the start of the next one: with 10 vertices and starts 0 and 6
                // the ranges are 0 to 6 and 6 to 10, end excluded. A shape without parts is one
                // range over its vertices.
                int end =
                    (shape->nParts > 0 && p + 1 < parts) ? shape->panPartStart[p + 1] : vertices;
                // The part starts come from the file, so a range outside the vertex arrays is
                // skipped before part_line() indexes them.
                if (begin < 0 || end > vertices || begin >= end) continue;
                tag_mapline line = part_line(shape, begin, end, kind, dropped);
                if (line.points.empty()) continue;
                if (line.closed) {
                    line.inner = counter_clockwise(line) ? 1 : 0;
                    if (line.count > map.max_points) map.max_points = line.count;
                }
                map.raw_lines.push_back(std::move(line));
            }
        }
        SHPDestroyObject(shape);
    }
    SHPClose(file);
    if (dropped && map.raw_lines.empty()) {
        reader_message("read_shape(): %s: all %ld points have impossible coordinates\n", path,
                       dropped);
        return 1;
    }
    if (dropped)
        reader_left_out(
            "read_shape(): %s: %ld points with impossible coordinates left out "
            "(beyond -360..360 E, -90..90 N)\n",
            path, dropped);
    size_t slash = map.path.find_last_of('/');
    map.name = slash == std::string::npos ? map.path : map.path.substr(slash + 1);
    return 0;
}
