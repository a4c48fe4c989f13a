#ifndef LAYERS_STATION_MGRAPHICLAYERWINDPROFILE_H
#define LAYERS_STATION_MGRAPHICLAYERWINDPROFILE_H

#include <string>

#include "data/windprofiler.h"
#include "graphics/mGraphicLayer.h"

// The site of one wind-profiler file: a dot and its station number. The
// records of the heights are kept but not drawn.
class mGraphicLayerWindProfile : public mGraphicLayer {
  public:
    mGraphicLayerWindProfile(const char* path, const WindProfileRadar& record);

    void Draw() override;
    // The observation time and "Wind Profile Data", or its GBK form with Chinese texts on.
    std::string name() const override;

    WindProfileRadar data;
};

#endif
