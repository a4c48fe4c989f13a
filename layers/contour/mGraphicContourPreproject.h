#ifndef LAYERS_CONTOUR_MGRAPHICCONTOURPREPROJECT_H
#define LAYERS_CONTOUR_MGRAPHICCONTOURPREPROJECT_H

#include "graphics/mGraphicContour.h"

// A contour of a polar stereographic or Lambert conformal model grid: traced in grid index units,
// turned into kilometres of the grid's own projection, cut at the seam of
// the chart's projection and placed through it.
class mGraphicContourPreproject : public mGraphicContour {
  public:
    mGraphicContourPreproject(const micaps_data4& grid, const micaps_data4& filled,
                              const tag_isoline_layer& traced, const tagGraphicContourParam& param,
                              CoordinateConverter* converter);
    ~mGraphicContourPreproject() override;
    void OnProjChange() override;
    void clip_contour() override;
    void drawGridField() override;
    void cs2cs_transform();  // grid index units to kilometres, on the received lists

  private:
    bool placed() const;
    bool first_point_km(float* x0, float* y0) const;
};

#endif
