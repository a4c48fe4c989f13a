#include "layers/images/mGraphicLayerNephogram.h"

#include <ostream>

mGraphicLayerNephogram::mGraphicLayerNephogram(const char* name)
    : mGraphicLayer(name), picture(nullptr) {}

mGraphicLayerNephogram::~mGraphicLayerNephogram() { delete_picture(); }

void mGraphicLayerNephogram::OnProjChange() { GenBatchList(); }
void mGraphicLayerNephogram::OnDimensionChanged() { GenBatchList(); }

void mGraphicLayerNephogram::GenBatchList() {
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
    update_graph_param(dynamic_cast<const mGraphicLayerNephogram*>(old));
}

void mGraphicLayerNephogram::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type == 13 || layer_type == 100 || layer_type == 101) out << param;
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
