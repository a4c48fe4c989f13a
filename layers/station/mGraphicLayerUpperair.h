#ifndef LAYERS_STATION_MGRAPHICLAYERUPPERAIR_H
#define LAYERS_STATION_MGRAPHICLAYERUPPERAIR_H

#include <iosfwd>
#include <string>

#include "layers/station/mGraphicLayerStationPlot.h"
#include "layers/station/tagGraphicLayerUpperairParam.h"

// Upper-air observations on one pressure level (MICAPS type 2): height,
// temperature, dew-point depression, wind, id and dot around each station,
// and contour entries of height (1), temperature (2), dew point (4) or wind
// speed (8).
class mGraphicLayerUpperair : public mGraphicLayerStationPlot {
  public:
    mGraphicLayerUpperair(const char* path, const micaps_data2& observations);

    void init();
    void Draw() override;
    void DrawAlwaysOn() override;
    unsigned int drawn_contours() const override { return param.contour_selector; }
    std::string name() const override;         // the record's description
    tagPageTitle page_title() const override;  // element, level, valid time, forecast hour
    bool ComputeIsoline(int kind, obj_analysis_param oa, isoline_analysis_param ia) override;
    int update_graph_param(mGraphicLayerContour* old, unsigned int mask) override;
    unsigned int carried_contour_mask(int layer_type) const override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;
    void draw_one_station(int index) override;

    // Station values of one analysis kind; false for a kind not analysed.
    bool station_values(int kind, micaps_data3& values) const;

    static const int kCellPixels = 30;

    tagGraphicLayerUpperairParam param;
    unsigned int shown_elements() const override { return param.show_flags; }
    micaps_data2 data;
};

std::ostream& operator<<(std::ostream& out, const mGraphicLayerUpperair& layer);  // the param line
std::istream& operator>>(std::istream& in, mGraphicLayerUpperair& layer);

#endif
