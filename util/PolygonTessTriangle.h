#pragma once

#include "util/tag_mpoint.h"

#include <vector>

struct triangulateio;

struct tagTriangleNode {
    float x, y, z;
};

struct tagTriangleElement {
    unsigned int node[3];  // zero-based indices into the node list
};

// Triangulates one closed polygon (optionally with holes) into a mesh with
// quality constraints.
class PolygonTessTriangle {
  public:
    std::vector<tagTriangleNode> nodes;
    std::vector<tagTriangleElement> triangles;
    float minimumAngle = 20.0f;  // degrees; 0 or less: no angle constraint
    float maximumArea = 0.0f;    // 0 or less: no area constraint
    bool conforming = false;     // conforming Delaunay triangulation

    PolygonTessTriangle() = default;

    // False when n <= 2 or the triangulation fails.
    bool Triangulate(const tag_mpoint* points, int n);
    // The outer ring and inner rings (holes), each closed implicitly.
    bool Triangulate(const tag_mpoint* outer, int n,
                     const std::vector<std::vector<tag_mpoint>>& holes);

    static void init_triangulateio(triangulateio* io);
    static void free_triangulateio(triangulateio* io);
};
