#ifndef LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMGRID_H
#define LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMGRID_H

#include "data/micaps_data4.h"
#include "layers/images/mGraphicLayerNephogram.h"

// A longitude-latitude grid shown as a coloured raster (the raster sub-layer
// of a model layer): the valued palette by default, 9999 transparent.
class mGraphicLayerNephogramGrid : public mGraphicLayerNephogram {
  public:
    mGraphicLayerNephogramGrid(const char* path, const micaps_data4& grid);
    ~mGraphicLayerNephogramGrid() override;

    void Draw() override;
    std::string name() const override;  // the grid's description
    void create_tex_image() override;

    int source_kind;  // 4
    micaps_data4 grid;
};

#endif
