#ifndef LAYERS_IMAGES_MGRAPHICLAYERRADAR_H
#define LAYERS_IMAGES_MGRAPHICLAYERRADAR_H

#include "data/radar_mosaic.h"
#include "layers/images/mGraphicLayerNephogram.h"

// A radar mosaic coloured between the header's lowest and highest value,
// missing cells transparent.
class mGraphicLayerRadar : public mGraphicLayerNephogram {
  public:
    mGraphicLayerRadar(const char* path, const RADAR_MOSAIC& mosaic);
    ~mGraphicLayerRadar() override;

    void Draw() override;
    std::string name() const override;  // the text at the start of the header
    void create_tex_image() override;

    RADAR_MOSAIC record;
};

#endif
