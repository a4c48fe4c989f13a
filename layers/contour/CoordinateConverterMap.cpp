/*
 * Projects a longitude and latitude with the map handle that view selects; both outputs are
 * written even on failure, so callers must check the result.
 */
#include "layers/contour/CoordinateConverterMap.h"

#include "map/core/mMapProjection.h"

CoordinateConverterMap::CoordinateConverterMap() : CoordinateConverter(1), view(0) {}

int CoordinateConverterMap::projection_handle() const { return view == 0 ? hMP : hMP3d; }

bool CoordinateConverterMap::convert(float x, float y, float* out_x, float* out_y) {
    float X = 0, Y = 0;
    bool placed = project_world2image(projection_handle(), X, Y, 1, x, y) == 0;
    *out_x = X;
    *out_y = Y;
    return placed;
}
