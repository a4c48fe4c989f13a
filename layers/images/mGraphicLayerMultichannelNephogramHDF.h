#ifndef LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAMHDF_H
#define LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAMHDF_H

#include "data/hdf4_data.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"

// An HDF4 swath: every data set is a channel, placed pixel by pixel on the
// file's longitude and latitude arrays.
class mGraphicLayerMultichannelNephogramHDF : public mGraphicLayerMultichannelNephogram {
  public:
    mGraphicLayerMultichannelNephogramHDF(const char* path, const HDF4_DATA& hdf);
    ~mGraphicLayerMultichannelNephogramHDF() override;

    std::string name() const override;  // "HDF Nephogram - " and the path (GBK with Chinese texts)
    void create_tex_images() override;
    mGraphicImage2D* create_one_tex_image(int channel) override;
    char* getChannelName(char* buffer, size_t size,
                         int channel) const override;  // the data set's name

    // Rows and columns of a data set's picture; false when it has none.
    static bool picture_size(const HDF_DATASET& set, int& rows, int& columns);

    HDF4_DATA record;
};

#endif
