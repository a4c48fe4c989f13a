// The two shipped tile sets: Blue Marble pictures and GTOPO30 heights
// coloured by altitude class.
#include <vector>

#include "map/core/micaps_satellite_image.h"
#include "map/core/micaps_terrain_map.h"
#include "map/tiles/mGraphicLayerTiledImage.h"
#include "map/tiles/mTileFiles.h"
#include "util/mColor.h"
#include "util/mColorTables.h"

mGraphicLayerBMNG::mGraphicLayerBMNG(mGraphicMap* map, mMapTileSystem* tiles)
    : mGraphicLayerTiledImage(map, tiles) {
    // Called here and not in the base constructor because building the mosaic calls
    // RetrieveTileImage, which is still pure virtual there.
    finish_construction(2);
}

void mGraphicLayerBMNG::RetrieveTileImage(const std::string& key, int tx, int ty) {
    const std::string path = tile_resource_path("BlueMarble", key, false);
    micaps_satellite_image img;
    // Leaving without adding a tile is the failure signal: retrieve sees that tiles did not grow
    // and does not ask for this key again.
    if (path.empty() || read_satellite_image_bin(path.c_str(), img) != 0) return;
    const int w = img.width, h = img.height;
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    // Stored from the north; the picture from the south.
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            // With h = 256, output row 0 takes stored row 255.
            const unsigned char* s = img.pixels + (size_t(h - 1 - i) * w + j) * 3;
            unsigned char* d = &rgba[(size_t(i) * w + j) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // A pixel turns transparent only when all three channels equal the key value; one
            // matching channel is not enough.
            d[3] = (s[0] == img.key && s[1] == img.key && s[2] == img.key) ? 0 : 255;
        }
    AddTileImageRes(key, tx, ty, w, h, img.west, img.north, img.west + w * img.cellsize,
                    img.north - h * img.cellsize, rgba.data());
}

mGraphicLayerGTOPO30::mGraphicLayerGTOPO30(mGraphicMap* map, mMapTileSystem* tiles)
    : mGraphicLayerTiledImage(map, tiles) {
    finish_construction(1);
}

void mGraphicLayerGTOPO30::RetrieveTileImage(const std::string& key, int tx, int ty) {
    const std::string path = tile_resource_path("GTOPO30", key, false);
    micaps_terrain_map grid;
    if (path.empty() || read_terrain_bin(path.c_str(), grid) != 0) return;
    const int w = grid.ncols, h = grid.nrows;
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    // One index serves both buffers: the grid starts at its southern row, as the picture does, so
    // no flip is needed.
    for (size_t k = 0; k < size_t(w) * h; ++k) {
        const float v = grid.data[k];
        const int c = find_terrain_color(v, v, v, grid.NODATA_value);
        const unsigned int colour = MCOLOR_TERRAIN[c >= 0 && c < 16 ? c : 0];
        rgba[4 * k] = static_cast<unsigned char>(colour >> 16);
        rgba[4 * k + 1] = static_cast<unsigned char>(colour >> 8);
        rgba[4 * k + 2] = static_cast<unsigned char>(colour);
        // Opacity follows the class, not the colour's own top byte: class 0 is transparent.
        rgba[4 * k + 3] = c != 0 ? 255 : 0;
    }
    // The grid gives its lower left corner, so north is worked out from it: -90 + 256 * 0.703125 =
    // 90 for a tile 180 degrees high.
    AddTileImageRes(key, tx, ty, w, h, grid.xllcorner, grid.yllcorner + h * grid.cellsize,
                    grid.xllcorner + w * grid.cellsize, grid.yllcorner, rgba.data());
}
