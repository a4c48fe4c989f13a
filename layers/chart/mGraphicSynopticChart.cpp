/*
 * Holds a chart's drawn elements as children and pushes its style down to them: the first contour
 * entry sets the isolines, chart_param the winds, symbols and annotations. Adding or removing an
 * element goes through the base class and then mark_changed, which raises both change flags and
 * restarts label placing. Drawing first claims the places of the texts, then draws the children in
 * a batch, with the isoline halos between lines and texts. The session file gets the autosave path
 * and a style line.
 */
#include "layers/chart/mGraphicSynopticChart.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "graphics/layerTypes.h"
#include "graphics/mCanvasLabels.h"
#include "mgral/mgral.h"
#include "util/mColorTables.h"
#include "util/mFileHelpers.h"

namespace {

// GBK for "new interactive layer".
const char kUntitledGbk[] = "\xD0\xC2\xBD\xA8\xBD\xBB\xBB\xA5\xCD\xBC\xB2\xE3";

}  // namespace

mGraphicSynopticChart::mGraphicSynopticChart()
    : mGraphicLayerContour(nullptr),
      autosave_reserved(false),
      modified(true),
      unsaved(false) {  // nothing drawn yet
    init();
}

mGraphicSynopticChart::mGraphicSynopticChart(const char* path, const micaps_data14& r)
    : mGraphicLayerContour(path),
      record(r),
      autosave_reserved(false),
      modified(true),
      unsaved(true) {
    init();
}

// The path is chosen at construction, but the file is the chart's own only once reserved. Without
// that check this could delete a file of the same name held by another chart.
mGraphicSynopticChart::~mGraphicSynopticChart() {
    if (autosave_reserved) mDeleteFile(autosave.c_str());
}

// Shared by both constructors. It makes the one contour entry that update_isoline_attributes
// reads, so that entry must be in place before the children are styled.
void mGraphicSynopticChart::init() {
    chart_param = tagSynopticChartParam();
    autosave = chart_autosave_directory() + chart_autosave_name();

    mContourData entry;
    entry.contour_kind = 1;
    entry.converter_kind = 1;
    entry.contour = nullptr;
    entry.shown = 1;
    tagGraphicContourParam& p = entry.param;
    p.color_index = assign_contour_color();
    // A negative index means no table colour was assigned, and the entry is then drawn in opaque
    // black.
    p.color = p.color_index >= 0 ? MCOLOR_ISOLINE[p.color_index] : 0xFF000000;
    p.line_color_scheme = 0;
    p.line_width = 2;
    p.line_style = 0;
    p.shade_scheme = 0;
    p.shade_vector = true;
    p.shade_direct_color = false;
    p.show_grid_value = true;
    p.show_colorbar = false;
    contours.push_back(entry);
    contour_count = static_cast<int>(contours.size());

    // A chart without a name has no file to match, so the flags stay as the constructor set them.
    if (layer_name.empty()) return;
    if (!build_children()) return;
    update_isoline_attributes();
    // Cleared last, since a chart just built from its record holds no edits. When building fails,
    // the return above leaves both flags true.
    modified = false;
    unsaved = false;
}

tagPageTitle mGraphicSynopticChart::page_title() const {
    // Unlike name(), this replaces an empty or path-like description with the chart's kind. The
    // level is passed empty, so the detail starts with the time.
    return {page_title_element(record.description,
                               page_title_word("Synoptic chart", "\xcc\xec\xc6\xf8\xcd\xbc")),
            page_title_detail_from_base("", record.year, record.month, record.day, record.hour,
                                        record.forecast_period)};
}

std::string mGraphicSynopticChart::name() const {
    if (record.description[0]) return record.description;
    return use_chinese_charset ? kUntitledGbk : "untitled";
}

// Texts, weather symbols, winds and shapes of the elements reach the toolkit in
// few draws (flat map); lines draw as they come.
void mGraphicSynopticChart::Draw() {
    // Must come before the children draw, so that isoline labels find the places of the texts
    // already taken.
    take_text_places();
    const bool batched = dimension == GRAPHICS_2D_PLANE;
    // On the flat map the chart draws all halos together below, so each isoline must leave out its
    // own or they would be drawn twice. In the other views each isoline draws its own.
    for (mGraphicComponent* child : children)
        if (auto* iso = dynamic_cast<mGraphicIsoline*>(child)) iso->own_halos = !batched;
    mgral::beginPrimitiveBatch();
    mGraphicLayerContour::Draw();
    // After every line and before the texts, which the batch draws at its end.
    if (batched) draw_isoline_halos();
    mgral::endPrimitiveBatch();
}

void mGraphicSynopticChart::MeasureLabels() {
    take_text_places();
    mGraphicLayerContour::MeasureLabels();
}

void mGraphicSynopticChart::adopt_autosave_file(const std::string& path) {
    // Adopting the file already held must do nothing, or the next line would delete the very file
    // being adopted.
    if (path == autosave && autosave_reserved) return;
    if (autosave_reserved) mDeleteFile(autosave.c_str());
    autosave = path;
    autosave_reserved = true;
}

void mGraphicSynopticChart::take_text_places() {
    // Draw and MeasureLabels both call this; the round number lets the texts claim their boxes
    // once per placing round, whichever comes first.
    if (texts_round == mCanvasLabels::round()) return;
    texts_round = mCanvasLabels::round();
    for (const mGraphicComponent* child : children) {
        mScreenBox box;
        // The static_cast rests on the name check: a component that calls itself "text" must be an
        // mGraphicText.
        if (child && child->name() == "text" &&
            static_cast<const mGraphicText*>(child)->screen_box(&box))
            mCanvasLabels::placer().take(box);
    }
}

void mGraphicSynopticChart::draw_isoline_halos() {
    // The halos are gathered once per placing round and kept, so draws within the same round reuse
    // them.
    if (halos_round != mCanvasLabels::round()) {
        halos_round = mCanvasLabels::round();
        isoline_halos.clear();
        for (const mGraphicComponent* child : children)
            if (auto* iso = dynamic_cast<const mGraphicIsoline*>(child))
                iso->add_halos(isoline_halos);
    }
    isoline_halos.draw(0.8f);
}

void mGraphicSynopticChart::mark_changed() {
    mCanvasLabels::restart();  // an element came, went or moved: its labels place again
    modified = true;
    unsaved = true;
}

void mGraphicSynopticChart::Add(mGraphicComponent* child) {
    mGraphicLayerContour::Add(child);
    mark_changed();
}

void mGraphicSynopticChart::Add(std::uint64_t id, mGraphicComponent* child) {
    mGraphicLayerContour::Add(id, child);
    mark_changed();
}

void mGraphicSynopticChart::Remove(mGraphicComponent* child) {
    mGraphicLayerContour::Remove(child);
    mark_changed();
}

std::uint64_t mGraphicSynopticChart::Remove(std::uint64_t id) {
    std::uint64_t removed = mGraphicLayerContour::Remove(id);
    // The chart counts as changed whatever id the base class returns.
    mark_changed();
    return removed;
}

void mGraphicSynopticChart::set_contour_param(int kind, const tagGraphicContourParam& param) {
    mGraphicLayerContour::set_contour_param(kind, param);
    // Runs after the base class has taken the new settings, because it reads them back from the
    // first contour entry.
    update_isoline_attributes();
}

int mGraphicSynopticChart::update_graph_param(mGraphicLayerContour* replaced, unsigned int mask) {
    int count = mGraphicLayerContour::update_graph_param(replaced, mask);
    update_isoline_attributes();
    // The chart style is taken over only from another chart, and whatever the mask says;
    // set_chart_param also applies it to this chart's children.
    if (auto* chart = dynamic_cast<mGraphicSynopticChart*>(replaced))
        set_chart_param(chart->chart_param);
    return count;
}

void mGraphicSynopticChart::write_session_blocks(std::ostream& out, int layer_type) const {
    mGraphicLayerContour::write_session_blocks(out, layer_type);
    // The path line goes out first and the style line after it; a reader has to take them in that
    // order.
    if (layer_type_writes(layer_type, BLOCK_CHART)) write_chart_style(out << *this, chart_param);
}

void mGraphicSynopticChart::update_isoline_attributes() {
    if (contours.empty()) return;
    const tagGraphicContourParam& p = contours.front().param;
    unsigned int colour =
        p.color_index >= 0 && p.color_index < 20 ? MCOLOR_ISOLINE[p.color_index] : p.color;
    for (mGraphicComponent* child : children) {
        auto* iso = dynamic_cast<mGraphicIsoline*>(child);
        // Other isoline codes keep the colour, width and style they have.
        if (!iso || (iso->code != 150 && iso->code != 156)) continue;
        for (mGraphicComponent* part : iso->children) {
            auto* line = dynamic_cast<mGraphicLinestrip*>(part);
            if (!line) continue;
            line->colour = colour;
            line->line_width = p.line_width;
            line->line_style = p.line_style;
            // Only the first line strip of an isoline is restyled; later parts stay as they are.
            break;
        }
    }
}

void mGraphicSynopticChart::set_chart_param(const tagSynopticChartParam& param) {
    chart_param = param;
    update_wind_attributes();
    update_symbol_attributes();
    update_text_attributes();
}

void mGraphicSynopticChart::update_wind_attributes() {
    for (mGraphicComponent* child : children)
        if (auto* wind = dynamic_cast<mGraphicWind*>(child)) {
            // Scaled from the reference size and not the current one, so repeated calls do not add
            // up: reference 10 at scale 1.5 gives 15 every time, not 22.5 on the second call.
            wind->symbol_size = chart_param.wind_scale * wind->reference_size;
            wind->colour = chart_param.wind_color;
        }
}

void mGraphicSynopticChart::update_symbol_attributes() {
    for (mGraphicComponent* child : children)
        if (auto* symbol = dynamic_cast<mGraphicWhetherSymbol*>(child))
            symbol->symbol_size = chart_param.symbol_scale * symbol->reference_size;
}

void mGraphicSynopticChart::update_text_attributes() {
    for (mGraphicComponent* child : children) {
        auto* text = dynamic_cast<mGraphicText*>(child);
        // Only texts of code 152 follow the annotation settings; other texts keep their own size
        // and colour.
        if (!text || text->code != 152) continue;
        text->size = chart_param.large_annotations ? 32 : 16;
        text->colour = chart_param.annotation_color;
    }
}

std::ostream& operator<<(std::ostream& out, const mGraphicSynopticChart& chart) {
    return out << chart.autosave_path() << '\n';
}

std::istream& operator>>(std::istream& in, mGraphicSynopticChart&) { return in; }

namespace {

const char kChartStyleKey[] = "ChartStyle";

}  // namespace

std::ostream& write_chart_style(std::ostream& out, const tagSynopticChartParam& p) {
    return out << kChartStyleKey << ' ' << p.wind_scale << ' ' << p.symbol_scale << ' '
               << p.large_annotations << ' ' << p.wind_color << ' ' << p.annotation_color << '\n';
}

bool read_chart_style(std::istream& in, tagSynopticChartParam* param) {
    // Remembered so that a failed read can be undone, which needs a stream that can seek.
    const std::istream::pos_type start = in.tellg();
    std::string key;
    if (!(in >> key) || key != kChartStyleKey) {
        // The failed state is cleared first, since seekg does nothing on a stream that has failed.
        in.clear();
        in.seekg(start);
        return false;
    }
    // Read into a local, so *param changes only when all five values were read.
    tagSynopticChartParam p;
    if (!(in >> p.wind_scale >> p.symbol_scale >> p.large_annotations >> p.wind_color >>
          p.annotation_color)) {
        in.clear();
        in.seekg(start);
        return false;
    }
    std::string rest;
    // Without this the line end would stay in the stream, and a following getline would return an
    // empty line. Anything after the fifth value is dropped.
    std::getline(in, rest);  // the line's end
    *param = p;
    return true;
}
