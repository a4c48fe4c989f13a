// The overlays drawn by the OpenGL 3 backend over the shipped map files: China
// with its cities, scale bar, graticule numbers and the South China Sea inset,
// and the same labels on the globe. The pictures go to the test output folder.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>

#include "map/core/mMapCities.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;

class MapOverlaysGL : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H)); }
    void TearDown() override {
        delete map;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
        if (gl) {
            EXPECT_EQ(gltest_drain_errors(), 0u) << "GL error left behind";
        }
    }
    void view(GRAPHICS_DIMENSION d, float scale) {
        ASSERT_NO_FATAL_FAILURE(use_map_view(d, 1, W, H, 110, 35, scale));
    }
    void make() {
        map = new mGraphicMap(nullptr, 156);
        ASSERT_TRUE(map->ready());
        tagGraphicMapParam p = map->get_map_graph_param();
        p.ShowCity = p.ShowScale = p.ShowLonLatGrid = p.ShowChinaSouthSea = true;
        map->set_map_graph_param(p);
    }
    QImage frame() {
        mgral::backgroundColor(0, 0, 0, 1);
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        map->Draw();
        glFinish();
        return gltest_read_pixels(0, 0, W, H);
    }
    static bool near(QRgb c, unsigned argb, int tol = 12) {
        return std::abs(qRed(c) - int((argb >> 16) & 0xFF)) <= tol &&
               std::abs(qGreen(c) - int((argb >> 8) & 0xFF)) <= tol &&
               std::abs(qBlue(c) - int(argb & 0xFF)) <= tol;
    }
    static int count(const QImage& img, unsigned argb, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x)
                n += near(img.pixel(x, y), argb);
        return n;
    }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(MapOverlaysGL, ChinaWithCitiesAndScaleBar) {
    view(GRAPHICS_2D_PLANE, 0.14f);
    make();
    QImage img = frame();
    gltest_save_png(img, "map_overlays_china");
    const tagMapColor& c = *map->GetCurrentMapColor();

    // The bar: filled in LandFill, its right end 60 px from the right edge,
    // above the inset at the lower right.
    int top = H - 66 - map->inset_height;
    EXPECT_GT(map->inset_height, 50);
    EXPECT_GT(map->scale_bar_length, 100000);
    EXPECT_GT(count(img, c.LandFill, W - 100, top + 1, W - 62, top + 5), 100);
    // Beijing's label to the right of the city, in the City colour.
    float x, y;
    ASSERT_EQ(project_world2image(hMP, x, y, 1, 116.3883f, 39.9289f), 0);
    EXPECT_GT(count(img, c.City, int(x) - 4, int(y) - 20, int(x) + 60, int(y) + 20), 30);
    // The inset: its ocean box with land lines in the lower right corner.
    int insetOcean = count(img, c.Ocean, W - map->inset_width, H - map->inset_height, W - 2, H - 2);
    EXPECT_GT(insetOcean, map->inset_width * map->inset_height / 3);
    EXPECT_LT(insetOcean, map->inset_width * map->inset_height);
}

// Modern: the inset's land filled, the bar in the land colour with a black label.
TEST_F(MapOverlaysGL, ModernInset) {
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    view(GRAPHICS_2D_PLANE, 0.14f);
    make();
    QImage img = frame();
    gltest_save_png(img, "map_overlays_china_modern");
    const tagMapColor& c = *map->GetCurrentMapColor();
    int x0 = W - 1 - map->inset_width, y0 = H - 1 - map->inset_height;
    int land = count(img, c.LandFill, x0, y0, W - 1, H - 1);
    int sea = count(img, c.Ocean, x0, y0, W - 1, H - 1);
    EXPECT_GT(land, 300);
    EXPECT_GT(sea, land);
}

TEST_F(MapOverlaysGL, GlobeWithCitiesAndNumbers) {
    view(GRAPHICS_3D_SPHERE, 0.14f);
    make();
    double a = 105 * M_PI / 360, b = -35 * M_PI / 360;
    float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                  float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
    float s[3] = {1.8f, 1.8f, 1.8f}, t[3] = {0, 0, 0};
    mgral::setupModelView3(q, s, t);
    // The canvas keeps the view's rotation and zoom here too.
    float savedQ[4];
    std::copy(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, savedQ);
    std::copy(q, q + 4, mGraphicComponent::quaterion);
    mGraphicComponent::scale = 1.8f;
    QImage img = frame();
    gltest_save_png(img, "map_overlays_globe");
    const tagMapColor& c = *map->GetCurrentMapColor();
    EXPECT_GT(count(img, c.City, 0, 0, W, H), 300);
    // The bar's outline at the lower right, in front of the globe.
    int lit = 0;
    for (int y = H - 70; y < H - 58; ++y)
        for (int x = W - 200; x < W - 58; ++x) lit += !near(img.pixel(x, y), 0xFF000000, 40);
    EXPECT_GT(lit, 100);
    // The centre of the view picks the point the camera looks at.
    float lon = 0, lat = 0;
    ASSERT_TRUE(map->device_to_world(W / 2, H / 2, &lon, &lat));
    EXPECT_NEAR(lon, 105, 0.5);
    EXPECT_NEAR(lat, 35, 0.5);
    EXPECT_GT(map->scale_bar_length, 10000);
    mGraphicComponent::scale = 1.0f;
    std::copy(savedQ, savedQ + 4, mGraphicComponent::quaterion);
}

}  // namespace
