#ifndef LAYERS_STATION_MGRAPHICLAYERSTATIONPLOT_H
#define LAYERS_STATION_MGRAPHICLAYERSTATIONPLOT_H

#include <functional>
#include <vector>

#include "data/micaps_station_data.h"
#include "layers/contour/CoordinateConverterMap.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/station/mStationHistogram.h"

// What the station-plot layers share: the map converter of the view kind,
// the thinning table and the analysis of one element per contour entry.
class mGraphicLayerStationPlot : public mGraphicLayerContour {
  public:
    mGraphicLayerStationPlot(const char* path, int cell_pixels);

    void OnDimensionChanged() override;  // flat map: hMP; box: hMP3d; globe: unchanged
    void reserve_labels() override;      // the heaviest station in view
    void MeasureLabels() override;       // the stations placed before the isoline labels

    // The stations of this frame (thinned or of the visible range); thinned plots take their
    // places among the canvas's labels, so a layer asks before its isoline labels are placed.
    std::vector<int> place_stations();
    void draw_stations(const std::vector<int>& stations);
    virtual void draw_one_station(int index) = 0;
    // One station's plot rectangle about its dot as drawn (pixels): on the flat chart and the
    // globe measured on its drawing, in the box the table's footprint.
    virtual mPlotFootprint station_footprint(int index);
    virtual unsigned int shown_elements() const { return 0; }  // the plot's show flags

    CoordinateConverterMap converter;
    mStationHistogram histogram;

  protected:
    // Set while a station's plot is measured: draw_one_station hands it to its plot.
    mPlotFootprint* measuring = nullptr;

    // Fills the station values of one kind; false for a kind the layer does not analyse.
    typedef std::function<bool(int kind, micaps_data3& values)> value_builder;
    // The given kind, or for -1 every entry's kind, analysed one after the
    // other; the result of the last analysis.
    bool analyse(int kind, int level, const obj_analysis_param& oa,
                 const isoline_analysis_param& ia, const value_builder& build);
};

#endif
