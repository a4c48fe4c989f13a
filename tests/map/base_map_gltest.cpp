// The base map drawn by the OpenGL 3 backend over the shipped map files: the
// flat Lambert chart of China in the three themes, the northern hemisphere in
// polar stereographic, and the globe. The pictures go to the test output folder.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "map/core/mMapCountries.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;

class BaseMapGL : public ::testing::Test {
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
    // The canvas's set-up of one view kind: projection handles and camera.
    void view(GRAPHICS_DIMENSION d, int type, float lon, float lat, float scale) {
        ASSERT_NO_FATAL_FAILURE(use_map_view(d, type, W, H, lon, lat, scale));
    }
    // One frame in the canvas's order of passes, multisampled like the canvas.
    QImage frame(float r = 0, float g = 0, float b = 0) {
        mgral::preDraw();
        mgral::backgroundColor(r, g, b, 1);
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        map->ApplyMask(false, false);
        map->Draw();
        mgral::postDraw();
        glFinish();
        return gltest_read_pixels(0, 0, W, H);
    }
    static int count(const QImage& img, unsigned argb, int tol = 10) {
        int n = 0, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                QRgb c = img.pixel(x, y);
                n += std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol &&
                     std::abs(qBlue(c) - b) <= tol;
            }
        return n;
    }
    static bool near(QRgb c, unsigned argb, int tol = 10) {
        return std::abs(qRed(c) - int((argb >> 16) & 0xFF)) <= tol &&
               std::abs(qGreen(c) - int((argb >> 8) & 0xFF)) <= tol &&
               std::abs(qBlue(c) - int(argb & 0xFF)) <= tol;
    }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(BaseMapGL, ChinaInTheThreeThemes) {
    view(GRAPHICS_2D_PLANE, 1, 110, 35, 0.14f);
    const char* names[3] = {"base_map_china_operation", "base_map_china_publish",
                            "base_map_china_modern"};
    for (int theme = 0; theme < 3; ++theme) {
        mGraphicComponent::theme = tagGraphicsTheme(theme);
        if (!map) {
            map = new mGraphicMap(nullptr, 156);
            ASSERT_TRUE(map->ready());
            tagGraphicMapParam p = map->get_map_graph_param();
            p.ShadeProvince = true;
            map->set_map_graph_param(p);
        }
        const tagMapColor& c = *map->GetCurrentMapColor();
        QImage img = frame();
        gltest_save_png(img, names[theme]);
        // The sea south of Japan is ocean; Mongolia is land not shaded by provinces.
        float x, y;
        ASSERT_EQ(project_world2image(hMP, x, y, 1, 135, 25), 0);
        EXPECT_TRUE(near(img.pixel(int(x), int(y)), c.Ocean)) << names[theme];
        ASSERT_EQ(project_world2image(hMP, x, y, 1, 103, 47), 0);
        EXPECT_TRUE(near(img.pixel(int(x), int(y)), theme == 2 ? c.LandFill : c.Ocean))
            << names[theme];
        EXPECT_GT(count(img, c.MyCountry), 500) << names[theme];
        EXPECT_GT(count(img, c.Grid), 500) << names[theme];
        if (theme == 0) {
            EXPECT_GT(count(img, c.Province), 2000);
        }
        if (theme == 2) {
            // Provinces shaded in their colours: most of China is neither ocean nor land colour.
            ASSERT_EQ(project_world2image(hMP, x, y, 1, 103, 30), 0);  // Sichuan
            QRgb s = img.pixel(int(x), int(y));
            EXPECT_FALSE(near(s, c.LandFill) || near(s, c.Ocean));
        }
    }
}

TEST_F(BaseMapGL, MaskKeepsALayerInsideTheCountry) {
    view(GRAPHICS_2D_PLANE, 1, 110, 35, 0.14f);
    mGraphicComponent::theme = GRAPHICS_THEME_PUBLISH;
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    tagGraphicMapParam p = map->get_map_graph_param();
    p.DrawInProvince = true;
    map->set_map_graph_param(p);
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    map->DrawShadeMap();
    // A layer covering the whole chart, drawn between the mask passes.
    map->ApplyMask(true, false);
    tag_mpoint quad[4] = {{0, 0, 0}, {W, 0, 0}, {W, H, 0}, {0, H, 0}};
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(7, quad, 4);
    map->ApplyMask(false, false);
    map->Draw();
    glFinish();
    QImage img = gltest_read_pixels(0, 0, W, H);
    gltest_save_png(img, "base_map_china_mask");
    const struct {
        float lon, lat;
        bool inside;
    } places[] = {{103, 30, true},  {88, 40, true},   {118, 28, true},
                  {103, 47, false}, {135, 25, false}, {78, 22, false}};
    for (const auto& c : places) {
        float x, y;
        ASSERT_EQ(project_world2image(hMP, x, y, 1, c.lon, c.lat), 0);
        int red = 0;  // of the 7 x 7 pixels around, lines drawn over the layer aside
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                red += near(img.pixel(int(x) + dx, int(y) + dy), 0xFFFF0000);
        if (c.inside) EXPECT_GT(red, 25) << c.lon << " " << c.lat;
        else EXPECT_EQ(red, 0) << c.lon << " " << c.lat;
    }
}

TEST_F(BaseMapGL, CountriesOfTheWorldInTheirColours) {
    view(GRAPHICS_2D_PLANE, 1, 110, 35, 0.14f);
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShadeWorldRegions = true;
    map->set_map_graph_param(p);
    QImage img = frame();
    gltest_save_png(img, "base_map_world_regions");
    const tagMapColor& c = *map->GetCurrentMapColor();
    // Mongolia and India are filled in their countries' colours.
    for (auto place : {std::make_pair(103.0f, 47.0f), std::make_pair(78.0f, 22.0f)}) {
        float x, y;
        ASSERT_EQ(project_world2image(hMP, x, y, 1, place.first, place.second), 0);
        int row = -1;
        for (int r = 0; r < MAP_COUNTRY_COUNT; ++r)
            if (mMapCountries[r].code == (place.first > 100 ? 496 : 356)) row = r;
        ASSERT_GE(row, 0);
        unsigned want = MCOLOR_SHADE_COUNTRY_MAP[mCountryColorIndices[row]];
        QRgb got = img.pixel(int(x), int(y));
        EXPECT_TRUE(near(got, want)) << place.first << ": " << std::hex << got << " not " << want;
        EXPECT_FALSE(near(got, c.LandFill));
    }
}

TEST_F(BaseMapGL, BoxLaysTheChartOnItsFloor) {
    view(GRAPHICS_3D_CUBE, 1, 110, 35, 0.14f);
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    // Looking down at the floor of the box, tilted back a little.
    double b = -30 * M_PI / 360;
    float q[4] = {float(std::sin(b)), 0, 0, float(std::cos(b))};
    float s[3] = {1.2f, 1.2f, 1.2f}, t[3] = {0, 0, 0};
    mgral::setupModelView3(q, s, t);
    QImage img = frame(0.05f, 0.05f, 0.1f);
    gltest_save_png(img, "base_map_box");
    const tagMapColor& c = *map->GetCurrentMapColor();
    EXPECT_GT(count(img, c.Ocean), 20000);
    EXPECT_GT(count(img, c.LandFill), 20000);
    // North up, east to the right: China in the middle, the sea east of it to the right.
    EXPECT_TRUE(near(img.pixel(W / 2 - 40, H / 2 - 40), c.LandFill));
    EXPECT_TRUE(near(img.pixel(W / 2 + 200, H / 2 + 100), c.Ocean));
}

TEST_F(BaseMapGL, NorthernHemisphereInPolarStereographic) {
    view(GRAPHICS_2D_PLANE, 3, 110, 70, 0.02f);
    mGraphicComponent::theme = GRAPHICS_THEME_PUBLISH;
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    QImage img = frame();
    gltest_save_png(img, "base_map_north_polar");
    const tagMapColor& c = *map->GetCurrentMapColor();
    EXPECT_GT(count(img, c.LandBorder), 5000);
    EXPECT_GT(count(img, c.Grid), 2000);
    // The pole is the centre: the meridians end on the circle of 80N around it.
    float x, y;
    ASSERT_EQ(project_world2image(hMP, x, y, 1, 110, 80), 0);
    EXPECT_NEAR(std::hypot(x - W / 2, y - H / 2), 1112 * 0.02f, 2);  // ~1112 km from the pole
    int drawn = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            drawn += !near(img.pixel(int(x) + dx, int(y) + dy), c.Ocean);
    EXPECT_GT(drawn, 3);
    EXPECT_TRUE(near(img.pixel(W / 2, H / 2), c.Ocean));
}

TEST_F(BaseMapGL, GlobeLooksAtChina) {
    view(GRAPHICS_3D_SPHERE, 1, 110, 35, 0.14f);
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShadeProvince = true;
    map->set_map_graph_param(p);
    look_at_globe(105, 35, 1.8f);
    QImage img = frame(0.05f, 0.05f, 0.1f);
    gltest_save_png(img, "base_map_globe");
    const tagMapColor& c = *map->GetCurrentMapColor();
    // China faces the camera: shaded provinces in the middle, land and ocean around, space at
    // the corner.
    EXPECT_TRUE(near(img.pixel(5, 5), 0xFF0D0D1A));
    EXPECT_GT(count(img, c.Ocean), 20000);
    EXPECT_GT(count(img, c.LandFill), 20000);
    QRgb centre = img.pixel(W / 2, H / 2);
    EXPECT_FALSE(near(centre, c.LandFill) || near(centre, c.Ocean)) << std::hex << centre;
    EXPECT_GT(count(img, c.MyCountry, 30), 300);
}

// Zoomed in on the Korean peninsula the coasts and lakes come from the intermediate
// shorelines; at the national scale the low ones are drawn and the fine file is not read.
TEST_F(BaseMapGL, FineCoastsAtALargeScale) {
    view(GRAPHICS_2D_PLANE, 1, 110, 35, 0.14f);
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShowCountry = 0;  // the coast alone, without the country's own outline
    map->set_map_graph_param(p);
    auto zoom = [](float scale) {
        float x = 0, y = 0;
        project_world2image(hMP, x, y, 1, 127.5f, 37.5f);
        mGraphicComponent::scale = scale;
        mGraphicComponent::offsetx = W / 2.0f - x * scale;
        mGraphicComponent::offsety = H / 2.0f - y * scale;
        mgral::setupModelView(mGraphicComponent::offsetx, mGraphicComponent::offsety, scale, scale);
    };
    zoom(1);
    const QImage national = frame();
    EXPECT_GT(map->metres_per_pixel(), mGraphicMap::kFineCoastMetresPerPixel);
    EXPECT_EQ(map->list_world_fine, 0u);
    EXPECT_TRUE(map->world_map_fine.empty()) << "read only when wanted";
    zoom(8);
    const QImage coast = frame();
    gltest_save_png(coast, "base_map_korea_fine_coast");
    EXPECT_LT(map->metres_per_pixel(), mGraphicMap::kFineCoastMetresPerPixel);
    EXPECT_NE(map->list_world_fine, 0u);
    EXPECT_NE(map->list_shade_land_fine, 0u);
    const tagMapColor& c = *map->GetCurrentMapColor();
    EXPECT_GT(count(coast, c.LandFill), 50000);
    EXPECT_GT(count(coast, c.Ocean), 50000);
    EXPECT_GT(count(coast, c.LandBorder, 30), 3000) << "a long, fine coastline";
    // Back at the national scale the low coasts come back.
    zoom(1);
    const QImage again = frame();
    int differing = 0;  // beyond a level or two (the scale bar's text may shift its shading)
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) differing += !near(again.pixel(x, y), national.pixel(x, y), 2);
    EXPECT_EQ(differing, 0);
    mGraphicComponent::scale = 1;
    mGraphicComponent::offsetx = mGraphicComponent::offsety = 0;
}

// The globe's land fill comes from outlines simplified to a pixel at small scales: a
// fraction of the triangles and the same picture; close up the full mesh is drawn.
TEST_F(BaseMapGL, GlobeLandIsCoarseAtSmallScales) {
    view(GRAPHICS_3D_SPHERE, 1, 110, 35, 0.14f);
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    look_at_globe(105, 35, 1.0f);
    const QImage coarse = frame();
    const int level = map->land_detail_level();
    ASSERT_GE(level, 0) << map->metres_per_pixel() << " m per pixel";
    EXPECT_LT(map->coarse_land[level].mesh.triangle_count(),
              map->land_mesh.triangle_count() * 6 / 10);
    mGraphicMap::draw_coarse_land = false;
    const QImage full = frame();
    mGraphicMap::draw_coarse_land = true;
    gltest_save_png(coarse, "base_map_globe_coarse_land");
    gltest_save_png(full, "base_map_globe_full_land");
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) differing += !near(coarse.pixel(x, y), full.pixel(x, y), 2);
    EXPECT_LT(differing, W * H / 1000) << "pixels of the land fill's edge only";
    // Close up: the camera moved toward the globe.
    float q[4] = {0, 0, 0, 1}, unit[3] = {1, 1, 1}, near_globe[3] = {0, 0, 2.7f};
    mgral::setupModelView3(q, unit, near_globe);
    frame();
    EXPECT_GT(map->metres_per_pixel(), 0) << "the frame's centre is on the globe";
    EXPECT_EQ(map->land_detail_level(), -1) << map->metres_per_pixel() << " m per pixel";
}

// While the view moves the globe's coasts and borders are drawn simplified to a pixel where each
// part of them lies: far fewer vertices, the same lines.
TEST_F(BaseMapGL, GlobeLinesOfAMovingFrameStayWithinAPixel) {
    view(GRAPHICS_3D_SPHERE, 1, 110, 35, 0.14f);
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShowLonLatGrid = p.ShowScale = p.ShowCity = false;
    p.ShowCountry = 0;
    map->set_map_graph_param(p);
    look_at_globe(105, 35, 1.0f);
    auto lines = [&](bool moving, unsigned long* sent) {
        mgral::setMultisampling(!moving);
        mgral::setViewMoving(moving);
        mgral::preDraw();
        mgral::backgroundColor(0, 0, 0, 1);
        mgral::updateBackgroundColor();
        const unsigned long before = mgral_opengl3::drawnVertexCount();
        map->Draw();
        *sent = mgral_opengl3::drawnVertexCount() - before;
        mgral::postDraw();
        mgral::setMultisampling(true);
        mgral::setViewMoving(false);
        glFinish();
        return gltest_read_pixels(0, 0, W, H);
    };
    unsigned long still_sent = 0, moving_sent = 0;
    const QImage still = lines(false, &still_sent);
    const QImage moving = lines(true, &moving_sent);
    gltest_save_png(moving, "base_map_globe_moving_lines");
    EXPECT_LT(moving_sent, still_sent * 3 / 4);
    auto lit = [](const QImage& img, int x, int y, int least) {
        return x >= 0 && y >= 0 && x < W && y < H && qGray(img.pixel(x, y)) >= least;
    };
    // Within two pixels: the moving frame is aliased, the still one multisampled.
    auto near_lit = [&](const QImage& img, int x, int y, int least) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (lit(img, x + dx, y + dy, least)) return true;
        return false;
    };
    // Every line pixel of the moving frame lies near a line of the still one; every well-covered
    // line pixel of the still frame near one of the moving frame, but for a few islands smaller
    // than a pixel, which an aliased line may not light.
    int drawn = 0, strays = 0, missing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (lit(moving, x, y, 40)) ++drawn, strays += !near_lit(still, x, y, 8);
            if (lit(still, x, y, 126)) missing += !near_lit(moving, x, y, 8);
        }
    EXPECT_GT(drawn, 15000);
    EXPECT_EQ(strays, 0);
    EXPECT_LT(missing, drawn / 1000);
}

}  // namespace
