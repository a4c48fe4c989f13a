#ifndef TESTS_MGRAL_GRID_SUPPORT_H
#define TESTS_MGRAL_GRID_SUPPORT_H

#include <functional>

#include "mgral/RegularGrid.h"

// A grid over the window [min, max] of a voxel space cut into blocks of
// `blockSize`, filled with f(i, j, k) of the region indices. Block voxels
// outside the window hold NaN so that a stray read shows.
struct GridSpec {
    RegularGrid::size_type blockSize[3];
    RegularGrid::size_type min[3];
    RegularGrid::size_type max[3];
    float extents[6];
    bool multiLevel = false;
    bool hasMissing = false;
    float missingValue = 0.0f;
};

RegularGrid* makeGrid(const GridSpec& spec, const std::function<float(int, int, int)>& f);

// One block holding nx * ny * nz values, user coordinates = voxel indices.
GridSpec oneBlockSpec(int nx, int ny, int nz);

#endif
