#ifndef LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMGRID_H
#define LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMGRID_H

#include "data/micaps_data4.h"
#include "data/nc_dataset.h"
#include "layers/images/mGraphicLayerNephogram.h"

struct tagAdtEstimation;

// A longitude-latitude grid shown as a coloured raster (the raster sub-layer
// of a model layer): the valued palette by default, 9999 transparent. A
// NetCDF dataset with an infrared variable on latitude and longitude arrays
// can be shown the same way (source kind 105).
class mGraphicLayerNephogramGrid : public mGraphicLayerNephogram {
  public:
    mGraphicLayerNephogramGrid(const char* path, const micaps_data4& grid);
    mGraphicLayerNephogramGrid(const char* path, const nc_dataset& dataset);
    ~mGraphicLayerNephogramGrid() override;

    void Draw() override;
    std::string name() const override;  // the grid's description
    void create_tex_image() override;
    // The unit of the values, written after the colour bar.
    void set_unit(const std::string& text);

    // Cyclone intensity estimates are not made from rasters: -1.
    int calculateCycloneIndex(float lon, float lat, tagAdtEstimation* estimate);
    int getCycloneIndex(tagAdtEstimation* estimate);

    int source_kind;  // 4 grid, 105 NetCDF dataset
    micaps_data4 grid;
    nc_dataset dataset;
    std::string unit;

  private:
    void createImageFromNC();
};

#endif
