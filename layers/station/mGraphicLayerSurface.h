#ifndef LAYERS_STATION_MGRAPHICLAYERSURFACE_H
#define LAYERS_STATION_MGRAPHICLAYERSURFACE_H

#include <iosfwd>
#include <string>
#include <vector>

#include "layers/station/mGraphicLayerStationPlot.h"
#include "layers/station/tagGraphicLayerSurfaceParam.h"

// Surface observations (MICAPS type 1 or SYNOP): the station model around
// each station and contour entries of pressure (0), temperature (2), dew
// point (4), wind speed (8) or 6-hour precipitation (30).
class mGraphicLayerSurface : public mGraphicLayerStationPlot {
  public:
    mGraphicLayerSurface(const char* path, const micaps_data1& observations);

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
    // A station's wind packed for the analysis (direction + 10000 x whole
    // speed), 0 when either part is missing.
    static double packed_wind(double direction, double speed);
    // The printed sea-level pressure code: "132", "045", "007".
    static std::string pressure_text(double code);
    // A station's sea-level pressure in hPa, and its three-digit code, whichever the record holds.
    double pressure_hpa(const micapsData1Record& s) const;
    double pressure_code(const micapsData1Record& s) const;
    static int total_cloud_index(int amount);    // symbol index of code 165
    static int present_weather_index(int code);  // of code 169; -1 draws nothing
    static int past_weather_index(int code);     // of code 169; -1 draws nothing

    // Each station's weight in thinning, from its temperature (not finite where missing).
    std::vector<float> thinning_weights(const std::vector<float>& temperatures) const;

    static const int kCellPixels = 60;
    static const float kSpacing;  // character cells between the elements

    tagGraphicLayerSurfaceParam param;
    unsigned int shown_elements() const override { return param.show_flags; }
    micaps_data1 data;
};

std::ostream& operator<<(std::ostream& out, const mGraphicLayerSurface& layer);  // the param line
std::istream& operator>>(std::istream& in, mGraphicLayerSurface& layer);

#endif
