/*
 * Keeps one shared round of label placing for the canvas. round() compares the present view, title
 * box, scale bar box, layer key and theme with those of the last round; any difference, or a
 * pending restart(), clears the placer and opens a new round. A client calls round() first and
 * then places its labels through placer(), which checks nothing itself. The state lives in one
 * static object.
 */
#include "graphics/mCanvasLabels.h"

#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicBaseMap.h"
#include "graphics/mGraphicLayer.h"

namespace {

struct RoundState {
    unsigned int number = 1;
    bool begun = false;
    bool restart = false;
    mViewSignature view;
    mScreenBox titles{0, 0, 0, 0};
    mScreenBox scale_bar{0, 0, 0, 0};
    std::uint64_t shown_layers = 0;
    int theme = -1;  // labels and their halos take the theme's colours
    mLabelPlacer placer;
};

RoundState& state() {
    static RoundState s;
    return s;
}

// The layers drawn, in order, folded into one number.
std::uint64_t shown_layers_key() {
    std::uint64_t key = 1469598103934665603ull;
    for (const tag_graphics_layer& entry : gl_man.graphics_layers) {
        if (!entry.visible || !entry.layer) continue;
        // Multiplying after each step makes the key depend on the order of the shown layers as
        // well as on their addresses and types.
        key = (key ^ reinterpret_cast<std::uintptr_t>(entry.layer)) * 1099511628211ull;
        key = (key ^ static_cast<std::uint64_t>(entry.layer_type)) * 1099511628211ull;
    }
    return key;
}

// The box of the scale bar of the map the layers are drawn on.
mScreenBox scale_bar_area() {
    for (const tag_graphics_layer& entry : gl_man.graphics_layers) {
        const layoutManager* page = entry.layer ? entry.layer->layout : nullptr;
        if (page && page->map) return page->map->scale_bar_area();
    }
    return {0, 0, 0, 0};
}

}  // namespace

unsigned int mCanvasLabels::round() {
    RoundState& s = state();
    const mViewSignature view = mViewSignature::current();
    const mScreenBox titles = gl_man.title_area();
    const mScreenBox scale_bar = scale_bar_area();
    const std::uint64_t shown = shown_layers_key();
    const int theme = static_cast<int>(mGraphicComponent::theme);
    // The first call always opens a round, and number starts at 1, so the first number returned is
    // 2.
    if (s.begun && !s.restart && view == s.view && titles == s.titles && scale_bar == s.scale_bar &&
        shown == s.shown_layers && theme == s.theme)
        return s.number;
    s.begun = true;
    s.restart = false;
    s.view = view;
    s.titles = titles;
    s.scale_bar = scale_bar;
    s.shown_layers = shown;
    s.theme = theme;
    ++s.number;
    s.placer.clear();
    // The layer titles at the lower left keep their place.
    if (!titles.empty()) s.placer.take(titles);
    if (!scale_bar.empty()) s.placer.take(scale_bar);
    // Runs after the new state is stored, so a layer calling round() from here gets this round's
    // number instead of opening another.
    for (const tag_graphics_layer& entry : gl_man.graphics_layers)
        if (entry.visible && entry.layer) entry.layer->reserve_labels();
    return s.number;
}

mLabelPlacer& mCanvasLabels::placer() { return state().placer; }

void mCanvasLabels::restart() { state().restart = true; }
