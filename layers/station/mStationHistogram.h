#ifndef LAYERS_STATION_MSTATIONHISTOGRAM_H
#define LAYERS_STATION_MSTATIONHISTOGRAM_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/mLabelPlacer.h"
#include "graphics/mThinningView.h"

class layoutManager;

// A plot's rectangle on screen about its station's dot: pixels left of, above, right of and
// below it.
struct mPlotFootprint {
    float left, top, right, bottom;
    static mPlotFootprint square(float side);  // centred; neighbours may share an edge
    mScreenBox about(float x, float y) const;
};

// The stations (indices into lons, lats, in priority order) whose plots touch nothing placed
// before (by this call or by the placer's earlier clients); the kept plots are placed.
// Stations off the view (the globe's far side) are left out.
std::vector<int> spread_on_screen(const std::vector<int>& stations, const std::vector<float>& lons,
                                  const std::vector<float>& lats, const mPlotFootprint& footprint,
                                  mLabelPlacer& placer);
// As above with each station's own rectangle.
std::vector<int> spread_on_screen(const std::vector<int>& stations, const std::vector<float>& lons,
                                  const std::vector<float>& lats,
                                  const std::function<mPlotFootprint(int)>& footprint_of,
                                  mLabelPlacer& placer);

// The weight of each station's value for thinning: amounts (rain, snow) by their size, other
// elements by their distance from the median, so that a cell keeps its extreme. Values that
// are not finite weigh nothing.
std::vector<float> extremity_weights(const std::vector<float>& values, bool amounts);

// Thinning of station plots: a table of cells of a fixed number of device
// pixels at the view centre, each keeping the station of the highest weight
// that falls into it (of equal weights the last of the record). The kept
// plots are spread on screen heaviest first, and the heaviest in view is
// always drawn; a cell whose plot would touch one placed before shows the
// next of its heaviest stations that fits. Every layer keeps its own table and its own record of
// the view and title it was built for.
class mStationHistogram {
  public:
    explicit mStationHistogram(int cell_pixels);

    // Station positions in record order (degrees); also computes the bounds.
    void set_stations(const std::vector<float>& lons, const std::vector<float>& lats);
    void find_data_range();  // bounds: 360, -360, 90, -90 when there are no stations
    // How much each station's plot matters (its value's extremity); none: all alike.
    void set_weights(const std::vector<float>& weights);

    // Rebuilds the cells over the given range with cells of cell degrees;
    // false (and no cells) when the cell is not positive or the table would
    // pass max_cells.
    bool generate_station_histogram(float lon_min, float lon_max, float lat_min, float lat_max,
                                    float cell);

    // The stations to plot this frame, in drawing order: with thinning every
    // occupied cell (south-west first, row by row), without it every station
    // of the visible range in record order. The cells are rebuilt when the
    // view replaced the one they were built for (mThinningView), the title
    // changed or the table is empty.
    // footprint_of gives one station's plot rectangle as drawn; none: plot_footprint().
    std::vector<int> stations_to_draw(
        layoutManager* layout, bool thinning, const std::string& title,
        const std::function<mPlotFootprint(int station)>& footprint_of = nullptr);

    int cell_pixels;
    // The size of one plot on screen (pixels): the plots kept after the cells are this far
    // apart, so that neighbours across a cell's edge do not touch.
    float footprint_pixels;
    // The plot's rectangle about its dot when it is not the centred square of footprint_pixels.
    bool has_footprint = false;
    mPlotFootprint footprint;
    std::vector<float> lons, lats;
    std::vector<float> weights;  // empty, or one per station
    float bounds[4];             // lon min, max, lat min, max
    std::vector<int> cells;      // station index or -1
    // Every station in a cell as (cell, station), by cell, the heaviest of a cell first.
    std::vector<std::pair<size_t, int>> members;
    int columns, rows;
    mThinningView thinned_for;  // view and title of the last rebuild
    std::string prev_title;
    bool fallback;  // the last rebuild found no usable cell: the visible range is spread instead
    int rebuild_count;          // rebuilds so far, for tests and benchmarks
    std::vector<int> spread;    // the cells' stations kept on screen in spread_round
    unsigned int spread_round;  // the canvas's round of placing; 0: to be spread

    static const long kMaxCells = 1L << 22;
    // Stations of a cell tried after its kept one when that one's plot touches another.
    static const size_t kAlternates = 3;

    mPlotFootprint plot_footprint() const;
    void respread();  // the next draw spreads the plots again
    // The elements a plot shows (its layer's show flags): another set spreads them again, as
    // their drawn size changes.
    void follow_elements(unsigned int shown);
    unsigned int shown_elements = 0;
    // With thinning, takes the rectangle of the heaviest station in view among the canvas's
    // labels before any is placed: it is drawn whatever else would touch it.
    void reserve_heaviest(bool thinning, const std::function<mPlotFootprint(int)>& footprint_of);
    int reserved = -1;  // the station reserved in this round of placing, or -1

  private:
    void rebuild(const float* visible);
    std::vector<int> visible_stations(const float* visible) const;
    float weight(int station) const;
    std::vector<int> spread_kept(const std::function<mPlotFootprint(int)>& footprint_of);
    std::vector<int> spread_visible(const float* visible,
                                    const std::function<mPlotFootprint(int)>& footprint_of);
    std::function<mPlotFootprint(int)> each_footprint(
        const std::function<mPlotFootprint(int)>& footprint_of) const;
};

#endif
