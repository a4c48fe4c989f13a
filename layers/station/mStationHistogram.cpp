/*
 * Chooses which stations to draw so that their plots do not crowd each other. The data's range is
 * cut into cells of equal degrees, each keeping its heaviest station, and the chosen ones are then
 * spread on screen by placing their rectangles in the canvas's shared placer. stations_to_draw
 * leads through both steps: cells are rebuilt when the view or title calls for it, the spreading
 * is repeated once per label round. reserve_heaviest has to run before it in a round, so that the
 * reserved plot gets its place first.
 */
#include "layers/station/mStationHistogram.h"

#include <algorithm>
#include <cmath>

#include "graphics/mCanvasLabels.h"
#include "graphics/mGraphicComponent.h"

mStationHistogram::mStationHistogram(int pixels)
    : cell_pixels(pixels),
      footprint_pixels(static_cast<float>(pixels)),
      bounds{360, -360, 90, -90},
      columns(0),
      rows(0),
      fallback(false),
      rebuild_count(0),
      spread_round(0) {}

void mStationHistogram::set_stations(const std::vector<float>& lon, const std::vector<float>& lat) {
    lons = lon;
    lats = lat;
    // Missing latitudes become 0 and surplus ones are cut, so that one index is valid in both
    // arrays. The weights are not touched: a new set of stations needs its own set_weights call.
    lats.resize(lons.size(), 0.0f);
    cells.clear();
    members.clear();
    columns = rows = 0;
    respread();
    find_data_range();
}

void mStationHistogram::set_weights(const std::vector<float>& w) {
    weights = w;
    cells.clear();
    members.clear();
    columns = rows = 0;
    respread();
}

float mStationHistogram::weight(int station) const {
    // Without weights all stations weigh 0, and the last of the record wins its cell. Non-finite
    // weights become a very low finite number, since NaN would break the strict ordering that the
    // sorts need.
    if (station < 0 || static_cast<size_t>(station) >= weights.size()) return 0;
    const float w = weights[static_cast<size_t>(station)];
    return std::isfinite(w) ? w : -1e30f;
}

void mStationHistogram::find_data_range() {
    // The range starts inside out, so the first valid station sets all four bounds. With no valid
    // station it stays that way, and a cell of 1 degree then gives w = -719, which
    // generate_station_histogram refuses.
    bounds[0] = 360;
    bounds[1] = -360;
    bounds[2] = 90;
    bounds[3] = -90;
    for (size_t i = 0; i < lons.size(); ++i) {
        if (!std::isfinite(lons[i]) || !std::isfinite(lats[i])) continue;
        bounds[0] = std::min(bounds[0], lons[i]);
        bounds[1] = std::max(bounds[1], lons[i]);
        bounds[2] = std::min(bounds[2], lats[i]);
        bounds[3] = std::max(bounds[3], lats[i]);
    }
}

bool mStationHistogram::generate_station_histogram(float lon_min, float lon_max, float lat_min,
                                                   float lat_max, float cell) {
    cells.clear();
    members.clear();
    columns = rows = 0;
    if (!(cell > 0) || !std::isfinite(cell)) return false;
    // The extra column holds a station exactly on the upper edge: from 70 to 140 with cells of 0.5
    // its column is 140, which needs 141 columns. The sizes stay double until the limit is
    // checked, as a huge quotient would overflow an int.
    const double w = std::trunc((lon_max - lon_min) / cell) + 1;
    const double h = std::trunc((lat_max - lat_min) / cell) + 1;
    // A tiny cell (a picking miss, an extreme zoom) would make a huge table.
    if (!(w >= 1) || !(h >= 1) || w * h > static_cast<double>(kMaxCells)) return false;
    columns = static_cast<int>(w);
    rows = static_cast<int>(h);
    cells.assign(static_cast<size_t>(columns) * rows, -1);
    for (size_t i = 0; i < lons.size(); ++i) {
        const float c = std::trunc((lons[i] - lon_min) / cell);
        const float r = std::trunc((lats[i] - lat_min) / cell);
        // Written so that NaN fails the test too; converting it to an index would be undefined.
        // The key counts along the rows: column 3 of row 2 in 141 columns is 3 + 282 = 285.
        if (!(c >= 0 && c < columns && r >= 0 && r < rows)) continue;
        members.emplace_back(
            static_cast<size_t>(c) + static_cast<size_t>(columns) * static_cast<size_t>(r),
            static_cast<int>(i));
    }
    // Within a cell the heaviest first, of equal weights the last of the record.
    std::sort(members.begin(), members.end(), [this](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        const float wa = weight(a.second), wb = weight(b.second);
        return wa != wb ? wa > wb : a.second > b.second;
    });
    // The first member met for a cell is its heaviest. The others stay in members as replacements
    // for spread_kept.
    for (const auto& m : members)
        if (cells[m.first] < 0) cells[m.first] = m.second;
    return true;
}

void mStationHistogram::rebuild(const float* visible) {
    ++rebuild_count;
    respread();
    // The cell size is measured at the middle of the visible part of the data, but the grid is
    // laid over the whole data range: its origin does not move with the view, only the cell size
    // can change.
    const float lo_lon = std::max(visible[0], bounds[0]), hi_lon = std::min(visible[1], bounds[1]);
    const float lo_lat = std::max(visible[2], bounds[2]), hi_lat = std::min(visible[3], bounds[3]);
    float cell = mGraphicComponent::computeWorldDistance(0.5f * (lo_lon + hi_lon),
                                                         0.5f * (lo_lat + hi_lat), cell_pixels);
    // On the globe the range's centre may lie near the limb, where a cell spans many degrees:
    // no cell is wider than the cell size where the view looks.
    const float at_centre =
        mGraphicComponent::dimension == GRAPHICS_3D_SPHERE && std::isfinite(visible[4]) &&
                std::isfinite(visible[5])
            ? mGraphicComponent::computeWorldDistance(visible[4], visible[5], cell_pixels)
            : 0;
    // Also supplies a size where the first measurement gave none. If the limb gives 12 degrees and
    // the centre 2, the cells are 2 degrees wide.
    if (at_centre > 0 && (!(cell > 0) || at_centre < cell)) cell = at_centre;
    // A refused grid is remembered, and the stations in view are then spread without cells.
    fallback = !generate_station_histogram(bounds[0], bounds[1], bounds[2], bounds[3], cell);
}

std::vector<int> mStationHistogram::visible_stations(const float* visible) const {
    std::vector<int> out;
    for (size_t i = 0; i < lons.size(); ++i)
        if (mGraphicComponent::posInGeoRange(visible, lons[i], lats[i]))
            out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> mStationHistogram::stations_to_draw(
    layoutManager* layout, bool thinning, const std::string& title,
    const std::function<mPlotFootprint(int)>& footprint_of) {
    float r[6] = {0, 0, 0, 0, NAN, NAN};  // the range, then the point under the view's centre
    const bool have_range = mGraphicComponent::getGeographicRange(layout, &r[0], &r[1], &r[2],
                                                                  &r[3], &r[4], &r[5]) == 0;
    if (have_range && r[2] > r[3]) std::swap(r[2], r[3]);
    // Without thinning every station in range is drawn, overlapping or not, and the placer is not
    // used.
    if (!thinning) return have_range ? visible_stations(r) : std::vector<int>();
    if (!have_range || lons.empty()) return {};
    const mThinningView view = mThinningView::current();
    // The fallback test matters: a refused grid leaves cells empty, and without the test it would
    // be tried again on each call.
    if (view.replaces(thinned_for) || title != prev_title || (cells.empty() && !fallback)) {
        rebuild(r);
        thinned_for = view;
        prev_title = title;
    }
    // The cells are cut in degrees: neighbours across an edge are spread again on screen,
    // whenever the view moves.
    if (spread_round != mCanvasLabels::round()) {
        // Within one round the stored list is returned: placing the same plots twice would make
        // them collide with their own rectangles.
        spread_round = mCanvasLabels::round();
        spread = fallback ? spread_visible(r, footprint_of) : spread_kept(footprint_of);
    }
    return spread;
}

std::function<mPlotFootprint(int)> mStationHistogram::each_footprint(
    const std::function<mPlotFootprint(int)>& footprint_of) const {
    if (footprint_of) return footprint_of;
    // Copied into the returned function, which therefore does not depend on this object's later
    // state.
    const mPlotFootprint fixed = plot_footprint();
    return [fixed](int) { return fixed; };
}

// No cells to thin with: the stations in view still keep apart on screen, heaviest first, in
// record order as drawn.
std::vector<int> mStationHistogram::spread_visible(
    const float* visible, const std::function<mPlotFootprint(int)>& footprint_of) {
    std::vector<int> order;
    // The reserved station already holds its rectangle and would collide with itself; it is added
    // after the placing instead.
    for (int s : visible_stations(visible))
        if (s != reserved) order.push_back(s);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return weight(a) > weight(b); });
    std::vector<int> placed =
        spread_on_screen(order, lons, lats, each_footprint(footprint_of), mCanvasLabels::placer());
    if (reserved >= 0) placed.push_back(reserved);
    std::sort(placed.begin(), placed.end());
    return placed;
}

// The heaviest plots take their places first; a cell whose plot touches one placed before shows
// the next of its stations that fits, of its few heaviest. The drawing keeps the cells' order.
std::vector<int> mStationHistogram::spread_kept(
    const std::function<mPlotFootprint(int)>& footprint_of) {
    std::vector<int> kept;
    for (int s : cells)
        if (s >= 0) kept.push_back(s);
    std::vector<int> order;
    for (int s : kept)
        if (s != reserved) order.push_back(s);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return weight(a) > weight(b); });
    const std::function<mPlotFootprint(int)> each = each_footprint(footprint_of);
    mLabelPlacer& placer = mCanvasLabels::placer();
    // All cell winners are placed before any replacement is tried, so a replacement cannot take
    // the space of another cell's winner.
    const std::vector<int> placed = spread_on_screen(order, lons, lats, each, placer);
    std::vector<char> shown(lons.size(), 0);
    if (reserved >= 0) shown[static_cast<size_t>(reserved)] = 1;
    for (int s : placed) shown[static_cast<size_t>(s)] = 1;
    std::vector<int> out;
    // Members are sorted by cell, so each pass handles one run of equal keys, from m up to end.
    for (size_t m = 0; m < members.size();) {
        size_t end = m + 1;
        while (end < members.size() && members[end].first == members[m].first) ++end;
        const int head = members[m].second;
        if (shown[static_cast<size_t>(head)]) {
            out.push_back(head);
        } else {
            // A winner outside the view counts as not shown too, so its cell may offer another
            // station. At most kAlternates are tried, which bounds the work in crowded cells.
            for (size_t k = m + 1; k < end && k <= m + kAlternates; ++k) {
                const int s = members[k].second;
                if (spread_on_screen({s}, lons, lats, each, placer).empty()) continue;
                out.push_back(s);
                break;
            }
        }
        m = end;
    }
    return out;
}

mPlotFootprint mStationHistogram::plot_footprint() const {
    return has_footprint ? footprint : mPlotFootprint::square(footprint_pixels);
}

// The plots kept last are still among the canvas's taken rectangles: all place again.
void mStationHistogram::respread() {
    // 0 stands for "not spread since the last restart", so several setters in a row restart the
    // canvas only once.
    if (spread_round != 0) mCanvasLabels::restart();
    spread_round = 0;
}

void mStationHistogram::follow_elements(unsigned int shown) {
    // Other elements change the space a plot needs but not the cells, so only the spreading is
    // repeated.
    if (shown == shown_elements) return;
    shown_elements = shown;
    respread();
}

void mStationHistogram::reserve_heaviest(bool thinning,
                                         const std::function<mPlotFootprint(int)>& footprint_of) {
    reserved = -1;
    // Weights are indexed directly below, so a non-empty set must have one entry per station.
    // footprint_of must be callable too.
    if (!thinning || weights.empty()) return;
    const mScreenBox screen = viewport_area();
    float best_x = 0, best_y = 0;
    for (size_t i = 0; i < lons.size(); ++i) {
        float x, y;
        // Only a station with a finite weight and its centre on screen can be reserved; in a cell
        // one without a finite weight may still win.
        if (!std::isfinite(weights[i]) || !world_to_device(lons[i], lats[i], &x, &y) ||
            !screen.contains(centred_box(x, y, 1, 1)))
            continue;
        // Of equal weights the last of the record, as a cell keeps it.
        if (reserved < 0 || weights[i] >= weights[static_cast<size_t>(reserved)]) {
            reserved = static_cast<int>(i);
            best_x = x;
            best_y = y;
        }
    }
    if (reserved >= 0) mCanvasLabels::placer().take(footprint_of(reserved).about(best_x, best_y));
}

std::vector<float> extremity_weights(const std::vector<float>& values, bool amounts) {
    std::vector<float> finite;
    for (float v : values)
        if (std::isfinite(v)) finite.push_back(v);
    float median = 0;
    if (!amounts && !finite.empty()) {
        // nth_element reorders only the filtered copy, so the result keeps the station order.
        // Heights 560, 572 and 584 have the median 572 and get weights 12, 0 and 12; an even count
        // takes the upper middle value. For amounts the value itself is the weight.
        std::nth_element(finite.begin(), finite.begin() + finite.size() / 2, finite.end());
        median = finite[finite.size() / 2];
    }
    std::vector<float> out;
    out.reserve(values.size());
    for (float v : values)
        out.push_back(!std::isfinite(v) ? NAN : amounts ? v : std::fabs(v - median));
    return out;
}

mPlotFootprint mPlotFootprint::square(float side) {
    // Squares that may share an edge but not overlap.
    const float h = 0.5f * (side - 0.5f);
    return {h, h, h, h};
}

mScreenBox mPlotFootprint::about(float x, float y) const {
    // The four distances are measured from the station's point, so a plot may reach further to one
    // side than to another.
    return {x - left, y - top, x + right, y + bottom};
}

std::vector<int> spread_on_screen(const std::vector<int>& stations, const std::vector<float>& lons,
                                  const std::vector<float>& lats, const mPlotFootprint& footprint,
                                  mLabelPlacer& placer) {
    return spread_on_screen(
        stations, lons, lats, [&footprint](int) { return footprint; }, placer);
}

std::vector<int> spread_on_screen(const std::vector<int>& stations, const std::vector<float>& lons,
                                  const std::vector<float>& lats,
                                  const std::function<mPlotFootprint(int)>& footprint_of,
                                  mLabelPlacer& placer) {
    std::vector<int> out;
    // The order of stations is their priority: each plot placed stays in the placer and blocks
    // later ones, in later calls as well. Invalid indices and stations without a screen position
    // are passed over.
    for (int s : stations) {
        float x, y;
        if (s < 0 || static_cast<size_t>(s) >= lons.size()) continue;
        if (!world_to_device(lons[s], lats[s], &x, &y)) continue;
        if (placer.place(footprint_of(s).about(x, y))) out.push_back(s);
    }
    return out;
}
