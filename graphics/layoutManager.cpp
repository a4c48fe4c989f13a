#include "graphics/layoutManager.h"

#include <algorithm>
#include <cstring>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"

layoutManager gMainWindowLayoutMan;

namespace {

void copy_text(char* dest, const char* text) {
    dest[0] = '\0';
    if (!text) return;
    std::strncpy(dest, text, 127);
    dest[127] = '\0';
}

// The layer referenced by layer << 16 | k, or null.
mGraphicLayer* referenced_layer(graphicsLayerManager* layers, int reference) {
    if (!layers || reference < 0) return nullptr;
    int index = reference >> 16;
    int k = static_cast<short>(reference & 0xffff);
    if (index >= static_cast<int>(layers->graphics_layers.size())) return nullptr;
    mGraphicLayer* layer = layers->graphics_layers[index].layer;
    if (k == 0 || !layer) return layer;
    graphicsLayerManager* inner = layer->sub_layers();
    if (!inner || k - 1 >= static_cast<int>(inner->graphics_layers.size())) return nullptr;
    return inner->graphics_layers[k - 1].layer;
}

}  // namespace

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

void layoutManager::SetWindowRect(int x, int y, int w, int h) {
    if (w == 0 || h == 0) return;
    bool laidOut = WindowRect.width != 0 && WindowRect.height != 0;
    WindowRect = {x, y, w, h};
    if (laidOut && !RelayoutOnResize) return;
    TitleRect = {x + w / 20, y, (16 * w) / 20, (3 * h) / 20 - 20};
    SetCanvasRect(x + w / 20, y + (3 * h) / 20, (16 * w) / 20, (16 * h) / 20);
    LegendRect = {x + (18 * w) / 20, y + (3 * h) / 20, 20, (16 * h) / 20};
}

void layoutManager::SetTitleRect(int x, int y, int w, int h) { TitleRect = {x, y, w, h}; }
void layoutManager::SetCanvasRect(int x, int y, int w, int h) { CanvasRect = {x, y, w, h}; }
void layoutManager::SetLegendRect(int x, int y, int w, int h) { LegendRect = {x, y, w, h}; }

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
void layoutManager::GetPrimaryTitle(char* out) const { std::memcpy(out, PrimaryTitle, 128); }
void layoutManager::GetSecondaryTitle(char* out) const { std::memcpy(out, SecondaryTitle, 128); }
void layoutManager::GetAbscissaText(char* out) const { std::memcpy(out, AbscissaText, 128); }
void layoutManager::GetOrdinateText(char* out) const { std::memcpy(out, OrdinateText, 128); }
void layoutManager::GetLegendUnit(char* out) const { std::memcpy(out, LegendUnit, 128); }

void layoutManager::SetTitleGraphicsLayerIndex(int reference) {
    TitleLayerIndex = reference;
    UseGraphLayerTitle = reference >= 0;
    mGraphicLayer* layer = referenced_layer(layers, reference);
    if (layer) copy_text(PrimaryTitle, layer->name().c_str());
}

void layoutManager::SetTitleGraphicsLayerIndex(int layer, int k) {
    SetTitleGraphicsLayerIndex((layer << 16) | k);
}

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
    int newLayer = layer, newK = k;
    for (int removed : removed_layers) {
        int rl = removed >> 16;
        int rk = static_cast<short>(removed & 0xffff);
        if (rl == layer && rk < k) --newK;
        if (rl < layer) --newLayer;
    }
    reference = (newLayer << 16) | newK;
}
