/*
 * Adds to the layer fixture what tests of model layers share: sample paths, the completion of a
 * dataset, and access to sub-layers by position or id. A sub-layer's id is the common index of the
 * field it shows, so tests follow a time or level step by comparing ids.
 */
#ifndef TESTS_LAYERS_MODEL_LAYER_FIXTURE_H
#define TESTS_LAYERS_MODEL_LAYER_FIXTURE_H

#include <memory>
#include <string>

#include "data/UniversalModel.h"
#include "graphics/graphicsLayerManager.h"
#include "layer_fixture.h"
#include "layers/model/mGraphicLayerUniversalModel.h"

// These samples are read from where system packages install them, so a test using one needs that
// package.
const char* const kGradsSample = "/usr/share/doc/grads/examples/model.ctl";
const char* const kGfsSample =
    "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";
const char* const kNcUvtSample = "/usr/share/ncarg/data/cdf/nc4uvt.nc";

// A dataset read as an index, completed as the openers do.
inline void complete_model(UniversalModel& model) {
    // Derived fields come first, because the bit counts must cover their elements as well.
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
}

inline obj_analysis_param no_oa() { return obj_analysis_param{0, 0, 0, 0, 0, 0, 0, false}; }

class ModelLayerFixture : public LayerFixture {
  protected:
    // Positions of the sub-layers by id.
    static int position_of(mGraphicLayerUniversalModel& layer, int id) {
        // The id has 64 bits; going through unsigned keeps a negative int from being
        // sign-extended.
        for (int i = 0; i < layer.layers->layer_count(); ++i)
            if (layer.layers->graphics_layers[i].layer &&
                layer.layers->graphics_layers[i].layer->id == std::uint64_t(unsigned(id)))
                return i;
        return -1;
    }
    static int id_at(mGraphicLayerUniversalModel& layer, int position) {
        return int(unsigned(layer.layers->graphics_layers[position].layer->id));
    }
    static void select(mGraphicLayerUniversalModel& layer, int position) {
        layer.layers->graphics_layers[position].selected = true;
    }
};

#endif
