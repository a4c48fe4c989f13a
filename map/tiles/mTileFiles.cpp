/*
 * Finds tile files in the resource directories, and probes level by level from 0 to learn how deep
 * a shipped tile set goes.
 */
#include "map/tiles/mTileFiles.h"

#include <cstdio>

#include "map/tiles/mMapTileSystem.h"
#include "util/mResource.h"

std::string tile_resource_path(const std::string& set, const std::string& key, bool quiet) {
    const std::string name = set + "/" + key + ".bin";
    if (!quiet) {
        char path[260];
        return absoluteBundleResourcePath(name.c_str(), nullptr, path) ? std::string(path)
                                                                       : std::string();
    }
    for (const std::string& dir : mResourceDirectories()) {
        const std::string p = dir + "/" + name;
        if (FILE* f = std::fopen(p.c_str(), "rb")) {
            std::fclose(f);
            return p;
        }
    }
    return std::string();
}

int finest_shipped_level(int resource) {
    const mMapTileSystem keys(resource);
    int finest = -1;
    for (int L = 0; L < keys.GetLevelCount(); ++L) {
        // Tile (0, 0) stands for its whole level, and the first gap ends the search: with files at
        // levels 0, 1 and 3 the answer is 1.
        if (tile_resource_path(keys.GetTileName(), keys.GetTileKeyByTileXY(0, 0, L), true).empty())
            break;
        finest = L;
    }
    return finest;
}
