#ifndef LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMAWX_H
#define LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAMAWX_H

#include "data/awx_data.h"
#include "layers/images/mGraphicLayerNephogram.h"

// An AWX satellite product: an image (category 1), a grid (3) or station
// winds (4).
class mGraphicLayerNephogramAWX : public mGraphicLayerNephogram {
  public:
    mGraphicLayerNephogramAWX(const char* path, const AWX_DATA& awx);
    ~mGraphicLayerNephogramAWX() override;

    void Draw() override;               // the winds of category 4, else the picture
    std::string name() const override;  // date, time, satellite and product text (GBK)
    void create_tex_image() override;

    // Whether the layer has something to draw (a picture, or station winds).
    bool drawable() const;

    AWX_DATA record;

  private:
    void draw_station_winds();
    void set_level_classes();  // the legend of the winds' colours
};

// Product texts of AWX files (GBK): of an image channel, and of a grid
// element code (the spare text beyond the 39 known codes).
const char* awx_channel_text(int channel);
const char* awx_element_text(int element);
// The unit of a grid element ("K", "mm/6h"); empty when its text gives none.
std::string awx_element_unit(int element);

#endif
