#ifndef LAYERS_CONTOUR_MCONTOURSEAM_H
#define LAYERS_CONTOUR_MCONTOURSEAM_H

#include <vector>

#include "util/tag_mpoint.h"

// The seam longitude of the current projection: opposite its centre.
float contour_seam_longitude();
// The latitudes (south, north) that lines and bands of a chart in the projection
// of `handle` are held within: a pole the projection has no place for (both in
// Mercator, the far one of a polar stereographic or Lambert chart) is replaced by a
// latitude just short of it, as the raster shading's edge rows are; else +-90.
void contour_latitude_limits(int handle, float* south, float* north);
// Cuts a longitude/latitude line at the seam into one or two pieces; the
// number of pieces, or 0 after "Error in clipping contour line." on stderr.
int cut_at_seam(float seam, const std::vector<tag_mpoint>& line, bool closed,
                std::vector<tag_mpoint> pieces[2]);

#endif
