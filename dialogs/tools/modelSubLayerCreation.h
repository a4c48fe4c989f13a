#pragma once
// Sub-layers of a model layer made from a choice of element, times and levels. Each function
// skips the fields already shown the same way, asks the model layer for the others one by one
// (the wait cursor on `busy` around each call, when given) and returns the number of calls.
// The model layer's results are not looked at: a field it cannot show gets no sub-layer.
#include <QString>
#include <vector>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"

class QWidget;
class UniversalModel;
class mGraphicLayerModelBase;
struct tagUniversalModelElement;

enum { kPlanarContour = 0, kPlanarRaster = 1 };

// Contour (or wind) sub-layers, kind kPlanarContour, or raster images, kPlanarRaster, of every
// (time, level) pair, times outer. A field shown as 4 or 11 (contour) or 13 (raster) is skipped.
int create_planar_sublayers(mGraphicLayerModelBase& layer, const tagUniversalModelElement& element,
                            int kind, const std::vector<int>& times, const std::vector<int>& levels,
                            const obj_analysis_param& oa, const isoline_analysis_param& ia,
                            QWidget* busy);

// Volume (layer type 120) or isosurface (121) sub-layers of every level at each time.
int create_volume_sublayers(mGraphicLayerModelBase& layer, const tagUniversalModelElement& element,
                            int layer_type, const std::vector<int>& times, QWidget* busy);

// The elements of three chosen tree items (their common indices) as U, V and W of flow lines.
struct tagFlowComponents {
    bool usable = false;
    QString warning;  // why not, when there is something to say; empty: end without a word
    const tagUniversalModelElement* uvw[3] = {nullptr, nullptr, nullptr};
};
tagFlowComponents find_flow_components(UniversalModel& model, const std::vector<int>& item_indices);

// Flow-line sub-layers (123) of the three components at each time. A time is skipped only when
// a flow sub-layer of exactly these three fields exists.
int create_flow_sublayers(mGraphicLayerModelBase& layer, const tagFlowComponents& components,
                          const std::vector<int>& times, QWidget* busy);
