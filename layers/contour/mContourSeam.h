#ifndef LAYERS_CONTOUR_MCONTOURSEAM_H
#define LAYERS_CONTOUR_MCONTOURSEAM_H

#include <vector>

#include "util/tag_mpoint.h"

// The seam longitude of the current projection: opposite its centre.
float contour_seam_longitude();
// Cuts a longitude/latitude line at the seam into one or two pieces; the
// number of pieces, or 0 after "Error in clipping contour line." on stderr.
int cut_at_seam(float seam, const std::vector<tag_mpoint>& line, bool closed,
                std::vector<tag_mpoint> pieces[2]);

#endif
