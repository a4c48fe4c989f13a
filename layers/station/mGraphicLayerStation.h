#ifndef LAYERS_STATION_MGRAPHICLAYERSTATION_H
#define LAYERS_STATION_MGRAPHICLAYERSTATION_H

#include <iosfwd>
#include <string>

#include "graphics/mGraphicColorbar.h"
#include "graphics/mLineLabels.h"
#include "layers/station/mGraphicLayerStationPlot.h"
#include "layers/station/tagGraphicLayerStationParam.h"

// One value per station (MICAPS type 3): a label coloured by value class,
// optionally the station id and a dot, and contour entries analysed from
// the values.
class mGraphicLayerStation : public mGraphicLayerStationPlot {
  public:
    mGraphicLayerStation(const char* path, const micaps_data3& values);

    void init();
    void Draw() override;
    void DrawAlwaysOn() override;
    unsigned int drawn_contours() const override { return param.show_flags & 8 ? 2 : 0; }
    void MeasureLabels() override;
    std::string name() const override;         // the record's description
    tagPageTitle page_title() const override;  // element, level, valid time, forecast hour
    bool ComputeIsoline(int kind, obj_analysis_param oa, isoline_analysis_param ia) override;
    int update_graph_param(mGraphicLayerContour* old, unsigned int mask) override;
    unsigned int carried_contour_mask(int layer_type) const override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;
    void draw_one_station(int index) override;

    // Class index of a value: amount classes for levels -1 and -2, else general ones.
    static int value_class(double value, int level);
    // The label text of a value ("T" for a trace of an amount).
    static std::string value_label(double value, int level, int decimals);
    bool passes_threshold(double value) const;
    // The key of the class colours: a box for each class from the lowest to the highest the
    // values fall in, with its range, and the unit the description names; none while the
    // labels take one colour.
    mGraphicColorbar class_key() const;

    static const int kCellPixels = 30;

    // Where a value label of n characters lies about its dot on the flat chart (pixels).
    static mPlotFootprint value_label_footprint(int characters);
    // The plot about its dot: the value label, the id below it, the dot.
    mPlotFootprint plot_footprint() const;
    // One station's plot as drawn: its own label's length.
    mPlotFootprint station_footprint(int index) override;

    tagGraphicLayerStationParam param;
    micaps_data3 data;

  private:
    void take_footprint();  // the thinning respread when the plot's size changed
    bool shows_value(const micapsData3Record& s) const;
    unsigned int value_color(double value) const;
    void build_value_halos(const std::vector<int>& stations);
    void draw_value_halos(const std::vector<int>& stations);
    mLabelHalos halos;                         // the flat chart's, under the value labels
    int lowest_class = 0, highest_class = -1;  // of the record's values; none when highest < 0
    std::vector<int> halo_stations;  // the stations and the round the halos were built for
    unsigned int halo_round = 0;
};

std::ostream& operator<<(std::ostream& out, const mGraphicLayerStation& layer);  // the param line
std::istream& operator>>(std::istream& in, mGraphicLayerStation& layer);

#endif
