/*
 * Runs a model layer on the GrADS sample dataset, from the creation of sub-layers to steps in time
 * and level. The fixture reads the dataset, pairs its wind components, completes it and opens the
 * layer; each test then builds common indices with index, creates sub-layers and compares their
 * ids and grid values. Ids show which field a sub-layer stands for, and the values show that its
 * data really changed with it. Steps are tried on sub-layers that were selected first.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "data/read_grads.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "model_layer_fixture.h"

namespace {

class GradsModel : public ModelLayerFixture {
  protected:
    void SetUp() override {
        ModelLayerFixture::SetUp();
        UniversalModel model;
        // A fatal failure here keeps the test body from running, so the tests can use layer
        // without a null check.
        ASSERT_EQ(read_grads(kGradsSample, model, true), 0);
        // Pairing comes before completion, so that the derived fields and bit counts take its
        // outcome into account.
        ASSERT_TRUE(pair_named_wind_components(model));
        complete_model(model);
        layer.reset(new mGraphicLayerUniversalModel(kGradsSample, model));
    }
    // Finds the level by its pressure and gives -1 if the element or level is absent. The time is
    // a position and is not checked: it must lie within the element's times.
    int index(int element, int time, int level_value) {
        UniversalModel& m = layer->model;
        const tagUniversalModelElement* e = m.FindModelElement(element, 100);
        if (!e) return -1;
        const tagUniversalModelTemporalData& t = e->times[time];
        for (size_t k = 0; k < t.levels.size(); ++k)
            if (t.levels[k] == level_value) return m.MakeCommonIndex(element, 100, time, int(k));
        return -1;
    }
    // Works for contour sub-layers only; a wind sub-layer is a mGraphicLayerStream and its cast
    // would give null. Call it again after a step instead of keeping the reference.
    const micaps_data4& grid_of(int position) {
        return dynamic_cast<mGraphicLayerGrid*>(layer->layers->graphics_layers[position].layer)
            ->grid;
    }
    // Value at column i, row j counted from the south (GrADS x, y from 1).
    static double at(const micaps_data4& g, int x, int y) {
        // Handles either row order: with 46 rows, y = 30 is row 29 when the grid starts in the
        // south and row 16 when it starts in the north.
        int row = g.lat_step > 0 ? y - 1 : g.ny - y;
        return g.gridPtr()[row * g.nx + (x - 1)];
    }
    std::unique_ptr<mGraphicLayerUniversalModel> layer;
};

// Values from grads -blc ('set lev', 'set t', 'set x', 'set y', 'd z' / 'd u' / 'd v').
TEST_F(GradsModel, HeightContourAndWindSubLayersHoldTheDatasetsValues) {
    int z500 = index(1, 0, 500), wind500 = index(11, 0, 500);
    ASSERT_GE(z500, 0);
    ASSERT_GE(wind500, 0);
    ASSERT_TRUE(layer->CreateGraphicsLayer(z500, no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateGraphicsLayer(wind500, no_oa(), isoline_analysis_param()));
    ASSERT_EQ(layer->layers->layer_count(), 2);
    EXPECT_EQ(layer->layers->graphics_layers[0].layer_type, 4);
    EXPECT_EQ(layer->layers->graphics_layers[1].layer_type, 11);
    EXPECT_EQ(id_at(*layer, 0), z500);
    EXPECT_EQ(id_at(*layer, 1), wind500);

    const micaps_data4& z = grid_of(0);
    EXPECT_NEAR(at(z, 1, 1), 5134.82, 0.01);
    EXPECT_NEAR(at(z, 10, 30), 5767.44, 0.01);
    EXPECT_FALSE(dynamic_cast<mGraphicLayerGrid*>(layer->layers->graphics_layers[0].layer)
                     ->contours.empty());

    const micaps_data11& w =
        dynamic_cast<mGraphicLayerStream*>(layer->layers->graphics_layers[1].layer)->wind;
    // The wind is indexed directly below, without at. Row 29 and column 9 are x = 10, y = 30 only
    // if the rows run from the south, so that is made sure of first.
    ASSERT_GT(w.lat_step, 0);
    EXPECT_NEAR(w.lat_start, -90, 1e-9);
    EXPECT_NEAR(w.gridPtrU()[29 * w.nx + 9], 21.7949, 1e-3);
    EXPECT_NEAR(w.gridPtrV()[29 * w.nx + 9], 5.32638, 1e-4);
}

TEST_F(GradsModel, TimeStepsMoveSelectedSubLayersByWholeDaysOnly) {
    int z500 = index(1, 0, 500);
    ASSERT_TRUE(layer->CreateGraphicsLayer(z500, no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(11, 0, 500), no_oa(), isoline_analysis_param()));
    select(*layer, 0);
    select(*layer, 1);

    // The call returns true although nothing moves, so the id has to tell whether a step took
    // place.
    EXPECT_TRUE(layer->NavigateInTime(true, 6));  // no time 6 hours on
    EXPECT_EQ(id_at(*layer, 0), z500);

    // The stored times are a day apart, so 24 hours lead from position 0 to position 1, for both
    // selected sub-layers.
    EXPECT_TRUE(layer->NavigateInTime(true, 24));
    EXPECT_EQ(id_at(*layer, 0), index(1, 1, 500));
    EXPECT_EQ(id_at(*layer, 1), index(11, 1, 500));
    EXPECT_EQ(layer->layers->graphics_layers[1].layer_type, 11);
    EXPECT_NEAR(at(grid_of(0), 10, 30), 5709.64, 0.01);
    // The moved contour entry names the field it shows now.
    auto* moved = dynamic_cast<mGraphicLayerGrid*>(layer->layers->graphics_layers[0].layer);
    ASSERT_EQ(moved->contours.size(), 1u);
    EXPECT_EQ(moved->contours[0].contour_kind, index(1, 1, 500));

    // With 0 hours a step goes to the next stored time whatever the distance: three steps lead
    // from position 1 to 4, the last one.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(layer->NavigateInTime(true, 0));
    EXPECT_EQ(id_at(*layer, 0), index(1, 4, 500));
    EXPECT_TRUE(layer->NavigateInTime(true, 0));  // last time: no wrap
    EXPECT_EQ(id_at(*layer, 0), index(1, 4, 500));
    EXPECT_TRUE(layer->NavigateInTime(false, 24));
    EXPECT_EQ(id_at(*layer, 0), index(1, 3, 500));
}

TEST_F(GradsModel, LevelStepsGoToTheNeighbouringPressures) {
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(1, 0, 500), no_oa(), isoline_analysis_param()));
    select(*layer, 0);
    EXPECT_TRUE(layer->NavigateInLevel(false));  // down: higher pressure
    EXPECT_EQ(id_at(*layer, 0), index(1, 0, 700));
    EXPECT_NEAR(at(grid_of(0), 10, 30), 3141.01, 0.01);
    EXPECT_TRUE(layer->NavigateInLevel(true));
    // The first step up returns from 700 to 500 hPa, the second reaches 300.
    EXPECT_TRUE(layer->NavigateInLevel(true));
    EXPECT_EQ(id_at(*layer, 0), index(1, 0, 300));
    EXPECT_TRUE(layer->NavigateInLevel(true));
    // Two steps lead from 300 to 100 hPa, as one more level lies between them.
    EXPECT_TRUE(layer->NavigateInLevel(true));
    EXPECT_EQ(id_at(*layer, 0), index(1, 0, 100));
    EXPECT_TRUE(layer->NavigateInLevel(true));  // the top: unchanged
    EXPECT_EQ(id_at(*layer, 0), index(1, 0, 100));
}

TEST_F(GradsModel, TheSameFieldCreatedTwiceReplacesItselfKeepingItsSettings) {
    int z500 = index(1, 0, 500), t850 = index(1, 0, 850);
    ASSERT_TRUE(layer->CreateGraphicsLayer(z500, no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateGraphicsLayer(t850, no_oa(), isoline_analysis_param()));
    auto* first = dynamic_cast<mGraphicLayerContour*>(layer->layers->graphics_layers[0].layer);
    tagGraphicContourParam p = first->contours[0].param;
    p.line_width = 3;
    p.shade_scheme = 2;
    // Settings are addressed by the field's common index, the same number that serves as the
    // sub-layer's id.
    first->set_contour_param(z500, p);
    ASSERT_TRUE(layer->CreateGraphicsLayer(z500, no_oa(), isoline_analysis_param()));
    // Still two sub-layers, with the new one in the old one's position, so the drawing order is
    // kept.
    ASSERT_EQ(layer->layers->layer_count(), 2);
    EXPECT_EQ(id_at(*layer, 0), z500);
    auto* again = dynamic_cast<mGraphicLayerContour*>(layer->layers->graphics_layers[0].layer);
    // Only the addresses are compared; first must not be dereferenced once its sub-layer has been
    // replaced.
    EXPECT_NE(again, first);
    ASSERT_EQ(again->contours.size(), 1u);
    EXPECT_EQ(again->contours[0].param.line_width, 3);
    EXPECT_EQ(again->contours[0].param.shade_scheme, 2);
}

TEST_F(GradsModel, FieldsDroppedFromTheBoundedStoreAreReadAgain) {
    // The limit is static and shared by all model layers, so its value is kept and put back at the
    // end.
    const size_t limit = mGraphicLayerModelBase::fetched_bytes_limit;
    // 72 x 46 doubles are 26496 bytes, so a second field of this size cannot stay in the store
    // beside the first.
    mGraphicLayerModelBase::fetched_bytes_limit = 72 * 46 * sizeof(double);  // one field
    int z500 = index(1, 0, 500);
    ASSERT_TRUE(layer->CreateGraphicsLayer(z500, no_oa(), isoline_analysis_param()));
    // Wind needs u and v at once: the copy of u outlives its place in the store.
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(11, 0, 500), no_oa(), isoline_analysis_param()));
    const micaps_data11& w =
        dynamic_cast<mGraphicLayerStream*>(layer->layers->graphics_layers[1].layer)->wind;
    EXPECT_NEAR(w.gridPtrU()[29 * w.nx + 9], 21.7949, 1e-3);
    EXPECT_NEAR(w.gridPtrV()[29 * w.nx + 9], 5.32638, 1e-4);
    select(*layer, 0);
    // Goes to the last time and back. The store holds one field at a time, so the field of time 0
    // has to be read again, and its value must equal the one first read.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(layer->NavigateInTime(true, 0));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(layer->NavigateInTime(false, 0));
    EXPECT_EQ(id_at(*layer, 0), z500);
    EXPECT_NEAR(at(grid_of(0), 10, 30), 5767.44, 0.01);
    EXPECT_LE(layer->fetched_bytes(), mGraphicLayerModelBase::fetched_bytes_limit);
    mGraphicLayerModelBase::fetched_bytes_limit = limit;
}

TEST_F(GradsModel, MissingFieldsAndElementsAreRefused) {
    // The shifted number is the index of no field in the dataset.
    EXPECT_FALSE(layer->CreateGraphicsLayer(index(1, 0, 500) + 100000000, no_oa(),
                                            isoline_analysis_param()));
    // MakeCommonIndex still gives a number for element 45, which the dataset lacks; the refusal
    // has to come from the creation.
    EXPECT_FALSE(layer->CreateGraphicsLayer(layer->model.MakeCommonIndex(45, 100, 0, 0), no_oa(),
                                            isoline_analysis_param()));
    // A refused creation must not leave an empty entry in the list.
    EXPECT_EQ(layer->layers->layer_count(), 0);
}

}  // namespace
