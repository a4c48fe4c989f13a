// Openers of gridded model datasets: GrADS, GRIB and NetCDF files become model
// layers with a first sub-layer; damaged files make none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "map/core/mMapProjection.h"
#include "support/lambert_grib.h"

namespace {

const char* const kGrads = "/usr/share/doc/grads/examples/model.ctl";
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

class ModelOpeners : public testing::Test {
  protected:
    void SetUp() override { hMP = GetMP(5, 400, 300, 110, 0, 0.1f); }
    void TearDown() override {
        gl_man.remove_all_layers();
        ReleaseMP(hMP);
        hMP = -1;
    }
    bool open(const std::string& path) {
        testing::internal::CaptureStderr();
        bool ok = process_micaps_file(path.c_str(), true);
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    std::string messages;
};

TEST_F(ModelOpeners, DatasetsOpenAsModelLayersWithSubLayers) {
    struct Case {
        const char* path;
        int type;
        int first_sublayer_type;
        int sublayers;
    } cases[] = {{kGrads, 109, 4, 2}, {kGfs, 108, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gl_man.remove_all_layers();
        ASSERT_TRUE(open(c.path)) << messages;
        ASSERT_EQ(gl_man.layer_count(), 1);
        EXPECT_EQ(gl_man.get_layer_type(0), c.type);
        graphicsLayerManager* subs = gl_man.graphics_layers[0].layer->sub_layers();
        ASSERT_NE(subs, nullptr);
        ASSERT_EQ(subs->layer_count(), c.sublayers);
        EXPECT_EQ(subs->graphics_layers[0].layer_type, c.first_sublayer_type);
    }
    // GrADS: 500 hPa heights, then the 500 hPa wind.
    gl_man.remove_all_layers();
    ASSERT_TRUE(open(kGrads));
    EXPECT_EQ(gl_man.graphics_layers[0].layer->sub_layers()->graphics_layers[1].layer_type, 11);
}

// The message of an opened dataset says what its first sub-layer shows, as the layer manager
// names it; a Lambert file named by neither suffix nor header opens too.
TEST_F(ModelOpeners, OpenedDatasetNamesItsFirstSubLayer) {
    for (const std::string& path : {lambert_grib(testing::TempDir() + "lambert.grib2", 2),
                                    lambert_grib(testing::TempDir() + "lambert.000", 1)}) {
        SCOPED_TRACE(path);
        gl_man.remove_all_layers();
        testing::internal::CaptureStderr();
        const OpenedFile opened = open_data_file(path.c_str(), true);
        messages = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened.ok) << messages;
        graphicsLayerManager* subs = gl_man.graphics_layers[0].layer->sub_layers();
        ASSERT_NE(subs, nullptr);
        ASSERT_EQ(subs->layer_count(), 1);
        EXPECT_EQ(opened.description, subs->graphics_layers[0].layer->name());
        EXPECT_NE(opened.description.find("500hPa_t"), std::string::npos) << opened.description;
    }
}

// A file whose first word is "GRIB" is a GRIB file: its refusal is the GRIB readers' reason,
// not the fall-back chain's.
TEST_F(ModelOpeners, ARefusedGribFileGivesTheGribReadersReason) {
    const std::string path = testing::TempDir() + "reduced.000";
    ASSERT_EQ(
        std::system(
            ("cp /usr/share/eccodes/samples/reduced_gg_pl_32_grib2.tmpl '" + path + "'").c_str()),
        0);
    testing::internal::CaptureStderr();
    const OpenedFile opened = open_data_file(path.c_str(), true);
    messages = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(find_data_type(path.c_str()), 106);
    EXPECT_EQ(opened.reason.find("Invalid file header"), std::string::npos) << opened.reason;
    EXPECT_NE(opened.reason.find("reduced_gg"), std::string::npos) << opened.reason;
}

TEST_F(ModelOpeners, ATruncatedGribFileGivesAMessageAndNoLayer) {
    std::ifstream in(kGfs, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4000u);
    std::string path = testing::TempDir() + "cut.grib2";
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 3000);
    EXPECT_FALSE(open(path));
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_NE(messages.find("cut.grib2"), std::string::npos) << messages;
}

}  // namespace
