#ifndef MAP_TILES_MTERRAINTILE_H
#define MAP_TILES_MTERRAINTILE_H

#include <memory>
#include <string>
#include <vector>

#include "util/mGeoSector.h"

// One elevation tile of the pyramid, with the toolkit terrain tile made from
// it. Copies share that terrain tile; the last one deletes it.
struct mTerrainTile {
    std::string key;
    int tile_x = 0, tile_y = 0;
    int columns = 0, rows = 0;
    float corner_x = 0, corner_y = 0;  // south-west grid point, degrees
    float cell_size = 0;               // degrees
    float missing = -9999.0f;
    std::vector<float> heights;  // metres, rows from the south
    mGeoSector sector;
    std::shared_ptr<unsigned int> terrain;  // toolkit terrain tile id, null for none

    void SetSector();
    size_t size() const;  // cache estimate, bytes
    unsigned int terrain_id() const { return terrain ? *terrain : 0; }
    static std::shared_ptr<unsigned int> make_terrain_handle(unsigned int id);
};

#endif
