#ifndef LAYERS_CONTOUR_COORDINATECONVERTERPREPROJECT_H
#define LAYERS_CONTOUR_COORDINATECONVERTERPREPROJECT_H

#include "graphics/CoordinateConverter.h"

// Kilometres of a grid's own polar stereographic or Lambert projection to image
// coordinates of the chart's current projection.
class CoordinateConverterPreproject : public CoordinateConverter {
  public:
    CoordinateConverterPreproject();
    bool convert(float x, float y, float* out_x, float* out_y) override;
    int projection_handle() const override;  // the chart's hMP or hMP3d, as they are now
    int source_handle() const override { return source; }
    int projection_type;  // 1 Lambert conformal, 3 north, 4 south polar stereographic; 0 none
    int view;             // 0 flat map (hMP), 1 3D views (hMP3d)
    int source;           // handle of the grid's projection, -1 none
};

#endif
