/*
 * Supplies the answers of a layer that overrides nothing: null, false, an empty title or no
 * action, so a caller can put the same questions to any layer. The page title comes from name(),
 * while filename() and the stream output use layer_name directly.
 */
#include "graphics/mGraphicLayer.h"

#include <ostream>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicBaseMap.h"
#include "graphics/tag_graphics_layer.h"

mGraphicLayer::mGraphicLayer(const char* name) : layer_name(name ? name : ""), apply_mask(false) {
    take_new_id();
}

mGraphicLayer::~mGraphicLayer() {}

std::string mGraphicLayer::filename() const { return layer_name; }
bool mGraphicLayer::do_particles_rendering() const { return false; }
graphicsLayerManager* mGraphicLayer::sub_layers() { return nullptr; }
tagPageTitle mGraphicLayer::page_title() const { return {name(), ""}; }
// An entry without a layer gives an empty title instead of a call through null.
tagPageTitle mGraphicLayer::sub_layer_title(const tag_graphics_layer& entry) const {
    return entry.layer ? entry.layer->page_title() : tagPageTitle();
}
void mGraphicLayer::carry_settings_from(mGraphicLayer*, int) {}
bool mGraphicLayer::has_shaded_contours() const { return false; }
mGraphicContour* mGraphicLayer::legend_contour() { return nullptr; }
void mGraphicLayer::IncreContourShadeCount() {}
void mGraphicLayer::DecreContourShadeCount() {}
void mGraphicLayer::write_session_blocks(std::ostream&, int) const {}
void mGraphicLayer::mark_changed() {}
bool mGraphicLayer::take_cross_line(mGraphicLinesegment*) { return false; }
void mGraphicLayer::reserve_labels() {}

void mGraphicLayer::ApplyMask(bool on) {
    // The flag gates both directions: while apply_mask is false, even a call with on = false
    // leaves the map's mask as it is.
    if (apply_mask && layout && layout->map) layout->map->ApplyMask(on, true);
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayer& layer) {
    if (layer.layer_name.empty()) out << layer.id;
    else out << layer.layer_name;
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicLayer&) { return in; }
