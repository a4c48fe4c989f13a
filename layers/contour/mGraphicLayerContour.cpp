/*
 * Keeps a layer's contour entries, each pairing a drawable component with its analysis and drawing
 * settings, and shares out 18 automatic colours among the layers of the process. ComputeIsoline()
 * is the main path: it asks contour_grid() for data, fills unset settings, traces the isolines,
 * then adds or replaces entries whose components make_component() builds. update_graph_param()
 * runs that path for settings taken from another layer or restored by set_contour_entries(). Every
 * entry that leaves must give back its colour, since the colour bits are static and outlive the
 * layer.
 */
#include "layers/contour/mGraphicLayerContour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "analysis/do_isoline_analysis.h"
#include "analysis/do_smoothing.h"
#include "data/globalGridSeam.h"
#include "graphics/layerTypes.h"
#include "graphics/mGraphicContour.h"
#include "layers/contour/mGraphicContourMap.h"
#include "layers/contour/mGraphicContourPreproject.h"
#include "layers/contour/mGraphicContourTlogp.h"
#include "util/mColorTables.h"

// Bits 0 to 17 stand for the automatic colours. The index is where the next search starts, not a
// promise that this colour is free; no free colour lies below it.
unsigned int mGraphicLayerContour::_contour_color_in_use = 0;
int mGraphicLayerContour::_contour_color_index = 0;

mGraphicLayerContour::mGraphicLayerContour(const char* path)
    : mGraphicLayer(path), contour_count(0) {}

mGraphicLayerContour::~mGraphicLayerContour() {
    for (mContourData& e : contours) {
        delete e.contour;
        e.contour = nullptr;
        // An entry with an explicit colour has index -1, which the release ignores.
        release_contour_color(e.param.color_index);
    }
}

// Takes the lowest free colour at or above the search start. With colours 0, 1 and 2 in use and
// the start at 0, it stops at 3, sets bit 3 and returns 3.
int mGraphicLayerContour::assign_contour_color() {
    int i = _contour_color_index;
    if (i < 0) i = 0;
    while (i <= 17 && (_contour_color_in_use & (1u << i))) ++i;
    if (i >= 18) {
        // All colours are taken. The start rests on 17, so a later release of 17 is found, and a
        // release of a lower colour moves the start down.
        _contour_color_index = 17;
        return -1;
    }
    _contour_color_index = i;
    _contour_color_in_use |= 1u << i;
    return i;
}

void mGraphicLayerContour::release_contour_color(int index) {
    if (index < 0 || index > 17) return;
    _contour_color_in_use &= ~(1u << index);
    // Keeps free colours from falling below the search start: with the start at 9, releasing 4
    // sets it to 4, and 4 is handed out next.
    if (index < _contour_color_index) _contour_color_index = index;
}

void mGraphicLayerContour::settle_contour_color(int held, unsigned int held_color, int& index,
                                                unsigned int& color) {
    // The same index with a different colour value passes through: the holder keeps its bit and
    // takes the new colour.
    if (index == held) return;
    if (index < -1 || index > 17) {  // no automatic colour: the held one stays
        index = held;
        color = held_color;
        return;
    }
    // The old bit is cleared before the new one is set. Going from 3 to -1 clears bit 3 and sets
    // nothing, as an explicit colour has no bit.
    release_contour_color(held);
    if (index >= 0) _contour_color_in_use |= 1u << index;
}

// Only the low eight bits of the mask count. Kinds 2 and 3 share bit 0x04, kind 31 is selected by
// any of the eight bits, and kinds above 31 are selected even by an empty mask. Kinds without a
// case, such as 5, are not selected.
bool mGraphicLayerContour::kind_selected(int kind, unsigned int mask) {
    mask &= 0xff;
    switch (kind) {
        case 0: return mask & 0x01;
        case 1: return mask & 0x02;
        case 2:
        case 3: return mask & 0x04;
        case 4: return mask & 0x08;
        case 8: return mask & 0x10;
        case 16: return mask & 0x20;
        case 17: return mask & 0x40;
        case 30: return mask & 0x80;
        case 31: return mask != 0;
        default: return kind > 31;
    }
}

// Narrower than kind_selected(): kind 3 and kinds 31 to 45 can be recomputed but are not drawn
// from here. Kinds above 45 are drawn with any mask but 0.
bool mGraphicLayerContour::kind_drawn(int kind, unsigned int mask) {
    if (mask == 0) return false;
    if (kind > 45) return true;
    if (kind == 3 || kind >= 31) return false;
    return kind_selected(kind, mask);
}

// Kind 2 gives a diagram contour, kind 1 a longitude and latitude one, and any other kind one in
// the grid's own projection. The caller owns the result.
mGraphicContour* mGraphicLayerContour::make_component(int converter_kind, const micaps_data4& grid,
                                                      const micaps_data4& filled,
                                                      const tag_isoline_layer& traced,
                                                      const tagGraphicContourParam& param,
                                                      CoordinateConverter* converter) {
    mGraphicContour* c;
    if (converter_kind == 2) c = new mGraphicContourTlogp(grid, filled, traced, param, converter);
    else if (converter_kind == 1)
        c = new mGraphicContourMap(grid, filled, traced, param, converter);
    else c = new mGraphicContourPreproject(grid, filled, traced, param, converter);
    // Layout and unit are no constructor arguments, so each new component gets them here; one
    // built elsewhere would lack them.
    c->SetLayout(layout);
    c->unit = unit;
    return c;
}

micaps_data4 mGraphicLayerContour::filled_grid_for(const micaps_data4& grid,
                                                   const tag_isoline_layer& traced,
                                                   const isoline_analysis_param& ia) {
    micaps_data4 filled;
    data4copy(filled, grid);
    // Only raster shading needs a grid of its own; without shading, or with vector shading, the
    // component gets a plain copy.
    if (ia.shade != 0 && !ia.vector_shade) find_filledcontour_grid(filled, grid, traced, ia);
    return filled;
}

void mGraphicLayerContour::add_contour(int kind, const micaps_data4& grid,
                                       tag_isoline_layer& traced, const obj_analysis_param& oa,
                                       const isoline_analysis_param& ia,
                                       CoordinateConverter* converter) {
    mContourData e;
    e.contour_kind = kind;
    e.converter_kind = converter ? converter->kind : 1;
    e.param = {0, 0, 0, 2, 0, 0, true, false, false, true};
    int index = assign_contour_color();
    e.param.color_index = index;
    // Without a free automatic colour the entry is drawn in 0xff000000 and holds no bit, so
    // removing it later frees nothing.
    e.param.color = index < 0 ? 0xff000000u : MCOLOR_ISOLINE[index];
    e.param.shade_scheme = ia.shade;
    e.param.shade_vector = ia.vector_shade;
    e.param.shade_direct_color = ia.reserved_flag;
    micaps_data4 filled = filled_grid_for(grid, traced, ia);
    int ck = converter ? converter->kind : 3;
    e.contour =
        make_component(ck == 2 ? 2 : (ck == 1 ? 1 : 3), grid, filled, traced, e.param, converter);
    e.ia = ia;
    e.oa = oa;
    e.shown = 1;
    // The entry is copied with its component pointer. From here on the one in the vector owns the
    // component, which must not be deleted through e.
    contours.push_back(e);
    // The count is a separate member and has to follow each change in the size of contours.
    contour_count = static_cast<int>(contours.size());
}

// Swaps the component of each entry of the kind. The drawing settings, colour and shown flag stay,
// so a new analysis does not undo what was chosen for the entry.
void mGraphicLayerContour::replace_contour(int kind, const micaps_data4& grid,
                                           tag_isoline_layer& traced, const obj_analysis_param& oa,
                                           const isoline_analysis_param& ia,
                                           CoordinateConverter* converter) {
    if (contours.empty()) return;
    micaps_data4 filled = filled_grid_for(grid, traced, ia);
    for (mContourData& e : contours) {
        if (e.contour_kind != kind) continue;
        // An entry stored with kind 1 stays a longitude and latitude contour whatever converter
        // comes in. The others become a diagram contour for a converter of kind 2, and otherwise
        // one in the grid's own projection.
        int ck = e.converter_kind == 1 ? 1 : (converter && converter->kind == 2 ? 2 : 3);
        mGraphicContour* fresh = make_component(ck, grid, filled, traced, e.param, converter);
        delete e.contour;
        e.contour = fresh;
        e.oa = oa;
        e.ia = ia;
    }
}

// Copies the grid values under the analysed area into out, smoothed first if the settings ask for
// it, and sets the first and last level from the traced lines. An area not wholly within the grid
// gives the whole grid.
int mGraphicLayerContour::find_filledcontour_grid(micaps_data4& out, const micaps_data4& grid,
                                                  const tag_isoline_layer& traced,
                                                  const isoline_analysis_param& ia) {
    const double* source = grid.gridPtr();
    size_t total = grid.nx > 0 && grid.ny > 0 ? static_cast<size_t>(grid.nx) * grid.ny : 0;
    double* smoothed = nullptr;
    if (source && total && ia.smooth_method != 0) {
        smoothed = static_cast<double*>(std::malloc(total * sizeof(double)));
        if (!smoothed) {
            std::fprintf(stderr,
                         "mGraphicLayerContour::find_filledcontour_grid(): Memory allocation "
                         "error, smoothing is disabled\n");
        } else {
            // Smoothing works in place, so it gets a copy and the values of the source grid stay
            // as they are. If that copy cannot be allocated, the unsmoothed values are used.
            std::memcpy(smoothed, source, total * sizeof(double));
            do_smoothing(smoothed, grid.nx, grid.ny, ia.smooth_method);
            source = smoothed;
        }
    }
    data4copy(out, grid);
    // The sign turns the latitude tests round for grids running north to south. For a grid from 60
    // to 0 and an area from 50 to 20, s is -1 and the tests read -50 >= -60 and 0 >= -20, so the
    // area is inside.
    double s = grid.lat_step > 0 ? 1 : -1;
    bool inside = grid.lon_step != 0 && grid.lat_step != 0 && grid.lon_start <= ia.lon_start &&
                  ia.lon_end <= grid.lon_end && s * ia.lat_start >= s * grid.lat_start &&
                  s * grid.lat_end >= s * ia.lat_end;
    double* values = nullptr;
    if (source && total) {
        if (inside) {
            // Turns the area into column and row numbers; inside has already ruled out a zero
            // step. With a grid starting at 100 by 2.5 and an area from 110 to 130, c0 is 4, c1 is
            // 12 and nine columns are copied.
            int c0 = static_cast<int>((ia.lon_start - grid.lon_start) / grid.lon_step);
            int c1 = static_cast<int>((ia.lon_end - grid.lon_start) / grid.lon_step);
            int r0 = static_cast<int>((ia.lat_start - grid.lat_start) / grid.lat_step);
            int r1 = static_cast<int>((ia.lat_end - grid.lat_start) / grid.lat_step);
            // The limits keep the indices within the grid and each end at or after its start, so
            // the width and height are at least 1.
            c0 = std::max(0, std::min(c0, grid.nx - 1));
            c1 = std::max(c0, std::min(c1, grid.nx - 1));
            r0 = std::max(0, std::min(r0, grid.ny - 1));
            r1 = std::max(r0, std::min(r1, grid.ny - 1));
            int w = c1 - c0 + 1, h = r1 - r0 + 1;
            values = static_cast<double*>(std::malloc(static_cast<size_t>(w) * h * sizeof(double)));
            if (values) {
                // Copied row by row, because rows in the source are grid.nx values apart and in
                // the result only w.
                for (int r = 0; r < h; ++r)
                    std::memcpy(values + static_cast<size_t>(r) * w,
                                source + static_cast<size_t>(r0 + r) * grid.nx + c0,
                                w * sizeof(double));
                // Area and size change only once the memory is there; otherwise out still
                // describes the whole grid copied by data4copy().
                out.lon_start = ia.lon_start;
                out.lon_end = ia.lon_end;
                out.lat_start = ia.lat_start;
                out.lat_end = ia.lat_end;
                out.nx = w;
                out.ny = h;
            }
        } else {
            values = static_cast<double*>(std::malloc(total * sizeof(double)));
            if (values) std::memcpy(values, source, total * sizeof(double));
        }
        if (!values)
            std::fprintf(stderr,
                         "mGraphicLayerContour::find_filledcontour_grid(): Memory allocation "
                         "error\n");
        else out.set_gridPtr(values);
    }
    std::free(smoothed);
    // Without traced lines these starting values remain, which leaves the first level above the
    // last.
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const tag_isoline& l : traced.isolines) {
        lo = std::min(lo, l.value);
        hi = std::max(hi, l.value);
    }
    out.contour_first = lo;
    out.contour_last = hi;
    return static_cast<int>(traced.isolines.size());
}

// A null result does not prove that there is no entry: set_contour_entries() leaves entries
// without a component until they are recomputed. The index tells the two cases apart, being -1
// only when no entry has the kind.
mGraphicContour* mGraphicLayerContour::get_contour(int kind, int* index) {
    for (size_t i = 0; i < contours.size(); ++i)
        if (contours[i].contour_kind == kind) {
            if (index) *index = static_cast<int>(i);
            return contours[i].contour;
        }
    if (index) *index = -1;
    return nullptr;
}

// Points into the contours vector, as the next two lookups do, so the pointer must not be kept
// across a call that adds or removes entries.
tagGraphicContourParam* mGraphicLayerContour::get_contour_param(int kind, int* index) {
    for (size_t i = 0; i < contours.size(); ++i)
        if (contours[i].contour_kind == kind) {
            if (index) *index = static_cast<int>(i);
            return &contours[i].param;
        }
    if (index) *index = -1;
    return nullptr;
}

isoline_analysis_param* mGraphicLayerContour::get_ia_param(int kind, int* index) {
    for (size_t i = 0; i < contours.size(); ++i)
        if (contours[i].contour_kind == kind) {
            if (index) *index = static_cast<int>(i);
            return &contours[i].ia;
        }
    if (index) *index = -1;
    return nullptr;
}

obj_analysis_param* mGraphicLayerContour::get_oa_param(int kind, int* index) {
    for (size_t i = 0; i < contours.size(); ++i)
        if (contours[i].contour_kind == kind) {
            if (index) *index = static_cast<int>(i);
            return &contours[i].oa;
        }
    if (index) *index = -1;
    return nullptr;
}

void mGraphicLayerContour::set_contour_param(int kind, const tagGraphicContourParam& param) {
    for (mContourData& e : contours) {
        if (kind != -1 && e.contour_kind != kind) continue;
        // Each entry gets its own copy because settling the colour may rewrite it. With kind -1
        // and an index of 99, each entry keeps its own colour and takes the other settings.
        tagGraphicContourParam p = param;
        settle_contour_color(e.param.color_index, e.param.color, p.color_index, p.color);
        e.param = p;
        if (e.contour) e.contour->set_contour_graph_param(p);
    }
}

// Stores the settings only; the lines on the chart change with the next ComputeIsoline() that uses
// them.
void mGraphicLayerContour::set_ia_param(int kind, const isoline_analysis_param& ia) {
    for (mContourData& e : contours)
        if (kind == -1 || e.contour_kind == kind) e.ia = ia;
}

void mGraphicLayerContour::set_oa_param(int kind, const obj_analysis_param& oa) {
    for (mContourData& e : contours)
        if (kind == -1 || e.contour_kind == kind) e.oa = oa;
}

int mGraphicLayerContour::ShowIsoline(int kind) {
    int index = -1;
    get_contour(kind, &index);
    // Tests the index and not the component, so a restored entry can be shown or hidden before it
    // is recomputed.
    if (index >= 0) contours[index].shown = 1;
    return index;
}

int mGraphicLayerContour::HideIsoline(int kind) {
    int index = -1;
    get_contour(kind, &index);
    if (index >= 0) contours[index].shown = 0;
    return index;
}

// Removes the first entry of the kind only. Component and colour are given up before the erase,
// since afterwards the index refers to the next entry or to none.
int mGraphicLayerContour::RemoveIsoline(int kind) {
    int index = -1;
    get_contour(kind, &index);
    if (index < 0) return contour_count;
    delete contours[index].contour;
    release_contour_color(contours[index].param.color_index);
    contours.erase(contours.begin() + index);
    contour_count = static_cast<int>(contours.size());
    return contour_count;
}

void mGraphicLayerContour::DrawContour(unsigned int mask, bool always_on) {
    if (mask == 0) return;
    for (mContourData& e : contours) {
        if (!e.shown || !e.contour || !kind_drawn(e.contour_kind, mask)) continue;
        if (always_on) e.contour->DrawAlwaysOn();
        else e.contour->Draw();
    }
}

void mGraphicLayerContour::MeasureLabels() {
    mGraphicLayer::MeasureLabels();
    const unsigned int mask = drawn_contours();
    // Uses the same tests as DrawContour(), so labels are measured for the entries that the frame
    // draws.
    for (mContourData& e : contours)
        if (e.shown && e.contour && kind_drawn(e.contour_kind, mask)) e.contour->MeasureLabels();
}

int mGraphicLayerContour::contour_shade_count() const {
    if (contours.empty() || !contours.back().contour) return 0;
    return static_cast<int>(contours.back().contour->shown_shade_count);
}

void mGraphicLayerContour::IncreContourShadeCount() {
    for (mContourData& e : contours)
        if (e.contour) e.contour->IncreShownShadeCount();
}

void mGraphicLayerContour::DecreContourShadeCount() {
    for (mContourData& e : contours)
        if (e.contour) e.contour->DecreShownShadeCount();
}

// Hidden entries count too, unlike in legend_contour(), which wants a shown one.
bool mGraphicLayerContour::has_shaded_contours() const {
    for (const mContourData& e : contours)
        if (e.param.shade_scheme != 0) return true;
    return false;
}

mGraphicContour* mGraphicLayerContour::legend_contour() {
    for (mContourData& e : contours)
        if (e.shown && e.ia.shade != 0) return e.contour;
    return nullptr;
}

unsigned int mGraphicLayerContour::color() const {
    for (const mContourData& e : contours)
        if (e.shown) return contour_raw_color(e.param);
    return 0;
}

void mGraphicLayerContour::OnProjChange() {
    for (mContourData& e : contours)
        if (e.contour) e.contour->OnProjChange();
}

void mGraphicLayerContour::OnDimensionChanged() {
    for (mContourData& e : contours)
        if (e.contour) e.contour->OnDimensionChanged();
}

void mGraphicLayerContour::GenBatchList() {
    for (mContourData& e : contours)
        if (e.contour) e.contour->GenBatchList();
    mGraphicCompositeComponent::GenBatchList();
}

void mGraphicLayerContour::SetLayout(layoutManager* l) {
    layout = l;
    // Reaches the components that exist now; later ones take the stored layout in
    // make_component().
    for (mContourData& e : contours)
        if (e.contour) e.contour->SetLayout(l);
}

// With no grid to offer, ComputeIsoline() on the base returns false before it touches an entry.
bool mGraphicLayerContour::contour_grid(int, ContourGrid&) { return false; }

void mGraphicLayerContour::default_isoline_settings(const micaps_data4& g,
                                                    isoline_analysis_param& ia) const {
    fill_unset_isoline_settings(g, ia);
}

void mGraphicLayerContour::take_grid_area(const micaps_data4& g, isoline_analysis_param& ia) {
    ia.lon_start = g.lon_start;
    ia.lon_end = g.lon_end;
    ia.lat_start = g.lat_start;
    ia.lat_end = g.lat_end;
    ia.lon_step = g.lon_step;
    ia.lat_step = g.lat_step;
}

void mGraphicLayerContour::fill_unset_isoline_settings(const micaps_data4& g,
                                                       isoline_analysis_param& ia) {
    // The flag covers the settings as a whole: once it is set, no single field is filled in, even
    // one still at its default.
    if (ia.initialised) return;
    ia.initialised = true;
    take_grid_area(g, ia);
    ia.by_range = true;
    // Levels come from the grid's own first, interval and last contour. As they are given by
    // range, a list of single levels is emptied.
    ia.level_begin = g.contour_first;
    ia.level_step = g.contour_interval;
    ia.level_end = g.contour_last;
    ia.levels.clear();
}

// Analyses one kind, or with -1 the kind of each entry. A kind without a grid ends the call at
// once, while a failed analysis only skips that kind and leaves its entries as they were.
bool mGraphicLayerContour::ComputeIsoline(int kind, obj_analysis_param oa,
                                          isoline_analysis_param ia) {
    std::vector<int> kinds;
    if (kind == -1) {
        if (contours.empty()) return false;
        // The kinds are collected first, so the loop below does not walk the vector whose entries
        // it changes.
        for (const mContourData& e : contours) kinds.push_back(e.contour_kind);
    } else {
        kinds.push_back(kind);
    }
    bool ok = false;
    for (int k : kinds) {
        ContourGrid source;
        if (!contour_grid(k, source)) return false;
        // A fresh copy for each kind, so that an area or levels filled in from one grid do not
        // carry over to the next.
        isoline_analysis_param settings = ia;
        default_isoline_settings(source.grid, settings);
        micaps_data4& grid = source.grid;
        if (source.derived) {
            // A derived grid brings only its lowest and highest value, so it takes over the levels
            // of the analysis before it is traced.
            grid.contour_interval = settings.level_step;
            grid.contour_first = settings.level_begin;
            grid.contour_last = settings.level_end;
        }
        // A global grid is analysed closed across its seam when the settings take all its
        // columns; the entries keep the settings as given.
        micaps_data4 analysed = grid;
        isoline_analysis_param across = settings;
        // The tolerance absorbs rounding: 359.0005 still matches a grid end of 359. A narrower
        // area is analysed on the open grid.
        if (source.longitudes && grid_is_open_global(grid) &&
            std::fabs(settings.lon_start - grid.lon_start) < 0.001 &&
            std::fabs(settings.lon_end - grid.lon_end) < 0.001) {
            analysed = closed_global_grid(grid);
            across.lon_end = analysed.lon_end;
        }
        tag_isoline_layer traced;
        ok = do_isoline_analysis(analysed, traced, across);
        if (!ok) continue;
        if (kind == -1 || get_contour_param(k))
            replace_contour(k, analysed, traced, oa, across, source.converter);
        else add_contour(k, analysed, traced, oa, across, source.converter);
        // Both calls above stored the settings with the closed grid's end longitude. They are put
        // back as they were, or the next analysis would no longer match the open grid's end and
        // would leave the seam open.
        for (mContourData& e : contours)
            if (e.contour_kind == k) e.ia = settings;
    }
    return ok;
}

// Serves two uses: with another layer it analyses this layer's grids with that layer's settings
// and takes over its look; with itself it only recomputes its entries.
int mGraphicLayerContour::update_graph_param(mGraphicLayerContour* old, unsigned int mask) {
    if (!old) return 0;
    mask &= 0xff;
    int old_count = old->contour_count;
    if (old->contours.empty()) {
        obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
        isoline_analysis_param ia;
        ia.spline_isolines = true;
        ia.spline_shading = true;
        // A layer without entries passes on no settings, so the selected kinds are analysed with
        // defaults. Mask 2 tries kind 1 alone, mask 4 tries kinds 2 and 3.
        for (int k = 0; k <= 30; ++k)
            if (kind_selected(k, mask)) ComputeIsoline(k, oa, ia);
        return old_count;
    }
    // The entries change while they are recomputed: work from a copy.
    std::vector<mContourData> carried = old->contours;
    // Only the settings of the copies may be used. When old is this layer, ComputeIsoline()
    // deletes the components that the copied pointers refer to.
    for (size_t i = 0; i < carried.size(); ++i) {
        mContourData& e = carried[i];
        if (!kind_selected(e.contour_kind, mask)) continue;
        isoline_analysis_param ia = e.ia;
        if (old != this) fit_carried_settings(ia);
        bool made = ComputeIsoline(e.contour_kind, e.oa, ia);
        if (old == this || !made) continue;  // nothing to take the settings over
        int index = -1;
        get_contour(e.contour_kind, &index);
        if (index < 0) continue;
        mContourData& mine = contours[index];
        int previous_scheme = mine.param.shade_scheme;
        // No colour bit changes here, because the two layers swap owners. If old held 2 and the
        // fresh entry got 5, this entry ends with 2 and old with 5, so destroying old frees 5 and
        // leaves 2 in use.
        tagGraphicContourParam p = e.param;
        // Colours are exchanged: old keeps (and on destruction frees) the fresh one.
        old->contours[i].param.color_index = mine.param.color_index;
        old->contours[i].param.color = mine.param.color;
        mine.param = p;
        if (mine.contour) {
            mine.contour->set_contour_graph_param(p);
            // The component was built with the earlier shading scheme, so its batch list is
            // recorded again only if the scheme differs.
            if (previous_scheme != p.shade_scheme) mine.contour->GenBatchList();
        }
    }
    return old_count;
}

// Mask 2 selects kind 1 alone.
unsigned int mGraphicLayerContour::carried_contour_mask(int) const { return 2; }

void mGraphicLayerContour::fit_carried_settings(isoline_analysis_param&) const {}

void mGraphicLayerContour::carry_settings_from(mGraphicLayer* old, int layer_type) {
    mGraphicLayerContour* previous = dynamic_cast<mGraphicLayerContour*>(old);
    if (!previous) return;
    // The replaced layer picks the mask, given the type of the new one. A layer that is no contour
    // layer hands nothing over.
    update_graph_param(previous, previous->carried_contour_mask(layer_type));
}

void mGraphicLayerContour::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_CONTOURS)) out << *this;
}

// Replaces the entries with stored ones that have settings but no component. Nothing is drawn for
// them until update_graph_param() with this layer itself has recomputed them.
void mGraphicLayerContour::set_contour_entries(const std::vector<mContourData>& entries) {
    for (mContourData& e : contours) {
        delete e.contour;
        // Old colours are freed before new ones are claimed, so stored entries can get back the
        // colours this layer held.
        release_contour_color(e.param.color_index);
    }
    contours = entries;
    for (mContourData& e : contours) {
        // Pointers in the given entries are not owned here; clearing them keeps the destructor
        // from deleting another holder's component.
        e.contour = nullptr;
        int i = e.param.color_index;
        if (i >= 0 && i <= 17) {
            // This also settles two stored entries with the same index: the first takes the bit,
            // and the second finds it set and gets another colour.
            if (_contour_color_in_use & (1u << i)) {
                // Taken meanwhile by another layer: the entry gets the next free one.
                i = assign_contour_color();
                e.param.color_index = i;
                e.param.color = i < 0 ? 0xff000000u : MCOLOR_ISOLINE[i];
            } else {
                _contour_color_in_use |= 1u << i;
            }
        }
    }
    contour_count = static_cast<int>(contours.size());
}

bool mGraphicLayerContour::read_contour_entries(std::istream& in,
                                                std::vector<mContourData>& entries) {
    std::string word;
    long count = 0;
    // The count is limited before the loop, so a damaged number cannot start a huge read. A wrong
    // keyword sets the fail bit by hand, as reading it did not fail.
    if (!(in >> word >> count) || word != "ContourCount" || count < 0 || count > 4096) {
        in.setstate(std::ios::failbit);
        return false;
    }
    for (long i = 0; i < count; ++i) {
        mContourData e;
        if (!(in >> e)) {
            in.setstate(std::ios::failbit);
            return false;
        }
        // Entries read before a damaged one stay in the vector, so callers must go by the result.
        entries.push_back(e);
    }
    return true;
}

bool mGraphicLayerContour::read_contour_block(std::istream& in) {
    // Read into a local list first, so a damaged block leaves the layer's own entries and colours
    // untouched.
    std::vector<mContourData> entries;
    if (!read_contour_entries(in, entries)) {
        std::fprintf(stderr,
                     "mGraphicLayerContour::read_contour_block(): no readable contour block.\n");
        return false;
    }
    set_contour_entries(entries);
    return true;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerContour& layer) {
    // read_contour_entries() expects this keyword and count ahead of the entries, so the two must
    // change together.
    out << "ContourCount " << layer.contours.size() << "\n";
    for (const mContourData& e : layer.contours) out << e;
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicLayerContour&) { return in; }
