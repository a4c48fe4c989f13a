#include "layers/contour/CoordinateConverterPreproject.h"

#include "map/core/mMapProjection.h"

CoordinateConverterPreproject::CoordinateConverterPreproject()
    : CoordinateConverter(3), projection_type(0), view(0), source(-1) {}

int CoordinateConverterPreproject::projection_handle() const { return view == 0 ? hMP : hMP3d; }

void CoordinateConverterPreproject::convert(float x, float y, float* out_x, float* out_y) {
    float lon = 0, lat = 0, X = 0, Y = 0;
    project_image2world(source, lon, lat, 0, x, y);
    project_world2image(projection_handle(), X, Y, 1, lon, lat);
    *out_x = X;
    *out_y = Y;
}
