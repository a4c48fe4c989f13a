/*
 * Keeps an ordered list of graphic layers and owns them, along with the thumbnails. Two positions
 * point into the list, the current layer and the one being drawn on, and they are shifted or
 * chosen again when entries are erased. A dataset layer can hold a manager of its own, so
 * operations with a second index are passed down to that inner list. Removal can happen in two
 * stages: a layer is deleted while its empty slot stays, keeping other positions valid, and a
 * later walk closes the gaps. A listed layer is announced to the callback before it is deleted,
 * while it can still be read.
 */
#include "graphics/graphicsLayerManager.h"

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "graphics/layoutManager.h"
#include "graphics/mGraphicLayer.h"
#include "graphics/mGraphicThumbnail.h"

// Lives until the program ends, when its destructor deletes the layers still listed and calls
// on_layer_leaving for them if it is set.
graphicsLayerManager gl_man;

namespace {

// Whether the element lies anywhere below the component.
bool holds(const mGraphicComponent* root, const mGraphicComponent* element) {
    // Compares addresses, then searches the children depth first. A null root ends the search
    // below, because the cast of null gives null.
    if (root == element) return true;
    const mGraphicCompositeComponent* composite =
        dynamic_cast<const mGraphicCompositeComponent*>(root);
    if (!composite) return false;
    for (const mGraphicComponent* child : composite->children)
        if (holds(child, element)) return true;
    return false;
}

}  // namespace

// A position of -1 means that there is no such layer.
graphicsLayerManager::graphicsLayerManager()
    : layout(nullptr),
      current_layer(-1),
      drawing_layer(-1),
      highlighted(nullptr),
      hit_tolerance(0.1) {}

namespace {

// The allocator keeps freed blocks for the next layers; with none left, its free pages are
// handed back instead (a few milliseconds for the heap of a large session).
void give_back_free_memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

graphicsLayerManager::~graphicsLayerManager() {
    // The variant that doesn't trim the heap, which would be wasted work for an object that is
    // going away.
    delete_all_layers();
    remove_all_thumbnails();
}

// Null stands for a bad index, an emptied slot, a layer that is no dataset or one without
// sub-layers, so callers need to test nothing but the pointer.
graphicsLayerManager* graphicsLayerManager::inner_list(int index) const {
    if (!valid(index)) return nullptr;
    const tag_graphics_layer& entry = graphics_layers[index];
    if (!entry.layer || !layer_type_is(entry.layer_type, TYPE_DATASET)) return nullptr;
    return entry.layer->sub_layers();
}

int graphicsLayerManager::add_graphic_layer(int type, mGraphicLayer* layer) {
    return add_graphic_layer(type, true, layer);
}

// Takes ownership of the layer and makes it current. An editable layer also becomes the drawing
// layer, even when it is added hidden. The returned position holds until an entry before it is
// erased.
int graphicsLayerManager::add_graphic_layer(int type, bool visible, mGraphicLayer* layer) {
    tag_graphics_layer entry;
    entry.layer_type = type;
    entry.editable = layer_type_is(type, TYPE_EDITABLE);
    entry.visible = visible;
    entry.layer = layer;
    graphics_layers.push_back(entry);
    int position = layer_count() - 1;
    if (entry.editable) drawing_layer = position;
    current_layer = position;
    return position;
}

void graphicsLayerManager::replace_graphic_layer(mGraphicLayer* layer) {
    if (!valid(current_layer)) {
        std::fprintf(stderr, "graphicsLayerManager::replace_graphic_layer(): no current layer.\n");
        // Ownership passed to this method with the call, so a layer that finds no slot is deleted
        // here.
        delete layer;
        return;
    }
    // Settings are copied first, while the old layer still exists; it is announced and deleted at
    // the end.
    tag_graphics_layer& entry = graphics_layers[current_layer];
    mGraphicLayer* old = entry.layer;
    if (layer && old) {
        graphicsLayerManager* fresh = layer->sub_layers();
        graphicsLayerManager* stale = old->sub_layers();
        if (layer_type_is(entry.layer_type, TYPE_DATASET)) {
            // Sub-layers carry over one by one when both lists line up.
            if (fresh && stale && fresh != stale && fresh->layer_count() > 0 &&
                fresh->layer_count() == stale->layer_count()) {
                // Sub-layers are paired by position: number i of the new list takes the settings
                // of number i of the old one, if its type is marked as carrying them.
                for (int i = 0; i < fresh->layer_count(); ++i) {
                    tag_graphics_layer& s = fresh->graphics_layers[i];
                    mGraphicLayer* o = stale->graphics_layers[i].layer;
                    if (s.layer && o && layer_type_is(s.layer_type, TYPE_CARRIES))
                        s.layer->carry_settings_from(o, s.layer_type);
                }
            }
        } else {
            layer->carry_settings_from(old, entry.layer_type);
        }
    }
    // Replacing a layer by itself must not delete it. A null replacement leaves an empty slot,
    // which remove_zombie_layers erases later.
    if (old != layer) {
        if (old) notify_leaving(old, layer);
        delete old;
        entry.layer = layer;
    }
}

// Removes the slot alone, so the layer in it must have been deleted or be null. Erasing entry 1
// turns position 3 into 2.
void graphicsLayerManager::erase_entry(int index) {
    graphics_layers.erase(graphics_layers.begin() + index);
    if (current_layer == index) current_layer = -1;
    else if (current_layer > index) --current_layer;
    // Runs after the erasing, so the search for a new drawing layer sees the shifted positions.
    if (drawing_layer == index) find_drawing_layer();
    else if (drawing_layer > index) --drawing_layer;
}

void graphicsLayerManager::remove_layer(int index, bool keep_slot) {
    if (!valid(index)) return;
    tag_graphics_layer& entry = graphics_layers[index];
    // The search walks through the layer's children and so has to come before the delete;
    // otherwise highlighted could be left pointing into freed memory.
    if (highlighted && holds(entry.layer, highlighted)) highlighted = nullptr;
    if (entry.layer) notify_leaving(entry.layer, nullptr);
    delete entry.layer;
    // The blank entry marks the slot as empty. If it is kept, the current and drawing positions
    // may still name it, and their getters then return null.
    entry = tag_graphics_layer();
    if (!keep_slot) erase_entry(index);
}

void graphicsLayerManager::remove_layer(int index, int sub, bool keep_slot) {
    graphicsLayerManager* inner = inner_list(index);
    if (inner && inner->layer_count() > 0) {
        // The slot of the sub-layer is kept whatever keep_slot says, so the indices of its
        // siblings stay valid until the next clean-up. A dataset with an empty inner list is
        // removed as a whole below.
        inner->remove_layer(sub, true);
        return;
    }
    remove_layer(index, keep_slot);
}

void graphicsLayerManager::remove_zombie_layers(bool drop_empty_models) {
    // Remembered by address, because erasing shifts positions and may choose another drawing layer
    // on the way.
    mGraphicLayer* drawing = valid(drawing_layer) ? graphics_layers[drawing_layer].layer : nullptr;
    int original = 0;  // position before any erasing in this walk
    // i moves on past entries that stay, original past every entry. With an empty slot between two
    // layers, the second layer is at i = 1 and original = 2.
    for (int i = 0; i < layer_count(); ++original) {
        tag_graphics_layer& entry = graphics_layers[i];
        if (!entry.layer) {
            erase_entry(i);
            continue;
        }
        graphicsLayerManager* inner = inner_list(i);
        if (inner) {
            // Inner lists are cleaned first, since a dataset may turn out empty only once its own
            // empty slots are gone.
            inner->remove_zombie_layers(false);
            if (inner->layer_count() == 0) {
                layoutManager* page = entry.layer->layout;
                if (page) {
                    // The layer's position is in the bits above the lower 16: 0x20001 belongs to
                    // layer 2. These indices date from before the walk, hence the comparison with
                    // original rather than i.
                    if (page->TitleLayerIndex >= 0 && (page->TitleLayerIndex >> 16) == original)
                        page->SetTitleGraphicsLayerIndex(-1);
                    if (page->LegendLayerIndex >= 0 && (page->LegendLayerIndex >> 16) == original)
                        page->LegendLayerIndex = -1;
                }
                if (drop_empty_models) {
                    // Forgotten before the delete, so that the search after the loop doesn't look
                    // for a layer that no longer exists.
                    if (drawing == entry.layer) drawing = nullptr;
                    if (highlighted && holds(entry.layer, highlighted)) highlighted = nullptr;
                    notify_leaving(entry.layer, nullptr);
                    delete entry.layer;
                    entry.layer = nullptr;
                    erase_entry(i);
                    continue;
                }
            }
        }
        ++i;
    }
    if (graphics_layers.empty()) give_back_free_memory();
    for (int i = 0; drawing && i < layer_count(); ++i) {
        const tag_graphics_layer& entry = graphics_layers[i];
        if (entry.layer == drawing) {
            // The former drawing layer keeps its role at its new position if it can still be drawn
            // on; otherwise the first suitable layer takes over.
            if (entry.visible && entry.editable) {
                drawing_layer = i;
                return;
            }
            break;
        }
    }
    find_drawing_layer();
}

// The callback is optional. A null replacement tells it that nothing takes the layer's place.
void graphicsLayerManager::notify_leaving(mGraphicLayer* leaving, mGraphicLayer* replacement) {
    if (on_layer_leaving) on_layer_leaving(leaving, replacement);
}

void graphicsLayerManager::remove_all_layers() {
    delete_all_layers();
    give_back_free_memory();
}

void graphicsLayerManager::delete_all_layers() {
    for (tag_graphics_layer& entry : graphics_layers) {
        if (entry.layer) notify_leaving(entry.layer, nullptr);
        delete entry.layer;
    }
    graphics_layers.clear();
    current_layer = -1;
    drawing_layer = -1;
    highlighted = nullptr;
}

void graphicsLayerManager::remove_all_thumbnails() {
    for (mGraphicThumbnail* t : thumbnails) delete t;
    thumbnails.clear();
}

void graphicsLayerManager::add_thumbnail(mGraphicThumbnail* thumbnail) {
    // The manager owns the thumbnail from here on and deletes it in remove_all_thumbnails.
    if (thumbnail) thumbnails.push_back(thumbnail);
}

void graphicsLayerManager::show_layer(int index) {
    if (!valid(index)) return;
    tag_graphics_layer& entry = graphics_layers[index];
    entry.visible = true;
    // A shown layer takes the drawing role just when nobody has it, so showing one never takes the
    // role from another.
    if (drawing_layer == -1 && entry.editable) drawing_layer = index;
}

void graphicsLayerManager::show_layer(int index, int sub) {
    // The dataset itself is made visible too. A negative sub stops there and leaves the sub-layers
    // as they are.
    show_layer(index);
    graphicsLayerManager* inner = inner_list(index);
    if (inner && sub >= 0) inner->show_layer(sub);
}

void graphicsLayerManager::hide_layer(int index) {
    if (!valid(index)) return;
    graphics_layers[index].visible = false;
    // A hidden layer can't stay the drawing layer. The current position is not touched.
    if (drawing_layer == index) find_drawing_layer();
}

void graphicsLayerManager::hide_layer(int index, int sub) {
    if (!valid(index)) return;
    if (!layer_type_is(graphics_layers[index].layer_type, TYPE_DATASET)) {
        hide_layer(index);
        return;
    }
    graphicsLayerManager* inner = inner_list(index);
    // Hides one sub-layer and leaves the dataset visible; a negative sub changes nothing. Layers
    // of other types were hidden as a whole above.
    if (inner && sub >= 0) inner->hide_layer(sub);
}

void graphicsLayerManager::set_drawing_layer(int index) {
    if (valid(index) && graphics_layers[index].editable) drawing_layer = index;
}

void graphicsLayerManager::set_drawing_graphics(int type, mGraphicLayer* layer) {
    for (int i = 0; i < layer_count(); ++i) {
        // Type and address must both match. Without a match the drawing layer stays as it was.
        if (graphics_layers[i].layer_type == type && graphics_layers[i].layer == layer) {
            drawing_layer = i;
            return;
        }
    }
}

// Takes the first entry in list order that is both visible and editable, or -1 if there is none.
void graphicsLayerManager::find_drawing_layer() {
    drawing_layer = -1;
    for (int i = 0; i < layer_count(); ++i) {
        if (graphics_layers[i].visible && graphics_layers[i].editable) {
            drawing_layer = i;
            return;
        }
    }
}

// Unlike the search for the drawing layer, this accepts any visible entry, editable or not.
void graphicsLayerManager::find_current_layer() {
    current_layer = -1;
    for (int i = 0; i < layer_count(); ++i) {
        if (graphics_layers[i].visible) {
            current_layer = i;
            return;
        }
    }
}

mGraphicLayer* graphicsLayerManager::get_current_graphics() const {
    return valid(current_layer) ? graphics_layers[current_layer].layer : nullptr;
}

mGraphicLayer* graphicsLayerManager::get_drawing_graphics() const {
    return valid(drawing_layer) ? graphics_layers[drawing_layer].layer : nullptr;
}

// The pointers remain owned by the manager and are valid until their layers are removed or
// replaced.
std::vector<mGraphicLayer*> graphicsLayerManager::get_all_drawn_graphics() const {
    std::vector<mGraphicLayer*> out;
    for (const tag_graphics_layer& entry : graphics_layers)
        if (entry.editable && entry.layer_type == kChartLayerType && entry.layer)
            out.push_back(entry.layer);
    return out;
}

std::string graphicsLayerManager::get_layer_filename(int index) const {
    if (!valid(index) || !graphics_layers[index].layer) return std::string();
    return graphics_layers[index].layer->filename();
}

int graphicsLayerManager::get_layer_type(int index) const {
    // 0 is the answer for a position outside the list.
    return valid(index) ? graphics_layers[index].layer_type : 0;
}

void graphicsLayerManager::IncreContourShadeCount() {
    mGraphicLayer* layer = get_current_graphics();
    if (layer) layer->IncreContourShadeCount();
}

void graphicsLayerManager::DecreContourShadeCount() {
    mGraphicLayer* layer = get_current_graphics();
    if (layer) layer->DecreContourShadeCount();
}

int graphicsLayerManager::get_number_particle_layers() const {
    // Counts entries of this list; sub-layers inside a dataset are not visited here.
    int n = 0;
    for (const tag_graphics_layer& entry : graphics_layers)
        if (entry.layer && entry.layer->do_particles_rendering()) ++n;
    return n;
}
