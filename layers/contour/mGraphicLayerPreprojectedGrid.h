#ifndef LAYERS_CONTOUR_MGRAPHICLAYERPREPROJECTEDGRID_H
#define LAYERS_CONTOUR_MGRAPHICLAYERPREPROJECTEDGRID_H

#include "layers/contour/CoordinateConverterPreproject.h"
#include "layers/contour/mGraphicLayerContour.h"

// A model field on a polar stereographic or Lambert conformal grid: contoured in grid index space
// and placed through the grid's own projection. Grids on any other map
// projection are refused.
class mGraphicLayerPreprojectedGrid : public mGraphicLayerContour {
  public:
    mGraphicLayerPreprojectedGrid(const char* path, micaps_data4 grid);
    ~mGraphicLayerPreprojectedGrid() override;  // gives back the source projection

    void Draw() override;
    void DrawAlwaysOn() override;
    unsigned int drawn_contours() const override { return 255; }
    void OnDimensionChanged() override;
    std::string name() const override;

    micaps_data4 grid;
    CoordinateConverterPreproject converter;

  protected:
    bool contour_grid(int kind, ContourGrid& out) override;  // grids of a projection it can place
    void default_isoline_settings(const micaps_data4& grid,
                                  isoline_analysis_param& ia) const override;
};

#endif
