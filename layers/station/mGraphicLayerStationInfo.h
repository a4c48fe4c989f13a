#ifndef LAYERS_STATION_MGRAPHICLAYERSTATIONINFO_H
#define LAYERS_STATION_MGRAPHICLAYERSTATIONINFO_H

#include <string>

#include "data/micaps_station_data.h"
#include "graphics/mGraphicLayer.h"
#include "graphics/mLabelPlacer.h"
#include "layers/contour/CoordinateConverterMap.h"

// A MICAPS type-17 station list: name, dot and id of every station in the
// visible range, the current station in the highlight colour.
class mGraphicLayerStationInfo : public mGraphicLayer {
  public:
    mGraphicLayerStationInfo(const char* path, const micaps_data17& record);

    void init();
    void Draw() override;
    std::string name() const override { return data.description; }
    void carry_settings_from(mGraphicLayer* old, int layer_type) override;

    // The station nearest to the position (squared degrees below 0.1) becomes current.
    void update_current_stataion(float lon, float lat);
    void set_current_stataion_id(int id);
    void update_graph_param(const mGraphicLayerStationInfo* other);

    static float station_lon(const micapsData17Record& s);
    static float station_lat(const micapsData17Record& s);

    int show_flags;  // bit 0 id, bit 1 dot, bit 2 name
    unsigned int name_color;
    unsigned int dot_color;  // also the id's
    micaps_data17 data;
    int current_station;  // index; -1 none
    CoordinateConverterMap converter;

    std::vector<int> thinned;  // the stations drawn with thinning, for the view last drawn
    static constexpr float kFootprintPixels = 40;  // a name and an id beside the dot

  private:
    void draw_one_station(int index);
    // With thinning: the stations of the visible range whose names do not touch on screen,
    // chosen again when the view moves.
    const std::vector<int>& thinned_stations(const float* range, bool have_range);
    unsigned int thinned_round = 0;  // the canvas's round of placing they were kept in
};

#endif
