/*
 * Takes a point from the grid's own projection back to longitude and latitude, then forward into
 * the chart's.
 */
#include "layers/contour/CoordinateConverterPreproject.h"

#include "map/core/mMapProjection.h"

CoordinateConverterPreproject::CoordinateConverterPreproject()
    : CoordinateConverter(3), projection_type(0), view(0), source(-1) {}

int CoordinateConverterPreproject::projection_handle() const { return view == 0 ? hMP : hMP3d; }

bool CoordinateConverterPreproject::convert(float x, float y, float* out_x, float* out_y) {
    float lon = 0, lat = 0, X = 0, Y = 0;
    // A failed first step skips the second, and the outputs are then 0, 0.
    bool placed = project_image2world(source, lon, lat, 0, x, y) == 0 &&
                  project_world2image(projection_handle(), X, Y, 1, lon, lat) == 0;
    *out_x = X;
    *out_y = Y;
    return placed;
}
