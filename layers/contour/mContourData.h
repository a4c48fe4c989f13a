#ifndef LAYERS_CONTOUR_MCONTOURDATA_H
#define LAYERS_CONTOUR_MCONTOURDATA_H

#include <iosfwd>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "graphics/tagGraphicContourParam.h"

class mGraphicContour;

// One contour entry of a contour layer. Copies point to the layer's component.
struct mContourData {
    int contour_kind;          // element of the layer's record the entry analyses
    int converter_kind;        // 1 geographic, 2 diagram, 3 preprojected
    mGraphicContour* contour;  // owned by the layer
    tagGraphicContourParam param;
    isoline_analysis_param ia;
    obj_analysis_param oa;
    int shown;  // 1 drawn

    mContourData();
};

// Four lines: kind, converter kind and shown; the analysis settings; the
// isoline settings; the display settings. Each ended by a line end.
std::ostream& operator<<(std::ostream& out, const mContourData& entry);
std::istream& operator>>(std::istream& in, mContourData& entry);

#endif
