// The 3D sub-layers reach a model layer's sub-layer list through their makers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "data/read_grads.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "layers/model/mModelSubLayer.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"
#include "volume/mGraphicLayerIsosurface.h"
#include "volume/volumeLayerMakers.h"

namespace {

// Builds one time of data with two levels, each a 2 by 2 grid of zeros from 100 to 101 east and 30
// to 31 north. A grid's description is the given text plus its level, so "t" yields "t 500" and "t
// 850"; the first of these is the name the volume layer is expected to show.
tagUniversalModelTemporalData one_time(const char* description) {
    tagUniversalModelTemporalData t;
    t.level_count = 2;
    t.levels = {500, 850};
    for (int level : t.levels) {
        micaps_data4 g;
        std::snprintf(g.description, sizeof g.description, "%s %d", description, level);
        g.nx = 2, g.ny = 2;
        g.lon_start = 100, g.lon_step = 1, g.lon_end = 101;
        g.lat_start = 30, g.lat_step = 1, g.lat_end = 31;
        // The count of 4 is nx * ny and has to grow with them. calloc leaves the values at zero.
        g.set_gridPtr(static_cast<double*>(std::calloc(4, sizeof(double))));
        t.grids.push_back(g);
    }
    return t;
}

// Text of the sub-layer's session block.
std::string block(mGraphicLayer* layer, int code) {
    std::ostringstream out;
    layer->write_session_blocks(out, code);
    return out.str();
}

}  // namespace

// Makes each kind by its code, feeds it data, and then checks two things: that the data reached
// the concrete layer, and that its settings survive being written and read back.
TEST(VolumeSubLayers, MakersBuildEverySubLayerKind) {
    register_volume_layer_makers();
    // No layer is expected for code 122, although it lies between codes that do give one.
    EXPECT_EQ(make_model_sublayer(122, ""), nullptr);
    graphicsLayerManager sub_layers;
    // Three different numbers, so that a check on one position shows which entry arrived there.
    const int indices[3] = {11, 12, 13};
    for (int code : {120, 121, 123}) {
        mGraphicLayer* layer = make_model_sublayer(code, "");
        ASSERT_TRUE(layer) << code;
        mModelSubLayer* sub = model_sublayer(layer);
        ASSERT_TRUE(sub) << code;
        // The flow layer takes three components with three indices. The other two take one field
        // and only the first index, 11.
        if (code == 123) {
            sub->setVectorFieldData(one_time("u"), one_time("v"), one_time("w"));
            sub->set_field_source(indices, 3, 100);
        } else {
            sub->setVolumeData(one_time("t"));
            sub->set_field_source(indices, 1, 100);
        }
        sub_layers.add_graphic_layer(code, layer);
    }
    ASSERT_EQ(sub_layers.layer_count(), 3);
    // The casts rely on the order of adding: 120 at position 0, 121 at 1 and 123 at 2. A cast to
    // the wrong class gives null, which the assertion below catches before the pointers are used.
    auto* volume = dynamic_cast<mGraphicLayerVolume*>(sub_layers.graphics_layers[0].layer);
    auto* iso = dynamic_cast<mGraphicLayerIsosurface*>(sub_layers.graphics_layers[1].layer);
    auto* flow = dynamic_cast<mGraphicLayerVectorFieldFlow*>(sub_layers.graphics_layers[2].layer);
    ASSERT_TRUE(volume && iso && flow);
    EXPECT_EQ(volume->name(), "t 500");
    EXPECT_EQ(volume->modelData.grids.size(), 2u);
    EXPECT_DOUBLE_EQ(volume->param.lonEnd, 101);  // the extent of the first grid
    EXPECT_EQ(volume->volumeSource.commonIndex, 11);
    EXPECT_EQ(iso->param.rendererType, 2);
    EXPECT_TRUE(iso->param.lighting);
    EXPECT_EQ(flow->componentIndices[2], 13);
    EXPECT_DOUBLE_EQ(flow->flowParams.rakeLatEnd, 31);
    EXPECT_EQ(mGraphicLayerVolume("").name(), "volume rendering layer (dataless)");
    EXPECT_EQ(mGraphicLayerIsosurface("").name(), "isosurface layer (dataless)");

    // Settings blocks read back into new sub-layers as they were written.
    volume->param.verticalStretch = 25;
    volume->param.showBoundingBox = false;
    iso->isoParam.isoValue = 273.15f;
    flow->flowParams.flowShape = 3;
    flow->flowParams.seedCountTotal = 500;
    for (int i = 0; i < 3; ++i) {
        int code = sub_layers.graphics_layers[i].layer_type;
        mGraphicLayer* original = sub_layers.graphics_layers[i].layer;
        std::string text = block(original, code);
        // The copy starts without data or changed settings, so whatever it writes afterwards must
        // come from its own defaults or from the text just read.
        std::unique_ptr<mGraphicLayer> copy(make_model_sublayer(code, ""));
        std::istringstream in(text);
        ASSERT_TRUE(model_sublayer(copy.get())->read_settings_block(in)) << code << "\n" << text;
        // Comparing the whole text covers each setting the block contains. A setting the block
        // leaves out would not be noticed here.
        EXPECT_EQ(block(copy.get(), code), text) << code;
    }
    // The word x cannot be read as a number, and the reader has to report that by returning false.
    std::istringstream bad("0 8 x");
    EXPECT_FALSE(model_sublayer(volume)->read_settings_block(bad));
    std::ostringstream list;
    list << sub_layers;
    // Positions in the list count from 0, so No.2 is the third layer, the flow lines with code
    // 123.
    EXPECT_NE(list.str().find("No.2 123 "), std::string::npos);
}

namespace {

// The sum of a volume's values over every level.
double value_sum(const mGraphicLayerVolume* v) {
    // Values are added as stored, with no test for a missing-value mark. A grid without a value
    // array adds nothing.
    double sum = 0;
    for (const micaps_data4& g : v->modelData.grids)
        for (int k = 0; g.gridPtr() && k < g.nx * g.ny; ++k) sum += g.gridPtr()[k];
    return sum;
}

}  // namespace

// Builds a volume, an isosurface and flow lines at time 0, steps the whole layer once, and
// compares them with a volume made directly from time 1.
TEST(VolumeSubLayers, NextTimeGivesTheVolumesAndFlowLinesTheValuesOfThatTime) {
    const char* const grads = "/usr/share/doc/grads/examples/model.ctl";
    UniversalModel model;
    // The sample file has to be installed on the machine. Any result but 0 ends the test here.
    ASSERT_EQ(read_grads(grads, model, true), 0);
    pair_named_wind_components(model);
    model.AddDerivedGridField();
    // The bit counts are found after the derived fields have joined the model and before the first
    // index is made from it.
    model.FindCommonIndexBitCounts();
    register_volume_layer_makers();
    // The dimension is shared by all graphic components, so the old value is kept and put back at
    // the end of the test.
    const GRAPHICS_DIMENSION saved = mGraphicComponent::dimension;
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    mGraphicLayerUniversalModel layer(grads, model);
    // Only the element and the time vary; the other two arguments stay fixed, so two indices of
    // one element differ by time alone.
    auto at = [&](int element, int t) { return layer.model.MakeCommonIndex(element, 100, t, 3); };
    ASSERT_TRUE(layer.CreateVolumeLayer(at(1, 0), 120));
    ASSERT_TRUE(layer.CreateVolumeLayer(at(1, 0), 121));
    const int flow[3] = {at(5, 0), at(6, 0), at(1, 0)};
    ASSERT_TRUE(layer.CreateFlowLayer(flow));
    for (auto& entry : layer.layers->graphics_layers) entry.selected = true;
    auto* volume = dynamic_cast<mGraphicLayerVolume*>(layer.layers->graphics_layers[0].layer);
    auto* iso = dynamic_cast<mGraphicLayerIsosurface*>(layer.layers->graphics_layers[1].layer);
    auto* lines =
        dynamic_cast<mGraphicLayerVectorFieldFlow*>(layer.layers->graphics_layers[2].layer);
    ASSERT_TRUE(volume && iso && lines);
    iso->isoParam.isoValue = 250;
    // Taken before the step, because the same layer object holds other values afterwards.
    const double first = value_sum(volume);

    EXPECT_TRUE(layer.NavigateInTime(true, 0));
    // A fresh volume of the next time holds what the stepped ones now show.
    ASSERT_TRUE(layer.CreateVolumeLayer(at(1, 1), 120));
    ASSERT_EQ(layer.layers->layer_count(), 4);
    auto* fresh = dynamic_cast<mGraphicLayerVolume*>(layer.layers->graphics_layers[3].layer);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(volume->modelData.day, fresh->modelData.day);
    EXPECT_EQ(volume->name(), fresh->name());
    const double next = value_sum(fresh);
    // Were the sums of both times equal, the comparisons below would pass even if the step had
    // changed nothing.
    EXPECT_NE(next, first);
    EXPECT_DOUBLE_EQ(value_sum(volume), next);
    EXPECT_DOUBLE_EQ(value_sum(iso), next);
    EXPECT_EQ(volume->modelData.grids.size(), 7u);
    EXPECT_EQ(iso->volumeSource.commonIndex, at(1, 1));
    EXPECT_EQ(iso->isoParam.isoValue, 250);  // its settings stay
    EXPECT_EQ(lines->componentIndices[0], at(5, 1));
    EXPECT_EQ(lines->componentIndices[1], at(6, 1));
    EXPECT_EQ(lines->componentIndices[2], at(1, 1));
    // The sum is made unsigned before it is widened to 64 bits, so a negative int sum would not
    // fill the upper half with ones.
    EXPECT_EQ(lines->id, std::uint64_t(unsigned(at(5, 1) + at(6, 1) + at(1, 1))));
    mGraphicComponent::dimension = saved;
}
