// Real station files drawn over the Lambert base map of China through the
// OpenGL 3 toolkit: surface observations thinned, and 500 hPa upper-air
// observations with an analysed height contour.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "app/appGlobals.h"
#include "data/micaps_station_files.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

// Canvas, map view and grabbed frame all share this size.
const int W = 1000, H = 750;

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

// Each test gets a fresh canvas and base map, and builds its own layer list on top of them.
class StationLayerPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure inside a helper only leaves that helper; this wrapper makes SetUp stop
        // too, before a map is built without a canvas.
        ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H));
        ASSERT_NO_FATAL_FAILURE(use_map_view(GRAPHICS_2D_PLANE, 1, W, H, 110, 35, 0.15f));
        // Thinning and scale are static and other tests change them, so both are set here rather
        // than assumed.
        mGraphicComponent::apply_dynamic_content = true;
        mGraphicComponent::scale = 1;
        // The contour colour counters are shared by all contour layers; resetting them makes the
        // colours independent of which tests ran before.
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        map = new mGraphicMap(nullptr, 156);
    }
    void TearDown() override {
        // Released in reverse order of creation, while the canvas is still open. If SetUp stopped
        // early the pointer is still null and the delete does nothing.
        delete map;
        close_layer_canvas(gl);
    }
    QImage frame(graphicsLayerManager& list) { return draw_layer_frame(map, list, W, H); }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(StationLayerPicture, SurfaceObservationsThinnedOverChina) {
    micaps_data1 d;
    ASSERT_EQ(read_datatype1(fixture("type1/15031214.000").c_str(), d), 0);
    graphicsLayerManager list;
    mGraphicLayerSurface* layer = new mGraphicLayerSurface("surface", d);
    list.add_graphic_layer(1, layer);
    QImage img = frame(list);
    gltest_save_png(img, "surface_layer_type1_thinned_china");
    EXPECT_EQ(layer->histogram.rebuild_count, 1);
    // The cell table itself did the thinning, not the on-screen spreading used when no table can
    // be made.
    EXPECT_FALSE(layer->histogram.fallback);
    // Each check counts pixels within a tolerance of one element's colour and asks only for a
    // minimum, so small rendering differences do not fail it.
    EXPECT_GT(gltest_count_near(img, qRgb(0x98, 0x48, 0x07), 50), 300) << "barbs";
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0), 60), 300) << "temperatures";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xff, 0xff), 60), 300) << "pressures";
    frame(list);
    EXPECT_EQ(layer->histogram.rebuild_count, 1) << "a second frame reuses the table";
    // Hundreds of station models in a handful of draws: triangles, lines, glyphs by colour.
    const unsigned long before = mgral_opengl3::drawCallCount();
    // The counter is a running total, so only the difference counts. Drawing the layer directly
    // keeps the base map's draws out of it.
    layer->Draw();
    EXPECT_LE(mgral_opengl3::drawCallCount() - before, 8u);
}

TEST_F(StationLayerPicture, UpperAirWithAnalysedHeightsOverChina) {
    micaps_data2 d;
    ASSERT_EQ(read_datatype2(fixture("type2/19082108.000").c_str(), d), 0);
    graphicsLayerManager list;
    mGraphicLayerUpperair* layer = new mGraphicLayerUpperair("upper", d);
    obj_analysis_param oa = {70, 150, 10, 60, 1, 3, 0, true};
    isoline_analysis_param ia;
    ia.by_range = true;
    ia.level_step = 4;
    ia.spline_isolines = true;
    // The analysis may print, so its output is captured. The result is asserted only after the
    // capture ends, since an early return would leave it open.
    testing::internal::CaptureStdout();
    bool made = layer->ComputeIsoline(1, oa, ia);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(made);
    // The settings are copied, changed and handed back under 1, the number given to
    // ComputeIsoline, although the entry sits at index 0 of the vector.
    tagGraphicContourParam p = layer->contours[0].param;
    p.color_index = -1;
    // Opaque dark blue, the colour counted below. Its green is 0 against 255 in the cyan station
    // heights, so with tolerances of 40 and 60 no pixel can count for both.
    p.color = 0xff0000c0u;
    layer->set_contour_param(1, p);
    layer->param.contour_selector = 0x2;
    list.add_graphic_layer(2, layer);
    QImage img = frame(list);
    gltest_save_png(img, "upperair_layer_type2_500hPa_heights_china");
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xc0), 40), 1500) << "height isolines";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xff, 0xff), 60), 200) << "station heights";
}

}  // namespace
