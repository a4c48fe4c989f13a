#ifndef GRAPHICS_CHART_MCHARTPOINT_H
#define GRAPHICS_CHART_MCHARTPOINT_H

#include "util/tag_mpoint.h"

// Where a chart element at a longitude and latitude stands in the current view:
// the flat map's image point (z 0), the box floor (x, -y, 0.01) or just above
// the globe. False when the projection cannot place it.
bool chart_point_in_view(float lon, float lat, tag_mpoint* out);

// Selects the drawing colour of a packed 0xAARRGGBB colour.
void chart_select_color(unsigned int packed);

#endif
