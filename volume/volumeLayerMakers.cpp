/*
 * Gives the model layers one creating function per kind of volume sub-layer, keyed by number. Each
 * returns a new object and keeps no pointer to it, so releasing it falls to the receiving side.
 */
#include "volume/volumeLayerMakers.h"

#include "layers/model/mModelSubLayer.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"
#include "volume/mGraphicLayerIsosurface.h"

namespace {

mGraphicLayer* make_volume(const char* name) { return new mGraphicLayerVolume(name); }
mGraphicLayer* make_isosurface(const char* name) { return new mGraphicLayerIsosurface(name); }
mGraphicLayer* make_flow(const char* name) { return new mGraphicLayerVectorFieldFlow(name); }

}  // namespace

void register_volume_layer_makers() {
    register_model_sublayer_maker(120, make_volume);
    register_model_sublayer_maker(121, make_isosurface);
    register_model_sublayer_maker(123, make_flow);
}
