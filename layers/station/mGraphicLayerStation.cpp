/*
 * Draws station values as numbers, with optional ids and dots, together with isolines analysed
 * from the same data. init derives positions, thinning weights and the range of colour classes
 * from the data; value_class then decides both the colour of a number and the rows of the colour
 * bar. Draw depends on its order: footprint, placing, contours, halos, stations, colour bar. The
 * settings lie in param, which the stream operators save and update_graph_param takes from an
 * older layer.
 */
#include "layers/station/mGraphicLayerStation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include "graphics/layerTypes.h"
#include "graphics/layoutManager.h"
#include "graphics/mDescriptionUnit.h"
#include "graphics/mLabelPlacer.h"
#include "layers/station/mStationPlot.h"
#include "mgral/mgral.h"
#include "util/mColorTables.h"

namespace {

// Each table makes one class more than it has bounds: 12 for the amounts and 11 for the other
// values. The items array in class_key has room for 12, and MCOLOR_HEIGHT is indexed by the class,
// so a longer table affects both.
const float kAmountBounds[] = {0, 10, 25, 50, 100, 150, 200, 250, 300, 400, 500};
const float kGeneralBounds[] = {-35, -30, -20, -10, 0, 10, 20, 30, 35, 40};

bool amount_level(int level) { return level == -1 || level == -2; }

// Counts bounds up to the first one that v does not exceed, so the table must ascend. A value
// equal to a bound stays in the lower class: among the amounts 10 gives 1 and 10.1 gives 2.
template <size_t N>
int leading_bounds_exceeded(float v, const float (&bounds)[N]) {
    int k = 0;
    while (k < static_cast<int>(N) && v > bounds[k]) ++k;
    return k;
}

std::string bound_text(float bound) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", bound);
    return text;
}

// The range of class k of the bounds: "<-35", "-35~-30", ">40"; the amounts' first class is
// no rain, "0".
template <size_t N>
std::string class_range_text(int k, const float (&bounds)[N]) {
    if (k == 0) return bounds[0] == 0 ? "0" : "<" + bound_text(bounds[0]);
    if (k >= static_cast<int>(N)) return ">" + bound_text(bounds[N - 1]);
    // Class 2 of the amounts reads "10~25" and holds values above 10 up to and including 25.
    return bound_text(bounds[k - 1]) + "~" + bound_text(bounds[k]);
}

}  // namespace

mGraphicLayerStation::mGraphicLayerStation(const char* path, const micaps_data3& values)
    : mGraphicLayerStationPlot(path, kCellPixels), data(values) {
    init();
}

void mGraphicLayerStation::init() {
    // Puts the settings back to their defaults, so those of an older layer have to be carried over
    // after init.
    param = tagGraphicLayerStationParam();
    converter.view = dimension != GRAPHICS_2D_PLANE ? 1 : 0;
    std::vector<float> lons, lats, values;
    for (const micapsData3Record& s : data.stations) {
        lons.push_back(static_cast<float>(s.lon));
        lats.push_back(static_cast<float>(s.lat));
        values.push_back(s.value == micaps_data3::undef ? NAN : static_cast<float>(s.value));
    }
    histogram.set_stations(lons, lats);
    histogram.set_weights(extremity_weights(values, amount_level(data.level)));
    lowest_class = 0;
    // -1 means that no defined value has been met; class_key returns an empty key if it stays so.
    highest_class = -1;
    for (const micapsData3Record& s : data.stations) {
        if (s.value == micaps_data3::undef) continue;
        const int k = value_class(s.value, data.level);
        // The first defined value sets both ends. Taking the minimum at once would keep the
        // starting 0: a lone station of class 4 would give the range 0 to 4.
        lowest_class = highest_class < 0 ? k : std::min(lowest_class, k);
        highest_class = std::max(highest_class, k);
    }
}

mGraphicColorbar mGraphicLayerStation::class_key() const {
    mGraphicColorbar key;
    // A key makes sense only while the numbers are shown in their class colours and at least one
    // station has a value.
    if (!param.multi_color || !(param.show_flags & 1) || highest_class < 0) return key;
    ColorTableItem items[12];
    int n = 0;
    // The bar covers the classes from the lowest to the highest found: 3 to 5 gives three rows,
    // even if no station falls in class 4.
    for (int k = lowest_class; k <= highest_class; ++k, ++n) {
        items[n] = {MCOLOR_HEIGHT[k], 0};
        key.texts.push_back(amount_level(data.level) ? class_range_text(k, kAmountBounds)
                                                     : class_range_text(k, kGeneralBounds));
    }
    key.SetColorTable(items, n);
    key.unit = unit_in_description(data.description);
    return key;
}

std::string mGraphicLayerStation::name() const { return data.description; }

tagPageTitle mGraphicLayerStation::page_title() const {
    return {
        page_title_element(data.description,
                           page_title_word("Station values", "\xd5\xbe\xb5\xe3\xca\xfd\xbe\xdd")),
        page_title_detail_from_base(isobaric_level_text(data.level), data.year, data.month,
                                    data.day, data.hour, 0)};
}

int mGraphicLayerStation::value_class(double value, int level) {
    const float v = static_cast<float>(value);
    return amount_level(level) ? leading_bounds_exceeded(v, kAmountBounds)
                               : leading_bounds_exceeded(v, kGeneralBounds);
}

std::string mGraphicLayerStation::value_label(double value, int level, int decimals) {
    if (value >= 0 && value < 0.1 && amount_level(level)) return "T";  // a trace of rain
    char text[64];
    // Decimals are held between 0 and 12, and snprintf cuts a number too long for the buffer.
    std::snprintf(text, sizeof text, "%.*f", std::max(0, std::min(decimals, 12)), value);
    return text;
}

bool mGraphicLayerStation::passes_threshold(double value) const {
    // Rounding to float matters at the limit: 0.1 as a double is slightly less than 0.1 as a
    // float, so a value equal to a threshold kept in float could otherwise fail. A value at the
    // threshold passes when threshold_mode is set and is left out when it is not.
    const double v = static_cast<float>(value);
    return param.threshold_mode ? v >= param.threshold : v < param.threshold;
}

bool mGraphicLayerStation::shows_value(const micapsData3Record& s) const {
    return (param.show_flags & 1) && s.value != micaps_data3::undef &&
           (!param.threshold_filter || passes_threshold(s.value));
}

unsigned int mGraphicLayerStation::value_color(double value) const {
    return param.multi_color ? MCOLOR_HEIGHT[value_class(value, data.level)] : param.value_color;
}

void mGraphicLayerStation::draw_one_station(int index) {
    const micapsData3Record& s = data.stations[static_cast<size_t>(index)];
    mStationPlot plot;
    if (!plot.place(converter, static_cast<float>(s.lon), static_cast<float>(s.lat))) return;
    float dx, dy;
    // On the globe the projection serves purely as a test of whether the station is drawn; the
    // device position itself is not needed.
    if (dimension == GRAPHICS_3D_SPHERE &&
        !drawn_point_to_device({plot.x, plot.y, plot.z}, &dx, &dy))
        return;
    const bool plane = dimension == GRAPHICS_2D_PLANE;
    if (shows_value(s)) {
        const unsigned int colour = value_color(s.value);
        std::string label = value_label(s.value, data.level, param.decimals);
        // The box and the globe have no halos: an outline, a pixel about the glyphs, sets the
        // class colour off on land and sea.
        if (!plane) {
            const float px = plot.pixel_offset();
            plot.color(takes_dark_outline(colour) ? 0xff1a1a1a : 0xffffffff);
            // Four copies of the label, each a pixel off along a diagonal, go down first. The
            // coloured label drawn over them leaves only their rims in sight, so it has to come
            // last.
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f})
                    plot.text(label.c_str(), 1.5f + sx * px, 1.5f + sy * px, 1, 0.75f, 0.4f);
        }
        plot.color(colour);
        plot.text(label.c_str(), plane ? 1 : 1.5f, plane ? -1 : 1.5f, 1, 0.75f, 0.4f);
    }
    // In show_flags 1 stands for the value, 2 for the id and 4 for the dot; carried_contour_mask
    // reads 8.
    if (param.show_flags & 2) {
        char id[16];
        std::snprintf(id, sizeof id, "%d", s.station_id);
        plot.color(param.id_color);
        plot.text(id, plane ? 1 : 1.5f, plane ? 1 : -1.5f, 1, 0.75f, 0.4f);
    }
    if (param.show_flags & 4) {
        plot.color(param.dot_color);
        plot.dot();
    }
}

// Gives the histogram the current plot size and has it respread only when none was set before or
// the bytes differ from the last one, so an unchanged plot costs no new spreading.
void mGraphicLayerStation::take_footprint() {
    const mPlotFootprint footprint = plot_footprint();
    if (!histogram.has_footprint ||
        std::memcmp(&footprint, &histogram.footprint, sizeof footprint)) {
        histogram.has_footprint = true;
        histogram.footprint = footprint;
        histogram.respread();
    }
}

void mGraphicLayerStation::MeasureLabels() {
    // As in Draw, the footprint comes first, so the histogram holds the current plot size when the
    // base class runs.
    take_footprint();
    mGraphicLayerStationPlot::MeasureLabels();
}

void mGraphicLayerStation::Draw() {
    take_footprint();
    const std::vector<int> stations = place_stations();  // before the isoline labels
    DrawContour(drawn_contours(), false);
    // The halos go before the stations so that the numbers lie on top of them.
    draw_value_halos(stations);
    // On the globe the shadows and the labels lie in one surface: painted in order, the far
    // side's stations left out.
    const bool globe = dimension == GRAPHICS_3D_SPHERE;
    if (globe) mgral::enableDepthTest(false);
    draw_stations(stations);
    if (globe) mgral::enableDepthTest(true);
    const mGraphicColorbar key = class_key();
    // The key is built anew on each Draw, so it follows changes of param; without a layout, or
    // with an empty key, nothing is handed over.
    if (layout && key.count > 0) layout->TakeColorbar(this, key);
}

void mGraphicLayerStation::DrawAlwaysOn() { DrawContour(drawn_contours(), true); }

bool mGraphicLayerStation::ComputeIsoline(int kind, obj_analysis_param oa,
                                          isoline_analysis_param ia) {
    // The callback fills values with a copy of the station data. It ignores its first argument and
    // cannot fail, since the data is already in memory.
    return analyse(kind, 2000, oa, ia, [this](int, micaps_data3& values) {
        values = data;
        return true;
    });
}

// When the old layer is of another class the cast gives null: param stays as it is, and the base
// class still gets the old layer and the mask.
int mGraphicLayerStation::update_graph_param(mGraphicLayerContour* old, unsigned int mask) {
    mGraphicLayerStation* other = dynamic_cast<mGraphicLayerStation*>(old);
    if (other && other != this) param = other->param;
    return mGraphicLayerContour::update_graph_param(old, mask);
}

unsigned int mGraphicLayerStation::carried_contour_mask(int) const {
    return (param.show_flags & 8) ? 2 : 0;
}

void mGraphicLayerStation::write_session_blocks(std::ostream& out, int layer_type) const {
    // The contour blocks come before the station settings, and a reader has to take them in that
    // order.
    mGraphicLayerContour::write_session_blocks(out, layer_type);
    if (layer_type_writes(layer_type, BLOCK_STATION)) out << *this;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerStation& layer) {
    // Only param is written; the class range and the weights are derived from the data by init.
    return out << layer.param;
}

std::istream& operator>>(std::istream& in, mGraphicLayerStation& layer) {
    return in >> layer.param;
}
