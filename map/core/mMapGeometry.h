#ifndef MAP_CORE_MMAPGEOMETRY_H
#define MAP_CORE_MMAPGEOMETRY_H

#include "map/core/micaps_map.h"

// Seam longitude opposite a projection centre (degrees).
float map_seam_longitude(float center_lon);

// Rebuilds the drawn lines from the raw lines, cut at the seam longitude; the
// points on the seam are marked (tag_mapline::on_seam, is_seam_edge).
void clip_map(micaps_map& map, float seam);
// Projects the drawn lines into image coordinates; a line is broken where a
// point cannot be projected (its pieces are then open lines).
void proj_map(micaps_map& map, int handle);
// Rebuilds the graticule: meridians every dlon and parallels every dlat
// degrees, projected through the handle (-1 keeps longitude/latitude).
// Returns 0, or -1 for intervals that are not positive (no lines then).
int create_lonlat_lines(micaps_map& map, int handle, float seam, float dlon, float dlat);

#endif
