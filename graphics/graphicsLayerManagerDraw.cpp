// Drawing passes and change notifications of the layer list.
#include <algorithm>
#include <cstdlib>

#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicLayer.h"
#include "graphics/mGraphicThumbnail.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mSystem.h"

namespace {

// Walks the layer list to draw the shown layers, measure their labels, write their titles and pass
// on changes of theme, dimension, projection and toolkit. Drawing and measuring use the same two
// passes, images first, so both meet the layers in one order. title_area and draw_layer_titles
// share title_origin, which keeps the reserved box and the written titles at one starting point.
// Theme and dimension are static members of mGraphicComponent, so setting them here reaches all
// components and decides how titles and thumbnails are coloured.
void draw_layer(mGraphicLayer* layer, bool always_on) {
    if (always_on) {
        layer->DrawAlwaysOn();
        return;
    }
    layer->ApplyMask(true);
    layer->Draw();
    layer->ApplyMask(false);
}

}  // namespace

void graphicsLayerManager::draw_graphics(bool always_on) {
    // Pictures go under everything else, wherever they stand in the list.
    for (int pass = 0; pass < 2; ++pass) {
        for (const tag_graphics_layer& entry : graphics_layers) {
            if (!entry.visible || !entry.layer) continue;
            // Pass 0 takes the entries for which the image test is true and pass 1 those for which
            // it is false, so a shown entry is drawn once per call.
            if (layer_type_is(entry.layer_type, TYPE_IMAGE) == (pass == 0))
                draw_layer(entry.layer, always_on);
        }
    }
}

void graphicsLayerManager::measure_labels() {
    for (int pass = 0; pass < 2; ++pass)
        for (const tag_graphics_layer& entry : graphics_layers)
            if (entry.visible && entry.layer &&
                layer_type_is(entry.layer_type, TYPE_IMAGE) == (pass == 0))
                entry.layer->MeasureLabels();
}

namespace {

// Where the first title's line starts at the lower left of the frame (device pixels).
void title_origin(layoutManager* layout, int* dx, int* dy) {
    // y grows downwards. A frame {0, 0, 800, 600} gives dx 10 and dy 550; with colour bars
    // starting at y0 520, dy becomes 510, which keeps the titles above them.
    int rect[4] = {0, 0, 0, 0};
    if (layout) {
        tagLayoutRect r = layout->GetActualCanvasRect();
        rect[0] = r.x, rect[1] = r.y, rect[2] = r.width, rect[3] = r.height;
    } else {
        mgral::getViewport(rect);
    }
    *dx = rect[0] + 10;
    *dy = rect[1] + rect[3] - 50;
    // Above the colour bars of the frame.
    const mScreenBox bars = layout ? layout->colorbars.area() : mScreenBox{0, 0, 0, 0};
    if (!bars.empty()) *dy = std::min(*dy, static_cast<int>(bars.y0) - 10);
}

mScreenBox joined(const mScreenBox& a, const mScreenBox& b) {
    // An empty box must not enter the min and max below, or its zeros would stretch the result to
    // the corner of the screen.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

// One line of 20 pixels per layer, upwards, 8 pixels per byte of the title; with the colour
// bars below them.
mScreenBox graphicsLayerManager::title_area() const {
    const mScreenBox bars = layout ? layout->colorbars.area() : mScreenBox{0, 0, 0, 0};
    if (!titles_shown || graphics_layers.empty()) return bars;
    int dx = 0, dy = 0;
    title_origin(layout, &dx, &dy);
    size_t longest = 0;
    for (const tag_graphics_layer& entry : graphics_layers)
        if (entry.visible && entry.layer) longest = std::max(longest, entry.layer->name().size());
    // Zero when every layer is hidden or nameless, so only the bars need room.
    if (longest == 0) return bars;
    // Hidden layers count too, because draw_layer_titles leaves their line blank in the flat view.
    // With 3 layers, dy 500 and a longest name of 12 bytes, the box runs from y 446 to 504 and is
    // 96 pixels wide.
    const float lines = static_cast<float>(layer_count());
    const mScreenBox titles = {static_cast<float>(dx), dy - 20 * (lines - 1) - 14,
                               dx + 8.0f * longest, dy + 4.0f};
    return joined(titles, bars);
}

void graphicsLayerManager::draw_layer_titles() {
    if (graphics_layers.empty()) return;
    int dx = 0, dy = 0;
    title_origin(layout, &dx, &dy);
    float lineOffset = 0.0f;
    bool flat = mGraphicComponent::dimension == GRAPHICS_2D_PLANE;
    // Runs from the last entry, which gets the lowest line, up to the first. The offset changes in
    // the loop header so that a skipped entry still uses up its line.
    for (int i = layer_count() - 1; i >= 0; --i, lineOffset -= 2.0f) {
        const tag_graphics_layer& entry = graphics_layers[i];
        if (!entry.visible || !entry.layer) continue;
        float x = 0, y = 0, z = 0;
        if (mGraphicComponent::convertCoordDev2Image(dx, dy, &x, &y, &z, PICKINGRAY_NEAR_PLANE,
                                                     0) != 0)
            continue;
        unsigned int colour = entry.layer->color();
        // Colour 0 stands for no colour of the layer's own: white is used outside the flat view or
        // in the operation theme, black otherwise.
        if (colour == 0)
            colour = (!flat || mGraphicComponent::theme == GRAPHICS_THEME_OPERATION) ? 0xffffffff
                                                                                     : 0xff000000;
        float r, g, b;
        mcolor_get_norm_component(colour, r, g, b);
        mgral::foregroundColor3f(r, g, b);
        std::string text = entry.layer->name();
        wchar_t* wide = nullptr;
        // When the conversion yields nothing, the name is drawn from its original bytes instead.
        bool useWide = ConvertStringA2W(text.c_str(), &wide) > 0;
        if (flat) {
            if (useWide) mGraphicComponent::drawString(wide, x, y, 0.0f, lineOffset, 0.0f, 1.0f);
            else mGraphicComponent::drawString(text.c_str(), x, y, 0.0f, lineOffset, 0.0f, 1.0f);
        } else {
            float s = mGraphicComponent::scale;
            if (useWide) mgral::drawString3ti(wide, x, y, z, 0, 0, 0, 0, 0, 0, 0.025f, s);
            else mgral::drawString3ti(text.c_str(), x, y, z, 0, 0, 0, 0, 0, 0, 0.025f, s);
            // This branch does not use lineOffset; the next title is raised by moving the device
            // point 15 pixels up before it is converted again.
            dy -= 15;
        }
        std::free(wide);
    }
}

void graphicsLayerManager::draw_thumbnails(bool show_titles) {
    if (thumbnails.empty()) return;
    if (mGraphicComponent::theme == GRAPHICS_THEME_PUBLISH)
        mgral::backgroundColor(0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 0.0f);
    else mgral::backgroundColor(1.0f, 1.0f, 1.0f, 0.0f);
    mgral::updateBackgroundColor();
    for (mGraphicThumbnail* t : thumbnails) {
        t->set_show_title(show_titles);
        t->Draw();
    }
}

void graphicsLayerManager::set_graphics_theme(tagGraphicsTheme theme) {
    mGraphicComponent::theme = theme;
    mGraphicComponent::highlight_color =
        theme == GRAPHICS_THEME_OPERATION ? 0xffffffff : 0xff7030a0;
}

// Only stores the value. Layers learn of it through OnDimensionChanged, which is a separate call.
void graphicsLayerManager::set_graphics_dimension(GRAPHICS_DIMENSION d) {
    mGraphicComponent::dimension = d;
}

// Hidden layers are told as well, unlike in the drawing passes.
void graphicsLayerManager::OnProjChange() {
    for (tag_graphics_layer& entry : graphics_layers)
        if (entry.layer) entry.layer->OnProjChange();
}

void graphicsLayerManager::OnDimensionChanged() {
    for (tag_graphics_layer& entry : graphics_layers)
        if (entry.layer) entry.layer->OnDimensionChanged();
}

void graphicsLayerManager::OnRenderToolkitChanged() {
    for (tag_graphics_layer& entry : graphics_layers)
        if (entry.layer) entry.layer->GenBatchList();
    for (mGraphicThumbnail* t : thumbnails) t->GenBatchList();
}
