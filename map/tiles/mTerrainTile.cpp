/*
 * Works out a terrain tile's geographic extent and cache cost, and ties the toolkit tile's
 * lifetime to the handle that copies share.
 */
#include "map/tiles/mTerrainTile.h"

#include "mgral/mgral.h"

void mTerrainTile::SetSector() {
    sector =
        mGeoSector(corner_y, corner_y + rows * cell_size, corner_x, corner_x + columns * cell_size);
}

size_t mTerrainTile::size() const {
    return key.size() + 4 * heights.size() + 33 + 16 + (terrain ? 4 : 0);
}

std::shared_ptr<unsigned int> mTerrainTile::make_terrain_handle(unsigned int id) {
    return std::shared_ptr<unsigned int>(new unsigned int(id), [](unsigned int* p) {
        // Handles may outlive the toolkit; then only the number is freed.
        if (mgral::_instance) mgral::deleteTerrainTile(*p);
        delete p;
    });
}
