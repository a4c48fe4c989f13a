#ifndef LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMDIAMOND_H
#define LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMDIAMOND_H

#include "data/micaps_data13.h"
#include "layers/images/mGraphicLayerNephogram.h"

// A MICAPS type-13 image: one byte a pixel, spanning twice the distance from
// its corner to its centre.
class mGraphicLayerNephogramDiamond : public mGraphicLayerNephogram {
  public:
    mGraphicLayerNephogramDiamond(const char* path, const micaps_data13& image);
    ~mGraphicLayerNephogramDiamond() override;

    void Draw() override;
    std::string name() const override;  // the record's description
    void create_tex_image() override;

    micaps_data13 record;
};

#endif
