/*
 * Tests points against an axis-aligned box and derives cell sizes from the box and the grid
 * dimensions. The constructors do not set the box, so SetRegionExtents has to come before the
 * region test and the spacing queries.
 */
#include "volume/flow/Grid.h"

#include <cmath>

namespace OSUFlow {

CartesianGrid::CartesianGrid()
    : dimensions{0, 0, 0},
      voxelCorner{0, 0, 0},
      periodic{false, false, false},
      periodLength{0.0f, 0.0f, 0.0f} {}

CartesianGrid::CartesianGrid(int nx, int ny, int nz, bool px, bool py, bool pz, const int corner[3])
    : dimensions{nx, ny, nz}, periodic{px, py, pz}, periodLength{0.0f, 0.0f, 0.0f} {
    for (int a = 0; a < 3; ++a) voxelCorner[a] = corner ? corner[a] : 0;
}

// Region bounds, voxel corner and period lengths keep their values.
void CartesianGrid::Reset() {
    for (int a = 0; a < 3; ++a) {
        dimensions[a] = 0;
        periodic[a] = false;
    }
}

void CartesianGrid::GetDimension(int& x, int& y, int& z) {
    x = dimensions[0];
    y = dimensions[1];
    z = dimensions[2];
}

void CartesianGrid::SetRegionExtents(VECTOR3& min, VECTOR3& max) {
    regionMin = min;
    regionMax = max;
}

// Both bounds belong to the region. A point carrying the end marker in x is refused even when x is
// periodic.
bool CartesianGrid::isInRegion(VECTOR3& p) {
    if (p[0] == kEndMarker) return false;
    for (int a = 0; a < 3; ++a) {
        if (periodic[a]) continue;
        // Written so that a NaN coordinate fails.
        if (!(regionMin[a] <= p[a] && p[a] <= regionMax[a])) return false;
    }
    return true;
}

// A region from 0 to 10 with dimension 5 gives spacing 2; a zero dimension gives 0 instead of a
// division by zero.
void CartesianGrid::GetMinGridSpacing(float* spacing) {
    for (int a = 0; a < 3; ++a)
        spacing[a] =
            dimensions[a] != 0 ? (regionMax[a] - regionMin[a]) / float(dimensions[a]) : 0.0f;
}

float CartesianGrid::GetMinCellVolume() {
    float s[3];
    GetMinGridSpacing(s);
    return std::pow(s[0] * s[1] * s[2], 0.33333298563957214f);
}

}  // namespace OSUFlow
