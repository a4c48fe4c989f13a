// A new cross section takes its dataset from a model layer: the file is read
// again as an index, as the session restore reads it, and the chosen field
// (with the wind when the dataset has one) is sampled along the line.
#include <algorithm>

#include "graphics/graphicsLayerManager.h"
#include "layers/model/mGraphicLayerCrossSection.h"

namespace {

const int kWindElement = 11;
const obj_analysis_param kNoAnalysis = {0, 0, 0, 0, 0, 0, 0, false};

}  // namespace

bool mGraphicLayerCrossSection::take_model_field(const std::string& path, int source, int element,
                                                 int time_index) {
    UniversalModel read;
    if (!read_dataset(path, source, read)) return false;
    const tagUniversalModelElement* e = read.FindModelElement(element, 100);
    if (!e || time_index < 0 || time_index >= int(e->times.size())) return false;
    const std::vector<int>& levels = e->times[size_t(time_index)].levels;
    if (levels.size() < 2) return false;
    model = read;
    layer_name = path;
    layers->remove_all_layers();
    selection[0] = selection[1] = 0;
    const auto range = std::minmax_element(levels.begin(), levels.end());
    SetLevelRange(float(*range.first), float(*range.second));
    if (!CreateGraphicsLayer(model.MakeCommonIndex(element, 100, time_index, 0), kNoAnalysis,
                             isoline_analysis_param()))
        return false;
    const tagUniversalModelElement* wind = model.FindModelElement(kWindElement, 100);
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
        if (time == time_index) return true;  // already there
        elements.push_back(id);
    }
    if (elements.empty()) return false;
    for (int element : elements) {
        const tagUniversalModelElement* e = model.FindModelElement(element, 100);
        if (!e || time_index < 0 || time_index >= int(e->times.size())) return false;
    }
    layers->remove_all_layers();
    bool made = true;
    for (int element : elements)
        made = CreateGraphicsLayer(model.MakeCommonIndex(element, 100, time_index, 0), kNoAnalysis,
                                   isoline_analysis_param()) &&
               made;
    return made;
}
