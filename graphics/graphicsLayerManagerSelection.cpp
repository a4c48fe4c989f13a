// Selection and order of the layer list.
#include <utility>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"

// Positions come out in ascending order and cover this list only; selected sub-layers are not
// reported here.
std::vector<int> graphicsLayerManager::get_selected_layers() const {
    std::vector<int> out;
    for (int i = 0; i < layer_count(); ++i)
        if (graphics_layers[i].selected) out.push_back(i);
    return out;
}

// Replaces the selection instead of adding to it. Positions outside the list are skipped, repeats
// are harmless, and the flags of sub-layers stay as they are.
void graphicsLayerManager::set_selected_layers(const std::vector<int>& positions) {
    for (tag_graphics_layer& entry : graphics_layers) entry.selected = false;
    for (int i : positions)
        if (valid(i)) graphics_layers[i].selected = true;
}

void graphicsLayerManager::select_all_layers() {
    for (int i = 0; i < layer_count(); ++i) {
        graphics_layers[i].selected = true;
        // Recursion carries the flag into nested lists at any depth; an entry without an inner
        // list ends it.
        if (graphicsLayerManager* inner = inner_list(i)) inner->select_all_layers();
    }
}

void graphicsLayerManager::deselect_all_layers() {
    for (int i = 0; i < layer_count(); ++i) {
        graphics_layers[i].selected = false;
        if (graphicsLayerManager* inner = inner_list(i)) inner->deselect_all_layers();
    }
}

// A `sub` of 0 asks about the layer itself; sub-layers count from 1, so `sub` 3 reads inner entry
// 2.
bool graphicsLayerManager::is_layer_selected(int index, int sub) const {
    if (!valid(index)) return false;
    if (sub == 0) return graphics_layers[index].selected;
    graphicsLayerManager* inner = inner_list(index);
    if (!inner || sub < 0 || sub > inner->layer_count()) return false;
    return inner->graphics_layers[sub - 1].selected;
}

// Toggling a sub-layer leaves its parent's flag alone, while toggling the parent also reaches its
// sub-layers.
void graphicsLayerManager::toggle_layer_selection_state(int index, int sub) {
    if (!valid(index)) return;
    graphicsLayerManager* inner = inner_list(index);
    if (sub > 0) {
        if (inner && sub <= inner->layer_count()) {
            bool& flag = inner->graphics_layers[sub - 1].selected;
            flag = !flag;
        }
        return;
    }
    if (sub < 0) return;
    tag_graphics_layer& entry = graphics_layers[index];
    entry.selected = !entry.selected;
    // Sub-layers take the parent's new state rather than being flipped one by one, so a mixed
    // selection becomes uniform.
    if (inner)
        for (tag_graphics_layer& s : inner->graphics_layers) s.selected = entry.selected;
}

namespace {

// Images first, then shaded grids with them, plain grids, the rest, volumes last.
int drawing_class(const tag_graphics_layer& entry) {
    const int type = entry.layer_type;
    if (layer_type_is(type, TYPE_IMAGE)) return 1;
    if (layer_type_is(type, TYPE_SHADED))
        return entry.layer && entry.layer->has_shaded_contours() ? 1 : 2;
    // Tested after the image and shaded flags, so a type carrying one of those would never reach
    // class 5.
    if (layer_type_is(type, TYPE_LAST)) return 5;
    return 3;
}

}  // namespace

void graphicsLayerManager::sortLayers(std::vector<int>& order) {
    int n = layer_count();
    if (n == 0) {
        order.clear();
        return;
    }
    if (n == 1) return;
    order.resize(n);
    std::vector<int> classes(n);
    for (int i = 0; i < n; ++i) {
        order[i] = i;
        classes[i] = drawing_class(graphics_layers[i]);
    }
    // Only strictly smaller classes move forward, so layers of equal class keep their relative
    // order. The three arrays are swapped together: classes 3, 1, 2 become 1, 2, 3 and `order`
    // becomes 1, 2, 0, the old position of the entry now at each place.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            if (classes[i + 1] < classes[i]) {
                std::swap(classes[i], classes[i + 1]);
                std::swap(order[i], order[i + 1]);
                std::swap(graphics_layers[i], graphics_layers[i + 1]);
                swapped = true;
            }
        }
    }
    // Both indices still hold positions from before the sort, so they are looked up in `order`.
    // With `order` 1, 2, 0 an old index of 0 becomes 2; an index of -1 matches nothing and stays
    // -1.
    int current = -1, drawing = -1;
    for (int i = 0; i < n; ++i) {
        if (order[i] == current_layer) current = i;
        if (order[i] == drawing_layer) drawing = i;
    }
    current_layer = current;
    drawing_layer = drawing;
}
