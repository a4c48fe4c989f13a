#ifndef LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAMGPF_H
#define LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAMGPF_H

#include "data/gpf_data.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"

// A GPF file: infrared channels first, visible channels from the sixth.
class mGraphicLayerMultichannelNephogramGPF : public mGraphicLayerMultichannelNephogram {
  public:
    mGraphicLayerMultichannelNephogramGPF(const char* path, const GPF_DATA& gpf);
    ~mGraphicLayerMultichannelNephogramGPF() override;

    std::string name() const override;  // date and time, then the shown channel's kind (GBK)
    void create_tex_images() override;
    mGraphicImage2D* create_one_tex_image(int channel) override;

    GPF_DATA record;
};

#endif
