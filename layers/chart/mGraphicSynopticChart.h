#ifndef LAYERS_CHART_MGRAPHICSYNOPTICCHART_H
#define LAYERS_CHART_MGRAPHICSYNOPTICCHART_H

#include <iosfwd>
#include <string>

#include "data/micaps_data14.h"
#include "graphics/mLineLabels.h"
#include "layers/contour/mGraphicLayerContour.h"

// Display settings of a chart's winds, weather symbols and annotations.
struct tagSynopticChartParam {
    float wind_scale = 1.0f;    // wind size = scale x its base size
    float symbol_scale = 1.0f;  // weather symbol size = scale x its base size
    int large_annotations = 0;  // annotation text size 32 when set, else 16
    unsigned int wind_color = 0xFFFFC000;
    unsigned int annotation_color = 0xFFFF0000;
};

// The editable chart layer (layer type code 14): hand-drawn isolines, fronts
// and line symbols, weather symbols, winds and texts, read from and written to
// MICAPS type-14 files, and autosaved into the home directory while changed.
//
// Two change states: `modified` (changed since the last write of any kind)
// drives the autosave; `unsaved` (changed since the last save to a file of the
// user's) is what the shell asks about before quitting.
class mGraphicSynopticChart : public mGraphicLayerContour {
  public:
    mGraphicSynopticChart();  // an empty chart
    mGraphicSynopticChart(const char* path, const micaps_data14& record);
    ~mGraphicSynopticChart() override;  // deletes the autosave file

    std::string name() const override;         // the record's description, else "untitled"
    tagPageTitle page_title() const override;  // element, level, valid time, forecast hour
    void Draw() override;  // the elements in order; their marks and texts batched
    void MeasureLabels() override;
    void Add(mGraphicComponent* child) override;
    void Add(std::uint64_t id, mGraphicComponent* child) override;
    void Remove(mGraphicComponent* child) override;
    std::uint64_t Remove(std::uint64_t id) override;
    void set_contour_param(int kind, const tagGraphicContourParam& param) override;
    int update_graph_param(mGraphicLayerContour* replaced, unsigned int mask) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;

    // Writes the chart to path (a save: the chart is then named by it), or with
    // a null path to the autosave file when changed since the last write. True
    // when a file was written.
    bool synchronize_data(const char* path);

    void set_chart_param(const tagSynopticChartParam& param);
    void update_wind_attributes();
    void update_symbol_attributes();
    void update_text_attributes();
    // Colour, width and style of the first contour entry on the lines of the
    // isolines and closed isolines.
    void update_isoline_attributes();
    void remove_redundant_symbols() {}

    // For edits made inside a child (moves, reshapes, restyles).
    void mark_changed() override;
    bool needs_autosave() const { return modified; }
    bool is_unsaved() const { return unsaved; }
    const std::string& autosave_path() const { return autosave; }
    // Takes over the autosave file of an earlier run that the chart was restored from: its
    // autosaves go there and it is deleted with the chart.
    void adopt_autosave_file(const std::string& path);

    micaps_data14 record;
    tagSynopticChartParam chart_param;

  private:
    void init();
    bool build_children();  // false when memory ran out (the children made so far stay)
    bool build_record(const char* target, micaps_data14* out) const;
    bool reserve_autosave_file();

    std::string autosave;  // chosen at construction, renewed when taken by another chart
    bool autosave_reserved;
    void take_text_places();  // the chart's texts, fixed in place, before the isoline labels
    unsigned int texts_round = 0;
    void draw_isoline_halos();  // of every isoline's labels, in one draw
    mLabelHalos isoline_halos;
    unsigned int halos_round = 0;
    bool modified;
    bool unsaved;
};

// The chart's line of the session file: the autosave path.
std::ostream& operator<<(std::ostream& out, const mGraphicSynopticChart& chart);
std::istream& operator>>(std::istream& in, mGraphicSynopticChart& chart);  // reads nothing

// The chart's style line of the session file: "ChartStyle", the wind and symbol scales, the
// large-annotation flag and the wind and annotation colours.
std::ostream& write_chart_style(std::ostream& out, const tagSynopticChartParam& param);
// Reads a style line when one comes next (true, *param set); otherwise (a session written
// before charts kept their style) the stream is left where it was and false comes back.
bool read_chart_style(std::istream& in, tagSynopticChartParam* param);

// The directory of autosave files, ending in "/": HOME, else the home
// directory of the user's account, else the temporary directory (with one
// message line).
std::string chart_autosave_directory();
// A new autosave file name there: "m14_" YYYYMMDDHH "_" number ".tmp", the
// number drawn from a generator seeded per process.
std::string chart_autosave_name();

#endif
