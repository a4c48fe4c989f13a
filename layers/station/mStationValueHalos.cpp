// The type-3 value labels on the flat chart stand on halos of the other lightness, so that
// the class colours read on land, sea and imagery alike.
#include <algorithm>
#include <cstring>
#include <string>

#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mStationPlot.h"
#include "graphics/mCanvasLabels.h"
#include "mgral/mgral.h"

namespace {

const float kDotPixels = 4;  // the dot's half size, with a little room

}  // namespace

// The text starts a character right of the dot, its base a line above it (offsets 1, -1).
mPlotFootprint mGraphicLayerStation::value_label_footprint(int characters) {
    return {-6.0f, 21.0f, 8.0f + kPlotCharPixels * static_cast<float>(characters), -7.0f};
}

mPlotFootprint mGraphicLayerStation::plot_footprint() const {
    // The longest label of the decimals asked for: a sign, three digits, the point.
    const int decimals = std::max(0, std::min(param.decimals, 12));
    mPlotFootprint f = value_label_footprint(4 + decimals + (decimals > 0 ? 1 : 0));
    f.left = kDotPixels;
    f.bottom = (param.show_flags & 2) ? 21.0f : kDotPixels;  // the id's line below the dot
    return f;
}

mPlotFootprint mGraphicLayerStation::station_footprint(int index) {
    mPlotFootprint f = plot_footprint();
    const micapsData3Record& s = data.stations[static_cast<size_t>(index)];
    const bool value = shows_value(s), id = (param.show_flags & 2) != 0;
    int n = value ? static_cast<int>(value_label(s.value, data.level, param.decimals).size()) : 0;
    if (id) n = std::max(n, static_cast<int>(std::to_string(s.station_id).size()));
    if (!value) f.top = kDotPixels;
    f.right = n > 0 ? value_label_footprint(n).right : kDotPixels;
    return f;
}

void mGraphicLayerStation::build_value_halos(const std::vector<int>& stations) {
    halos.clear();
    for (int i : stations) {
        const micapsData3Record& s = data.stations[static_cast<size_t>(i)];
        if (!shows_value(s)) continue;
        float x, y;
        if (!world_to_device(static_cast<float>(s.lon), static_cast<float>(s.lat), &x, &y))
            continue;
        const int n = static_cast<int>(value_label(s.value, data.level, param.decimals).size());
        const mScreenBox b = value_label_footprint(n).about(x, y).grown(1);
        tag_mpoint quad[4];
        device_box_to_image(b, quad);
        halos.add(quad, value_color(s.value));
    }
}

void mGraphicLayerStation::draw_value_halos(const std::vector<int>& stations) {
    if (dimension != GRAPHICS_2D_PLANE || !(param.show_flags & 1)) return;
    if (halo_round != mCanvasLabels::round() || halo_stations != stations) {
        build_value_halos(stations);
        halo_stations = stations;
        halo_round = mCanvasLabels::round();
    }
    halos.draw(0.75f);
}
