/*
 * Pairs layer type codes 14 and 18 with functions that each allocate a new layer, so that one can
 * be made from its code alone.
 */
#include "layers/chart/mDrawingLayerMakers.h"

#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/model/mGraphicLayerCrossSection.h"

namespace {

mGraphicLayer* make_chart() { return new mGraphicSynopticChart(); }
mGraphicLayer* make_cross_section() { return new mGraphicLayerCrossSection(""); }

}  // namespace

void register_drawing_layer_makers() {
    register_drawing_layer_maker(14, make_chart);
    register_drawing_layer_maker(18, make_cross_section);
}
