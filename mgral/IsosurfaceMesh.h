#ifndef MGRAL_ISOSURFACEMESH_H
#define MGRAL_ISOSURFACEMESH_H

#include <cstddef>
#include <vector>

class RegularGrid;

// The triangles where a grid's values cross a level, in the grid's user
// coordinates, with the field's gradient per voxel (towards higher values, unit
// length) as each vertex's normal. Three vertices a triangle, no sharing.
struct IsosurfaceMesh {
    struct Vertex {
        float position[3];
        float normal[3];
    };
    std::vector<Vertex> vertices;
    size_t triangleCount() const { return vertices.size() / 3; }
};

// Marching cubes: each lattice cell the level crosses gives the triangles of its
// corner case (IsosurfaceCases), their corners interpolated along the cell's edges and
// shared by the cells round an edge, so the surface has no cracks. Missing (or
// non-finite) values: the surface reaches half a voxel past the present ones (a missing
// voxel beside them taking their mean), no further; cells with a voxel further out give
// nothing.
IsosurfaceMesh extractIsosurface(const RegularGrid& grid, float level);

#endif
