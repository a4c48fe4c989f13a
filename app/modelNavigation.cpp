#include "app/modelNavigation.h"

#include "app/appGlobals.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/model/mGraphicLayerUniversalModel.h"

namespace {

template <class Step>
void for_each_stepping_model(Step step) {
    for (tag_graphics_layer& entry : gl_man.graphics_layers) {
        if (!entry.layer || entry.selected || !graphicsLayerManager::is_model_layer_type(entry.layer_type)) continue;
        auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(entry.layer);
        if (!model) continue;
        bool any = false;
        for (const tag_graphics_layer& sub : model->layers->graphics_layers) any |= sub.selected && sub.layer;
        if (any) step(*model);
    }
}

}  // namespace

void navigate_in_time(bool forward) {
    const int hours = gAppPreferences.AnimationInterval;
    for_each_stepping_model([&](mGraphicLayerUniversalModel& m) { m.NavigateInTime(forward, hours); });
}

void navigate_in_level(bool up) {
    for_each_stepping_model([&](mGraphicLayerUniversalModel& m) { m.NavigateInLevel(up); });
}
