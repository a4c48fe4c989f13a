#ifndef LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAMHDF5_H
#define LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAMHDF5_H

#include "data/hdf5_data.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"

// A full-disk geostationary HDF5 file: up to five 2288 x 2288 channels on
// the frame 34.5..174.5 E, 70 S..70 N.
class mGraphicLayerMultichannelNephogramHDF5 : public mGraphicLayerMultichannelNephogram {
  public:
    mGraphicLayerMultichannelNephogramHDF5(const char* path, const HDF5_DATA& hdf);
    ~mGraphicLayerMultichannelNephogramHDF5() override;

    std::string name() const override;  // date and time, then "HDF云图" (GBK)
    void create_tex_images() override;
    mGraphicImage2D* create_one_tex_image(int channel) override;
    char* getChannelName(char* buffer, size_t size, int channel) const override;

    HDF5_DATA record;
    float x0, x1, y0, y1;  // frame
};

#endif
