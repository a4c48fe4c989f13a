#ifndef MAP_TILES_MGRAPHICMAPTILE_H
#define MAP_TILES_MGRAPHICMAPTILE_H

#include <memory>
#include <string>
#include <vector>

#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicImage2D.h"

// One picture tile of a pyramid: raw RGBA pixels (bottom row first) while a
// mosaic is gathered, else its drawable image. Copies share pixels and
// textures.
class mGraphicMapTile : public mGraphicComponent {
  public:
    mGraphicMapTile() = default;
    mGraphicMapTile(const mGraphicMapTile& other);
    mGraphicMapTile& operator=(const mGraphicMapTile& other);
    ~mGraphicMapTile() override;

    void Draw() override;
    void OnProjChange() override;
    void OnDimensionChanged() override;
    void GenBatchList() override;
    size_t size() const;  // cache estimate, bytes

    std::string key;
    int tile_x = 0, tile_y = 0;
    int width = 0, height = 0;
    float west = 0, north = 0, east = 0, south = 0;
    std::shared_ptr<std::vector<unsigned char>> raw;
    mGraphicImage2D* image = nullptr;  // owned
};

#endif
