#ifndef MAP_VECTOR_MSHAPEREADER_H
#define MAP_VECTOR_MSHAPEREADER_H

#include <vector>

#include "map/core/micaps_map.h"

// Shape kinds of a shapefile layer.
enum {
    SHAPE_KIND_NONE = 0,    // null shapes, multipatches, unknown types: nothing is drawn
    SHAPE_KIND_POINT = 1,   // each shape's points as one open line
    SHAPE_KIND_ARC = 2,     // open lines
    SHAPE_KIND_POLYGON = 3  // closed rings, filled
};

int shape_kind_of_type(int shapeType);

// The geometry of an ESRI shapefile as map lines, one per part, long parts thinned.
// Projected files (a .prj with PROJCS) are refused. 0, or -1 with a message on stderr.
int read_shape(const char* path, micaps_map& map, int& kind);

// Points kept of a part of n points: all up to 50, else the ends and a fixed number
// of interior points chosen by Douglas-Peucker.
int shape_kept_points(int n);

// Indices (ascending, both ends included) of `count` points of the polyline chosen by
// Douglas-Peucker: the point farthest from its segment is taken first.
std::vector<int> douglas_peucker_fixed(const std::vector<tag_mappoint>& line, int count);

#endif
