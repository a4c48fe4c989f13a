/*
 * Keeps a table from layer type code to maker function, through which a model layer creates its 3D
 * sub-layers without naming their classes. A maker has to be registered before make_model_sublayer
 * is called for its type; model_sublayer then reaches the interface of the new layer. The data
 * setters do nothing here, so a sub-layer overrides just those it needs.
 */
#include "layers/model/mModelSubLayer.h"

#include <map>

#include "graphics/mGraphicLayer.h"

namespace {

// The table is built on first use, so a maker can be registered during static initialisation of
// another source file, whatever the order.
std::map<int, mModelSubLayerMaker>& makers() {
    static std::map<int, mModelSubLayerMaker> table;
    return table;
}

}  // namespace

mModelSubLayer::~mModelSubLayer() {}
void mModelSubLayer::setVolumeData(const tagUniversalModelTemporalData&) {}
void mModelSubLayer::setVectorFieldData(const tagUniversalModelTemporalData&,
                                        const tagUniversalModelTemporalData&,
                                        const tagUniversalModelTemporalData&) {}

int mModelSubLayer::field_source(int*) const { return 0; }

void register_model_sublayer_maker(int layer_type, mModelSubLayerMaker maker) {
    if (maker) makers()[layer_type] = maker;
    else makers().erase(layer_type);
}

mGraphicLayer* make_model_sublayer(int layer_type, const char* name) {
    auto it = makers().find(layer_type);
    return it == makers().end() ? nullptr : it->second(name);
}

mModelSubLayer* model_sublayer(mGraphicLayer* layer) {
    return dynamic_cast<mModelSubLayer*>(layer);
}
