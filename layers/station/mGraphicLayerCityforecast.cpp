/*
 * Draws a small plot for each city that survives thinning. Construction sets the default look and
 * hands the city positions and weights to the histogram, which later picks the cities for Draw and
 * reserve_labels. Both give it a callback to station_footprint, which outside the cube view
 * measures a plot by running draw_one_station, so measuring and drawing share one path. The
 * display settings are six numbers, saved by the stream operators and copied between layers by
 * update_graph_param.
 */
#include "layers/station/mGraphicLayerCityforecast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <vector>

#include "graphics/layerTypes.h"
#include "layers/station/mStationPlot.h"
#include "mgral/mgral.h"

namespace {

struct WeatherEntry {
    int symbol;
    unsigned int argb;
};

// Indexed by weather code. The last row is a valid code whose symbol 0 tells draw_one_station to
// draw nothing.
const WeatherEntry kWeather[23] = {
    {131, 0xff00ffff},
    {132, 0xff00ffff},
    {133, 0xff00ffff},
    {118, 0xff00ff00},
    {136, 0xffff0000},
    {137, 0xffff0000},
    {121, 0xff00ff00},
    {112, 0xff00ff00},
    {113, 0xff00ff00},
    {114, 0xff00ff00},
    {115, 0xff00ff00},
    {116, 0xff00ff00},
    {117, 0xff00ff00},
    {126, 0xff00ff00},
    {122, 0xff00ff00},
    {123, 0xff00ff00},
    {124, 0xff00ff00},
    {125, 0xff00ff00},
    {135, 0xffffff00},
    {120, 0xffff0000},
    {129, 0xffffff00},
    {127, 0xffffff00},
    {0, 0},
};

const float kWindSpeeds[10] = {0, 8, 10, 12, 16, 20, 22, 26, 30, 34};

// How much falls, by weather code: showers and thunder 1 to 3, sleet 1, light to extremely
// heavy rain 1 to 6, snow showers and light to heavy snow 1 to 4, freezing rain 1.
const int kPrecipitationRank[23] = {0, 0, 0, 1, 2, 3, 1, 1, 2, 3, 4, 5,
                                    6, 1, 1, 2, 3, 4, 0, 1, 0, 0, 0};

// A code outside the table ranks 0, so it adds nothing to a city's weight.
int precipitation_rank(int code) { return code >= 0 && code <= 22 ? kPrecipitationRank[code] : 0; }

}  // namespace

mGraphicLayerCityforecast::mGraphicLayerCityforecast(const char* path, const micaps_data8& record)
    : mGraphicLayer(path), data(record), histogram(kCellPixels) {
    // init reads data and fills histogram, so it runs after the initialiser list has built both.
    init();
}

void mGraphicLayerCityforecast::init() {
    // 191 is 10111111 in binary: the elements are all shown except bit 6, the station id.
    show_flags = 191;
    dot_color = 0xffff00ff;
    id_color = 0xffc0c0c0;
    weather_color = 0xff00ff00;
    wind_color = 0xff984807;
    temperature_color = 0xff00ffff;
    std::vector<float> lons, lats;
    for (const micapsData8Record& s : data.stations) {
        lons.push_back(static_cast<float>(s.lon));
        lats.push_back(static_cast<float>(s.lat));
    }
    histogram.set_stations(lons, lats);
    histogram.set_weights(thinning_weights());
}

// The city with the most rain or snow, then the temperature furthest from the file's median.
std::vector<float> mGraphicLayerCityforecast::thinning_weights() const {
    const int undef = static_cast<int>(micaps_data8::undef);
    std::vector<float> first, second;
    for (const micapsData8Record& s : data.stations) {
        // undef becomes NaN so that the number standing for a missing value does not enter the
        // weights as an extreme temperature.
        first.push_back(s.temperature1 == undef ? NAN : static_cast<float>(s.temperature1));
        second.push_back(s.temperature2 == undef ? NAN : static_cast<float>(s.temperature2));
    }
    first = extremity_weights(first, false);
    second = extremity_weights(second, false);
    std::vector<float> w;
    for (size_t i = 0; i < data.stations.size(); ++i) {
        const micapsData8Record& s = data.stations[i];
        float t = std::fmax(first[i], second[i]);  // NaN only when both are
        const int rank = std::max(precipitation_rank(s.weather1), precipitation_rank(s.weather2));
        // A rank step of 1000 puts precipitation ahead of temperature while t stays below 1000.
        // Weather codes 7 and 9 rank 1 and 3, so with t = 4 the weight is 3004; a dry city with t
        // = 12 gets 12. Precipitation without a temperature still counts, and a city with neither
        // gets NaN.
        w.push_back(rank > 0 || std::isfinite(t)
                        ? 1000.0f * static_cast<float>(rank) + (std::isfinite(t) ? t : 0)
                        : NAN);
    }
    return w;
}

void mGraphicLayerCityforecast::reserve_labels() {
    histogram.reserve_heaviest(apply_dynamic_content,
                               [this](int i) { return station_footprint(i); });
}

mPlotFootprint mGraphicLayerCityforecast::station_footprint(int index) {
    if (dimension == GRAPHICS_3D_CUBE) return histogram.plot_footprint();
    // The size comes from the drawing code itself: draw_one_station copies measuring into its
    // plot. An element added there is measured with no change here, and hidden elements take no
    // room.
    return measure_plot(measuring, [this, index] { draw_one_station(index); });
}

bool mGraphicLayerCityforecast::weather_symbol(int code, int* symbol, unsigned int* argb) {
    if (code < 0 || code > 22) return false;
    *symbol = kWeather[code].symbol;
    *argb = kWeather[code].argb;
    return true;
}

// Class 3 gives 12 and class 9 gives 34. The 0 for other classes makes draw_one_station leave out
// the barb.
float mGraphicLayerCityforecast::wind_speed_of_class(int wind_class) {
    if (wind_class < 1 || wind_class > 9) return 0;
    return kWindSpeeds[wind_class];
}

// Copies the look only; data and histogram stay those of this layer. A null pointer, which
// carry_settings_from passes when the old layer is of another class, changes nothing.
void mGraphicLayerCityforecast::update_graph_param(const mGraphicLayerCityforecast* other) {
    if (!other || other == this) return;
    show_flags = other->show_flags;
    dot_color = other->dot_color;
    id_color = other->id_color;
    weather_color = other->weather_color;
    wind_color = other->wind_color;
    temperature_color = other->temperature_color;
}

void mGraphicLayerCityforecast::carry_settings_from(mGraphicLayer* old, int) {
    update_graph_param(dynamic_cast<const mGraphicLayerCityforecast*>(old));
}

void mGraphicLayerCityforecast::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_CITYFORECAST)) out << *this;
}

tagPageTitle mGraphicLayerCityforecast::page_title() const {
    return {
        page_title_element(data.description,
                           page_title_word("City forecast", "\xb3\xc7\xca\xd0\xd4\xa4\xb1\xa8")),
        page_title_detail_from_base("", data.year, data.month, data.day, data.hour,
                                    data.forecast_period)};
}

void mGraphicLayerCityforecast::Draw() {
    converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
    // The flags go to the histogram before it picks cities, because the size of a plot depends on
    // which elements are shown.
    histogram.follow_elements(show_flags);
    std::vector<int> stations = histogram.stations_to_draw(
        layout, apply_dynamic_content, name(), [this](int i) { return station_footprint(i); });
    if (stations.empty()) return;
    mgral::beginPrimitiveBatch();
    for (int i : stations) draw_one_station(i);
    mgral::endPrimitiveBatch();
}

void mGraphicLayerCityforecast::draw_one_station(int index) {
    if (index < 0 || index >= static_cast<int>(data.stations.size())) return;
    const micapsData8Record& s = data.stations[index];
    mStationPlot plot;
    plot.measure = measuring;
    if (!plot.place(converter, static_cast<float>(s.lon), static_cast<float>(s.lat))) return;
    const bool flat = dimension == GRAPHICS_2D_PLANE;
    const int undef = static_cast<int>(micaps_data8::undef);
    auto shown = [this](int bit) { return (show_flags >> bit) & 1u; };
    char text[32];

    if (shown(kStationDot)) {
        plot.color(dot_color);
        plot.dot();
    }
    const int temperatures[2] = {s.temperature1, s.temperature2};
    for (int k = 0; k < 2; ++k) {
        // kTemperature1 + k relies on the two bits of a pair being neighbours in ShowBit: k = 1
        // tests bit 5. The wind and weather loops do the same.
        if (!shown(kTemperature1 + k) || temperatures[k] == undef) continue;
        std::snprintf(text, sizeof text, "%d", temperatures[k]);
        plot.color(temperature_color);
        // The offsets for the other views are the flat ones times 1.5 with the vertical sign
        // turned: -0.5 becomes 0.75 and 1 becomes -1.5. The same holds for the symbols and the id
        // below, so a flat offset and its partner should change together.
        if (flat) plot.text(text, -1.5f, k == 0 ? -0.5f : 1.0f, 1, 0.75f, 0.4f);
        else plot.text(text, -2.25f, k == 0 ? 0.75f : -1.5f, 1, 0.75f, 0.4f);
    }
    const int classes[2] = {s.wind_force1, s.wind_force2};
    const int directions[2] = {s.wind_direction1, s.wind_direction2};
    for (int k = 0; k < 2; ++k) {
        const float speed = wind_speed_of_class(classes[k]);
        if (!shown(kWind1 + k) || speed == 0 || directions[k] == undef) continue;
        plot.color(wind_color);
        // The shift is made on a copy, so it does not build up over the two barbs or move the
        // elements drawn afterwards. On the flat chart the barbs stand at x plus 1 and plus 2; in
        // the other views both start from the plot's own point.
        mStationPlot at = plot;
        if (flat) {
            at.x += 1.0f + k;
            at.y += 0.5f;
        }
        at.wind(speed, static_cast<float>(directions[k]));
    }
    const int weathers[2] = {s.weather1, s.weather2};
    for (int k = 0; k < 2; ++k) {
        int symbol = 0;
        unsigned int argb = 0;
        if (!shown(kWeather1 + k) || !weather_symbol(weathers[k], &symbol, &argb)) continue;
        if (symbol == 0) continue;  // code 22: no weather to show
        plot.color(argb);
        if (flat) plot.symbol(symbol, 0, k == 0 ? 1.0f : 2.5f, -0.5f);
        else plot.symbol(symbol, 0, k == 0 ? 1.5f : 3.75f, 0.75f);
    }
    if (shown(kStationId)) {
        std::snprintf(text, sizeof text, "%d", s.station_id);
        plot.color(id_color);
        if (flat) plot.text(text, 0, 2, 1, 0.75f, 0.4f);
        else plot.text(text, 0, -3, 1, 0.75f, 0.4f);
    }
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerCityforecast& l) {
    // The order must match operator>>, which assigns the numbers by position alone.
    out << l.show_flags << " " << l.dot_color << " " << l.id_color << " " << l.weather_color << " "
        << l.wind_color << " " << l.temperature_color << "\n";
    out.flush();
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicLayerCityforecast& l) {
    // The six numbers are collected first and assigned only when all have been read, so a short or
    // bad block leaves the layer's settings as they were.
    unsigned int v[6];
    for (unsigned int& x : v)
        if (!(in >> x)) return in;
    l.show_flags = v[0];
    l.dot_color = v[1];
    l.id_color = v[2];
    l.weather_color = v[3];
    l.wind_color = v[4];
    l.temperature_color = v[5];
    return in;
}
