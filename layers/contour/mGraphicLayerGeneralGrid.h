#ifndef LAYERS_CONTOUR_MGRAPHICLAYERGENERALGRID_H
#define LAYERS_CONTOUR_MGRAPHICLAYERGENERALGRID_H

#include "data/micaps_data24.h"
#include "layers/contour/CoordinateConverterTlogp.h"
#include "layers/contour/mGraphicLayerContour.h"

// A general two-dimensional grid drawn in a diagram (cross sections).
class mGraphicLayerGeneralGrid : public mGraphicLayerContour {
  public:
    // converter: copied; null gives a diagram converter of zeros and no tables.
    mGraphicLayerGeneralGrid(const char* path, micaps_data24 grid,
                             const CoordinateConverterTlogp* converter);
    ~mGraphicLayerGeneralGrid() override;

    void Draw() override;  // kinds 1, 2, 4, 16 and above 45
    void DrawAlwaysOn() override;
    unsigned int drawn_contours() const override { return 46; }
    std::string name() const override;

    micaps_data24 grid;
    CoordinateConverterTlogp converter;

  protected:
    bool contour_grid(int kind, ContourGrid& out) override;
};

#endif
