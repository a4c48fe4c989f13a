#ifndef TESTS_VOLUME_FLOW_GRID_SUPPORT_H
#define TESTS_VOLUME_FLOW_GRID_SUPPORT_H

#include <functional>
#include <memory>
#include <vector>

#include "data/UniversalModel.h"
#include "mgral/RegularGrid.h"

// One-block grid of nx * ny * nz voxels over the user box [lo, hi], each
// voxel holding f(x, y, z) of its user coordinates. With `missing` set the
// grid has that missing value.
std::unique_ptr<RegularGrid> makeFlowGrid(int nx, int ny, int nz, const float lo[3],
                                          const float hi[3],
                                          const std::function<float(float, float, float)>& f,
                                          const float* missing = nullptr);

typedef std::function<double(double lon, double lat, int level)> FieldFn;

// One model component on nx * ny points of one degree from lon 100, lat 20,
// on the given levels, each point holding f of its longitude, latitude and level.
tagUniversalModelTemporalData syntheticComponent(const FieldFn& f,
                                                 std::vector<int> levels = {900, 800, 700},
                                                 int nx = 11, int ny = 11);

#endif
