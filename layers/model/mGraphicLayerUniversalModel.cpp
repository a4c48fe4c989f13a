/*
 * Builds sub-layers from the dataset's fields and moves them to other times or levels. The Create
 * methods take one grid from use_field, or gather all levels through volume_time or flow_times,
 * then build a layer and hand it to insert_sublayer. Wind elements become stream layers, other
 * single-level fields contours or images. navigate decodes the field index kept in a sub-layer's
 * id, steps it with stepped_index, and then replaces a flat layer with a new one but refills a 3D
 * one in place. Id and contents must therefore change together, or the next step starts from the
 * wrong field.
 */
#include "layers/model/mGraphicLayerUniversalModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/graphicsLayerManager.h"
#include "graphics/layerTypes.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/contour/mGraphicLayerPreprojectedGrid.h"
#include "layers/images/mGraphicLayerNephogramGrid.h"
#include "layers/model/mModelSubLayer.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

// The wind record of an element-11 grid (u block then v block), rows south
// to north as the wind layer draws them. False when memory runs out.
bool make_wind_record(const micaps_data4& grid, micaps_data11& wind) {
    if (grid.nx <= 0 || grid.ny <= 0 || !grid.gridPtr()) return false;
    const size_t nx = size_t(grid.nx), ny = size_t(grid.ny), n = nx * ny;
    double* u = static_cast<double*>(std::malloc(n * sizeof(double)));
    double* v = static_cast<double*>(std::malloc(n * sizeof(double)));
    // One allocation may succeed while the other fails; free ignores null, so both can be released
    // without telling the cases apart.
    if (!u || !v) {
        std::free(u);
        std::free(v);
        return false;
    }
    // A negative latitude step means the rows run north to south. With 3 rows from 40 to 38 and
    // step -1, output row 0 is copied from row 2, and the record gets start 38, end 40 and step 1.
    const bool flip = grid.lat_step < 0;
    for (size_t j = 0; j < ny; ++j) {
        size_t from = (flip ? ny - 1 - j : j) * nx;
        std::memcpy(u + j * nx, grid.gridPtr() + from, nx * sizeof(double));
        // The v block begins n values after the u block, so the grid must hold 2 * n values
        // although nx and ny describe just one block.
        std::memcpy(v + j * nx, grid.gridPtr() + n + from, nx * sizeof(double));
    }
    std::snprintf(wind.description, sizeof wind.description, "%s", grid.description);
    wind.year = grid.year;
    wind.month = grid.month;
    wind.day = grid.day;
    wind.hour = grid.hour;
    wind.forecast_hour = grid.forecast_hour;
    wind.level = grid.level;
    wind.lon_step = grid.lon_step;
    wind.lat_step = flip ? -grid.lat_step : grid.lat_step;
    wind.lon_start = grid.lon_start;
    wind.lon_end = grid.lon_end;
    wind.lat_start = flip ? grid.lat_end : grid.lat_start;
    wind.lat_end = flip ? grid.lat_start : grid.lat_end;
    wind.nx = grid.nx;
    wind.ny = grid.ny;
    wind.set_gridPtrU(u);
    wind.set_gridPtrV(v);
    return true;
}

// Contour levels of a field whose dataset keeps another unit than the level
// rules expect (GrADS heights in gpm) would crowd the chart: beyond 40 lines
// over the value range the interval widens to a round step giving about 20.
void keep_isolines_readable(micaps_data4& grid) {
    const double* v = grid.gridPtr();
    if (!v || grid.nx <= 0 || grid.ny <= 0) return;
    double lo = 0, hi = 0;
    bool any = false;
    for (size_t k = 0, n = size_t(grid.nx) * size_t(grid.ny); k < n; ++k) {
        // Missing and non-finite values are left out, as a single one would distort the range and
        // with it the interval.
        if (v[k] == micaps_data4::undef || !std::isfinite(v[k])) continue;
        lo = any ? std::min(lo, v[k]) : v[k];
        hi = any ? std::max(hi, v[k]) : v[k];
        any = true;
    }
    const double step = grid.contour_interval;
    // A flat or wholly missing field keeps its levels. A zero or negative interval is replaced
    // whatever the range, which also avoids dividing by it.
    if (!any || hi <= lo || (step > 0 && (hi - lo) / step <= 40)) return;
    // For values from 5012 to 5893 with interval 4, about 220 lines would result. Here rough is
    // 44.05 and scale 10, so the ratio 4.4 picks 5 and the interval becomes 50. The first level is
    // then 5050 and the last 5850, which makes 17 lines.
    const double rough = (hi - lo) / 20, scale = std::pow(10.0, std::floor(std::log10(rough)));
    const double nice = rough / scale < 1.5   ? 1
                        : rough / scale < 3.5 ? 2
                        : rough / scale < 7.5 ? 5
                                              : 10;
    grid.contour_interval = nice * scale;
    grid.contour_first = std::ceil(lo / grid.contour_interval) * grid.contour_interval;
    grid.contour_last = std::floor(hi / grid.contour_interval) * grid.contour_interval;
}

// A contour sub-layer of the grid: preprojected when the grid is on a map projection.
mGraphicLayerContour* make_grid_layer(micaps_data4 grid) {
    // The grid is passed by value, so the widened interval stays in the layer's copy and the
    // dataset's own contour fields are not touched.
    keep_isolines_readable(grid);
    if (grid.projection != 0) return new mGraphicLayerPreprojectedGrid("", grid);
    return new mGraphicLayerGrid("", grid);
}

// Grids of both elements go through make_wind_record, so both must hold a u and a v block.
bool is_wind(int element) { return element == 10 || element == 11; }

// Leaves the grids out: the callers append them one by one in the order of the levels, so that
// grids[k] belongs to levels[k].
void copy_time_header(const tagUniversalModelTemporalData& from,
                      tagUniversalModelTemporalData& to) {
    to.level_count = from.level_count;
    to.levels = from.levels;
    to.year = from.year, to.month = from.month, to.day = from.day;
    to.hour = from.hour, to.minute = from.minute, to.second = from.second;
}

}  // namespace

mGraphicLayerUniversalModel::mGraphicLayerUniversalModel(const char* name, const UniversalModel& m)
    : mGraphicLayerModelBase(name, m) {}

mGraphicLayerUniversalModel::~mGraphicLayerUniversalModel() {}

void mGraphicLayerUniversalModel::Draw() { layers->draw_graphics(false); }
void mGraphicLayerUniversalModel::MeasureLabels() { layers->measure_labels(); }

// The readers write "unit" for every element; the unit itself ends the long name of the
// NetCDF and GRIB readers in brackets, as in "Temperature [K]".
std::string mGraphicLayerUniversalModel::field_unit(int index) {
    const tagUniversalModelElement* element = model.FindModelElement(index);
    if (!element) return "";
    const std::string unit(element->unit, strnlen(element->unit, sizeof element->unit));
    if (!unit.empty() && unit != "unit") return unit;
    const std::string name(element->long_name,
                           strnlen(element->long_name, sizeof element->long_name));
    const size_t open = name.rfind('['), close = name.rfind(']');
    // The closing bracket must be the last character and enclose something. In "Temperature [K]"
    // open is 12 and close 14, which gives "K"; "Temperature []" gives an empty unit. Testing open
    // first also covers an empty name, where size() - 1 wraps round to npos.
    if (open == std::string::npos || close != name.size() - 1 || close <= open + 1) return "";
    return name.substr(open + 1, close - open - 1);
}

bool mGraphicLayerUniversalModel::CreateGraphicsLayer(int index, obj_analysis_param oa,
                                                      isoline_analysis_param ia) {
    micaps_data4* grid = use_field(index);
    if (!grid) return false;
    int element, level_type, time_index, level_index;
    model.InterpretCommonIndex(index, element, level_type, time_index, level_index);
    if (is_wind(element)) {
        micaps_data11 wind;
        if (!make_wind_record(*grid, wind)) return false;
        // Wind has no isolines to compute, so oa and ia play no part on this path.
        insert_sublayer(kWindLayerType, new mGraphicLayerStream("", wind), index, true);
        return true;
    }
    mGraphicLayerContour* layer = make_grid_layer(*grid);
    // insert_sublayer sets the layout too, but only after ComputeIsoline has run, so it is set
    // here beforehand.
    layer->SetLayout(layout);
    layer->unit = field_unit(index);
    // The layer has not reached the manager yet, so it is deleted here, and an existing sub-layer
    // of the same field stays as it was.
    if (!layer->ComputeIsoline(index, oa, ia)) {
        delete layer;
        return false;
    }
    insert_sublayer(kGridLayerType, layer, index, true);
    return true;
}

bool mGraphicLayerUniversalModel::CreateNephogramLayer(int index) {
    micaps_data4* grid = use_field(index);
    // Grids on a map projection get no image; contours handle them through the preprojected layer.
    if (!grid || grid->projection != 0) return false;
    auto* raster = new mGraphicLayerNephogramGrid("", *grid);
    raster->set_unit(field_unit(index));
    // Replacement looks at id and type code together, so an older image of this field is replaced
    // while its contour sub-layer stays.
    insert_sublayer(kPictureLayerType, raster, index, true);
    return true;
}

bool mGraphicLayerUniversalModel::volume_time(int index, tagUniversalModelTemporalData& time,
                                              int& level_type) {
    tagUniversalModelElement* element = model.FindModelElement(index);
    // Needs an element with a vertical dimension; the level part of the index is decoded but not
    // used, since the volume takes all levels.
    if (!element || element->dimension < 3) return false;
    int id, time_index, level_index;
    model.InterpretCommonIndex(index, id, level_type, time_index, level_index);
    if (time_index < 0 || time_index >= int(element->times.size())) return false;
    const tagUniversalModelTemporalData& source = element->times[time_index];
    // Copies of the grids share their values: the volume keeps them all, however many were read.
    copy_time_header(source, time);
    for (int k = 0; k < int(source.levels.size()); ++k) {
        if (element->derived && !ComputeGridField(id, level_type, time_index, k)) return false;
        micaps_data4* grid = model.FindGridField(id, level_type, time_index, k);
        // A null grid fails here as well. One level that cannot be had fails the whole volume and
        // leaves time partly filled, so callers drop it on false.
        if (!fetch_grid_data(grid)) return false;
        time.grids.push_back(*grid);
    }
    return true;
}

bool mGraphicLayerUniversalModel::CreateVolumeLayer(int index, int layer_type) {
    tagUniversalModelTemporalData time;
    int level_type = 0;
    if (!volume_time(index, time, level_type)) return false;
    // Any type other than the volume one is built as an isosurface, and the same choice is
    // repeated on insertion so that the entry's type matches the layer.
    mGraphicLayer* layer = make_model_sublayer(
        layer_type == kVolumeLayerType ? kVolumeLayerType : kIsosurfaceLayerType, "");
    mModelSubLayer* sub = model_sublayer(layer);
    if (!sub) {
        delete layer;
        return false;
    }
    sub->setVolumeData(time);
    sub->set_field_source(&index, 1, level_type);
    // With replace false, a second call for the same field adds another sub-layer beside the
    // first.
    insert_sublayer(layer_type == kVolumeLayerType ? kVolumeLayerType : kIsosurfaceLayerType, layer,
                    index, false);
    return true;
}

bool mGraphicLayerUniversalModel::flow_times(const int* indices, tagUniversalModelTemporalData* cut,
                                             int& level_type) {
    tagUniversalModelTemporalData* times[3] = {nullptr, nullptr, nullptr};
    const std::vector<int>* common = nullptr;
    for (int c = 0; c < 3; ++c) {
        tagUniversalModelElement* element = model.FindModelElement(indices[c]);
        if (!element || element->dimension < 3) return false;
        int id, time_index, level_index;
        model.InterpretCommonIndex(indices[c], id, level_type, time_index, level_index);
        if (time_index < 0 || time_index >= int(element->times.size())) return false;
        times[c] = &element->times[time_index];
        // The shortest of the three level lists becomes the common one, because a flow needs all
        // three components on each level. On equal length the earlier component's list is kept.
        if (!common || times[c]->levels.size() < common->size()) common = &times[c]->levels;
    }
    const size_t n = common->size();
    if (n == 0) return false;
    for (int c = 0; c < 3; ++c) {
        int id, lt, time_index, level_index;
        model.InterpretCommonIndex(indices[c], id, lt, time_index, level_index);
        tagUniversalModelElement* element = model.FindModelElement(indices[c]);
        // Finds where the common levels begin in this component's list. With 1000, 925, 850, 700
        // here and 925, 850, 700 in common, position is 1 and grids 1 to 3 are taken. Only the
        // first level is looked up and the rest follow in sequence, so the lists must run in the
        // same order without gaps.
        size_t position = 0;
        for (size_t k = 0; k < times[c]->levels.size(); ++k)
            if (times[c]->levels[k] == (*common)[0]) position = k;
        if (position + n > times[c]->levels.size()) position = 0;
        tagUniversalModelTemporalData& t = cut[c];
        copy_time_header(*times[c], t);
        t.level_count = int(n);
        t.levels = *common;
        for (size_t j = 0; j < n; ++j) {
            int k = int(position + j);
            if (element->derived && !ComputeGridField(id, lt, time_index, k)) return false;
            micaps_data4* grid = model.FindGridField(id, lt, time_index, k);
            if (!fetch_grid_data(grid)) return false;
            t.grids.push_back(*grid);
        }
    }
    return true;
}

bool mGraphicLayerUniversalModel::CreateFlowLayer(const int* indices) {
    tagUniversalModelTemporalData cut[3];
    int level_type = 0;
    if (!flow_times(indices, cut, level_type)) return false;
    mGraphicLayer* layer = make_model_sublayer(kFlowLayerType, "");
    mModelSubLayer* sub = model_sublayer(layer);
    if (!sub) {
        delete layer;
        return false;
    }
    sub->set_field_source(indices, 3, level_type);
    sub->setVectorFieldData(cut[0], cut[1], cut[2]);
    // The id is just the sum of the indices: 100, 200 and 300 give 600. It cannot be decoded into
    // a field, and different triples may share it, which is why the indices are also stored with
    // set_field_source.
    insert_sublayer(kFlowLayerType, layer, indices[0] + indices[1] + indices[2], false);
    return true;
}

mGraphicLayer* mGraphicLayerUniversalModel::make_navigated(int index, int layer_type,
                                                           bool& out_of_memory) {
    // Tells the two null results apart: navigate skips a sub-layer when this stays false, but
    // stops altogether when it is true.
    out_of_memory = false;
    micaps_data4* grid = use_field(index);
    if (!grid) return nullptr;
    int element, lt, t, k;
    model.InterpretCommonIndex(index, element, lt, t, k);
    // A stepped layer keeps its kind, so a wind entry accepts only wind elements and a contour
    // entry only the others.
    if (layer_type == kWindLayerType) {
        if (!is_wind(element)) return nullptr;
        micaps_data11 wind;
        if (!make_wind_record(*grid, wind)) {
            out_of_memory = true;
            return nullptr;
        }
        return new mGraphicLayerStream("", wind);
    }
    if (is_wind(element)) return nullptr;
    // Unlike CreateGraphicsLayer, no isolines are computed here.
    mGraphicLayerContour* contour = make_grid_layer(*grid);
    contour->unit = field_unit(index);
    return contour;
}

int mGraphicLayerUniversalModel::stepped_index(int index, int step_kind, bool forward, int hours) {
    int element, lt, t, k;
    model.InterpretCommonIndex(index, element, lt, t, k);
    int next_t = t, next_k = k;
    // Zero hours means the neighbouring time in the dataset; otherwise the sign carries the
    // direction, so 6 hours backward asks for -6.
    if (step_kind == 0) {
        if (hours == 0)
            next_t = forward ? model.FindNextTimeIndex(element, lt, t, k)
                             : model.FindPreviousTimeIndex(element, lt, t, k);
        else
            next_t =
                model.FindTimeIndexAtRelativeInterval(element, lt, t, k, forward ? hours : -hours);
        // An unchanged index counts as no move. At the end of the times the caller gets -1 and
        // leaves the sub-layer alone instead of rebuilding the same field.
        if (next_t < 0 || next_t == t) return -1;
    } else {
        // Forward asks for the previous level index, the reverse of the time case; NavigateInLevel
        // passes its up flag as forward.
        next_k = forward ? model.FindPreviousLevelIndex(element, lt, t, k)
                         : model.FindNextLevelIndex(element, lt, t, k);
        if (next_k < 0 || next_k == k) return -1;
    }
    return model.MakeCommonIndex(element, lt, next_t, next_k);
}

bool mGraphicLayerUniversalModel::step_3d_sublayer(tag_graphics_layer& entry, bool forward,
                                                   int hours) {
    mModelSubLayer* sub = model_sublayer(entry.layer);
    if (!sub) return false;
    const int old_id = int(static_cast<unsigned int>(entry.layer->id));
    int level_type = 0;
    if (entry.layer_type == kVolumeLayerType || entry.layer_type == kIsosurfaceLayerType) {
        const int index = stepped_index(old_id, 0, forward, hours);
        tagUniversalModelTemporalData time;
        // The new volume is gathered in a local first, so a failed step leaves the old data, field
        // source and id in place.
        if (index < 0 || !volume_time(index, time, level_type)) return false;
        sub->setVolumeData(time);
        sub->set_field_source(&index, 1, level_type);
        entry.layer->id = static_cast<std::uint64_t>(static_cast<unsigned int>(index));
        return true;
    }
    int indices[3];
    // The sum kept as the id is no help here, so the three component indices are fetched from the
    // sub-layer and stepped one by one. If one of them cannot move, none does, since only the
    // local array has changed.
    if (sub->field_source(indices) != 3) return false;
    for (int& index : indices)
        if ((index = stepped_index(index, 0, forward, hours)) < 0) return false;
    tagUniversalModelTemporalData cut[3];
    if (!flow_times(indices, cut, level_type)) return false;
    sub->set_field_source(indices, 3, level_type);
    sub->setVectorFieldData(cut[0], cut[1], cut[2]);
    entry.layer->id =
        static_cast<std::uint64_t>(static_cast<unsigned int>(indices[0] + indices[1] + indices[2]));
    return true;
}

// step_kind 0: time, 1: level.
bool mGraphicLayerUniversalModel::navigate(int step_kind, bool forward, int hours) {
    // The positions are collected before anything moves, so replacing entries cannot affect which
    // ones are visited.
    std::vector<int> selected;
    for (int i = 0; i < layers->layer_count(); ++i)
        if (layers->graphics_layers[i].selected && layers->graphics_layers[i].layer)
            selected.push_back(i);
    for (int position : selected) {
        tag_graphics_layer& entry = layers->graphics_layers[position];
        // The result of a 3D step is not passed on: a sub-layer that cannot move simply stays at
        // its time.
        const int kind = entry.layer_type;
        if (kind == kVolumeLayerType || kind == kIsosurfaceLayerType || kind == kFlowLayerType) {
            // A 3D sub-layer holds every level of its time: only time moves it.
            if (step_kind == 0) step_3d_sublayer(entry, forward, hours);
            continue;
        }
        // Images keep their field.
        if (kind != kGridLayerType && kind != kWindLayerType) continue;
        const int old_index = int(static_cast<unsigned int>(entry.layer->id));
        const int index = stepped_index(old_index, step_kind, forward, hours);
        if (index < 0) continue;
        bool out_of_memory = false;
        mGraphicLayer* layer = make_navigated(index, entry.layer_type, out_of_memory);
        // Stops at once; sub-layers handled earlier in the loop have already moved and stay moved.
        if (out_of_memory) return false;
        if (!layer) continue;
        layer->id = static_cast<std::uint64_t>(static_cast<unsigned int>(index));
        layer->SetLayout(layout);
        // Directs replace_graphic_layer at this entry. Afterwards the last replaced sub-layer
        // remains the current one.
        layers->current_layer = position;
        layers->replace_graphic_layer(layer);
        // The carried entries name the field shown now.
        if (mGraphicLayerContour* c = dynamic_cast<mGraphicLayerContour*>(layer))
            for (mContourData& e : c->contours)
                if (e.contour_kind == old_index) e.contour_kind = index;
        // Marks the new entry as selected so that the next navigation step moves it again.
        layers->graphics_layers[position].selected = true;
    }
    return true;
}

bool mGraphicLayerUniversalModel::NavigateInTime(bool forward, int hours) {
    return navigate(0, forward, hours);
}
bool mGraphicLayerUniversalModel::NavigateInLevel(bool up) { return navigate(1, up, 0); }

void mGraphicLayerUniversalModel::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_SUB_LAYERS)) out << *this;
}

// Writes the sub-layer list alone; the dataset itself is not part of the output.
std::ostream& operator<<(std::ostream& out, const mGraphicLayerUniversalModel& layer) {
    return out << *layer.layers;
}

std::istream& operator>>(std::istream& in, mGraphicLayerUniversalModel& layer) {
    // A block that cannot be read sets failbit, so a caller testing the stream sees the failure as
    // it would for any other extraction.
    if (!layer.read_session_block(in)) in.setstate(std::ios::failbit);
    return in;
}
