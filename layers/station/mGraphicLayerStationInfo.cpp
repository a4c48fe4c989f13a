/*
 * Draws a list of stations on the flat chart, in the box or on the globe, with a name, a dot and
 * an id as the show flags ask, and the current station in the highlight colour. Draw fetches the
 * visible range, then either takes the thinned list or walks the whole record, and hands indices
 * into data.stations to draw_one_station. The current station is such an index too, set by
 * position or by id, so it has a meaning for this layer's own record alone.
 */
#include "layers/station/mGraphicLayerStationInfo.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "graphics/mCanvasLabels.h"
#include "layers/station/mStationHistogram.h"
#include "layers/station/mStationPlot.h"
#include "mgral/mgral.h"
#include "util/mSystem.h"

typedef mGraphicComponent C;

namespace {

// Degrees of a degree-minute code: 2902 is 29 degrees 2 minutes, -3530 is -35.5.
float degree_minutes(int code) {
    // Integer division truncates toward zero, so the minutes keep the sign of the code: -3530
    // gives -35 and -30, which add up to -35.5 and not -34.5.
    const int degrees = code / 100;
    const int minutes = code - degrees * 100;
    return static_cast<float>(degrees) + static_cast<float>(minutes) / 60.0f;
}

void draw_name(const char* text, const mStationPlot& plot, float dx, float dy, float size) {
    wchar_t* wide = nullptr;
    // The text is taken as GBK and drawn wide; when the conversion fails or yields nothing, the
    // bytes are drawn as they are.
    const bool use_wide = ConvertStringGBK2W(text, &wide) > 0 && wide && *wide;
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE:
            if (use_wide) C::drawString(wide, plot.x, plot.y, dx, dy, 0, size);
            else C::drawString(text, plot.x, plot.y, dx, dy, 0, size);
            break;
        case GRAPHICS_3D_CUBE:
            if (use_wide)
                C::drawString3dcube(wide, plot.x, plot.y, plot.z, dx, dy, 0, 0, 0, 0, size);
            else C::drawString3dcube(text, plot.x, plot.y, plot.z, dx, dy, 0, 0, 0, 0, size);
            break;
        default:
            if (use_wide)
                C::drawString3dsphere(wide, plot.x, plot.y, plot.z, dx, dy, 0, plot.x, plot.y,
                                      plot.z, size);
            else
                C::drawString3dsphere(text, plot.x, plot.y, plot.z, dx, dy, 0, plot.x, plot.y,
                                      plot.z, size);
            break;
    }
    // The converted string belongs to this function. It is still null if the conversion set
    // nothing, which free accepts.
    std::free(wide);
}

}  // namespace

mGraphicLayerStationInfo::mGraphicLayerStationInfo(const char* path, const micaps_data17& record)
    : mGraphicLayer(path), data(record) {
    init();
}

void mGraphicLayerStationInfo::init() {
    // Dot and name are shown at first, the id is not.
    show_flags = 6;
    name_color = 0xff000000;
    dot_color = 0xff000000;
    current_station = -1;
}

float mGraphicLayerStationInfo::station_lon(const micapsData17Record& s) {
    return degree_minutes(s.lon);
}

float mGraphicLayerStationInfo::station_lat(const micapsData17Record& s) {
    return degree_minutes(s.lat);
}

void mGraphicLayerStationInfo::update_current_stataion(float lon, float lat) {
    // The limit is a squared distance, so a station counts up to about 0.32 degrees away. With
    // none that near the current station stays as it was, and of two equally near the earlier in
    // the list wins.
    float best = 0.1f;
    int found = -1;
    for (size_t i = 0; i < data.stations.size(); ++i) {
        const float dx = station_lon(data.stations[i]) - lon;
        const float dy = station_lat(data.stations[i]) - lat;
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    if (found >= 0) current_station = found;
}

void mGraphicLayerStationInfo::set_current_stataion_id(int id) {
    for (size_t i = 0; i < data.stations.size(); ++i)
        if (data.stations[i].station_id == id) {
            current_station = static_cast<int>(i);
            return;
        }
}

void mGraphicLayerStationInfo::update_graph_param(const mGraphicLayerStationInfo* other) {
    // Null arrives here when the old layer was of another class, and this layer then keeps its own
    // settings. The current station is left out of the copy because its index belongs to the other
    // record.
    if (!other || other == this) return;
    show_flags = other->show_flags;
    name_color = other->name_color;
    dot_color = other->dot_color;
}

void mGraphicLayerStationInfo::carry_settings_from(mGraphicLayer* old, int) {
    update_graph_param(dynamic_cast<const mGraphicLayerStationInfo*>(old));
}

void mGraphicLayerStationInfo::Draw() {
    converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
    float r[6];
    // Zero means the range was found. Without one, no station is filtered out, here or in the
    // thinning.
    const bool have_range =
        getGeographicRange(layout, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]) == 0;
    // The second pair of bounds can come in descending order; the range test gets it ascending.
    if (have_range && r[2] > r[3]) std::swap(r[2], r[3]);
    mgral::beginPrimitiveBatch();
    if (apply_dynamic_content) {
        for (int i : thinned_stations(r, have_range)) draw_one_station(i);
    } else {
        for (size_t i = 0; i < data.stations.size(); ++i) {
            const micapsData17Record& s = data.stations[i];
            if (have_range && !posInGeoRange(r, station_lon(s), station_lat(s))) continue;
            draw_one_station(static_cast<int>(i));
        }
    }
    mgral::endPrimitiveBatch();
}

const std::vector<int>& mGraphicLayerStationInfo::thinned_stations(const float* range,
                                                                   bool have_range) {
    // Stations are placed once in a round of the canvas; further draws in that round reuse the
    // list, so they do not claim places from the placer again.
    if (thinned_round == mCanvasLabels::round()) return thinned;
    thinned_round = mCanvasLabels::round();
    std::vector<float> lons, lats;
    std::vector<int> visible;
    for (size_t i = 0; i < data.stations.size(); ++i) {
        const micapsData17Record& s = data.stations[i];
        // Positions are stored for hidden stations as well, so that the indices in visible also
        // fit lons and lats.
        lons.push_back(station_lon(s));
        lats.push_back(station_lat(s));
        if (!have_range || posInGeoRange(range, lons.back(), lats.back()))
            visible.push_back(static_cast<int>(i));
    }
    thinned = spread_on_screen(visible, lons, lats, mPlotFootprint::square(kFootprintPixels),
                               mCanvasLabels::placer());
    return thinned;
}

void mGraphicLayerStationInfo::draw_one_station(int index) {
    const micapsData17Record& s = data.stations[index];
    mStationPlot plot;
    if (!plot.place(converter, station_lon(s), station_lat(s))) return;
    const bool current = index == current_station;
    const bool flat = dimension == GRAPHICS_2D_PLANE;
    const float size = flat ? 1.0f : dimension == GRAPHICS_3D_CUBE ? 0.75f : 0.4f;
    if (show_flags & 4) {
        char name[sizeof s.name + 1];
        // The length limit keeps the read inside the field when a name fills it without a
        // terminator, and the extra byte of the buffer holds the one written here.
        std::snprintf(name, sizeof name, "%.*s", int(sizeof s.name), s.name);
        plot.color(current ? highlight_color : name_color);
        draw_name(name, plot, flat ? -0.5f : -0.75f, flat ? -0.5f : -0.75f, size);
    }
    if (show_flags & 2) {
        plot.color(current ? highlight_color : dot_color);
        plot.dot();
    }
    if (show_flags & 1) {
        char text[32];
        std::snprintf(text, sizeof text, "%d", s.station_id);
        plot.color(current ? highlight_color : dot_color);
        plot.text(text, 0, flat ? 1.0f : 1.5f, 1, 0.75f, 0.4f);
    }
}
