#ifndef LAYERS_CONTOUR_MGRAPHICLAYERGRID_H
#define LAYERS_CONTOUR_MGRAPHICLAYERGRID_H

#include "layers/contour/CoordinateConverterMap.h"
#include "layers/contour/mGraphicLayerContour.h"

// A longitude-latitude grid (MICAPS type 4, or a model field) drawn as
// isolines and shading.
class mGraphicLayerGrid : public mGraphicLayerContour {
  public:
    mGraphicLayerGrid(const char* path, micaps_data4 grid);  // no analysis yet
    ~mGraphicLayerGrid() override;

    void Draw() override;
    void DrawAlwaysOn() override;
    unsigned int drawn_contours() const override { return 255; }
    void OnDimensionChanged() override;        // flat map: hMP; box: hMP3d; globe: unchanged
    std::string name() const override;         // the grid's description
    tagPageTitle page_title() const override;  // element, level, valid time, forecast hour

    // Fills unset isoline settings from the grid and keeps a requested range
    // that lies wholly outside the grid's values from hiding every line.
    static void default_isoline_param(const micaps_data4& grid, isoline_analysis_param& ia);
    // An area carried from a grid of another area gives way to this grid's.
    void fit_carried_settings(isoline_analysis_param& ia) const override;

    micaps_data4 grid;
    CoordinateConverterMap converter;

  protected:
    bool contour_grid(int kind, ContourGrid& out) override;  // lon-lat grids only
    void default_isoline_settings(const micaps_data4& grid,
                                  isoline_analysis_param& ia) const override;
};

#endif
