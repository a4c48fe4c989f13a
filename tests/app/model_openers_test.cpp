// Openers of gridded model datasets: GrADS, GRIB and NetCDF files become model
// layers with a first sub-layer; damaged files make none.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "map/core/mMapProjection.h"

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
