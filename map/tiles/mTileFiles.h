#ifndef MAP_TILES_MTILEFILES_H
#define MAP_TILES_MTILEFILES_H

#include <string>

// Path of "<set>/<key>.bin" in the resource directory; empty when missing
// (with the lookup's message unless quiet).
std::string tile_resource_path(const std::string& set, const std::string& key, bool quiet);
// Finest level of a tile resource (1 GTOPO30, 2 Blue Marble) whose files
// ship (probes the files; callers keep the answer); -1 when none.
int finest_shipped_level(int resource);

#endif
