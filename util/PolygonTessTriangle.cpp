/*
 * Meshes a polygon by handing its rings to triangulate as one list of points and boundary
 * segments, then copying the result into nodes and triangles. The quality settings are turned into
 * a switch string on each call, so a change takes effect at the next Triangulate. The two exchange
 * records own malloc'ed arrays, so both are zeroed before use and released through
 * free_triangulateio.
 */
#include "util/PolygonTessTriangle.h"

#include "util/mConstrainedTriangulation.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The shortest text that reads back as the same value, free of the process
// locale (the switch text is parsed again). One decimal, as switches are
// often written, would turn an area bound of 0.04 into none at all.
std::string number(float v) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

}  // namespace

void PolygonTessTriangle::init_triangulateio(triangulateio* io) { std::memset(io, 0, sizeof *io); }

// Unfilled members are null after init_triangulateio, which free accepts, so a partly built record
// can be released too. The closing reset makes a second call harmless.
void PolygonTessTriangle::free_triangulateio(triangulateio* io) {
    std::free(io->pointlist);
    std::free(io->pointattributelist);
    std::free(io->pointmarkerlist);
    std::free(io->trianglelist);
    std::free(io->triangleattributelist);
    std::free(io->trianglearealist);
    std::free(io->neighborlist);
    std::free(io->segmentlist);
    std::free(io->segmentmarkerlist);
    std::free(io->holelist);
    std::free(io->regionlist);
    std::free(io->edgelist);
    std::free(io->edgemarkerlist);
    init_triangulateio(io);
}

bool PolygonTessTriangle::Triangulate(const tag_mpoint* points, int n) {
    return Triangulate(points, n, {});
}

bool PolygonTessTriangle::Triangulate(const tag_mpoint* outer, int n,
                                      const std::vector<std::vector<tag_mpoint>>& holes) {
    // Returns before the lists are cleared, so the previous mesh stays; a failure further on
    // leaves both lists empty.
    if (!outer || n <= 2) return false;
    nodes.clear();
    triangles.clear();

    // In the Triangle library's switches, p takes segments as input, z counts from zero to match
    // the indices built below, and Q silences its output.
    std::string switches = "pzQ";
    if (minimumAngle > 0) switches += "q" + number(minimumAngle);
    if (maximumArea > 0) switches += "a" + number(maximumArea);
    if (conforming) switches += "D";

    // Holds pointers into the caller's arrays, not copies; inner rings with fewer than three
    // points enclose no area and are left out.
    std::vector<const tag_mpoint*> rings = {outer};
    std::vector<int> counts = {n};
    for (const auto& h : holes)
        if (h.size() >= 3) {
            rings.push_back(h.data());
            counts.push_back(static_cast<int>(h.size()));
        }
    int total = 0;
    for (int c : counts) total += c;

    triangulateio in, out;
    init_triangulateio(&in);
    init_triangulateio(&out);
    in.numberofpoints = total;
    in.numberofpointattributes = 1;
    in.numberofsegments = total;
    in.pointlist = static_cast<double*>(std::malloc(sizeof(double) * 2 * total));
    in.pointattributelist = static_cast<double*>(std::malloc(sizeof(double) * total));
    in.segmentlist = static_cast<int*>(std::malloc(sizeof(int) * 2 * total));
    if (!in.pointlist || !in.pointattributelist || !in.segmentlist) {
        free_triangulateio(&in);
        return false;
    }
    int k = 0;
    for (size_t r = 0; r < rings.size(); ++r) {
        int first = k;
        for (int i = 0; i < counts[r]; ++i, ++k) {
            in.pointlist[2 * k] = rings[r][i].x;
            in.pointlist[2 * k + 1] = rings[r][i].y;
            in.pointattributelist[k] = rings[r][i].z;
            in.segmentlist[2 * k] = k;
            // The last point of a ring links back to its own first: two rings of three points give
            // 0-1, 1-2, 2-0, 3-4, 4-5, 5-3.
            in.segmentlist[2 * k + 1] = (i + 1 < counts[r]) ? k + 1 : first;
        }
    }

    bool ok = triangulate(switches.c_str(), &in, &out) == 0;
    if (ok) {
        // Angle and area limits can add points, so the count comes from the output and not from
        // total.
        nodes.reserve(out.numberofpoints);
        for (int i = 0; i < out.numberofpoints; ++i)
            nodes.push_back({static_cast<float>(out.pointlist[2 * i]),
                             static_cast<float>(out.pointlist[2 * i + 1]), 0.0f});
        triangles.reserve(out.numberoftriangles);
        for (int t = 0; t < out.numberoftriangles; ++t) {
            const int* c = out.trianglelist + 3 * t;
            triangles.push_back({{unsigned(c[0]), unsigned(c[1]), unsigned(c[2])}});
        }
    }
    free_triangulateio(&in);
    free_triangulateio(&out);
    return ok;
}
