// A new cross section takes its dataset from a model layer: the file is read
// again as an index, as the session restore reads it, and the chosen field
// (with the wind when the dataset has one) is sampled along the line.
#include <algorithm>
#include <cstdio>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLinesegment.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "util/mTime.h"

namespace {

const int kWindElement = 11;
const obj_analysis_param kNoAnalysis = {0, 0, 0, 0, 0, 0, 0, false};

}  // namespace

bool mGraphicLayerCrossSection::take_model_field(const std::string& path, int source, int element,
                                                 int time_index) {
    // The checks run on a local dataset; the model, the name and the sub-layers are replaced after
    // they pass, so a missing field, time or level leaves the present section as it was.
    UniversalModel read;
    if (!read_dataset(path, source, read)) return false;
    const tagUniversalModelElement* e = read.FindModelElement(element, 100);
    if (!e || time_index < 0 || time_index >= int(e->times.size())) return false;
    const std::vector<int>& levels = e->times[size_t(time_index)].levels;
    // One level cannot span an axis: a lone 850 would give the range 850 to 850, which
    // CreateGraphicsLayer treats as no range. The reference stays valid after the copy below
    // because it points into the local dataset.
    if (levels.size() < 2) return false;
    model = read;
    layer_name = path;
    // The old sub-layers go before the range changes, since SetLevelRange rebuilds whatever is
    // listed and their indices belong to the former dataset.
    layers->remove_all_layers();
    // Any pair of non-negative values lets CreateGraphicsLayer build; the constructors leave -1.
    selection[0] = selection[1] = 0;
    const auto range = std::minmax_element(levels.begin(), levels.end());
    SetLevelRange(float(*range.first), float(*range.second));
    // The level index 0 just fills its place in the index, as build_one takes its rows from the
    // level range. The cross line must be set beforehand, or this returns false.
    if (!CreateGraphicsLayer(model.MakeCommonIndex(element, 100, time_index, 0), kNoAnalysis,
                             isoline_analysis_param()))
        return false;
    const tagUniversalModelElement* wind = model.FindModelElement(kWindElement, 100);
    // The wind is an extra: it is left out when it is the chosen field itself or lacks this time,
    // and a failure to build it does not change the result.
    if (element != kWindElement && wind && time_index < int(wind->times.size()))
        CreateGraphicsLayer(model.MakeCommonIndex(kWindElement, 100, time_index, 0), kNoAnalysis,
                            isoline_analysis_param());
    return true;
}

bool mGraphicLayerCrossSection::follow_time(int time_index) {
    std::vector<int> elements;
    for (const tag_graphics_layer& entry : layers->graphics_layers) {
        if (!entry.layer) continue;
        int id = 0, level_type = 0, time = 0, level = 0;
        model.InterpretCommonIndex(int(entry.layer->id), id, level_type, time, level);
        // The sub-layers are moved together, so the first one found at the requested time ends the
        // search.
        if (time == time_index) return true;  // already there
        elements.push_back(id);
    }
    if (elements.empty()) return false;
    // Each field is checked before anything is removed, so a time that one of them lacks leaves
    // the section unchanged.
    for (int element : elements) {
        const tagUniversalModelElement* e = model.FindModelElement(element, 100);
        if (!e || time_index < 0 || time_index >= int(e->times.size())) return false;
    }
    layers->remove_all_layers();
    bool made = true;
    // The call stands left of the &&, so the remaining fields are still built after one has
    // failed. They start from default contour settings.
    for (int element : elements)
        made = CreateGraphicsLayer(model.MakeCommonIndex(element, 100, time_index, 0), kNoAnalysis,
                                   isoline_analysis_param()) &&
               made;
    return made;
}

std::string mGraphicLayerCrossSection::title() const {
    std::string fields, when;
    for (const tag_graphics_layer& entry : layers->graphics_layers) {
        if (!entry.layer) continue;
        int id = 0, level_type = 0, time = 0, level = 0;
        model.InterpretCommonIndex(int(entry.layer->id), id, level_type, time, level);
        const tagUniversalModelElement* e = model.FindModelElement(id, level_type);
        if (!e) continue;
        fields += (fields.empty() ? "" : ", ") + std::string(e->name);
        // The time comes from the first field that has a valid one; later fields add just their
        // names.
        if (when.empty() && time >= 0 && time < int(e->times.size())) {
            const tagUniversalModelTemporalData& t = e->times[size_t(time)];
            char text[32];
            when = mGetPrintTime(text, t.year, t.month, t.day, t.hour, t.minute, t.second, 1);
        }
    }
    // A path such as "/data/run/t.nc" is shortened to "t.nc"; a name without a slash is used
    // whole. Each later part brings its own separator, so a part that is absent leaves no stray
    // punctuation.
    const size_t slash = layer_name.find_last_of('/');
    std::string text = slash == std::string::npos ? layer_name : layer_name.substr(slash + 1);
    if (!fields.empty()) text += (text.empty() ? "" : ": ") + fields;
    if (!when.empty()) text += " at " + when;
    if (line_) {
        char along[96];
        std::snprintf(along, sizeof along, " along (%.1f, %.1f) to (%.1f, %.1f)", line_->x0,
                      line_->y0, line_->x1, line_->y1);
        text += along;
    }
    return text;
}
