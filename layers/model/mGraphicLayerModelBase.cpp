/*
 * Keeps a gridded dataset whose values load on demand, and maps sub-layers back to the fields they
 * show. use_field is the way to get a field for showing: it computes a derived one or has
 * fetch_grid_data read it from the file, after which keep_fetched drops the least recently read
 * values once a byte limit is passed. Titles go the other way, from a sub-layer's id through
 * shown_indices and shown_field to an element, time and level. The sub-layers belong to the owned
 * manager, and insert_sublayer gives them the ids these lookups rest on.
 */
#include "layers/model/mGraphicLayerModelBase.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "data/read_grads.h"
#include "data/read_grib1.h"
#include "data/grib2/read_grib2.h"
#include "data/read_grib_gribapi.h"
#include "data/read_netcdf.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layerTypes.h"
#include "layers/model/mModelSubLayer.h"

mGraphicLayerModelBase::mGraphicLayerModelBase(const char* name)
    : mGraphicLayer(name), layers(new graphicsLayerManager) {}

mGraphicLayerModelBase::mGraphicLayerModelBase(const char* name, const UniversalModel& m)
    : mGraphicLayer(name), model(m), layers(new graphicsLayerManager) {}

mGraphicLayerModelBase::~mGraphicLayerModelBase() { delete layers; }

void mGraphicLayerModelBase::OnProjChange() { layers->OnProjChange(); }
void mGraphicLayerModelBase::OnDimensionChanged() { layers->OnDimensionChanged(); }
void mGraphicLayerModelBase::GenBatchList() { layers->OnRenderToolkitChanged(); }
std::string mGraphicLayerModelBase::name() const { return model.title; }
graphicsLayerManager* mGraphicLayerModelBase::sub_layers() { return layers; }

namespace {

// The model's text fields are fixed-size arrays that may be filled to the last byte, so strnlen
// bounds the scan where a plain C-string conversion would need a terminator.
std::string element_text(const char* text, size_t size) { return {text, strnlen(text, size)}; }

}  // namespace

// A flow sub-layer's id is no field index: it keeps its three components' indices itself.
int mGraphicLayerModelBase::shown_indices(const tag_graphics_layer& entry, int* indices) const {
    if (entry.layer_type != kFlowLayerType) {
        indices[0] = int(entry.layer->id);
        return 1;
    }
    const mModelSubLayer* sub = model_sublayer(entry.layer);
    return sub ? sub->field_source(indices) : 0;
}

bool mGraphicLayerModelBase::shown_field(const tag_graphics_layer& entry, ShownField* out) const {
    if (!entry.layer) return false;
    int indices[3] = {0, 0, 0};
    const int count = shown_indices(entry, indices);
    if (count <= 0) return false;
    int id = 0, level_type = 0, t = 0, k = 0;
    model.InterpretCommonIndex(indices[0], id, level_type, t, k);
    const tagUniversalModelElement* e = model.FindModelElement(id, level_type);
    // The first component alone supplies the time, level and level unit; further flow components
    // add only their names. A false return further down can leave out partly filled, so callers
    // use it only on true.
    if (!e || t < 0 || t >= int(e->times.size())) return false;
    const tagUniversalModelTemporalData& time = e->times[size_t(t)];
    out->name = element_text(e->name, sizeof e->name);
    out->long_name = element_text(e->long_name, sizeof e->long_name);
    for (int c = 1; c < count; ++c) {  // "u v w"
        int other_id = 0, other_level_type = 0, other_t = 0, other_k = 0;
        model.InterpretCommonIndex(indices[c], other_id, other_level_type, other_t, other_k);
        const tagUniversalModelElement* other = model.FindModelElement(other_id, other_level_type);
        if (!other) return false;
        out->name += " " + element_text(other->name, sizeof other->name);
        out->long_name += ", " + element_text(other->long_name, sizeof other->long_name);
    }
    // Type codes from 120 up take every level, so they get no level text. A single level is named
    // only for level type 100: one level of another type leaves the text empty, while two or more
    // levels are named whatever the type.
    const bool all_levels = entry.layer_type >= 120;
    const bool level_known = k >= 0 && k < int(time.levels.size());
    out->level.clear();
    if (!all_levels && level_known && (time.levels.size() > 1 || level_type == 100)) {
        out->level = std::to_string(time.levels[size_t(k)]);
        const std::string unit = element_text(e->level_unit, sizeof e->level_unit);
        if (!unit.empty()) out->level += " " + unit;
    }
    out->year = time.year;
    out->month = time.month;
    out->day = time.day;
    out->hour = time.hour;
    out->minute = time.minute;
    out->second = time.second;
    // Without one definite level the forecast hour comes from the first grid of that time, or is 0
    // when the time has no grids.
    const size_t g = level_known && !all_levels ? size_t(k) : 0;
    out->forecast_hour = g < time.grids.size() ? time.grids[g].forecast_hour : 0;
    return true;
}

tagPageTitle mGraphicLayerModelBase::sub_layer_title(const tag_graphics_layer& entry) const {
    ShownField f;
    if (!shown_field(entry, &f)) return mGraphicLayer::sub_layer_title(entry);
    return {f.long_name.empty() ? f.name : f.long_name,
            page_title_detail(f.level, f.year, f.month, f.day, f.hour, f.minute, f.forecast_hour)};
}

// The current sub-layer when it is shown, else the first shown one.
tagPageTitle mGraphicLayerModelBase::page_title() const {
    const std::vector<tag_graphics_layer>& subs = layers->graphics_layers;
    const int current = layers->current_layer;
    if (current >= 0 && current < int(subs.size()) && subs[size_t(current)].visible &&
        subs[size_t(current)].layer)
        return sub_layer_title(subs[size_t(current)]);
    for (const tag_graphics_layer& entry : subs)
        if (entry.visible && entry.layer) return sub_layer_title(entry);
    return mGraphicLayer::page_title();
}

bool mGraphicLayerModelBase::do_particles_rendering() const {
    return layers->get_number_particle_layers() > 0;
}

// A subclass that does not override one of these refuses that kind of sub-layer: the caller gets
// false and nothing is added.
bool mGraphicLayerModelBase::CreateVolumeLayer(int, int) { return false; }
bool mGraphicLayerModelBase::CreateFlowLayer(const int*) { return false; }
bool mGraphicLayerModelBase::CreateNephogramLayer(int) { return false; }

// Compares addresses, not contents, so the grid must be the one inside the model; a copy of a
// derived grid would not be recognised.
bool mGraphicLayerModelBase::element_is_derived(const micaps_data4* grid) const {
    for (const tagUniversalModelElement& e : model.elements) {
        if (!e.derived) continue;
        for (const tagUniversalModelTemporalData& t : e.times)
            for (const micaps_data4& g : t.grids)
                if (&g == grid) return true;
    }
    return false;
}

size_t mGraphicLayerModelBase::fetched_bytes_limit = size_t(512) << 20;

bool mGraphicLayerModelBase::fetch_grid_data(micaps_data4* grid) {
    if (!grid) return false;
    // This test comes before the derived one so that a derived grid already computed counts as
    // ready.
    if (grid->gridPtr()) return true;
    // A placeholder has no locator: reading it would show its template's field.
    if (element_is_derived(grid)) return false;
    const char* path = model.path;
    // Copied before the switch because a successful read overwrites these four fields;
    // keep_fetched needs them to turn the grid back into a readable entry.
    const Fetched read = {
        grid, {grid->contour_first, grid->contour_interval, grid->contour_last, grid->bold_value}};
    int result = -1;
    switch (model.source) {
        case kNetcdfLayerType: result = read_netcdf_direct(path, grid); break;
        case kGrib1LayerType: result = read_grib1_direct(path, grid); break;
        case kGrib2LayerType: result = read_grib2_direct(path, grid); break;
        case kEccodesLayerType: result = read_grib_gribapi_direct(path, grid); break;
        // The GrADS reader takes its locator as three separate arguments, converted from the
        // doubles they are kept in; the other readers are given only the path and the grid.
        case kGradsLayerType:
            result = read_grads_direct(path, static_cast<long>(grid->contour_first),
                                       static_cast<long long>(grid->contour_interval),
                                       static_cast<int>(grid->contour_last), grid);
            break;
        default: return false;
    }
    // A failed read is not entered in the list, so the list and its byte total cover only grids
    // that received values.
    if (result != 0 || !grid->gridPtr()) return false;
    keep_fetched(read);
    return true;
}

void mGraphicLayerModelBase::keep_fetched(const Fetched& read) {
    auto bytes = [](const micaps_data4* g) {
        return size_t(g->nx > 0 ? g->nx : 0) * size_t(g->ny > 0 ? g->ny : 0) * sizeof(double);
    };
    fetched_.push_front(read);
    fetched_bytes_ += bytes(read.grid);
    // The newest entry stays even if it exceeds the limit alone, since the caller is about to use
    // it. With the initial limit of 536870912 bytes, 1440 x 721 grids take 8305920 bytes each: 64
    // fit, and the 65th drops the oldest.
    while (fetched_bytes_ > fetched_bytes_limit && fetched_.size() > 1) {
        Fetched old = fetched_.back();
        fetched_.pop_back();
        // The size is worked out again from nx and ny, so min keeps the unsigned total from
        // wrapping below zero if they have changed since the entry was added.
        fetched_bytes_ -= std::min(fetched_bytes_, bytes(old.grid));
        // Back to an index entry that can be read again.
        old.grid->set_gridPtr(nullptr);
        old.grid->contour_first = old.locator[0];
        old.grid->contour_interval = old.locator[1];
        old.grid->contour_last = old.locator[2];
        old.grid->bold_value = old.locator[3];
    }
}

// A derived field is computed anew on each call. The pointer leads into the model, and a later
// fetch may drop a read grid's values, so copy the grid before asking for another field.
micaps_data4* mGraphicLayerModelBase::use_field(int index) {
    tagUniversalModelElement* element = model.FindModelElement(index);
    if (!element) return nullptr;
    if (element->derived && !ComputeGridField(index)) return nullptr;
    micaps_data4* grid = model.FindGridField(index);
    return fetch_grid_data(grid) ? grid : nullptr;
}

int mGraphicLayerModelBase::find_sublayer(int id, int layer_type) const {
    for (int i = 0; i < layers->layer_count(); ++i) {
        const tag_graphics_layer& entry = layers->graphics_layers[i];
        // The id passes through unsigned int so that a negative one is not sign-extended to 64
        // bits: -1 is looked up as 4294967295, the same form insert_sublayer stores.
        if (entry.layer && entry.layer_type == layer_type &&
            entry.layer->id == static_cast<std::uint64_t>(static_cast<unsigned int>(id)))
            return i;
    }
    return -1;
}

// Only the leading integer of the name counts, so "12 abc" gives 12. It is read as long long
// because an id above the int range, such as 4294967295, must still parse before it is narrowed to
// -1. On false, index is left untouched.
bool mGraphicLayerModelBase::stored_field_index(const stored_layer_entry& entry, int* index) {
    std::istringstream words(entry.name);
    long long saved = 0;
    if (!(words >> saved)) return false;
    *index = static_cast<int>(saved);
    return true;
}

void mGraphicLayerModelBase::insert_sublayer(int layer_type, mGraphicLayer* layer, int index,
                                             bool replace) {
    layer->id = static_cast<std::uint64_t>(static_cast<unsigned int>(index));
    layer->SetLayout(mGraphicComponent::layout);
    int position = replace ? find_sublayer(index, layer_type) : -1;
    if (position >= 0) {
        // replace_graphic_layer is given no position; it acts on the current entry, so that has to
        // be set first.
        layers->current_layer = position;
        layers->replace_graphic_layer(layer);
    } else {
        layers->add_graphic_layer(layer_type, layer);
    }
}

// The first match of each name is used, and both must share a level type. Ids change only after
// every check has passed, so a dataset never ends up with half a pair. "u" matches, "UGRD" does
// not.
bool pair_named_wind_components(UniversalModel& model) {
    tagUniversalModelElement* u = nullptr;
    tagUniversalModelElement* v = nullptr;
    for (tagUniversalModelElement& e : model.elements) {
        if (e.id == 5 || e.id == 6) return false;
        if (strcasecmp(e.name, "U") == 0 && !u) u = &e;
        if (strcasecmp(e.name, "V") == 0 && !v) v = &e;
    }
    if (!u || !v || u->level_type != v->level_type) return false;
    u->id = 5;
    v->id = 6;
    return true;
}
