#ifndef TOOLS_MAPCONVERT_POLYLINETOOLS_H
#define TOOLS_MAPCONVERT_POLYLINETOOLS_H

#include <vector>

#include "dcwCountries.h"
#include "map/core/micaps_map.h"

// Douglas-Peucker simplification of a closed ring to within `tolerance` degrees.
std::vector<dcwPoint> simplify_ring(const std::vector<dcwPoint>& ring, double tolerance);
// Absolute area of a ring in square degrees.
double ring_area(const std::vector<dcwPoint>& ring);
// Map lines of kind/area/region from the polygons, simplified; rings smaller
// than min_area square degrees are dropped unless the polygon set would be empty.
std::vector<tag_mapline> polygons_to_lines(const std::vector<dcwPolygon>& polygons, int kind,
                                           int area, int region, double tolerance, double min_area);
// The parts of open lines inside the polygons (even-odd, so holes stay out).
// Longitudes of the lines are taken into the polygons' range first.
std::vector<tag_mapline> clip_lines_to_polygons(const std::vector<tag_mapline>& lines,
                                                const std::vector<dcwPolygon>& polygons);

#endif
