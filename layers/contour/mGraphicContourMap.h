#ifndef LAYERS_CONTOUR_MGRAPHICCONTOURMAP_H
#define LAYERS_CONTOUR_MGRAPHICCONTOURMAP_H

#include "graphics/mGraphicContour.h"

// A contour traced in longitude and latitude, cut at the seam longitude
// (except on the globe) and placed through the chart's projection.
class mGraphicContourMap : public mGraphicContour {
  public:
    mGraphicContourMap(const micaps_data4& grid, const micaps_data4& filled,
                       const tag_isoline_layer& traced, const tagGraphicContourParam& param,
                       CoordinateConverter* converter);
    ~mGraphicContourMap() override;
    void OnProjChange() override;  // cuts again and re-records
    void clip_contour() override;
};

#endif
