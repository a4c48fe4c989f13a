/*
 * Puts edited contour entries into a layer, comparing each with what the layer holds so that the
 * costly analysis runs only for new entries or changed analysis settings.
 */
#include "dialogs/layers2d/contourEntries.h"

#include "layers/contour/mGraphicLayerContour.h"

bool same_objective_analysis(const obj_analysis_param& a, const obj_analysis_param& b) {
    return a.algorithm == b.algorithm && a.background == b.background &&
           a.smoothing == b.smoothing && a.lon_start == b.lon_start && a.lon_end == b.lon_end &&
           a.interval == b.interval && a.lat_start == b.lat_start && a.lat_end == b.lat_end;
}

bool write_contour_entries(mGraphicLayerContour& layer, const std::vector<mContourData>& entries,
                           bool objective) {
    bool analysed = true;
    for (const mContourData& e : entries) {
        int index = -1;
        if (!layer.get_contour_param(e.contour_kind, &index)) {
            if (layer.ComputeIsoline(e.contour_kind, e.oa, e.ia))
                layer.set_contour_param(e.contour_kind, e.param);
            else analysed = false;
            continue;
        }
        // The comparison must finish before anything is written, because held refers into the
        // layer's own list. The style goes on before the analysis so that an entry whose analysis
        // then fails still takes it.
        const mContourData& held = layer.contours[index];
        const bool same = held.ia == e.ia && (!objective || same_objective_analysis(held.oa, e.oa));
        layer.set_contour_param(e.contour_kind, e.param);
        if (same) continue;
        if (!layer.ComputeIsoline(e.contour_kind, e.oa, e.ia)) analysed = false;
        layer.set_contour_param(e.contour_kind, e.param);
    }
    return analysed;
}
