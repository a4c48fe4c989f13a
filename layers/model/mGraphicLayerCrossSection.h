#ifndef LAYERS_MODEL_MGRAPHICLAYERCROSSSECTION_H
#define LAYERS_MODEL_MGRAPHICLAYERCROSSSECTION_H

#include <iosfwd>
#include <string>
#include <vector>

#include "layers/model/mGraphicLayerModelBase.h"

class CoordinateConverterTlogp;
class mGraphicLinesegment;

// A vertical section through a model dataset along a line drawn on the map
// (layer type code 18). Each sub-layer shows one field sampled along the line
// at the levels within the pressure range: general-grid contours (24) or
// wind (11), both placed on a section canvas with a log-pressure axis. The
// map shows only the line; DrawCrossSectionGraphics draws the canvas.
class mGraphicLayerCrossSection : public mGraphicLayerModelBase {
  public:
    explicit mGraphicLayerCrossSection(const char* name);                    // empty model, no line
    mGraphicLayerCrossSection(const char* name, mGraphicLinesegment* line);  // owns the line
    mGraphicLayerCrossSection(const char* name, const UniversalModel& model,
                              mGraphicLinesegment* line);
    ~mGraphicLayerCrossSection() override;

    void Draw() override;  // the cross line only
    void OnProjChange() override;
    void OnDimensionChanged() override;
    void GenBatchList() override;
    std::string name() const override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;
    bool CreateGraphicsLayer(int index, obj_analysis_param oa, isoline_analysis_param ia) override;
    bool take_cross_line(mGraphicLinesegment* line) override;  // SetCrossLine; false for null

    // Takes the line (null or the line held: ignored) and rebuilds every sub-layer.
    void SetCrossLine(mGraphicLinesegment* line);
    int SetCrossLinePosition(float x0, float y0, float x1, float y1);  // degrees; 0
    int GetCrossLinePosition(float& x0, float& y0, float& x1,
                             float& y1) const;  // -1 without a line
    const mGraphicLinesegment* cross_line() const { return line_; }
    void SetLevelRange(float a, float b);   // hPa; rebuilds when the pair changes
    void HintLevelRange(float a, float b);  // the same, only while no range is set
    void GetLevelRange(float& a, float& b) const;
    void SetCanvasSize(int width, int height);  // pixels; rebuilds
    // The next computation of each contour sub-layer takes its range from its new grid.
    void InvalidateIAParameters();
    void DrawCrossSectionGraphics();  // the section canvas, axes and sub-layers
    void DrawCoordinate();            // frame, position and pressure axes

    // Samples a grid (components blocks of nx x ny) along the line from (x0, y0)
    // to (x1, y1) into out[k * count + i]; 9999 where the sample has no value.
    static void interpolate_crosssection(const micaps_data4* grid, float x0, float x1, float y0,
                                         float y1, double* out, int count, int components);
    // Round contour values over a section's value range.
    static void find_isoline_values(double minimum, double maximum, double* first, double* interval,
                                    double* last);
    // Sample steps of a line: twice its length in degrees, doubled up to at least 16.
    static int sample_steps(float x0, float y0, float x1, float y1);
    static void drawLine(float x0, float y0, float x1, float y1);  // canvas pixels
    // The dataset of a file as an index (source kind 105 to 109), completed as the openers
    // do; false, model untouched, when it cannot be read.
    static bool read_dataset(const std::string& path, int source, UniversalModel& model);

    // Takes the dataset of a model layer's file and shows one of its fields at one time
    // (with the wind when the dataset has one) over all its levels; false when the file
    // cannot be read or the field has fewer than two pressure levels.
    bool take_model_field(const std::string& path, int source, int element, int time_index);
    // The fields shown move to another time of the dataset; false when one has no such time.
    bool follow_time(int time_index);
    // What the section shows: the dataset's file name, its fields, their time and the line.
    std::string title() const;

    float level_range[2];  // as set, hPa
    int selection[2];      // the section is built only when both are 0 or more
    float x_scale;         // pixels per sample step
    float y_scale;         // pixels per unit of ln(pressure)
    int left_margin, top_margin, plot_width, plot_height, canvas_width, canvas_height;  // pixels
    float sample_first, sample_last;
    float pressure_min, pressure_max;   // hPa: the pressure axis
    std::vector<float> default_levels;  // labelled pressures, hPa

  private:
    void init_geometry();
    void take_line_length();
    void update_vertical_scale();
    void rebuild_sublayers();
    // The level indices of the time whose values lie in the range, in list order.
    std::vector<int> select_levels(const tagUniversalModelTemporalData& time) const;
    bool build_one(int index, const CoordinateConverterTlogp& base, obj_analysis_param oa,
                   isoline_analysis_param ia, bool single);
    bool read_session_block(std::istream& in);
    bool read_sub_layer_blocks(std::istream& in, const stored_layer_entry& entry);
    friend std::istream& operator>>(std::istream& in, mGraphicLayerCrossSection& layer);

    mGraphicLinesegment* line_;  // owned; null until set
};

// The session block: the line, range and selection, source kind, sub-layers.
std::ostream& operator<<(std::ostream& out, const mGraphicLayerCrossSection& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerCrossSection& layer);

#endif
