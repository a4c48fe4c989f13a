#ifndef MAP_MBOXFRAME_H
#define MAP_MBOXFRAME_H

#include <vector>

#include "util/tag_mpoint.h"

// The edges of the 3D box (x, y in -1..1, z in 0..1) that frame what it holds, seen from `eye`
// in the box's coordinates: an edge is left out when both of its faces turn their outer side
// to the eye, since it would then run in front of the map and the data. Pairs of end points.
std::vector<tag_mpoint> box_frame_edges(const float eye[3]);

#endif
