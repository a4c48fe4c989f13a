#pragma once
// Writing an options dialog's contour entries back to its layer.
#include <vector>

#include "analysis/obj_analysis_param.h"
#include "layers/contour/mContourData.h"

class mGraphicLayerContour;

// Whether two objective-analysis settings give the same analysis.
bool same_objective_analysis(const obj_analysis_param& a, const obj_analysis_param& b);

// Each entry against the layer's first entry of its kind: one the layer has no entry of yet
// is analysed and takes its style; one whose analysis settings changed (the isoline settings,
// and the objective analysis when `objective` - station values, not grids) is analysed again
// and restyled; one whose settings are the same is only restyled. False when an analysis
// failed: an entry the layer had keeps its isolines and takes the new style, a new one is not
// added.
bool write_contour_entries(mGraphicLayerContour& layer, const std::vector<mContourData>& entries,
                           bool objective);
