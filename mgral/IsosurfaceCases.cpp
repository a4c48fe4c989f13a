/*
 * Derives the triangle table by rule. For each pattern of corners above the level, the crossed
 * edges of each face are linked in pairs, the links are followed into closed loops, and each loop
 * is turned to a common side and cut into a fan. The edge numbering is filled in first, as every
 * later step looks edges up in it.
 */
#include "mgral/IsosurfaceCases.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Each face's corners in turn round it.
const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                          {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

// Either order of the two corners matches. They must be neighbours: a diagonal pair gives -1,
// which callers use as an index, so kFaces has to list corners in ring order.
int edgeBetween(const int corners[12][2], int a, int b) {
    for (int e = 0; e < 12; ++e)
        if ((corners[e][0] == a && corners[e][1] == b) ||
            (corners[e][0] == b && corners[e][1] == a))
            return e;
    return -1;
}

void cornerPoint(int c, float* p) {
    p[0] = float(c & 1);
    p[1] = float(c >> 1 & 1);
    p[2] = float(c >> 2 & 1);
}

// The loop's normal (Newell's sum over its edges' midpoints) against the way the values
// rise across its edges: a loop that faces the lower values is turned round.
void orient(std::vector<int>& loop, const int corners[12][2], int mask) {
    float normal[3] = {0, 0, 0}, rise[3] = {0, 0, 0};
    for (size_t v = 0; v < loop.size(); ++v) {
        float a[3], b[3], p[3], q[3], lo[3], hi[3];
        const int e = loop[v], f = loop[(v + 1) % loop.size()];
        cornerPoint(corners[e][0], a);
        cornerPoint(corners[e][1], b);
        cornerPoint(corners[f][0], lo);
        cornerPoint(corners[f][1], hi);
        for (int c = 0; c < 3; ++c) {
            p[c] = 0.5f * (a[c] + b[c]);
            q[c] = 0.5f * (lo[c] + hi[c]);
        }
        normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
        normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
        normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
        // The edge is crossed, so its upper corner's bit alone tells which way the values rise.
        const float sign = (mask >> corners[e][1] & 1) ? 1.0f : -1.0f;
        for (int c = 0; c < 3; ++c) rise[c] += sign * (b[c] - a[c]);
    }
    if (normal[0] * rise[0] + normal[1] * rise[1] + normal[2] * rise[2] < 0)
        std::reverse(loop.begin(), loop.end());
}

}  // namespace

IsosurfaceCases::IsosurfaceCases() {
    // Numbering by axis in fours lets the mesh code take an edge's axis as edge >> 2 and step up
    // from its first, lower corner.
    for (int axis = 0, e = 0; axis < 3; ++axis)
        for (int c = 0; c < 8; ++c)
            if (!(c >> axis & 1)) {
                corners[e][0] = c;
                corners[e][1] = c | 1 << axis;
                ++e;
            }
    for (int mask = 0; mask < 256; ++mask) {
        auto above = [mask](int c) { return (mask >> c & 1) != 0; };
        // Each crossed edge meets two faces; on each the surface runs on to one other edge.
        int links[12][2], count[12] = {};
        auto link = [&](int a, int b) {
            links[a][count[a]++] = b;
            links[b][count[b]++] = a;
        };
        for (const auto& face : kFaces) {
            int crossed[4], n = 0;
            for (int q = 0; q < 4; ++q)
                if (above(face[q]) != above(face[(q + 1) % 4]))
                    crossed[n++] = edgeBetween(corners, face[q], face[(q + 1) % 4]);
            if (n == 2) link(crossed[0], crossed[1]);
            // With corners 0 and 3 of face 0, 1, 3, 2 above, edge 4 links to 0 and edge 5 to 1,
            // cutting off each corner by itself.
            if (n == 4)
                for (int q = 0; q < 4; ++q)
                    if (above(face[q]))
                        link(edgeBetween(corners, face[(q + 3) % 4], face[q]),
                             edgeBetween(corners, face[q], face[(q + 1) % 4]));
        }
        Case& out = cases[mask];
        out.triangles = 0;
        bool used[12] = {};
        for (int start = 0; start < 12; ++start) {
            if (!count[start] || used[start]) continue;
            std::vector<int> loop;
            // Leaving by the link not just come from avoids turning back; the walk ends on
            // reaching the start again. Mask 1 gives the loop 0, 8, 4.
            for (int e = start, from = -1; !used[e];) {
                used[e] = true;
                loop.push_back(e);
                const int next = links[e][0] != from ? links[e][0] : links[e][1];
                from = e;
                e = next;
            }
            orient(loop, corners, mask);
            // A loop of n edges gives n - 2 triangles, so twelve edges in one loop reach the limit
            // of 10.
            for (size_t v = 2; v < loop.size(); ++v) {
                signed char* t = out.edges[out.triangles++];
                t[0] = static_cast<signed char>(loop[0]);
                t[1] = static_cast<signed char>(loop[v - 1]);
                t[2] = static_cast<signed char>(loop[v]);
            }
        }
    }
}

// Built on the first call; C++ makes that initialisation safe when several extraction threads
// arrive together.
const IsosurfaceCases& IsosurfaceCases::table() {
    static const IsosurfaceCases cases;
    return cases;
}
