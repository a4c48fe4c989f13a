#ifndef LAYERS_STATION_MGRAPHICLAYERCITYFORECAST_H
#define LAYERS_STATION_MGRAPHICLAYERCITYFORECAST_H

#include <iosfwd>
#include <string>
#include <vector>

#include "data/micaps_station_data.h"
#include "graphics/mGraphicLayer.h"
#include "layers/contour/CoordinateConverterMap.h"
#include "layers/station/mStationHistogram.h"

// City forecasts of a MICAPS type-8 file: per city two weather symbols, two
// barbs, two temperatures, the id and a dot, thinned by map scale.
class mGraphicLayerCityforecast : public mGraphicLayer {
  public:
    enum ShowBit {
        kWind1 = 0,
        kWind2 = 1,
        kWeather1 = 2,
        kWeather2 = 3,
        kTemperature1 = 4,
        kTemperature2 = 5,
        kStationId = 6,
        kStationDot = 7,
    };

    mGraphicLayerCityforecast(const char* path, const micaps_data8& record);

    void init();
    void Draw() override;
    void reserve_labels() override;  // the heaviest city in view
    std::string name() const override { return data.description; }
    tagPageTitle page_title() const override;  // element, level, valid time, forecast hour
    void carry_settings_from(mGraphicLayer* old, int layer_type) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;

    void update_graph_param(const mGraphicLayerCityforecast* other);
    void draw_one_station(int index);

    // Weather code 0..22 to its symbol and colour; false outside the table.
    static bool weather_symbol(int code, int* symbol, unsigned int* argb);
    // Wind speed class 1..9 to m/s; 0 for no barb.
    static float wind_speed_of_class(int wind_class);

    // Each city's weight in thinning.
    std::vector<float> thinning_weights() const;
    // A city's plot rectangle about its dot as drawn on the flat chart and the globe (pixels).
    mPlotFootprint station_footprint(int index);

    static const int kCellPixels = 60;

    unsigned int show_flags;
    unsigned int dot_color;
    unsigned int id_color;
    unsigned int weather_color;  // kept for the dialog; the symbols use the table's colours
    unsigned int wind_color;
    unsigned int temperature_color;
    micaps_data8 data;
    CoordinateConverterMap converter;
    mStationHistogram histogram;

  private:
    mPlotFootprint* measuring = nullptr;  // while a city's plot is measured
};

// The six words on one line.
std::ostream& operator<<(std::ostream& out, const mGraphicLayerCityforecast& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerCityforecast& layer);

#endif
