#ifndef LAYERS_CONTOUR_MGRAPHICCONTOURTLOGP_H
#define LAYERS_CONTOUR_MGRAPHICCONTOURTLOGP_H

#include "graphics/mGraphicContour.h"

// A contour drawn in a diagram (cross sections): nothing is cut, and a
// projection change does not move it.
class mGraphicContourTlogp : public mGraphicContour {
  public:
    mGraphicContourTlogp(const micaps_data4& grid, const micaps_data4& filled,
                         const tag_isoline_layer& traced, const tagGraphicContourParam& param,
                         CoordinateConverter* converter);
    ~mGraphicContourTlogp() override;
    void OnProjChange() override;
};

#endif
