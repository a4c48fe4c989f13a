/*
 * Plots upper-air observations station by station and supplies their values for contour analysis.
 * The constructor hands positions and weights to the histogram, whose indices are positions in
 * data.stations; place_stations picks the indices to show and draw_one_station turns each into
 * barb, numbers and dot. For contours, ComputeIsoline passes station_values on as the source of
 * one element's values. The value 9999 means missing throughout, and param holds the display
 * settings that are copied between layers and written to sessions.
 */
#include "layers/station/mGraphicLayerUpperair.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "graphics/layerTypes.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mStationPlot.h"

namespace {

bool missing(double v) { return v == 9999; }

std::string whole(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

}  // namespace

mGraphicLayerUpperair::mGraphicLayerUpperair(const char* path, const micaps_data2& observations)
    : mGraphicLayerStationPlot(path, kCellPixels), data(observations) {
    histogram.footprint_pixels = 64;  // height, temperature, dew point and barb about the dot
    init();
}

void mGraphicLayerUpperair::init() {
    param = tagGraphicLayerUpperairParam();
    converter.view = dimension != GRAPHICS_2D_PLANE ? 1 : 0;
    std::vector<float> lons, lats, heights;
    for (const micapsData2Record& s : data.stations) {
        lons.push_back(static_cast<float>(s.lon));
        lats.push_back(static_cast<float>(s.lat));
        // Every station gets an entry, even without a height, or the indices would no longer match
        // data.stations. NAN ranks below all finite weights, so such a station wins a cell only
        // where no station has a height.
        heights.push_back(missing(s.height) ? NAN : static_cast<float>(s.height));
    }
    histogram.set_stations(lons, lats);
    // A cell keeps its height furthest from the file's median: the lows and highs.
    histogram.set_weights(extremity_weights(heights, false));
}

std::string mGraphicLayerUpperair::name() const { return data.description; }

tagPageTitle mGraphicLayerUpperair::page_title() const {
    return {
        page_title_element(data.description, page_title_word("Upper-air observations",
                                                             "\xb8\xdf\xbf\xd5\xb9\xdb\xb2\xe2")),
        page_title_detail_from_base(isobaric_level_text(data.level), data.year, data.month,
                                    data.day, data.hour, 0)};
}

void mGraphicLayerUpperair::draw_one_station(int index) {
    const micapsData2Record& s = data.stations[static_cast<size_t>(index)];
    mStationPlot plot;
    plot.measure = measuring;
    if (!plot.place(converter, static_cast<float>(s.lon), static_cast<float>(s.lat))) return;
    const bool plane = dimension == GRAPHICS_2D_PLANE;
    const unsigned int show = param.show_flags;
    // Plane offsets; the box and the globe take 1.5 times them, turned over vertically.
    auto text = [&](double value, unsigned int colour, float dx, float dy) {
        // Height, for example, is passed as (1, -1): it stands there on the plane and at (1.5,
        // 1.5) in the other views.
        plot.color(colour);
        plot.text(whole(value).c_str(), plane ? dx : 1.5f * dx, plane ? dy : -1.5f * dy, 1, 0.75f,
                  0.4f);
    };
    // The barb first: the numbers stand over it.
    if ((show & 0x8) && !missing(s.wind_speed) && !missing(s.wind_direction)) {
        // A barb needs both speed and direction; with one of them missing nothing is drawn for the
        // wind.
        plot.color(param.wind_color);
        plot.wind(static_cast<float>(s.wind_speed), static_cast<float>(s.wind_direction));
    }
    // Temperature, depression, height and id each have a corner of their own around the dot, so
    // switching one off moves none of the others.
    if ((show & 0x2) && !missing(s.temperature))
        text(s.temperature, param.temperature_color, -1, -1);
    if ((show & 0x4) && !missing(s.dew_point_depression))
        text(s.dew_point_depression, param.depression_color, -1, 1);
    if ((show & 0x1) && !missing(s.height)) text(s.height, param.height_color, 1, -1);
    if (show & 0x20) {
        plot.color(param.dot_color);
        plot.dot();
    }
    if (show & 0x10) {
        char id[16];
        std::snprintf(id, sizeof id, "%d", s.station_id);
        plot.color(param.id_color);
        plot.text(id, plane ? 1 : 1.5f, plane ? 1 : -1.5f, 1, 0.75f, 0.4f);
    }
}

void mGraphicLayerUpperair::Draw() {
    const std::vector<int> stations = place_stations();  // before the isoline labels
    if (drawn_contours()) DrawContour(drawn_contours(), false);
    draw_stations(stations);
}

void mGraphicLayerUpperair::DrawAlwaysOn() {
    if (drawn_contours()) DrawContour(drawn_contours(), true);
}

bool mGraphicLayerUpperair::station_values(int kind, micaps_data3& values) const {
    // A kind is a single bit: a combination such as 3 is refused, and values is then left as it
    // was.
    if (kind != 1 && kind != 2 && kind != 4 && kind != 8) return false;
    values.stations.clear();
    for (const micapsData2Record& s : data.stations) {
        micapsData3Record r;
        r.station_id = s.station_id;
        r.lon = s.lon;
        r.lat = s.lat;
        r.altitude = s.altitude;
        switch (kind) {
            case 1:
                r.value = s.height;
                // With heights the altitude field carries the packed wind instead of the station's
                // altitude, which the other kinds keep.
                r.altitude = mGraphicLayerSurface::packed_wind(s.wind_direction, s.wind_speed);
                break;
            case 2: r.value = s.temperature; break;
            case 4:
                // Dew point is temperature minus depression: 12 and 4 give 8. Either one missing
                // must give 9999 again, because 9999 - 4 = 9995 would pass for a real value.
                r.value = missing(s.temperature) || missing(s.dew_point_depression)
                              ? 9999
                              : s.temperature - s.dew_point_depression;
                break;
            default: r.value = s.wind_speed; break;
        }
        values.stations.push_back(r);
    }
    return true;
}

bool mGraphicLayerUpperair::ComputeIsoline(int kind, obj_analysis_param oa,
                                           isoline_analysis_param ia) {
    return analyse(kind, data.level, oa, ia,
                   [this](int k, micaps_data3& values) { return station_values(k, values); });
}

int mGraphicLayerUpperair::update_graph_param(mGraphicLayerContour* old, unsigned int mask) {
    mGraphicLayerUpperair* other = dynamic_cast<mGraphicLayerUpperair*>(old);
    // A null or different kind of layer leaves param alone, but the base class still gets old and
    // mask to carry what it can. The copy includes contour_selector, so the selected contours
    // change with it.
    if (other && other != this) param = other->param;
    return mGraphicLayerContour::update_graph_param(old, mask);
}

unsigned int mGraphicLayerUpperair::carried_contour_mask(int) const {
    return param.contour_selector;
}

void mGraphicLayerUpperair::write_session_blocks(std::ostream& out, int layer_type) const {
    // The contour blocks go out before the param line; a reader of the session meets them in this
    // order.
    mGraphicLayerContour::write_session_blocks(out, layer_type);
    if (layer_type_writes(layer_type, BLOCK_UPPERAIR)) out << *this;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerUpperair& layer) {
    return out << layer.param;
}

std::istream& operator>>(std::istream& in, mGraphicLayerUpperair& layer) {
    return in >> layer.param;
}
