// Shapefile and KML overlays drawn by the OpenGL 3 backend over the shipped base map:
// the United States filled on the flat map and on the globe, the KML samples around
// their placemarks, and a square's hole left open in both. Pictures go to the test output.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mGraphicLayerGoogleKml.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"
#include "vector_fixture.h"

using namespace vector_fixture;

namespace {

// Window, projection and the pixels read back all use this size, so a projected position can be
// taken directly as a pixel of the picture.
constexpr int W = 1280;
constexpr int H = 720;

// Each test calls view() for the projection and base map, creates a layer on that map, and then
// judges the pixels of frame(). The fixture owns map and layer.
class VectorLayerGL : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H)); }
    void TearDown() override {
        // The layer was built with a pointer to the map and goes first, and both go while the
        // toolkit is still up. The dimension is static, so it is put back for the next test.
        // Without a context there are no GL errors to ask for.
        delete layer;
        delete map;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        if (gl) {
            EXPECT_EQ(gltest_drain_errors(), 0u) << "GL error left behind";
        }
    }
    // The projection is set before the map is created. The old pointer is simply overwritten, so a
    // test that changes the view deletes the old map beforehand.
    void view(GRAPHICS_DIMENSION d, int type, float lon, float lat, float scale) {
        ASSERT_NO_FATAL_FAILURE(use_map_view(d, type, W, H, lon, lat, scale));
        map = new mGraphicMap(nullptr, 0);
    }
    QImage frame() {
        mgral::preDraw();
        mgral::backgroundColor(0, 0, 0, 1);
        mgral::updateBackgroundColor();
        // The order decides what covers what: shaded base map, then the overlay, then the map's
        // own drawing on top. A test may draw without a layer.
        map->DrawShadeMap();
        if (layer) layer->Draw();
        map->Draw();
        mgral::postDraw();
        // All drawing has to be finished before the pixels are read.
        glFinish();
        return gltest_read_pixels(0, 0, W, H);
    }
    QRgb at(const QImage& img, float lon, float lat) {
        float x = 0, y = 0;
        // The position is cut to whole pixels and not checked against the edges, so the place
        // asked for must be in view.
        EXPECT_EQ(project_world2image(hMP, x, y, 1, lon, lat), 0);
        return img.pixel(int(x), int(y));
    }
    // Each channel may be off by 12. For the fill 0xBE4444 that accepts red from 178 to 202, and
    // green and blue from 56 to 80.
    static bool near(QRgb c, unsigned rgb, int tol = 12) {
        return std::abs(qRed(c) - int((rgb >> 16) & 0xFF)) <= tol &&
               std::abs(qGreen(c) - int((rgb >> 8) & 0xFF)) <= tol &&
               std::abs(qBlue(c) - int(rgb & 0xFF)) <= tol;
    }
    static int count(const QImage& img, unsigned rgb) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += near(img.pixel(x, y), rgb);
        return n;
    }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
    mGraphicLayerVectorOverlay* layer = nullptr;
};

// The layers' default fill colour without alpha.
const unsigned kFill = 0xBE4444;

TEST_F(VectorLayerGL, StatesOverTheUnitedStates) {
    if (access(kStates, R_OK) != 0) GTEST_SKIP() << "libncarg-data is not installed";
    view(GRAPHICS_2D_PLANE, 1, -97, 38, 0.09f);
    ASSERT_TRUE(map->ready());
    layer = new mGraphicLayerEsriShape(kStates, map);
    ASSERT_EQ(static_cast<mGraphicLayerEsriShape*>(layer)->shape_kind(), SHAPE_KIND_POLYGON);
    QImage img = frame();
    gltest_save_png(img, "shape_states_flat");
    EXPECT_TRUE(near(at(img, -98.5f, 38.5f), kFill));   // Kansas
    EXPECT_FALSE(near(at(img, -87.2f, 43.8f), kFill));  // Lake Michigan is no state
    // Pixel counts are lower limits and not exact numbers, because lines and edges are not
    // rasterised alike on every driver.
    EXPECT_GT(count(img, 0xFFC000), 500);               // the outlines
    EXPECT_GT(count(img, kFill), 30000);
}

TEST_F(VectorLayerGL, StatesOnTheGlobe) {
    if (access(kStates, R_OK) != 0) GTEST_SKIP() << "libncarg-data is not installed";
    view(GRAPHICS_3D_SPHERE, 1, -97, 38, 0.09f);
    // On the globe the picture also depends on the camera, so it is turned towards the same place
    // as the projection's centre before drawing.
    look_at_globe(-97, 38, 1.6f);
    layer = new mGraphicLayerEsriShape(kStates, map);
    QImage img = frame();
    gltest_save_png(img, "shape_states_globe");
    EXPECT_GT(count(img, kFill), 20000);
    EXPECT_GT(count(img, 0xFFC000), 1000);
}

TEST_F(VectorLayerGL, KmlSamplesAroundThePlacemarks) {
    std::string kml = kml_samples();
    if (kml.empty()) GTEST_SKIP() << "python3-fastkml is not installed";
    // The document is read once, and every layer below is built from these lines.
    micaps_map lines;
    testing::internal::CaptureStdout();
    ASSERT_EQ(read_googlekml(kml.c_str(), lines), 0);
    testing::internal::GetCapturedStdout();
    // The three groups of placemarks: the campus, the Grand Canyon, the Pentagon.
    struct Place {
        const char* name;
        float lon, lat, scale;
        // The least number of outline and fill pixels expected at that scale.
        int outline, fill;
    } places[] = {{"kml_samples_campus", -122.0845f, 37.4220f, 2500, 800, 20000},
                  {"kml_samples_canyon", -112.29f, 36.12f, 40, 50, 50},
                  {"kml_samples_pentagon", -77.0565f, 38.8708f, 1500, 300, 10000}};
    for (const Place& p : places) {
        // Layer before map, as in TearDown. Clearing the pointer keeps a deleted layer from being
        // drawn or deleted again if the new one is never made.
        delete layer;
        layer = nullptr;
        delete map;
        view(GRAPHICS_2D_PLANE, 1, p.lon, p.lat, p.scale);
        layer = new mGraphicLayerGoogleKml(kml.c_str(), lines, map);
        QImage img = frame();
        gltest_save_png(img, p.name);
        EXPECT_GT(count(img, 0xFF0000), p.outline) << p.name;
        EXPECT_GT(count(img, kFill), p.fill) << p.name;
        if (p.scale == 1500) {
            // The Pentagon's courtyard is its hole: the middle stays unfilled.
            EXPECT_FALSE(near(at(img, -77.0559f, 38.8709f), kFill));
        }
    }
}

TEST_F(VectorLayerGL, SquareHoleStaysOpenFlatAndOnTheGlobe) {
    // 40 x 40 degrees about the equator with a 20 x 20 hole: a quarter of the fill is gone.
    std::string holed =
        write_shp("holed_gl", SHPT_POLYGON,
                  {{SHPT_POLYGON, {ring(-30, -20, 10, 20, true), ring(-20, -10, 0, 10, false)}}});
    std::string solid =
        write_shp("solid_gl", SHPT_POLYGON, {{SHPT_POLYGON, {ring(-30, -20, 10, 20, true)}}});
    for (int k = 0; k < 2; ++k) {
        // Index 0 is the square with the hole and 1 the solid one. Both are drawn in the same
        // view, so the scale and the globe's distortion largely cancel in the ratio.
        int filled[2] = {0, 0};
        for (int h = 0; h < 2; ++h) {
            delete layer;
            layer = nullptr;
            delete map;
            GRAPHICS_DIMENSION d = k == 0 ? GRAPHICS_2D_PLANE : GRAPHICS_3D_SPHERE;
            view(d, 1, -10, 0, 0.1f);
            if (k == 1) look_at_globe(-10, 0, 1.0f);
            layer = new mGraphicLayerEsriShape((h ? solid : holed).c_str(), map);
            QImage img = frame();
            if (h == 0) gltest_save_png(img, k == 0 ? "shape_hole_flat" : "shape_hole_globe");
            filled[h] = count(img, kFill);
            if (k == 0 && h == 0) {
                EXPECT_FALSE(near(at(img, -15, 5), kFill));  // in the hole
                EXPECT_TRUE(near(at(img, -25, 15), kFill));  // between the rings
            }
        }
        // The solid square is the divisor, so it must be clearly visible before a share means
        // anything.
        ASSERT_GT(filled[1], 5000);
        double share = double(filled[0]) / filled[1];
        // 1600 square degrees less 400 leave a share of 0.75. The margin of 0.07 either way allows
        // for outlines drawn over the fill and for the globe, which shows its middle larger than
        // its edges.
        EXPECT_GT(share, 0.68) << (k ? "globe" : "flat");
        EXPECT_LT(share, 0.82) << (k ? "globe" : "flat");
    }
}

}  // namespace
