/*
 * Draws surface observations as station models, a grid of numbers and symbols around a dot, and
 * supplies the same record's values for contour analysis. Construction passes positions and
 * thinning weights to the histogram; Draw then has the stations chosen, draws the contours and
 * puts the plots on top. ComputeIsoline goes the other way, letting the base class ask
 * station_values for one element at a time. The value 9999 marks a missing element throughout, and
 * the code tests for it before showing or packing a number.
 */
#include "layers/station/mGraphicLayerSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "data/micaps_station_files.h"
#include "graphics/layerTypes.h"
#include "layers/station/mStationPlot.h"

const float mGraphicLayerSurface::kSpacing = 1.5f;

namespace {

// Indexed by cloud amount 0 to 10, giving symbols 0 to 8; amounts 2 and 3 share symbol 2, and 7
// and 8 share symbol 6.
const int kTotalCloud[11] = {0, 1, 2, 2, 3, 4, 5, 6, 6, 7, 8};
// Indexed by the past weather code itself: code 6 gives symbol 58.
const int kPastWeather[10] = {105, 109, 112, 29, 43, 48, 58, 68, 78, 94};

const double kUndef = 9999;
// An exact comparison is enough here, as a double holds 9999 without rounding.
bool missing(double v) { return v == kUndef; }
bool missing(int v) { return v == 9999; }

std::string format(const char* f, double v) {
    char text[64];
    std::snprintf(text, sizeof text, f, v);
    return text;
}

std::string format_int(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

}  // namespace

mGraphicLayerSurface::mGraphicLayerSurface(const char* path, const micaps_data1& observations)
    : mGraphicLayerStationPlot(path, kCellPixels), data(observations) {
    histogram.footprint_pixels = 72;  // the station model reaches about 36 pixels from its dot
    init();
}

void mGraphicLayerSurface::init() {
    param = tagGraphicLayerSurfaceParam();
    converter.view = dimension != GRAPHICS_2D_PLANE ? 1 : 0;
    std::vector<float> lons, lats, temperatures;
    // One entry goes in for every station, even without a temperature, so that an index from the
    // histogram is also an index into data.stations.
    for (const micapsData1Record& s : data.stations) {
        lons.push_back(static_cast<float>(s.lon));
        lats.push_back(static_cast<float>(s.lat));
        temperatures.push_back(missing(s.temperature) ? NAN : static_cast<float>(s.temperature));
    }
    histogram.set_stations(lons, lats);
    histogram.set_weights(thinning_weights(temperatures));
}

// The plot with the weightiest present weather (the higher the code, the weightier, as the
// code tables rank them), then the temperature furthest from the file's median.
std::vector<float> mGraphicLayerSurface::thinning_weights(
    const std::vector<float>& temperatures) const {
    std::vector<float> w = extremity_weights(temperatures, false);
    for (size_t i = 0; i < w.size(); ++i) {
        const int code = data.stations[i].present_weather;
        // Both code ranges map to one scale: 63 and 163 both rank 63. Codes outside them, the
        // missing 9999 included, rank 0.
        const int rank = code >= 4 && code <= 99      ? code
                         : code >= 104 && code <= 199 ? code - 100
                                                      : 0;
        // The cap at 99 keeps temperature from outweighing one step of weather rank, which is
        // worth 100.
        const float t = std::isfinite(w[i]) ? std::min(w[i], 99.0f) : 0;
        // Rank 63 with a temperature weight of 5 gives 6305. A station with neither a ranked code
        // nor a temperature stays NAN, which marks it as having no weight.
        w[i] = rank > 0 || std::isfinite(w[i]) ? 100.0f * static_cast<float>(rank) + t : NAN;
    }
    return w;
}

std::string mGraphicLayerSurface::name() const { return data.description; }

tagPageTitle mGraphicLayerSurface::page_title() const {
    return {
        page_title_element(data.description, page_title_word("Surface observations",
                                                             "\xb5\xd8\xc3\xe6\xb9\xdb\xb2\xe2")),
        page_title_detail_from_base(page_title_word("Surface", "\xb5\xd8\xc3\xe6"), data.year,
                                    data.month, data.day, data.hour, 0)};
}

std::string mGraphicLayerSurface::pressure_text(double code) {
    // Written as a negated comparison so that NaN is refused too; it also keeps the conversion to
    // int below within range.
    if (!(std::fabs(code) < 1e9)) return "";
    const int c = static_cast<int>(code);
    char text[16];
    std::snprintf(text, sizeof text, c > 99 ? "%3d" : "%03d", c);
    return text;
}

double mGraphicLayerSurface::pressure_hpa(const micapsData1Record& s) const {
    // The record holds either real pressures or printed codes, and the flag tells which; this
    // method and pressure_code each convert only the form that is not theirs.
    return data.pressure_in_hpa ? s.pressure : decode_datatype1_pressure(s.pressure);
}

double mGraphicLayerSurface::pressure_code(const micapsData1Record& s) const {
    // Tenths of hPa without the thousands: 1012.3 gives 123, 949.0 gives 490.
    return data.pressure_in_hpa ? std::fmod(std::floor(s.pressure * 10 + 0.5), 1000.0) : s.pressure;
}

int mGraphicLayerSurface::total_cloud_index(int amount) {
    // Amounts outside 0 to 10 are clamped to the ends, so the table is never read out of bounds.
    return kTotalCloud[amount < 0 ? 0 : (amount > 10 ? 10 : amount)];
}

int mGraphicLayerSurface::present_weather_index(int code) {
    // The two code ranges share the symbols: 63 and 163 both give 61. Codes 102 and 103 give the
    // first two symbols, 0 and 1.
    if (code >= 4 && code <= 99) return code - 2;
    if (code >= 102 && code <= 199) return code - 102;
    return -1;
}

int mGraphicLayerSurface::past_weather_index(int code) {
    // The range test comes before the lookup, so any other code, 9999 included, never reaches the
    // table.
    return code >= 4 && code <= 9 ? kPastWeather[code] : -1;
}

void mGraphicLayerSurface::draw_one_station(int index) {
    const micapsData1Record& s = data.stations[static_cast<size_t>(index)];
    mStationPlot plot;
    // Handed over before anything is placed or drawn, so that a measuring run goes through the
    // very same steps as a real one.
    plot.measure = measuring;
    if (!plot.place(converter, static_cast<float>(s.lon), static_cast<float>(s.lat))) return;
    const float k = kSpacing;
    // In the box and on the globe the vertical offsets turn over.
    const float v = dimension == GRAPHICS_2D_PLANE ? k : -k;
    const unsigned int show = param.show_flags;
    // Offsets are given in grid cells and scaled here: column -1 becomes -1.5 character cells.
    // Empty text, as from an unusable pressure, draws nothing.
    auto text = [&](const std::string& t, unsigned int colour, float dx, float dy) {
        if (t.empty()) return;
        plot.color(colour);
        plot.text(t.c_str(), dx * k, dy * v, 1, 0.75f, 0.4f);
    };
    auto symbol = [&](int code, int i, unsigned int colour, float dx, float dy) {
        plot.color(colour);
        plot.symbol(code, i, dx * k, dy * v);
    };
    // Each cloud level has its own run of nine form codes beginning at first: low cloud form 33
    // with first 31 gives symbol 2 of code 166. Forms outside the run are skipped.
    auto cloud_form = [&](int form, int first, int code, float dy) {
        if (missing(form)) return;
        const int i = form - first;
        if (i >= 0 && i <= 8) symbol(code, i, param.cloud_color, 0, dy);
    };
    // A calm station gets no wind symbol, just as one with speed or direction missing.
    if ((show & 0x1) && s.wind_speed != 0 && !missing(s.wind_speed) && !missing(s.wind_direction)) {
        plot.color(param.wind_color);
        plot.wind(static_cast<float>(s.wind_speed), static_cast<float>(s.wind_direction));
    }
    if (show & 0x2) cloud_form(s.high_cloud_type, 11, 168, -2);
    if ((show & 0x4) && !missing(s.temperature))
        text(format("%.0f", s.temperature), param.temperature_color, -1, -1);
    if (show & 0x8) cloud_form(s.middle_cloud_type, 21, 167, -1);
    if ((show & 0x10) && !missing(s.pressure))
        text(pressure_text(pressure_code(s)), param.pressure_color, 1, -1);
    if ((show & 0x20) && !missing(s.present_weather)) {
        const int i = present_weather_index(s.present_weather);
        if (i >= 0) symbol(169, i, param.weather_color, -1, 0);
    }
    if ((show & 0x40) && !missing(s.total_cloud))
        symbol(165, total_cloud_index(s.total_cloud), param.cloud_color, 0, 0);
    if ((show & 0x80) && !missing(s.pressure_change_3h))
        text(format("%.0f", s.pressure_change_3h), param.pressure_change_color, 1, 0);
    if ((show & 0x100) && !missing(s.visibility))
        text(format("%.0f", s.visibility), param.visibility_color, -1, 1);
    if (show & 0x200) cloud_form(s.low_cloud_type, 31, 166, 1);
    const int past[2] = {s.past_weather1, s.past_weather2};
    // The two past weathers use neighbouring flags, 0x400 and 0x800, and neighbouring columns, 1
    // and 2, of the same row.
    for (int p = 0; p < 2; ++p) {
        if (!(show & (0x400u << p)) || missing(past[p])) continue;
        const int i = past_weather_index(past[p]);
        if (i >= 0) symbol(169, i, param.weather_color, 1.0f + p, 1);
    }
    if ((show & 0x1000) && !missing(s.dew_point))
        text(format("%.0f", s.dew_point), param.dew_point_color, -1, 2);
    if ((show & 0x2000) && !missing(s.low_cloud_amount))
        text(format_int(s.low_cloud_amount), param.cloud_color, 0, 2);
    // Amounts below 1 keep a decimal, so 0.4 does not turn into 0; 12.6 is shown as 13.
    if ((show & 0x4000) && !missing(s.precipitation_6h))
        text(format(s.precipitation_6h < 1 ? "%.1f" : "%.0f", s.precipitation_6h),
             param.precipitation_color, 1, 2);
    if ((show & 0x8000) && !missing(s.low_cloud_height))
        text(format_int(s.low_cloud_height), param.cloud_color, -1, 3);
    if (show & 0x10000) text(format_int(s.station_id), param.id_color, 1, 3);
}

void mGraphicLayerSurface::Draw() {
    const std::vector<int> stations = place_stations();  // before the isoline labels
    if (drawn_contours()) DrawContour(drawn_contours(), false);
    draw_stations(stations);
}

void mGraphicLayerSurface::DrawAlwaysOn() {
    if (drawn_contours()) DrawContour(drawn_contours(), true);
}

double mGraphicLayerSurface::packed_wind(double direction, double speed) {
    // A direction of 10000 or more would run into the speed digits, and negative or non-finite
    // parts cannot be packed, so these give 0 as well.
    if (missing(direction) || missing(speed) || !std::isfinite(direction) ||
        !std::isfinite(speed) || direction < 0 || direction >= 10000 || speed < 0)
        return 0;
    // Direction 225 at speed 7.6 gives 225 + 10000 x 8 = 80225; the remainder by 10000 is the
    // direction again.
    return direction + 10000 * std::floor(speed + 0.5);
}

bool mGraphicLayerSurface::station_values(int kind, micaps_data3& values) const {
    // Refused before values is touched, so the caller's list is unchanged on false.
    if (kind != 0 && kind != 2 && kind != 4 && kind != 8 && kind != 30) return false;
    values.stations.clear();
    for (const micapsData1Record& s : data.stations) {
        // Stations without a position are dropped, so an index into values need not match one into
        // data.stations. A missing element does not drop its station; the 9999 is passed on.
        if (missing(s.lon) || missing(s.lat)) continue;
        micapsData3Record r;
        r.station_id = s.station_id;
        r.lon = s.lon;
        r.lat = s.lat;
        r.altitude = s.altitude;
        switch (kind) {
            case 0:
                r.value = pressure_hpa(s);  // 9999 stays 9999
                // For pressure the altitude field carries the packed wind to the analysis in place
                // of the station's height; the other kinds keep the height.
                r.altitude = packed_wind(s.wind_direction, s.wind_speed);
                break;
            case 2: r.value = s.temperature; break;
            case 4: r.value = s.dew_point; break;
            case 8: r.value = s.wind_speed; break;
            default: r.value = s.precipitation_6h; break;
        }
        values.stations.push_back(r);
    }
    return true;
}

bool mGraphicLayerSurface::ComputeIsoline(int kind, obj_analysis_param oa,
                                          isoline_analysis_param ia) {
    return analyse(kind, 2000, oa, ia,
                   [this](int k, micaps_data3& values) { return station_values(k, values); });
}

int mGraphicLayerSurface::update_graph_param(mGraphicLayerContour* old, unsigned int mask) {
    mGraphicLayerSurface* other = dynamic_cast<mGraphicLayerSurface*>(old);
    // The plot settings come over only from another surface layer, while the base class handles
    // the contour entries in either case.
    if (other && other != this) param = other->param;
    return mGraphicLayerContour::update_graph_param(old, mask);
}

unsigned int mGraphicLayerSurface::carried_contour_mask(int) const {
    return param.contour_selector;
}

void mGraphicLayerSurface::write_session_blocks(std::ostream& out, int layer_type) const {
    // The contour blocks go out ahead of this layer's own line; a reader has to take them in the
    // same order.
    mGraphicLayerContour::write_session_blocks(out, layer_type);
    if (layer_type_writes(layer_type, BLOCK_SURFACE)) out << *this;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerSurface& layer) {
    return out << layer.param;
}

std::istream& operator>>(std::istream& in, mGraphicLayerSurface& layer) {
    return in >> layer.param;
}
