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

// Marching tetrahedra: every lattice cell is cut into six tetrahedra along its
// main diagonal (the same cut in every cell, so neighbours share their faces'
// triangulation and the surface has no cracks); each tetrahedron the level
// crosses gives one or two triangles with corners interpolated along its
// edges. Missing (or non-finite) values: the surface reaches half a voxel past
// the present ones (a missing voxel beside them taking their mean), no further.
IsosurfaceMesh extractIsosurface(const RegularGrid& grid, float level);

#endif
