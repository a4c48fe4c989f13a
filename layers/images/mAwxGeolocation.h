#ifndef LAYERS_IMAGES_MAWXGEOLOCATION_H
#define LAYERS_IMAGES_MAWXGEOLOCATION_H

#include <vector>

#include "data/awx_data.h"

// Longitude and latitude of every pixel of an AWX image in its own
// projection (1 Lambert conformal, 2 Mercator, 3 polar stereographic): the
// image spans the rectangle of that projection's plane between the projected
// (west, south) and (east, north) corners of the header. Rows from the
// south. False when the header's projection cannot be built or inverted.
bool awx_pixel_geolocation(const AWX_IMAGE_HEADER& header, std::vector<float>& lons,
                           std::vector<float>& lats);

#endif
