// Chart lines drawn through the OpenGL 3 toolkit: a sheet of every line code
// along the same short curve in the flat map, the box and on the globe, and
// pixel checks of the side of front symbols and of dashes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "util/mViewTransform.h"

namespace {

const int W = 1280, H = 960;
// Eight columns of 12 degrees make 96 degrees, which at this scale fill the 1280 pixels of width;
// 960 pixels of height hold 72 degrees, enough for seven rows of 10.
const float kPixelsPerDegree = 13.3333f;
const int kColumns = 8;
const float kCellLon = 12, kCellLat = 10;  // degrees

// The ranges have gaps, and together they give 50 codes.
std::vector<int> line_codes() {
    std::vector<int> codes;
    for (int c = 141; c <= 151; ++c) codes.push_back(c);
    codes.push_back(156);
    for (int c = 201; c <= 210; ++c) codes.push_back(c);
    for (int c = 213; c <= 222; ++c) codes.push_back(c);
    for (int c = 225; c <= 228; ++c) codes.push_back(c);
    for (int c = 235; c <= 248; ++c) codes.push_back(c);
    return codes;
}

// Draws chart lines into an offscreen framebuffer and reads the pixels back. A test chooses its
// view with use_view, fills elements, and calls frame to draw them and get the image.
class ChartLinesPicture : public ::testing::Test {
  protected:
    // The context and framebuffer have to exist before the toolkit is made. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        gl = GLTestContext::get();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->bindFramebuffer(W, H));
        ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
        // Dividing by 111.31949 turns pixels per degree into the scale GetMP takes. The flat map
        // has its origin in the middle of the picture; the handle for the 3D views has it at 0, 0
        // and is a thousand times smaller.
        hMP = GetMP(5, W / 2, H / 2, 0, 0, kPixelsPerDegree / 111.31949f);
        hMP3d = GetMP(5, 0, 0, 0, 0, 0.001f * kPixelsPerDegree / 111.31949f);
        ASSERT_GE(hMP, 0);
        ASSERT_GE(hMP3d, 0);
    }
    void TearDown() override {
        // The elements go first, so that their destructors run while the toolkit and the
        // projections are still there.
        elements.clear();
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = hMP3d = -1;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = 1;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
        std::fill(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, 0.0f);
        // gl is null when SetUp found no context. Otherwise a GL error left over from drawing or
        // from this clean-up fails the test.
        if (gl) {
            EXPECT_EQ(gltest_drain_errors(), 0u);
        }
    }
    // Sets the view in mGraphicComponent and in the toolkit alike. The flat map returns early and
    // never reads q or t, so they may be null there; the 3D views need both.
    void use_view(GRAPHICS_DIMENSION d, const float q[4], float scale, const float t[3]) {
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        mGraphicComponent::scale = scale;
        if (d == GRAPHICS_2D_PLANE) {
            mGraphicComponent::offsetx = mGraphicComponent::offsety = 0;
            mgral::setupModelView(0, 0, 1, 1);
            return;
        }
        std::copy(q, q + 4, mGraphicComponent::quaterion);
        // The toolkit takes pointers to non-const floats, so scale and shift are passed as local
        // arrays.
        float s[3] = {scale, scale, scale}, tt[3] = {t[0], t[1], t[2]};
        mGraphicComponent::offsetx = t[0];
        mGraphicComponent::offsety = t[1];
        mGraphicComponent::offsetz = t[2];
        mgral::setupModelView3(const_cast<float*>(q), s, tt);
        // Without the depth test, later elements cover earlier ones whatever their depth.
        mgral::enableDepthTest(false);
    }
    // Every code in its cell along the same S-shaped curve, labelled with the code.
    void make_sheet() {
        std::vector<int> codes = line_codes();
        // Rounds up, so a last row that is only partly filled still counts: (50 + 7) / 8 = 7.
        const int rows = int(codes.size() + kColumns - 1) / kColumns;
        for (size_t i = 0; i < codes.size(); ++i) {
            // The grid is centred on 0, 0. Code 0 of the list gets west -48 and north 35; the
            // last, index 49, is in column 1 of row 6, with west -36 and north -25.
            float west = (int(i) % kColumns - kColumns / 2.0f) * kCellLon;
            float north = (rows / 2.0f - int(i) / kColumns) * kCellLat;
            float lon[5], lat[5];
            for (int k = 0; k < 5; ++k) {
                lon[k] = west + 1.5f + k * 2.3f;
                lat[k] = north - 6.5f + 1.6f * std::sin(k * 1.4f);
            }
            elements.emplace_back(new mGraphicLinestrip(codes[i], 5, lon, lat));
            // The isoline codes are shown dashed, as a chart's contour entry may be.
            if (codes[i] == 156)
                static_cast<mGraphicLinestrip*>(elements.back().get())->line_style = 0xF0F0;
            elements.emplace_back(
                new mGraphicText(0, west + 1.5f, north - 1.8f, std::to_string(codes[i])));
            static_cast<mGraphicText*>(elements.back().get())->alignment = GRAPHICS_TEXT_ALIGN_LEFT;
        }
    }
    QImage frame() {
        mgral::backgroundColor(0.97f, 0.96f, 0.9f, 1);  // chart paper
        mgral::updateBackgroundColor();
        for (auto& e : elements) e->Draw();
        // Waits until the drawing is complete before the pixels are read.
        glFinish();
        return gltest_read_pixels(0, 0, W, H);
    }
    // Pixels near `want` in a rectangle.
    static int count_in(const QImage& img, QRgb want, int tol, int x0, int y0, int x1, int y1) {
        // The rectangle is cut to the image and leaves out x1 and y1; y counts downwards. A pixel
        // matches when each channel is within tol: with red wanted and tol 60, (200, 50, 50)
        // counts, as it is off by 55, 50 and 50.
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) {
                QRgb c = img.pixel(x, y);
                if (std::abs(qRed(c) - qRed(want)) <= tol &&
                    std::abs(qGreen(c) - qGreen(want)) <= tol &&
                    std::abs(qBlue(c) - qBlue(want)) <= tol)
                    ++n;
            }
        return n;
    }
    GLTestContext* gl = nullptr;
    // Drawn in the order they were added.
    std::vector<std::unique_ptr<mGraphicComponent>> elements;
};

TEST_F(ChartLinesPicture, SheetInTheFlatMap) {
    use_view(GRAPHICS_2D_PLANE, nullptr, 1, nullptr);
    make_sheet();
    QImage img = frame();
    gltest_save_png(img, "chart_lines_flat");
    // The counts are loose lower bounds that show a colour is present, not exact areas.
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0), 60), 2000) << "warm fronts";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xff), 60), 2000) << "cold fronts";
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0xff, 0), 60), 300) << "yellow fronts";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xff, 0), 60), 1000) << "filled area and arrows";
}

TEST_F(ChartLinesPicture, SheetInTheBox) {
    // A turn of -0.5 radians about the x axis, stored as x, y, z, w; a quaternion holds the half
    // angle, hence 0.25.
    const float q[4] = {float(std::sin(-0.25)), 0, 0, float(std::cos(-0.25))};
    const float t[3] = {0, 0.3f, 0};
    use_view(GRAPHICS_3D_CUBE, q, 3.2f, t);
    make_sheet();
    QImage img = frame();
    gltest_save_png(img, "chart_lines_box");
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0), 60), 1000);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xff), 60), 1000);
}

TEST_F(ChartLinesPicture, SheetOnTheGlobe) {
    // The sheet spans 48 degrees to either side and 35 up and down, so all of it lies on the half
    // of the globe facing the camera.
    const float q[4] = {0, 0, 0, 1};  // 0 E, 0 N faces the camera
    const float t[3] = {0, 0, 0};
    use_view(GRAPHICS_3D_SPHERE, q, 1.8f, t);
    make_sheet();
    QImage img = frame();
    gltest_save_png(img, "chart_lines_globe");
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0), 60), 1000);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xff), 60), 1000);
}

// The 3D views keep only faces turning counter-clockwise on screen: filled
// areas and arrow bands show whichever way they were drawn.
TEST_F(ChartLinesPicture, AreasAndBandsShowOnTheGlobeEitherWayRound) {
    const float q[4] = {0, 0, 0, 1}, t[3] = {0, 0, 0};
    use_view(GRAPHICS_3D_SPHERE, q, 1.8f, t);
    // The same square with its corners listed in opposite order. The second is moved 30 degrees
    // south below, to latitudes -20..-10, so that each of the four shapes has a quarter of the
    // picture to itself.
    float ccw_lon[4] = {-30, -20, -20, -30}, cw_lon[4] = {-30, -30, -20, -20};
    float ccw_lat[4] = {10, 10, 20, 20}, cw_lat[4] = {10, 20, 20, 10};
    float east[2] = {10, 30}, west[2] = {30, 10}, north[2] = {15, 15}, south[2] = {-15, -15};
    float lat_a[4], lat_b[4];
    for (int i = 0; i < 4; ++i) {
        lat_a[i] = ccw_lat[i];
        lat_b[i] = cw_lat[i] - 30;
    }
    elements.emplace_back(new mGraphicLinestrip(151, 4, ccw_lon, lat_a));
    elements.emplace_back(new mGraphicLinestrip(151, 4, cw_lon, lat_b));
    elements.emplace_back(new mGraphicLinestrip(146, 2, east, north));
    elements.emplace_back(new mGraphicLinestrip(146, 2, west, south));
    QImage img = frame();
    gltest_save_png(img, "chart_lines_globe_fills");
    const QRgb green = qRgb(0, 0xff, 0);
    // Each quarter is counted alone, so a shape dropped for its direction cannot be hidden by the
    // others.
    EXPECT_GT(count_in(img, green, 60, 0, 0, W / 2, H / 2), 800) << "counter-clockwise area";
    EXPECT_GT(count_in(img, green, 60, 0, H / 2, W / 2, H), 800) << "clockwise area";
    EXPECT_GT(count_in(img, green, 60, W / 2, 0, W, H / 2), 800) << "band drawn eastwards";
    EXPECT_GT(count_in(img, green, 60, W / 2, H / 2, W, H), 800) << "band drawn westwards";
}

// A warm front drawn eastwards carries its semicircles on its north side, a
// cold front drawn westwards its triangles on the south; a dashed isoline
// breaks up along its row.
TEST_F(ChartLinesPicture, SymbolSidesAndDashesInPixels) {
    use_view(GRAPHICS_2D_PLANE, nullptr, 1, nullptr);
    // Both symbols belong on the left of the direction of travel, which is north going east and
    // south going west.
    float east[2] = {-20, 20}, west[2] = {20, -20};
    float lat_warm[2] = {10, 10}, lat_cold[2] = {-10, -10}, lat_iso[2] = {-25, -25};
    elements.emplace_back(new mGraphicLinestrip(142, 2, east, lat_warm));
    elements.emplace_back(new mGraphicLinestrip(145, 2, west, lat_cold));
    elements.emplace_back(new mGraphicLinestrip(156, 2, east, lat_iso, 0xff000000, 2, 0xF0F0));
    QImage img = frame();
    gltest_save_png(img, "chart_lines_sides");
    // The pixel row of a latitude comes from the projection that draws the lines, so the checks
    // follow it if the scale changes.
    auto row = [](float lat) {
        float x, y;
        project_world2image(hMP, x, y, 1, 0, lat);
        return int(std::lround(y));
    };
    int warm = row(10), cold = row(-10), iso = row(-25);
    const QRgb red = qRgb(0xff, 0, 0), blue = qRgb(0, 0, 0xff);
    // The bands start 3 pixels from the front's row to leave out the line itself. North is towards
    // smaller y, so warm - 20 to warm - 3 is the side with the semicircles, and the other side
    // must have no red at all.
    EXPECT_GT(count_in(img, red, 60, 0, warm - 20, W, warm - 3), 300);
    EXPECT_EQ(count_in(img, red, 60, 0, warm + 3, W, warm + 20), 0);
    EXPECT_GT(count_in(img, blue, 60, 0, cold + 3, W, cold + 30), 300);
    EXPECT_EQ(count_in(img, blue, 60, 0, cold - 30, W, cold - 3), 0);
    int changes = 0;
    bool was_dark = false;
    // These 400 columns lie within the line, which reaches about 267 pixels to each side of the
    // middle. A solid line would give a single change, from the initial false to dark; dashes give
    // many.
    for (int x = W / 2 - 200; x < W / 2 + 200; ++x) {
        bool dark = qRed(img.pixel(x, iso)) < 100;
        if (dark != was_dark) ++changes;
        was_dark = dark;
    }
    EXPECT_GT(changes, 20) << "dashes along the isoline";
}

}  // namespace
