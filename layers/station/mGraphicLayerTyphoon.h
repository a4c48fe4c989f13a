#ifndef LAYERS_STATION_MGRAPHICLAYERTYPHOON_H
#define LAYERS_STATION_MGRAPHICLAYERTYPHOON_H

#include <iosfwd>
#include <string>

#include "data/micaps_station_data.h"
#include "graphics/mGraphicLayer.h"

// One typhoon of a MICAPS type-7 file: the observed track, the forecast
// track, symbols coloured by intensity, its name, code and number at the
// first observed position and two wind circles around observed positions.
class mGraphicLayerTyphoon : public mGraphicLayer {
  public:
    enum ShowFlag : unsigned int {
        kShowName = 0x01,
        kShowCode = 0x02,
        kShowNumber = 0x04,
        kShowObserved = 0x10,
        kShowForecast = 0x20,
        kShowCircle1 = 0x40,
        kShowCircle2 = 0x80,
    };

    mGraphicLayerTyphoon(const char* path, const micaps_data7& record);

    void init();
    void Draw() override;
    unsigned int color() const override { return track_color; }
    std::string name() const override { return data.description; }
    void carry_settings_from(mGraphicLayer* old, int layer_type) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;

    void update_graph_param(const mGraphicLayerTyphoon* other);  // the settings, not the record

    // The wind circle of radius_km around a centre, drawn as a line loop.
    void drawWindCircle(unsigned int argb, float lon, float lat, float radius_km) const;
    // The 36 ground points of such a circle, at the great-circle distance.
    static void wind_circle_points(float lon, float lat, float radius_km, double* lons,
                                   double* lats);

    // Values of a point: maximum wind (m/s) and the two circle radii (km).
    static float wind_speed(const micapsData7Record& p) { return p.values[1]; }
    static float radius1(const micapsData7Record& p) { return p.values[2]; }
    static float radius2(const micapsData7Record& p) { return p.values[3]; }

    unsigned int show_flags;
    unsigned int observed_symbol;
    unsigned int forecast_symbol;
    unsigned int track_color;
    unsigned int forecast_color;
    unsigned int circle1_color;
    unsigned int circle2_color;
    bool intensity_coloring;
    micaps_data7 data;

  private:
    void draw_labels(const struct tag_mpoint& p) const;
};

// Seven numbers and the intensity-colouring flag on one line; a line of the
// seven alone (older sessions) leaves the flag as it is.
std::ostream& operator<<(std::ostream& out, const mGraphicLayerTyphoon& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerTyphoon& layer);

#endif
