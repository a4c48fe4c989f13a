/*
 * Saves a model layer with several kinds of sub-layer as text, restores it, and steps such
 * sub-layers through times and levels while checking their indices, data and settings. A fake 3D
 * sub-layer, registered for the type codes 120, 121 and 123, records what the layer hands it, so
 * no real volume drawing is needed. The fixture registers it and reads the GrADS sample into a
 * shared model before each test, and takes the registration back afterwards. Two tests start from
 * the same saved text of five sub-layers: one restores it as it is, the other after one field has
 * been made unknown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "data/read_grads.h"
#include "layers/images/mGraphicLayerNephogram.h"
#include "layers/model/mModelSubLayer.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "model_layer_fixture.h"

namespace {

// A 3D sub-layer that keeps one number as its settings.
class FakeVolume : public mGraphicLayer, public mModelSubLayer {
  public:
    explicit FakeVolume(const char* name) : mGraphicLayer(name) {}
    void Draw() override {}
    void OnProjChange() override {}
    // Keeps three indices whatever the count: a single index 8 is stored as 8, 0, 0, so nothing
    // remains of an earlier source. Indices past the third are ignored.
    void set_field_source(const int* indices, int count, int level_type) override {
        for (int i = 0; i < 3; ++i) source[i] = i < count ? indices[i] : 0;
        this->level_type = level_type;
    }
    // Fills three entries even for a volume with one field, so the caller's array must have room
    // for three.
    int field_source(int* indices) const override {
        for (int i = 0; i < 3; ++i) indices[i] = source[i];
        return 3;
    }
    // Records the day and the number of grids, one for each level, so a test can tell which time
    // was handed over and whether it was whole.
    void setVolumeData(const tagUniversalModelTemporalData& time) override {
        day = time.day, levels = int(time.grids.size());
    }
    void setVectorFieldData(const tagUniversalModelTemporalData& u,
                            const tagUniversalModelTemporalData&,
                            const tagUniversalModelTemporalData& w) override {
        // Puts the days of two components into one number: day 3 for both gives 303, while a w
        // left at day 2 would give 203.
        day = u.day + 100 * w.day, levels = int(u.grids.size());
    }
    // Reads back what write_session_blocks wrote: the word, the setting and the type, then a
    // second line of sources for type 123. Any other word or a short line is refused, which shows
    // up when the blocks get out of step.
    bool read_settings_block(std::istream& in) override {
        std::string word;
        int kind = 0;
        if (!(in >> word >> setting >> kind) || word != "Fake") return false;
        if (kind == 123 && !(in >> source[0] >> source[1] >> source[2] >> level_type)) return false;
        return true;
    }
    // Must match read_settings_block field by field. The type is written too, because the reader
    // has no other way to know whether a line of sources follows.
    void write_session_blocks(std::ostream& out, int type) const override {
        out << "Fake " << setting << " " << type << "\n";
        if (type == 123)
            out << source[0] << ' ' << source[1] << ' ' << source[2] << ' ' << level_type << "\n";
    }
    // The setting stands for the user's choices and has to survive saving and stepping; the
    // sources are expected to change with the time.
    int setting = 0, source[3] = {0, 0, 0}, level_type = 0;
    int day = 0, levels = 0;  // of the data last handed over
};

mGraphicLayer* make_fake(const char* name) { return new FakeVolume(name); }

class ModelSession : public ModelLayerFixture {
  protected:
    void SetUp() override {
        ModelLayerFixture::SetUp();
        // The makers have to be in place before a test creates or restores a volume or flow
        // sub-layer.
        for (int code : {120, 121, 123}) register_model_sublayer_maker(code, make_fake);
        ASSERT_EQ(read_grads(kGradsSample, model, true), 0);
        pair_named_wind_components(model);
        complete_model(model);
    }
    void TearDown() override {
        // The registration is not tied to the test object, so it is cleared here to keep the fake
        // out of later tests.
        for (int code : {120, 121, 123}) register_model_sublayer_maker(code, nullptr);
        ModelLayerFixture::TearDown();
    }
    // Gives -1 for a missing level, but the element itself must be in the sample, since the
    // pointer is used unchecked.
    int index(int element, int level_value) {
        const tagUniversalModelElement* e = model.FindModelElement(element, 100);
        for (size_t k = 0; k < e->times[0].levels.size(); ++k)
            if (e->times[0].levels[k] == level_value)
                return model.MakeCommonIndex(element, 100, 0, int(k));
        return -1;
    }
    // The sub-layer at a position as the wanted class, or null when it is of another class.
    template <class T>
    static T* sub(mGraphicLayerUniversalModel& l, int position) {
        return dynamic_cast<T*>(l.layers->graphics_layers[position].layer);
    }
    // Contour, wind, raster, volume and flow sub-layers with settings of their own.
    std::string saved_session() {
        // EXPECT is used in this function because ASSERT needs a function that returns void. The
        // positions set here, 0 to 4, are the ones the tests check after restoring.
        mGraphicLayerUniversalModel layer(kGradsSample, model);
        EXPECT_TRUE(layer.CreateGraphicsLayer(index(1, 500), no_oa(), isoline_analysis_param()));
        EXPECT_TRUE(layer.CreateGraphicsLayer(index(11, 500), no_oa(), isoline_analysis_param()));
        EXPECT_TRUE(layer.CreateNephogramLayer(index(1, 850)));
        EXPECT_TRUE(layer.CreateVolumeLayer(index(1, 500), 120));
        // The components in the order u, v, w; the height field serves as the third, as the sample
        // only has to supply grids.
        int flow[3] = {index(5, 500), index(6, 500), index(1, 500)};
        EXPECT_TRUE(layer.CreateFlowLayer(flow));
        EXPECT_EQ(layer.layers->layer_count(), 5);
        auto* grid = sub<mGraphicLayerContour>(layer, 0);
        // A copy is changed and given back through set_contour_param, which takes the field's
        // index as well.
        tagGraphicContourParam p = grid->contours[0].param;
        p.line_width = 4;
        grid->set_contour_param(index(1, 500), p);
        sub<mGraphicLayerStream>(layer, 1)->param.graphics_type = 1;
        sub<mGraphicLayerStream>(layer, 1)->param.skip = 3;
        // The settings differ from sub-layer to sub-layer, so one that ends up at the wrong
        // position is noticed. The hidden raster does the same for visibility.
        sub<mGraphicLayerNephogram>(layer, 2)->param =
            tagGraphicNephogramParam(PALETTE_THEME_VISIBILITY, 0);
        layer.layers->graphics_layers[2].visible = false;
        sub<FakeVolume>(layer, 3)->setting = 7;
        sub<FakeVolume>(layer, 4)->setting = 9;
        std::ostringstream out;
        out << layer;
        return out.str();
    }
    UniversalModel model;
};

TEST_F(ModelSession, SubLayersComeBackInOrderWithTheirSettingsAndVisibility) {
    std::string block = saved_session();
    mGraphicLayerUniversalModel restored(kGradsSample, model);
    std::istringstream in(block);
    // On failure the whole text is printed, which shows how far the reading got.
    ASSERT_TRUE(static_cast<bool>(in >> restored)) << block;
    ASSERT_EQ(restored.layers->layer_count(), 5);
    const int types[5] = {4, 11, 13, 120, 123};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(restored.layers->graphics_layers[i].layer_type, types[i]) << i;
    EXPECT_EQ(id_at(restored, 0), index(1, 500));
    EXPECT_EQ(sub<mGraphicLayerContour>(restored, 0)->contours[0].param.line_width, 4);
    EXPECT_EQ(sub<mGraphicLayerStream>(restored, 1)->param.graphics_type, 1);
    EXPECT_EQ(sub<mGraphicLayerStream>(restored, 1)->param.skip, 3);
    EXPECT_EQ(sub<mGraphicLayerNephogram>(restored, 2)->param.family, PALETTE_THEME_VISIBILITY);
    EXPECT_FALSE(restored.layers->graphics_layers[2].visible);
    EXPECT_TRUE(restored.layers->graphics_layers[1].visible);
    EXPECT_EQ(sub<FakeVolume>(restored, 3)->setting, 7);
    EXPECT_EQ(sub<FakeVolume>(restored, 4)->setting, 9);
    // The third flow index comes back through the second line of the fake's block, which exists
    // for type 123 alone.
    EXPECT_EQ(sub<FakeVolume>(restored, 4)->source[2], index(1, 500));
    // Written again, the block is the same.
    std::ostringstream again;
    again << restored;
    // Comparing the text also covers settings that have no check of their own above.
    EXPECT_EQ(again.str(), block);
}

TEST_F(ModelSession, AFieldGoneFromTheDatasetLeavesTheOthersTheirOwnSettings) {
    std::string block = saved_session();
    // The first saved field names an element the dataset no longer has.
    std::string first = std::to_string(index(1, 500));
    // The line breaks on both sides keep the search from matching digits within a longer number.
    // The volume sub-layer has the same index, but find returns the first match, the contour's.
    size_t at = block.find("\n" + first + "\n");
    ASSERT_NE(at, std::string::npos);
    // The offset of one keeps the leading line break. Element 45 is not in the sample, so the
    // index is well formed but leads to no field.
    block.replace(at + 1, first.size(), std::to_string(model.MakeCommonIndex(45, 100, 0, 0)));
    mGraphicLayerUniversalModel restored(kGradsSample, model);
    std::istringstream in(block);
    ASSERT_TRUE(static_cast<bool>(in >> restored));
    // The rest move up one place: winds 0, raster 1, volume 2. Their settings hold if those of the
    // dropped field were read past; otherwise each would take its neighbour's.
    ASSERT_EQ(restored.layers->layer_count(), 4);
    EXPECT_EQ(restored.layers->graphics_layers[0].layer_type, 11);
    EXPECT_EQ(sub<mGraphicLayerStream>(restored, 0)->param.skip, 3);
    EXPECT_FALSE(restored.layers->graphics_layers[1].visible);
    EXPECT_EQ(sub<FakeVolume>(restored, 2)->setting, 7);
}

TEST_F(ModelSession, FlowIdsEqualToAnotherFieldsIndexDoNotReplaceIt) {
    mGraphicLayerUniversalModel layer(kGradsSample, model);
    int flow[3] = {index(5, 500), index(6, 500), index(1, 500)};
    ASSERT_TRUE(layer.CreateFlowLayer(flow));
    // A flow sub-layer is identified by the sum of its three indices, and that sum can equal the
    // index of some ordinary field.
    int sum = flow[0] + flow[1] + flow[2];
    // Whatever field has that index as a contour sub-layer stands beside the flow lines.
    int element, lt, t, k;
    model.InterpretCommonIndex(sum, element, lt, t, k);
    // Whether the sum hits a field depends on the sample, so this part runs when it does. Two
    // sub-layers then show that neither took the other's place.
    if (model.FindGridField(sum) &&
        layer.CreateGraphicsLayer(sum, no_oa(), isoline_analysis_param())) {
        EXPECT_EQ(layer.layers->layer_count(), 2);
    }
    ASSERT_TRUE(layer.CreateGraphicsLayer(index(1, 500), no_oa(), isoline_analysis_param()));
    // The contour shares one of the flow's three indices, and the flow lines still keep position
    // 0.
    EXPECT_EQ(layer.layers->graphics_layers[0].layer_type, 123);
}

TEST_F(ModelSession, VolumeIsosurfaceAndFlowSubLayersStepInTimeKeepingTheirSettings) {
    mGraphicLayerUniversalModel layer(kGradsSample, model);
    ASSERT_TRUE(layer.CreateNephogramLayer(index(1, 500)));
    ASSERT_TRUE(layer.CreateVolumeLayer(index(1, 500), 120));
    ASSERT_TRUE(layer.CreateVolumeLayer(index(1, 500), 121));
    int flow[3] = {index(5, 500), index(6, 500), index(1, 500)};
    ASSERT_TRUE(layer.CreateFlowLayer(flow));
    ASSERT_TRUE(layer.CreateGraphicsLayer(index(1, 500), no_oa(), isoline_analysis_param()));
    // All five are selected, the raster too, so that its staying put below is not for want of
    // selection.
    for (int i = 0; i < 5; ++i) select(layer, i);
    // Kept from before the steps, to show later that the very same objects were moved in time and
    // not made anew.
    FakeVolume* subs[3] = {sub<FakeVolume>(layer, 1), sub<FakeVolume>(layer, 2),
                           sub<FakeVolume>(layer, 3)};
    for (int i = 0; i < 3; ++i) subs[i]->setting = 10 + i;
    ASSERT_EQ(subs[0]->day, 2);  // the dataset's days run 2 to 6 January 1987
    mGraphicLayer* image = layer.layers->graphics_layers[0].layer;
    // Index of the same element and level at time t: the index for the first time is taken apart
    // and rebuilt with only the time changed.
    auto at_time = [&](int element, int level_value, int t) {
        int e, lt, t0, k;
        model.InterpretCommonIndex(index(element, level_value), e, lt, t0, k);
        return model.MakeCommonIndex(e, lt, t, k);
    };
    auto expect_at = [&](int t, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(id_at(layer, 4), at_time(1, 500, t));  // the contour sub-layer
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(id_at(layer, i), at_time(1, 500, t)) << i;
            EXPECT_EQ(subs[i - 1]->source[0], at_time(1, 500, t)) << i;
            EXPECT_EQ(subs[i - 1]->day, 2 + t) << i;
            EXPECT_EQ(subs[i - 1]->levels, 7) << i;  // every level of the new time
        }
        const int moved[3] = {at_time(5, 500, t), at_time(6, 500, t), at_time(1, 500, t)};
        // The flow's identity moves along with its parts, being the sum of the three moved
        // indices.
        EXPECT_EQ(id_at(layer, 3), moved[0] + moved[1] + moved[2]);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(subs[2]->source[c], moved[c]) << c;
        EXPECT_EQ(subs[2]->day, (2 + t) * 101);
        EXPECT_EQ(subs[2]->level_type, 100);
    };
    // An hour count of 0 means the neighbouring time; a positive one asks for a time exactly that
    // far away. The times are a day apart, so 24 finds one and 6 does not, yet the call still
    // returns true.
    EXPECT_TRUE(layer.NavigateInTime(true, 0));
    expect_at(1, "next time");
    EXPECT_TRUE(layer.NavigateInTime(true, 24));
    expect_at(2, "a day on");
    EXPECT_TRUE(layer.NavigateInTime(true, 6));  // no time 6 hours on: nothing moves
    expect_at(2, "no time 6 hours on");
    EXPECT_TRUE(layer.NavigateInTime(false, 0));
    expect_at(1, "previous time");
    // The 3D sub-layers hold every level: a level step moves only the contour one.
    EXPECT_TRUE(layer.NavigateInLevel(true));
    EXPECT_NE(id_at(layer, 4), at_time(1, 500, 1));
    EXPECT_EQ(id_at(layer, 1), at_time(1, 500, 1));
    EXPECT_EQ(subs[0]->day, 3);
    // From time 1 three steps lead to time 4, whose day is 2 + 4 = 6.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(layer.NavigateInTime(true, 0));
    EXPECT_EQ(id_at(layer, 2), at_time(1, 500, 4));  // the last time: no wrap
    EXPECT_EQ(subs[1]->day, 6);
    // Stepped in place: the same layers with their settings, still selected; the image stays.
    EXPECT_EQ(layer.layers->graphics_layers[0].layer, image);
    // The raster was selected through all the steps and still shows its first time.
    EXPECT_EQ(id_at(layer, 0), index(1, 500));
    const int types[4] = {13, 120, 121, 123};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(layer.layers->graphics_layers[i].layer_type, types[i]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layer.layers->graphics_layers[i + 1].layer, subs[i]);
        EXPECT_EQ(subs[i]->setting, 10 + i);
        EXPECT_TRUE(layer.layers->graphics_layers[i + 1].selected);
    }
}

// A volume needs more than one level: a model with a single field is refused and leaves no
// sub-layer behind, while the sample with its seven levels is accepted by the same call.
TEST_F(ModelSession, VolumesNeedAFieldWithLevels) {
    UniversalModel single;
    micaps_data4 g;
    g.nx = g.ny = 2;
    g.lon_step = g.lat_step = 1;
    g.set_gridPtr(static_cast<double*>(std::calloc(4, sizeof(double))));
    single.AddGridField(1, "Z", "Z", 500, 100, "Isobaric", "hPa", 0, "", 2024, 1, 1, 0, 0, 0, g);
    // This model does not go through complete_model, so the bit counts are worked out here, after
    // the field is added and before MakeCommonIndex is called.
    single.FindCommonIndexBitCounts();
    mGraphicLayerUniversalModel layer("single", single);
    EXPECT_FALSE(layer.CreateVolumeLayer(layer.model.MakeCommonIndex(1, 100, 0, 0), 120));
    EXPECT_EQ(layer.layers->layer_count(), 0);
    mGraphicLayerUniversalModel grads(kGradsSample, model);
    EXPECT_TRUE(grads.CreateVolumeLayer(index(1, 500), 120));
}

}  // namespace
