#ifndef LAYERS_CONTOUR_COORDINATECONVERTERMAP_H
#define LAYERS_CONTOUR_COORDINATECONVERTERMAP_H

#include "graphics/CoordinateConverter.h"

// Longitude and latitude (degrees) to image coordinates of the chart's
// projection: the flat map's handle, or the box's. The handle is read when
// converting, so a renewed pair of handles is always the one used.
class CoordinateConverterMap : public CoordinateConverter {
  public:
    CoordinateConverterMap();
    bool convert(float x, float y, float* out_x, float* out_y) override;
    int projection_handle() const override;  // hMP or hMP3d, as they are now
    int view;                                // 0 flat map (hMP), 1 3D views (hMP3d)
};

#endif
