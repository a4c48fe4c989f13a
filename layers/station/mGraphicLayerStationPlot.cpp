/*
 * Does the common work of the station-plot layers: it picks the stations to draw, draws them in
 * one primitive batch and turns station values into contour entries. A derived layer supplies
 * draw_one_station, which serves both for drawing and, while measuring is set, for finding the
 * size of a plot.
 */
#include "layers/station/mGraphicLayerStationPlot.h"

#include "analysis/do_objective_analysis.h"
#include "layers/station/mStationPlot.h"
#include "mgral/mgral.h"

mGraphicLayerStationPlot::mGraphicLayerStationPlot(const char* path, int cell_pixels)
    : mGraphicLayerContour(path), histogram(cell_pixels) {
    converter.view = dimension != GRAPHICS_2D_PLANE ? 1 : 0;
}

void mGraphicLayerStationPlot::OnDimensionChanged() {
    if (dimension == GRAPHICS_2D_PLANE) converter.view = 0;
    if (dimension == GRAPHICS_3D_CUBE) converter.view = 1;
    mGraphicLayerContour::OnDimensionChanged();
}

std::vector<int> mGraphicLayerStationPlot::place_stations() {
    histogram.follow_elements(shown_elements());
    return histogram.stations_to_draw(layout, apply_dynamic_content, name(),
                                      [this](int i) { return station_footprint(i); });
}

void mGraphicLayerStationPlot::MeasureLabels() {
    place_stations();
    mGraphicLayerContour::MeasureLabels();
}

void mGraphicLayerStationPlot::reserve_labels() {
    histogram.reserve_heaviest(apply_dynamic_content,
                               [this](int i) { return station_footprint(i); });
}

mPlotFootprint mGraphicLayerStationPlot::station_footprint(int index) {
    // The box uses the table's fixed footprint; elsewhere the station is run through
    // draw_one_station to see what it covers.
    if (dimension == GRAPHICS_3D_CUBE) return histogram.plot_footprint();
    return measure_plot(measuring, [this, index] { draw_one_station(index); });
}

void mGraphicLayerStationPlot::draw_stations(const std::vector<int>& stations) {
    if (stations.empty()) return;
    mgral::beginPrimitiveBatch();
    for (int i : stations) draw_one_station(i);
    mgral::endPrimitiveBatch();
}

bool mGraphicLayerStationPlot::analyse(int kind, int level, const obj_analysis_param& oa,
                                       const isoline_analysis_param& ia,
                                       const value_builder& build) {
    std::vector<int> kinds;
    if (kind == -1) {
        // The kinds are copied first, because replace_contour works on the entries while the loop
        // below runs.
        for (const mContourData& e : contours) kinds.push_back(e.contour_kind);
        if (kinds.empty()) return false;
    } else {
        kinds.push_back(kind);
    }
    bool ok = false;
    for (int k : kinds) {
        micaps_data3 values;
        // A rejected kind ends the whole run, though kinds analysed before it keep their new
        // contours. A failed analysis just moves on to the next kind.
        if (!build(k, values)) return false;
        values.station_count = static_cast<int>(values.stations.size());
        // A fresh copy lets each kind start from the caller's parameters.
        isoline_analysis_param used = ia;
        micaps_data4 grid;
        tag_isoline_layer traced;
        ok = do_objective_analysis(layer_name.c_str(), values, level, k, oa, used, grid, traced);
        if (!ok) continue;
        if (kind == -1 || get_contour_param(k))
            replace_contour(k, grid, traced, oa, used, &converter);
        else add_contour(k, grid, traced, oa, used, &converter);
    }
    return ok;
}
