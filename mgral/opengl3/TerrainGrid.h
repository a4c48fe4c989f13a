#ifndef MGRAL_OPENGL3_TERRAINGRID_H
#define MGRAL_OPENGL3_TERRAINGRID_H

#include <vector>

#include "mgral/mRenderTypes.h"
#include "util/mGeoSector.h"
#include "util/tag_mpoint.h"

// The processor side of the terrain tiles: which source points a drawn grid
// takes, the shared index sequences, per-patch bounds and the matrix that
// maps a tile's texture coordinates into an image's. No GL here.
namespace terrain_grid {

// Source row (or column) of grid line k of count lines over size points.
unsigned sourceLine(unsigned k, unsigned count, unsigned size);

// Four indices a quad patch, patches row by row (tessellation).
std::vector<unsigned short> patchIndices(unsigned rows, unsigned columns);
// One triangle strip up each column of cells, joined by two indices.
std::vector<unsigned short> stripIndices(unsigned rows, unsigned columns);

// Grid point (r, c) of a width x height source: the source point, and its
// texture coordinate (u along the columns, v along the rows, 0..1).
void gridPoint(const std::vector<tag_mpoint>& points, unsigned width, unsigned height,
               unsigned rows, unsigned columns, unsigned r, unsigned c, float* xyz, float* uv);

// Bounds of each patch (r, c) over its source points, at r * (columns - 1)
// + c of vectors rows * columns long (the rest zero).
void patchBounds(const std::vector<tag_mpoint>& points, unsigned width, unsigned height,
                 unsigned rows, unsigned columns, std::vector<mRender::mVector3<float>>* minimum,
                 std::vector<mRender::mVector3<float>>* maximum);

// Row-major: the tile's (u, v, 0, 1) over the terrain sector to the image's
// texture coordinate over the image sector.
mRender::mMatrix4x4<float> textureMaskMatrix(const mGeoSector& terrain, const mGeoSector& image);
// An image sector of zero width or height cannot be mapped onto.
bool hasArea(const mGeoSector& image);

}  // namespace terrain_grid

#endif
