#ifndef TOOLS_MAPCONVERT_GSHHGBINNED_H
#define TOOLS_MAPCONVERT_GSHHGBINNED_H

#include <string>
#include <vector>

#include "map/core/micaps_map.h"

// Readers of the GMT "binned" GSHHG files, whose lines are cut into 10 or 20
// degree bins with points relative to each bin's south-west corner.

// Shorelines re-joined across bins into closed polygons: kind 1, area = GSHHG
// level (1 land, 2 lake, 3 island in a lake, 4 pond), 7 for Antarctica, whose
// ring is closed along the South Pole. The grounding line is left out.
std::vector<tag_mapline> read_gshhg_shorelines(const std::string& path);
// Rivers or borders of level 1..max_level as open lines of the given kind.
std::vector<tag_mapline> read_gshhg_lines(const std::string& path, int kind, int max_level);

#endif
