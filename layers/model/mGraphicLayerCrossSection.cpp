/*
 * Samples model fields along a map line and turns them into contour or wind sub-layers on a canvas
 * with a logarithmic pressure axis. Changes to the line, the level range or the canvas first
 * update the shared scales and then go through rebuild_sublayers, which rebuilds the listed fields
 * by their indices. CreateGraphicsLayer checks that line, selection and range are set and prepares
 * the coordinate converter; build_one then reads the levels in range, samples them row by row and
 * inserts the finished layer. The scales must be current before a build, because each layer is
 * given a converter made from them.
 */
#include "layers/model/mGraphicLayerCrossSection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "graphics/graphicsLayerManager.h"
#include "graphics/layerTypes.h"
#include "graphics/mGraphicLinesegment.h"
#include "layers/contour/CoordinateConverterTlogp.h"
#include "layers/contour/mGraphicLayerGeneralGrid.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

// Keep these ascending: init_geometry takes the first and last entries, 20 and 1000, as the ends
// of the default axis.
const float kDefaultLevels[] = {20,  40,  50,  75,  100, 150, 200, 250,
                                300, 400, 500, 600, 700, 850, 925, 1000};
const int kDefaultCanvasWidth = 800, kDefaultCanvasHeight = 600;  // pixels, until a canvas is set

// These elements carry two components, so build_one samples u and v for them and makes a wind
// layer instead of contours.
bool is_wind(int element) { return element == 10 || element == 11; }

void copy_description(char* to, size_t size, const char* from) {
    // A description longer than the target is cut, and the result is still terminated.
    std::snprintf(to, size, "%s", from);
}

}  // namespace

mGraphicLayerCrossSection::mGraphicLayerCrossSection(const char* name)
    : mGraphicLayerModelBase(name), line_(nullptr) {
    init_geometry();
}

mGraphicLayerCrossSection::mGraphicLayerCrossSection(const char* name, mGraphicLinesegment* line)
    : mGraphicLayerCrossSection(name) {
    SetCrossLine(line);
}

mGraphicLayerCrossSection::mGraphicLayerCrossSection(const char* name, const UniversalModel& m,
                                                     mGraphicLinesegment* line)
    : mGraphicLayerModelBase(name, m), line_(nullptr) {
    // The geometry comes first because SetCrossLine divides plot_width by the step count. The line
    // pointer is already null, so its delete does nothing.
    init_geometry();
    SetCrossLine(line);
}

mGraphicLayerCrossSection::~mGraphicLayerCrossSection() { delete line_; }

void mGraphicLayerCrossSection::init_geometry() {
    // Equal ends stand for "no range set" and -1 for "no selection"; either one keeps
    // CreateGraphicsLayer from building.
    level_range[0] = level_range[1] = 0;
    selection[0] = selection[1] = -1;
    sample_first = 0;
    sample_last = 4;
    default_levels.assign(std::begin(kDefaultLevels), std::end(kDefaultLevels));
    pressure_min = default_levels.front();
    pressure_max = default_levels.back();
    // A canvas of its own until the view that shows the section sets one.
    canvas_width = kDefaultCanvasWidth;
    canvas_height = kDefaultCanvasHeight;
    // The margins are whole pixels: 800 x 600 gives 50 and 37, leaving a plot of 700 x 526. With
    // the four provisional steps x_scale is then 175.
    left_margin = canvas_width / 16;
    top_margin = canvas_height / 16;
    plot_width = canvas_width - 2 * left_margin;
    plot_height = canvas_height - 2 * top_margin;
    x_scale = plot_width / (sample_last - sample_first);
    // update_vertical_scale leaves y_scale alone when the pressures are unusable, so it needs a
    // defined value first.
    y_scale = 0;
    update_vertical_scale();
}

std::string mGraphicLayerCrossSection::name() const {
    if (use_chinese_charset) return "\xd0\xc2\xbd\xa8\xc6\xca\xc3\xe6\xcd\xbc\xb2\xe3";  // GBK
    return "CrossSectionGraphics";
}

void mGraphicLayerCrossSection::Draw() {
    if (line_) line_->Draw();
}

void mGraphicLayerCrossSection::OnProjChange() {
    mGraphicLayerModelBase::OnProjChange();
    // The line is not among the sub-layers the base class handles, so it is passed the event
    // separately.
    if (line_) line_->OnProjChange();
}

void mGraphicLayerCrossSection::OnDimensionChanged() {
    mGraphicLayerModelBase::OnDimensionChanged();
    if (line_) line_->OnDimensionChanged();
}

void mGraphicLayerCrossSection::GenBatchList() {
    mGraphicLayerModelBase::GenBatchList();
    if (line_) line_->GenBatchList();
}

void mGraphicLayerCrossSection::take_line_length() {
    // The callers make sure a line is held. A line of 20 steps on a plot 700 pixels wide gives an
    // x_scale of 35, and build_one then takes 21 samples, one at each end of every step.
    const int n = sample_steps(line_->x0, line_->y0, line_->x1, line_->y1);
    sample_first = 0;
    sample_last = float(n);
    x_scale = plot_width / float(n);
}

void mGraphicLayerCrossSection::update_vertical_scale() {
    const double span = std::log(double(pressure_max)) - std::log(double(pressure_min));
    // A zero or negative pressure or an empty span would give an infinite or undefined scale, so
    // the former y_scale is kept. For 100 to 1000 hPa on 526 pixels the span is ln 10, about
    // 2.303, and y_scale about 228.4.
    if (pressure_min > 0 && std::isfinite(span) && span > 0) y_scale = float(plot_height / span);
}

void mGraphicLayerCrossSection::rebuild_sublayers() {
    // The contour ranges are marked stale before the build, so that they are not carried on from
    // the former grid. The result of the build is ignored, since having nothing to build is normal
    // here.
    InvalidateIAParameters();
    obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
    CreateGraphicsLayer(-1, oa, isoline_analysis_param());
}

void mGraphicLayerCrossSection::SetCrossLine(mGraphicLinesegment* line) {
    // The test for the line already held matters: without it the line would be deleted and then
    // used. Otherwise the layer takes ownership.
    if (!line || line == line_) return;
    delete line_;
    line_ = line;
    take_line_length();
    rebuild_sublayers();
}

bool mGraphicLayerCrossSection::take_cross_line(mGraphicLinesegment* line) {
    if (!line) return false;
    SetCrossLine(line);
    return true;
}

int mGraphicLayerCrossSection::SetCrossLinePosition(float x0, float y0, float x1, float y1) {
    if (line_) {
        // A line already held is moved in place, so it keeps its other properties; its symbols are
        // made again from the new ends.
        line_->x0 = x0, line_->y0 = y0, line_->x1 = x1, line_->y1 = y1;
        line_->recreate_symbol_list();
    } else {
        line_ = new mGraphicLinesegment(mGraphicLinesegment::kCrossSectionCode, x0, y0, x1, y1);
    }
    take_line_length();
    rebuild_sublayers();
    return 0;
}

int mGraphicLayerCrossSection::GetCrossLinePosition(float& x0, float& y0, float& x1,
                                                    float& y1) const {
    // Without a line the four outputs are left untouched.
    if (!line_) return -1;
    x0 = line_->x0, y0 = line_->y0, x1 = line_->x1, y1 = line_->y1;
    return 0;
}

void mGraphicLayerCrossSection::SetLevelRange(float a, float b) {
    // An unchanged pair returns early and spares the sampling of the fields. The comparison is by
    // position, so swapping the two ends counts as a change.
    if (a == level_range[0] && b == level_range[1]) return;
    level_range[0] = a;
    level_range[1] = b;
    pressure_min = std::min(a, b);
    pressure_max = std::max(a, b);
    update_vertical_scale();
    rebuild_sublayers();
}

void mGraphicLayerCrossSection::HintLevelRange(float a, float b) {
    if (level_range[0] != level_range[1]) return;  // a range is set already
    if (a == level_range[0] && b == level_range[1]) return;
    SetLevelRange(a, b);
}

void mGraphicLayerCrossSection::GetLevelRange(float& a, float& b) const {
    a = level_range[0];
    b = level_range[1];
}

void mGraphicLayerCrossSection::SetCanvasSize(int width, int height) {
    // A negative size is taken as 0, which makes the plot size and the scales 0 instead of
    // negative.
    canvas_width = std::max(width, 0);
    canvas_height = std::max(height, 0);
    left_margin = canvas_width / 16;
    top_margin = canvas_height / 16;
    plot_width = canvas_width - 2 * left_margin;
    plot_height = canvas_height - 2 * top_margin;
    if (sample_last > sample_first) x_scale = plot_width / (sample_last - sample_first);
    update_vertical_scale();
    rebuild_sublayers();
}

void mGraphicLayerCrossSection::InvalidateIAParameters() {
    for (tag_graphics_layer& entry : layers->graphics_layers) {
        if (entry.layer_type != kSectionGridLayerType || !entry.layer) continue;
        auto* grid = dynamic_cast<mGraphicLayerGeneralGrid*>(entry.layer);
        // The mark is put on the first contour set; a grid layer without contours has nothing to
        // mark.
        if (grid && !grid->contours.empty()) grid->contours[0].ia.initialised = false;
    }
}

std::vector<int> mGraphicLayerCrossSection::select_levels(
    const tagUniversalModelTemporalData& time) const {
    // Whatever the order of the list: most datasets keep their levels from 1000 hPa up.
    const float lo = std::min(level_range[0], level_range[1]),
                hi = std::max(level_range[0], level_range[1]);
    std::vector<int> chosen;
    // Both ends of the range are included. Levels 1000, 925, 850, 700, 500 with the range 850 to
    // 500 give the indices 2, 3, 4. The index serves both lists, so the walk stops at the shorter
    // one.
    for (size_t k = 0; k < time.levels.size() && k < time.grids.size(); ++k)
        if (time.levels[k] >= lo && time.levels[k] <= hi) chosen.push_back(int(k));
    return chosen;
}

bool mGraphicLayerCrossSection::CreateGraphicsLayer(int index, obj_analysis_param oa,
                                                    isoline_analysis_param ia) {
    if (!line_ || selection[0] < 0 || selection[1] < 0 || level_range[0] == level_range[1])
        return false;
    std::vector<int> indices;
    // An index of -1 means every sub-layer listed. Their ids are copied out first, because
    // build_one inserts into the list that would otherwise be walked.
    if (index == -1) {
        for (const tag_graphics_layer& entry : layers->graphics_layers)
            if (entry.layer) indices.push_back(int(static_cast<unsigned int>(entry.layer->id)));
        if (indices.empty()) return false;
    } else {
        indices.push_back(index);
    }
    // One converter holds what the fields share: scales, margins and the reference pressure. The
    // table of row pressures differs by field and is filled in build_one.
    CoordinateConverterTlogp converter;
    converter.kind = 2;
    converter.x_scale = x_scale;
    converter.y_scale = y_scale;
    converter.reference_pressure = pressure_min;
    converter.x_origin = sample_first;
    converter.x_offset = left_margin;
    converter.y_offset = top_margin;
    bool result = true;
    // A field that fails does not stop the others; the result is true when all of them were built.
    for (int i : indices)
        if (!build_one(i, converter, oa, ia, index != -1)) result = false;
    return result;
}

bool mGraphicLayerCrossSection::build_one(int index, const CoordinateConverterTlogp& base,
                                          obj_analysis_param oa, isoline_analysis_param ia,
                                          bool single) {
    int element, level_type, time_index, level_index;
    model.InterpretCommonIndex(index, element, level_type, time_index, level_index);
    // The level part of the index is not used further: the section takes all levels in range,
    // whichever level the index names.
    tagUniversalModelElement* e = model.FindModelElement(index);
    if (!e || time_index < 0 || time_index >= int(e->times.size())) return false;
    const tagUniversalModelTemporalData& time = e->times[time_index];
    const std::vector<int> chosen = select_levels(time);
    if (chosen.empty()) return false;  // a section of no rows
    const int rows = int(chosen.size());
    const int components = is_wind(element) ? 2 : 1;
    // Steps plus one, as both ends of the line are sampled.
    const int m = int(sample_last - sample_first + 1);
    if (m < 2) return false;
    // Each row holds its components one after the other, m values each. With m = 21 and wind, the
    // v values of row 2 start at 2 * 21 * 2 + 21 = 105. The early returns below free the buffer
    // through the unique_ptr.
    std::unique_ptr<double, decltype(&std::free)> samples(
        static_cast<double*>(std::malloc(sizeof(double) * size_t(m) * components * rows)),
        &std::free);
    if (!samples) return false;
    // A copy for this field, so its row pressures do not run on into the next field's table.
    CoordinateConverterTlogp converter = base;
    std::vector<double> row_values;
    const micaps_data4* last = nullptr;
    for (int r = 0; r < rows; ++r) {
        const int k = chosen[size_t(r)];
        // A derived field has to be computed for this level before its grid is looked up.
        if (e->derived && !ComputeGridField(element, level_type, time_index, k)) return false;
        micaps_data4* grid = model.FindGridField(element, level_type, time_index, k);
        if (!grid) return false;
        if (grid->projection != 0) {
            std::fprintf(stderr,
                         "mGraphicLayerCrossSection::CreateGraphicsLayer(): %s lies on a map "
                         "projection; a cross "
                         "section needs a longitude-latitude grid.\n",
                         grid->description);
            return false;
        }
        // The grid's values are fetched before the sampling below reads them.
        if (!fetch_grid_data(grid)) return false;
        // Mind the argument order: both x values come first, then both y values, unlike in
        // sample_steps and drawLine.
        interpolate_crosssection(grid, line_->x0, line_->x1, line_->y0, line_->y1,
                                 samples.get() + size_t(r) * m * components, m, components);
        // The pressure goes into the data and the converter in the same order as the sample rows;
        // the row number is what ties them together.
        row_values.push_back(time.levels[size_t(k)]);
        converter.y_table.push_back(float(time.levels[size_t(k)]));
        last = grid;
    }
    mGraphicLayer* layer = nullptr;
    int layer_type = 0;
    const size_t n = size_t(m) * rows;
    if (components == 2) {
        micaps_data11 wind;
        copy_description(wind.description, sizeof wind.description, last->description);
        wind.year = last->year, wind.month = last->month, wind.day = last->day,
        wind.hour = last->hour;
        wind.forecast_hour = last->forecast_hour;
        wind.level = last->level;
        // The section's grid is counted in samples and rows, not degrees: 21 samples run from 0 to
        // 20. Pressures are found through the level list.
        wind.lon_step = wind.lat_step = 1;
        wind.lon_start = 0, wind.lon_end = m - 1;
        wind.lat_start = 0, wind.lat_end = rows - 1;
        wind.nx = m, wind.ny = rows;
        wind.levels = row_values;
        double* u = static_cast<double*>(std::malloc(sizeof(double) * n));
        double* v = static_cast<double*>(std::malloc(sizeof(double) * n));
        if (!u || !v) {
            std::free(u);
            std::free(v);
            return false;
        }
        // The samples alternate u and v by row, while the wind data wants each component as one
        // block, so the rows are copied apart.
        for (int r = 0; r < rows; ++r) {
            const double* level_block = samples.get() + size_t(r) * m * 2;
            std::memcpy(u + size_t(r) * m, level_block, sizeof(double) * m);
            std::memcpy(v + size_t(r) * m, level_block + m, sizeof(double) * m);
        }
        wind.set_gridPtrU(u);
        wind.set_gridPtrV(v);
        layer = new mGraphicLayerStream("", wind, &converter);
        layer_type = kWindLayerType;
    } else {
        micaps_data24 section;
        copy_description(section.description, sizeof section.description, last->description);
        section.year = last->year, section.month = last->month, section.day = last->day;
        section.hour = last->hour, section.forecast_hour = last->forecast_hour;
        section.x_start = 0, section.x_step = 1, section.x_end = m - 1;
        section.y_start = 0, section.y_step = 1, section.y_end = rows - 1;
        section.nx = m, section.ny = rows;
        section.levels = row_values;
        double lo = 0, hi = 0;
        // The flag lets the first valid sample set both ends, so the starting 0 does not widen the
        // range. If every sample is missing, the range stays 0 to 0.
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            const double v = samples.get()[i];
            if (v == micaps_data4::undef) continue;  // missing samples take no part in the range
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
        find_isoline_values(lo, hi, &section.contour_first, &section.contour_interval,
                            &section.contour_last);
        section.projection = last->projection;
        section.bold_value = last->bold_value;
        // Ownership of the samples leaves the unique_ptr here, so the range loop that reads them
        // has to come before this.
        section.set_gridPtr(samples.release());
        auto* grid_layer = new mGraphicLayerGeneralGrid("", section, &converter);
        // A single build computes its isolines at once with the caller's settings, after taking
        // the layout. If that fails, the new layer is deleted and the list is left as it was.
        if (single) {
            grid_layer->SetLayout(layout);
            if (!grid_layer->ComputeIsoline(index, oa, ia)) {
                delete grid_layer;
                return false;
            }
        }
        layer = grid_layer;
        layer_type = kSectionGridLayerType;
    }
    // The layer is filed under its type and the same index, which is how the session restore finds
    // it again and how a later rebuild knows its field.
    insert_sublayer(layer_type, layer, index, true);
    return true;
}

void mGraphicLayerCrossSection::write_session_blocks(std::ostream& out, int layer_type) const {
    // The layer type decides whether a cross-section block belongs in the session; for other types
    // nothing is written.
    if (layer_type_writes(layer_type, BLOCK_CROSS_SECTION)) out << *this;
}
