/*
 * Keeps the page layout of a window: the rectangles of title, canvas and legend, the page texts,
 * and which layer supplies the title and the legend. A layer is referred to by one packed integer,
 * the list position in the high 16 bits and a sub-layer number in the low 16, with 0 for the layer
 * itself and a negative value for no choice. The shown_ methods resolve such a reference against
 * the layer list, falling back to a visible layer when none is chosen. Because references are
 * positions, removals must be recorded and then committed to keep them on the same layers.
 */
#include "graphics/layoutManager.h"

#include <algorithm>
#include <cstring>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "util/mBoundedText.h"

layoutManager gMainWindowLayoutMan;

namespace {

// Page texts hold 127 bytes, cut between characters.
void copy_text(char* dest, const char* text) { mCopyTextWhole(dest, 128, text); }

// The entry referenced by layer << 16 | k, or null; parent is the model
// layer's entry for a sub-layer, else null.
const tag_graphics_layer* referenced_entry(graphicsLayerManager* layers, int reference,
                                           const tag_graphics_layer** parent) {
    *parent = nullptr;
    if (!layers || reference < 0) return nullptr;
    int index = reference >> 16;
    // The low half is read as signed, so 0x8000 and above turn negative and are refused below.
    // Reference 0x20003 gives index 2 and k 3, which is inner entry 2.
    int k = static_cast<short>(reference & 0xffff);
    if (index >= static_cast<int>(layers->graphics_layers.size()) || k < 0) return nullptr;
    const tag_graphics_layer& entry = layers->graphics_layers[index];
    // A slot without a layer is returned as it is, even for k > 0, so callers must check `layer`
    // before using it.
    if (k == 0 || !entry.layer) return &entry;
    graphicsLayerManager* inner = entry.layer->sub_layers();
    if (!inner || k - 1 >= static_cast<int>(inner->graphics_layers.size())) return nullptr;
    *parent = &entry;
    return &inner->graphics_layers[k - 1];
}

mGraphicLayer* referenced_layer(graphicsLayerManager* layers, int reference) {
    const tag_graphics_layer* parent;
    const tag_graphics_layer* entry = referenced_entry(layers, reference, &parent);
    return entry ? entry->layer : nullptr;
}

}  // namespace

// The zero window rectangle marks the page as not yet laid out, and the -1 references leave title
// and legend to the automatic choice. `layers` starts null, which the lookups accept.
layoutManager::layoutManager()
    : LayoutView(0),
      LegendStyle(2),
      UseGraphLayerTitle(true),
      UseMapGrid(true),
      RelayoutOnResize(false),
      CanvasRect{0, 0, 0, 0},
      TitleRect{0, 0, 0, 0},
      LegendRect{0, 0, 0, 0},
      WindowRect{0, 0, 0, 0},
      map(nullptr),
      layers(nullptr),
      TitleLayerIndex(-1),
      LegendLayerIndex(-1) {
    PrimaryTitle[0] = SecondaryTitle[0] = AbscissaText[0] = OrdinateText[0] = LegendUnit[0] = '\0';
}

namespace {

// A page rectangle of the window `from` at the same place and share of the window `to`; a
// legend strip keeps its width.
tagLayoutRect scaled_rect(const tagLayoutRect& r, const tagLayoutRect& from,
                          const tagLayoutRect& to, bool keep_width) {
    // Multiplying before dividing keeps precision, and the wide product avoids int overflow. An
    // offset of 50 in a length of 1000 becomes 100 in a length of 2000. The old lengths must not
    // be zero.
    auto along = [](int v, int start, int length, int new_start, int new_length) {
        return new_start + int((long long)(v - start) * new_length / length);
    };
    tagLayoutRect out;
    out.x = along(r.x, from.x, from.width, to.x, to.width);
    out.y = along(r.y, from.y, from.height, to.y, to.height);
    out.width = keep_width ? r.width : int((long long)r.width * to.width / from.width);
    out.height = int((long long)r.height * to.height / from.height);
    return out;
}

}  // namespace

// A window of a new size takes the page along: laid out again, or, for a page laid out as the
// user set it, each rectangle kept at its share of the window.
void layoutManager::SetWindowRect(int x, int y, int w, int h) {
    // A zero size is ignored, so the last usable layout stays and later scaling never divides by
    // zero.
    if (w == 0 || h == 0) return;
    const bool laidOut = WindowRect.width != 0 && WindowRect.height != 0;
    // The old window must be copied before it is overwritten, since the scaling needs both sizes.
    const tagLayoutRect before = WindowRect;
    WindowRect = {x, y, w, h};
    if (laidOut && !RelayoutOnResize) {
        TitleRect = scaled_rect(TitleRect, before, WindowRect, false);
        const tagLayoutRect canvasRect = scaled_rect(CanvasRect, before, WindowRect, false);
        // Goes through the setter so that `canvas` learns its new size too; assigning CanvasRect
        // alone would leave the two apart.
        SetCanvasRect(canvasRect.x, canvasRect.y, canvasRect.width, canvasRect.height);
        LegendRect = scaled_rect(LegendRect, before, WindowRect, true);
        return;
    }
    // Default page in twentieths of the window. For 1000 by 800 at 0, 0 the title is 800 by 100 at
    // 50, 0, the canvas 800 by 640 at 50, 120, and the legend 20 by 640 at 900, 120.
    TitleRect = {x + w / 20, y, (16 * w) / 20, (3 * h) / 20 - 20};
    SetCanvasRect(x + w / 20, y + (3 * h) / 20, (16 * w) / 20, (16 * h) / 20);
    LegendRect = {x + (18 * w) / 20, y + (3 * h) / 20, 20, (16 * h) / 20};
}

void layoutManager::SetTitleRect(int x, int y, int w, int h) { TitleRect = {x, y, w, h}; }
void layoutManager::SetCanvasRect(int x, int y, int w, int h) {
    CanvasRect = {x, y, w, h};
    canvas.SetCanvasSize(x, y, w, h);
}
void layoutManager::SetLegendRect(int x, int y, int w, int h) { LegendRect = {x, y, w, h}; }

// Outside layout view the canvas fills the whole window, while the stored page rectangle is kept
// for when the view returns.
tagLayoutRect layoutManager::GetActualCanvasRect() const {
    return LayoutView ? CanvasRect : WindowRect;
}

tagLayoutRect layoutManager::GetActualLegendRect() const {
    if (LayoutView) return LegendRect;
    const tagLayoutRect& w = WindowRect;
    return {w.x + 10, w.y + w.height - 10, (4 * w.width) / 5, 10};
}

void layoutManager::SetPrimaryTitle(const char* text) { copy_text(PrimaryTitle, text); }
void layoutManager::SetSecondaryTitle(const char* text) { copy_text(SecondaryTitle, text); }
void layoutManager::SetLegendUnit(const char* text) { copy_text(LegendUnit, text); }
void layoutManager::SetAbscissaText(const char* text) { copy_text(AbscissaText, text); }
void layoutManager::SetOrdinateText(const char* text) { copy_text(OrdinateText, text); }
// The getters copy the full 128 bytes whatever the text's length, so `out` must have room for all
// of them.
void layoutManager::GetPrimaryTitle(char* out) const { std::memcpy(out, PrimaryTitle, 128); }
void layoutManager::GetSecondaryTitle(char* out) const { std::memcpy(out, SecondaryTitle, 128); }
void layoutManager::GetAbscissaText(char* out) const { std::memcpy(out, AbscissaText, 128); }
void layoutManager::GetOrdinateText(char* out) const { std::memcpy(out, OrdinateText, 128); }
void layoutManager::GetLegendUnit(char* out) const { std::memcpy(out, LegendUnit, 128); }

// A negative reference returns the title to automatic choice. The reference is stored even when it
// resolves to no layer, but then the primary title text stays unchanged.
void layoutManager::SetTitleGraphicsLayerIndex(int reference) {
    TitleLayerIndex = reference;
    UseGraphLayerTitle = reference >= 0;
    mGraphicLayer* layer = referenced_layer(layers, reference);
    if (layer) copy_text(PrimaryTitle, layer->name().c_str());
}

void layoutManager::SetTitleGraphicsLayerIndex(int layer, int k) {
    SetTitleGraphicsLayerIndex((layer << 16) | k);
}

// Removal takes two phases: one call without `commit` for each removed layer, then a single call
// with it, whose `layer` and `k` are ignored. The recorded positions must all be those from before
// any removal, because the update compares them with the old references.
void layoutManager::RemoveGraphicsLayer(int layer, int k, bool commit) {
    if (!commit) {
        removed_layers.push_back((layer << 16) | k);
        return;
    }
    UpdateGraphLayerIndex(TitleLayerIndex);
    UpdateGraphLayerIndex(LegendLayerIndex);
    removed_layers.clear();
}

void layoutManager::UpdateGraphLayerIndex(int& reference) const {
    if (reference < 0) return;
    if (std::find(removed_layers.begin(), removed_layers.end(), reference) !=
        removed_layers.end()) {
        reference = -1;
        return;
    }
    int layer = reference >> 16;
    int k = static_cast<short>(reference & 0xffff);
    // Shifts are counted apart from the old position, so the order of removals does not matter.
    // With layer 4, sub-layer 3 referenced and layer 1 and sub-layer 1 of layer 4 removed, the
    // result is layer 3, sub-layer 2.
    int newLayer = layer, newK = k;
    for (int removed : removed_layers) {
        int rl = removed >> 16;
        int rk = static_cast<short>(removed & 0xffff);
        if (rl == layer && rk == 0) {  // a sub-layer of a removed model layer
            reference = -1;
            return;
        }
        // Only whole layers move the layers behind them; sub-layers move their siblings.
        if (rl == layer && rk > 0 && rk < k) --newK;
        if (rl < layer && rk == 0) --newLayer;
    }
    reference = (newLayer << 16) | newK;
}

// A sub-layer counts as visible only when its parent entry is visible as well; null also covers a
// reference that resolves to nothing.
mGraphicLayer* layoutManager::visible_layer(int reference) const {
    const tag_graphics_layer* parent;
    const tag_graphics_layer* entry = referenced_entry(layers, reference, &parent);
    if (!entry || !entry->layer || !entry->visible) return nullptr;
    if (parent && !parent->visible) return nullptr;
    return entry->layer;
}

// An explicit choice is returned even if that layer is hidden. Otherwise the current layer comes
// first, then the first visible one in list order; sub-layers are not considered.
int layoutManager::shown_title_reference() const {
    if (TitleLayerIndex >= 0 || !layers) return TitleLayerIndex;
    const int current = layers->current_layer;
    if (current >= 0 && visible_layer(current << 16)) return current << 16;
    for (int i = 0; i < layers->layer_count(); ++i)
        if (visible_layer(i << 16)) return i << 16;
    return -1;
}

tagPageTitle layoutManager::shown_page_title() const {
    const int reference = shown_title_reference();
    // This check also guarantees that the entry and its layer exist, so the lookup below can be
    // dereferenced; a hidden choice or -1 gives an empty title.
    if (!visible_layer(reference)) return {};
    const tag_graphics_layer* parent;
    const tag_graphics_layer* entry = referenced_entry(layers, reference, &parent);
    return parent ? parent->layer->sub_layer_title(*entry) : entry->layer->page_title();
}

// Without an explicit choice, the first visible layer with a legend contour wins, each layer being
// asked before its own sub-layers.
int layoutManager::shown_legend_reference() const {
    if (LegendLayerIndex >= 0 || !layers) return LegendLayerIndex;
    for (int i = 0; i < layers->layer_count(); ++i) {
        mGraphicLayer* layer = visible_layer(i << 16);
        if (!layer) continue;
        if (layer->legend_contour()) return i << 16;
        graphicsLayerManager* inner = layer->sub_layers();
        const int subs = inner ? inner->layer_count() : 0;
        // Starts at 1 because k = 0 would name the layer itself, already tested above.
        for (int k = 1; k <= subs; ++k) {
            mGraphicLayer* sub = visible_layer((i << 16) | k);
            if (sub && sub->legend_contour()) return (i << 16) | k;
        }
    }
    return -1;
}
