// City forecasts over the Lambert map of China and a typhoon with its forecast track and both
// wind circles in the flat view and on the globe, through the OpenGL 3 toolkit.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "data/micaps_station_files.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

// The canvas, the map view and the saved frame all take this one size. The pixel counts expected
// below depend on it, so a new size means new counts.
const int W = 1000, H = 750;

// A test calls view() first, which sets the projection and creates the map, and then frame(),
// which draws the layers over that map. Until view() has run, map is null.
class TrackLayerPicture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H)); }
    void view(GRAPHICS_DIMENSION d, float scale, float lon = 110, float lat = 35) {
        ASSERT_NO_FATAL_FAILURE(use_map_view(d, 1, W, H, lon, lat, scale));
        mGraphicComponent::apply_dynamic_content = true;
        // Each view starts again from scale 1, so a test that wants another scale has to set it
        // after this call.
        mGraphicComponent::scale = 1;
        map = new mGraphicMap(nullptr, 156);
    }
    // The map is deleted while the canvas is still open. If a test stops before view(), map is
    // still null and the delete does nothing.
    void TearDown() override {
        delete map;
        reset_component_view();
        close_layer_canvas(gl);
    }
    QImage frame(graphicsLayerManager& list) { return draw_layer_frame(map, list, W, H); }
    static micaps_data7 typhoon() {
        std::string path = ::testing::TempDir() + "typhoon_picture.txt";
        // The fifth number is the lead hour: three observed points at 0 and six forecasts from 12
        // to 120 make the 9 of the header. Only the observed points have wind radii. The stream is
        // a temporary that closes at the end of this statement, so the file is complete before it
        // is read.
        std::ofstream(path) << "diamond 7 typhoon\n"
                               "NEPARTAK 1601 1 9\n"
                               "16 7 5 8 0 138.0 14.0 990 18 300 100 0 0\n"
                               "16 7 6 8 0 134.5 17.5 960 33 350 150 0 0\n"
                               "16 7 7 8 0 130.0 20.0 920 52 400 200 0 0\n"
                               "16 7 7 8 12 128.5 21.5 930 45 0 0 0 0\n"
                               "16 7 7 8 24 126.5 23.0 940 42 0 0 0 0\n"
                               "16 7 7 8 48 122.5 24.5 960 30 0 0 0 0\n"
                               "16 7 7 8 72 119.5 26.0 985 20 0 0 0 0\n"
                               "16 7 7 8 96 117.5 28.5 1000 12 0 0 0 0\n"
                               "16 7 7 8 120 116.0 31.0 1002 9999 0 0 0 0\n";
        micaps_data7 d;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(read_datatype7(path.c_str(), d), 0);
        return d;
    }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(TrackLayerPicture, CityForecastsOverChina) {
    view(GRAPHICS_2D_PLANE, 0.15f);
    micaps_data8 d;
    ASSERT_EQ(
        read_datatype8((std::string(TALVIX_FIXTURE_DIR) + "/micaps/type8/15031220.024").c_str(), d),
        0);
    graphicsLayerManager list;
    mGraphicLayerCityforecast* layer = new mGraphicLayerCityforecast("city", d);
    list.add_graphic_layer(8, layer);
    QImage img = frame(list);
    gltest_save_png(img, "cityforecast_type8_china");
    EXPECT_EQ(layer->histogram.rebuild_count, 1);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xff, 0xff), 60), 500) << "temperatures and cloud";
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0xff), 40), 100) << "dots";
    // The counter runs on across frames, so the cost of one Draw is a difference. A limit of 12
    // for the whole map holds only if stations share draw calls instead of making their own.
    const unsigned long before = mgral_opengl3::drawCallCount();
    layer->Draw();
    EXPECT_LE(mgral_opengl3::drawCallCount() - before, 12u);
}

TEST_F(TrackLayerPicture, TyphoonWithForecastAndCirclesFlat) {
    view(GRAPHICS_2D_PLANE, 0.3f, 128, 20);
    graphicsLayerManager list;
    mGraphicLayerTyphoon* layer = new mGraphicLayerTyphoon("typhoon", typhoon());
    // The default flags leave out the forecast track and the circles, and the colour counts below
    // need both.
    layer->show_flags = 0xff;
    list.add_graphic_layer(7, layer);
    QImage img = frame(list);
    gltest_save_png(img, "typhoon_track_flat");
    EXPECT_GT(gltest_count_near(img, qRgb(0x98, 0x48, 0x07), 40), 300) << "first circles";
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0), 40), 200) << "second circles";
    EXPECT_GT(gltest_count_near(img, qRgb(0xfe, 0, 0xfe), 40), 30) << "class 5 forecast";
}

TEST_F(TrackLayerPicture, TyphoonOnTheGlobe) {
    view(GRAPHICS_3D_SPHERE, 0.15f);
    // Half angles of a 128 degree turn about y and a -22 degree turn about x. The four terms are
    // the product of those two quaternions with the scalar part last, about (-0.084, 0.882, 0.171,
    // 0.430), which has length 1.
    double a = 128 * M_PI / 360, b = -22 * M_PI / 360;
    float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                  float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
    float s[3] = {2.0f, 2.0f, 2.0f}, t[3] = {0, 0, 0};
    mgral::setupModelView3(q, s, t);
    // The toolkit and the component each hold a copy of the rotation and scale, so both are given
    // the same quaternion and the same factor of 2.
    std::copy(q, q + 4, mGraphicComponent::quaterion);
    mGraphicComponent::scale = 2.0f;
    graphicsLayerManager list;
    mGraphicLayerTyphoon* layer = new mGraphicLayerTyphoon("typhoon", typhoon());
    layer->show_flags = 0xff;
    list.add_graphic_layer(7, layer);
    QImage img = frame(list);
    gltest_save_png(img, "typhoon_track_globe");
    EXPECT_GT(gltest_count_near(img, qRgb(0x98, 0x48, 0x07), 40), 100) << "first circles";
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0), 40), 50) << "second circles";
}

}  // namespace
