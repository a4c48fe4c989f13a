#ifndef TESTS_VOLUME_FLOW_GRID_SUPPORT_H
#define TESTS_VOLUME_FLOW_GRID_SUPPORT_H

#include <functional>
#include <memory>

#include "mgral/RegularGrid.h"

// One-block grid of nx * ny * nz voxels over the user box [lo, hi], each
// voxel holding f(x, y, z) of its user coordinates. With `missing` set the
// grid has that missing value.
std::unique_ptr<RegularGrid> makeFlowGrid(int nx, int ny, int nz, const float lo[3],
                                          const float hi[3],
                                          const std::function<float(float, float, float)>& f,
                                          const float* missing = nullptr);

#endif
