/*
 * Turns a date and hour into a run's path, reads that GrADS dataset and makes sub-layers from its
 * fields. A run already in the layer list is reused: the new sub-layer goes into its layer and the
 * file is not read again. Otherwise a layer is built outside the list and handed to gl_man only
 * after a sub-layer was made, so a failed request leaves the list as it was. Fields are addressed
 * by the model's common index, which also serves as the sub-layer id when looking for duplicates.
 */
#include "app/modelRunOpener.h"

#include <cstdio>

#include "analysis/obj_analysis_param.h"
#include "analysis/isoline_analysis_param.h"
#include "app/appGlobals.h"
#include "data/read_grads.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "util/mTime.h"

namespace {

// The common index of the element at `level` of its first time, or -1 when either is missing.
int field_index(const UniversalModel& model, int element, int level_type, int level) {
    const tagUniversalModelElement* e = model.FindModelElement(element, level_type);
    if (!e || e->times.empty()) return -1;
    const tagUniversalModelTemporalData& first = e->times[0];
    // The index takes the position of the level, not its value: with levels 1000, 850 and 500,
    // level 850 gives k = 1.
    for (size_t k = 0; k < first.levels.size(); ++k)
        if (first.levels[k] == level) return model.MakeCommonIndex(element, level_type, 0, int(k));
    return -1;
}

bool has_sublayer(mGraphicLayerUniversalModel& layer, int index) {
    for (const tag_graphics_layer& entry : layer.layers->graphics_layers)
        if (entry.layer && int(static_cast<unsigned int>(entry.layer->id)) == index) return true;
    return false;
}

bool create(mGraphicLayerUniversalModel& layer, int index) {
    return layer.CreateGraphicsLayer(index, _upperair_oa_param, isoline_analysis_param());
}

mGraphicLayerUniversalModel* open_run_layer(const std::string& path) {
    // The path must match as text, so the same file listed under another spelling is not found.
    for (int i = 0; i < gl_man.layer_count(); ++i)
        if (gl_man.get_layer_type(i) == kGradsLayerType && gl_man.get_layer_filename(i) == path)
            return dynamic_cast<mGraphicLayerUniversalModel*>(
                gl_man.graphics_layers[size_t(i)].layer);
    return nullptr;
}

}  // namespace

std::string wrfmas_run_time(int year, int month, int day, int local_hour, int hour) {
    if (hour < 0 || hour > 23 || local_hour < 0 || local_hour > 23) return std::string();
    int h = 0, minute = 0, second = 0;
    // The day is stepped back while h is still 0, and the 8 hours come off afterwards, so both can
    // cross midnight. At 01 local on 10 March, hour 2 first gives 9 March, then 02 minus 8 gives
    // 18 on 8 March.
    if (local_hour < hour && mTimeSub(year, month, day, h, minute, second, 1, MTIME_DAY) != 0)
        return std::string();
    h = hour;
    if (mTimeSub(year, month, day, h, minute, second, 8, MTIME_HOUR) != 0) return std::string();
    char text[16];
    return mGetMeteorTime(text, year, month, day, h, 1) ? std::string(text) : std::string();
}

bool process_wrfmas_file(int element, int level_type, int hour, int level) {
    int year, month, day, local_hour, minute, second;
    mGetLocalTime(year, month, day, local_hour, minute, second);
    const std::string run = wrfmas_run_time(year, month, day, local_hour, hour);
    if (run.empty()) {
        std::fprintf(stderr, "process_wrfmas_file(): no run for the hour %d.\n", hour);
        return false;
    }
    std::string path = gAppPreferences.model_run_directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += run + "/3km/wrfout_d02.ctl";

    if (mGraphicLayerUniversalModel* layer = open_run_layer(path)) {
        const int index = field_index(layer->model, element, level_type, level);
        // A field that is already shown is not added twice, and the caller gets false for it.
        if (index < 0 || has_sublayer(*layer, index)) return false;
        return create(*layer, index);
    }
    UniversalModel model;
    if (read_grads(path.c_str(), model, true) != 0) return false;
    model.AddDerivedGridField();
    // Counted after the derived fields were added, so that the indices made below cover those too.
    model.FindCommonIndexBitCounts();
    auto* layer = new mGraphicLayerUniversalModel(path.c_str(), model);
    layer->SetLayout(&gMainWindowLayoutMan);
    bool made = false;
    if (element < 0) {
        // The |= still calls create() after a success or a failure, so one field that cannot be
        // made does not stop the others.
        for (int index : layer->model.FindElementsOfInterested()) made |= create(*layer, index);
    } else {
        const int index = field_index(layer->model, element, level_type, level);
        made = index >= 0 && create(*layer, index);
    }
    if (!made) {
        std::fprintf(stderr, "%s: the run has no field %d at level %d.\n", path.c_str(), element,
                     level);
        // The list does not hold the layer yet, so it has to be deleted here.
        delete layer;
        return false;
    }
    gl_man.add_graphic_layer(109, layer);
    return true;
}
