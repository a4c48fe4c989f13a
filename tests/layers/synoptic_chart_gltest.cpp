// Real type-14 charts drawn over the base map of China through the OpenGL 3
// toolkit, in the flat map and on the globe.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

const int W = 1000, H = 750;

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/" + name;
}

// Each parameter is the name of a chart file. The GL context lives for the whole test, while the
// map and the projections are made anew by view for each dimension.
class SynopticChartPicture : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H));
        // These two are static, so contours made by an earlier test would otherwise influence the
        // colours counted here.
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
    }
    void TearDown() override {
        // The map is deleted while the GL context is still open. After a complete run the pointer
        // is already null and this does nothing.
        delete map;
        reset_component_view();
        close_layer_canvas(gl);
    }
    void view(GRAPHICS_DIMENSION d) {
        ASSERT_NO_FATAL_FAILURE(
            use_map_view(d, 1, W, H, 110, 35, d == GRAPHICS_2D_PLANE ? 0.12f : 0.14f));
        mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
        if (d == GRAPHICS_2D_PLANE) {
            mGraphicComponent::scale = 1;
        } else {
            // 105 E, 35 N faces the camera.
            const float zoom = 1.8f;
            // The quaternion joins a turn of 105 degrees about y with one of -35 degrees about x,
            // the scalar part last. Quaternions take half angles, hence the division by 360 and
            // not 180.
            double a = 105 * M_PI / 360, b = -35 * M_PI / 360;
            float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                          float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
            float s[3] = {zoom, zoom, zoom}, t[3] = {0, 0, 0};
            // The rotation and the zoom are stored for the components and also passed to the
            // toolkit; the two must agree.
            std::copy(q, q + 4, mGraphicComponent::quaterion);
            mGraphicComponent::scale = zoom;
            mgral::setupModelView3(q, s, t);
        }
        map = new mGraphicMap(nullptr, 156);
    }
    QImage frame(graphicsLayerManager& list) { return draw_layer_frame(map, list, W, H, true); }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_P(SynopticChartPicture, OverChinaFlatAndOnTheGlobe) {
    micaps_data14 record;
    ASSERT_EQ(read_datatype14(fixture(GetParam()).c_str(), record), 0);
    for (GRAPHICS_DIMENSION d : {GRAPHICS_2D_PLANE, GRAPHICS_3D_SPHERE}) {
        view(d);
        graphicsLayerManager list;
        testing::internal::CaptureStderr();
        list.add_graphic_layer(14, new mGraphicSynopticChart(fixture(GetParam()).c_str(), record));
        testing::internal::GetCapturedStderr();
        QImage img = frame(list);
        std::string name = std::string("synoptic_chart_") + GetParam();
        // Dots become underscores so that 14110508.000 does not look like a name with an extension
        // of its own.
        for (char& c : name)
            if (c == '.') c = '_';
        // The picture is saved before its colours are counted, so it is there to look at when the
        // count fails.
        gltest_save_png(img, name + (d == GRAPHICS_2D_PLANE ? "_flat" : "_globe"));
        // Isolines in the chart's contour colour, fronts in blue or red.
        EXPECT_GT(gltest_count_near(img, qRgb(0, 0xb0, 0x50), 60) +
                      gltest_count_near(img, qRgb(0xff, 0, 0), 60) +
                      gltest_count_near(img, qRgb(0, 0, 0xff), 60),
                  1500)
            << GetParam() << " " << d;
        delete map;
        // With the pointer at null, TearDown does not delete the map twice. The handles are
        // released and set to -1 before the next pass makes new projections.
        map = nullptr;
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = hMP3d = -1;
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, SynopticChartPicture,
                         ::testing::Values("14110508.000", "rr041508.024"));

}  // namespace
