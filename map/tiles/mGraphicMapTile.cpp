/*
 * Copies, draws and measures one picture tile. A copy shares the raw pixels through their shared
 * pointer but clones the image, so each tile deletes its own, and the drawing and change calls do
 * nothing while there is no image.
 */
#include "map/tiles/mGraphicMapTile.h"

mGraphicMapTile::mGraphicMapTile(const mGraphicMapTile& o)
    : mGraphicComponent(o),
      key(o.key),
      tile_x(o.tile_x),
      tile_y(o.tile_y),
      width(o.width),
      height(o.height),
      west(o.west),
      north(o.north),
      east(o.east),
      south(o.south),
      raw(o.raw),
      image(o.image ? static_cast<mGraphicImage2D*>(o.image->Clone()) : nullptr) {}

mGraphicMapTile& mGraphicMapTile::operator=(const mGraphicMapTile& o) {
    // Needed because the image is deleted below before the other's is cloned.
    if (this == &o) return *this;
    mGraphicComponent::operator=(o);
    delete image;
    image = o.image ? static_cast<mGraphicImage2D*>(o.image->Clone()) : nullptr;
    raw = o.raw;
    key = o.key;
    tile_x = o.tile_x;
    tile_y = o.tile_y;
    width = o.width;
    height = o.height;
    west = o.west;
    north = o.north;
    east = o.east;
    south = o.south;
    return *this;
}

mGraphicMapTile::~mGraphicMapTile() { delete image; }

void mGraphicMapTile::Draw() {
    if (image) image->Draw();
}
void mGraphicMapTile::OnProjChange() {
    if (image) image->OnProjChange();
}
void mGraphicMapTile::OnDimensionChanged() {
    if (image) image->OnDimensionChanged();
}
void mGraphicMapTile::GenBatchList() {
    if (image) image->GenBatchList();
}

// Shared pixels are counted in full for each copy; 256 x 256 raw pixels add 262144 bytes.
size_t mGraphicMapTile::size() const {
    size_t n = key.size() + 33;
    if (raw) n += size_t(width) * height * 4;
    if (image) n += size_t(image->size());
    return n;
}
