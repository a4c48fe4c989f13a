/*
 * Keeps the one picture of a raster layer and its colour bar, and rebuilds the picture when the
 * projection, the view or the palette choice changes. Those events lead to GenBatchList, which
 * deletes the picture and calls the subclass's create_tex_image; that hands its result back
 * through set_picture.
 */
#include "layers/images/mGraphicLayerNephogram.h"

#include <cmath>
#include <ostream>

#include "graphics/layerTypes.h"
#include "graphics/layoutManager.h"

namespace {

// A round step that cuts the range into about ten: 1, 2, 2.5 or 5 times a power of ten.
double round_step(double range) {
    // A zero range, or NaN, gets step 1, as log10 has no use for it.
    if (!(range > 0)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(range / 10)));
    // For a range of 55 the power is 1; step 2.5 would cut it into 22 parts, step 5 into 11, so 5
    // is taken.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (range / (m * power) <= 12) return m * power;
    return 10 * power;
}

}  // namespace

mGraphicLayerNephogram::mGraphicLayerNephogram(const char* name)
    : mGraphicLayer(name), picture(nullptr) {}

mGraphicLayerNephogram::~mGraphicLayerNephogram() { delete_picture(); }

void mGraphicLayerNephogram::OnProjChange() { GenBatchList(); }
void mGraphicLayerNephogram::OnDimensionChanged() { GenBatchList(); }

void mGraphicLayerNephogram::GenBatchList() {
    // The old picture goes first, so a failed build leaves none instead of one placed for the
    // former view.
    delete_picture();
    create_tex_image();
}

void mGraphicLayerNephogram::update_graph_param(const mGraphicLayerNephogram* other) {
    if (!other || other->param == param) return;
    param = other->param;
    GenBatchList();
}

void mGraphicLayerNephogram::carry_settings_from(mGraphicLayer* old, int) {
    if (old == this) return;
    // A layer of another kind casts to null, which update_graph_param ignores.
    update_graph_param(dynamic_cast<const mGraphicLayerNephogram*>(old));
}

void mGraphicLayerNephogram::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_PICTURE)) out << param;
}

void mGraphicLayerNephogram::draw_picture() {
    if (picture) picture->Draw();
}

bool mGraphicLayerNephogram::select_palette() const {
    return mcolor_select_palette(param.family, static_cast<int>(param.index)) == 0;
}

void mGraphicLayerNephogram::set_picture(int kind, int width, int height,
                                         const std::vector<unsigned char>& rgba, float x0, float x1,
                                         float y0, float y1) {
    set_picture(new mGraphicImage2D(kind, width, height, rgba.data(), x0, x1, y0, y1, false));
}

// Takes ownership of fresh, even when it is rejected.
void mGraphicLayerNephogram::set_picture(mGraphicImage2D* fresh) {
    delete_picture();
    if (fresh && !fresh->pixel_data()) {  // the picture could not copy the pixels
        delete fresh;
        fresh = nullptr;
    }
    picture = fresh;
}

void mGraphicLayerNephogram::delete_picture() {
    delete picture;
    picture = nullptr;
}

void mGraphicLayerNephogram::set_colour_bar(double lo, double hi,
                                            const std::function<unsigned int(double)>& colour,
                                            const std::string& unit) {
    // Cleared first: with an unusable range the count stays 0 and post_colour_bar sends nothing.
    legend.count = 0;
    legend.unit = unit;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return;
    const double step = round_step(hi - lo);
    ColorTableItem table[mGraphicColorbar::kMaxItems];
    int n = 0;
    // From -3 to 52 the step is 5 and the boxes stand at 0, 5, ... 50. The small tolerance keeps a
    // last value that summing has pushed just past hi, and a near-zero sum is stored as plain 0.
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-6 && n < 24; v += step)
        table[n++] = {colour(v), std::fabs(v) < step * 1e-6 ? 0.0 : v};
    // With lo and hi both 3.4 no multiple of the step fits, so the bar gets a single box at lo.
    if (n == 0) table[n++] = {colour(lo), lo};
    legend.SetColorTable(table, n);
}

void mGraphicLayerNephogram::post_colour_bar() {
    if (layout && legend.count > 0) layout->TakeColorbar(this, legend);
}
