// Texts, weather symbols and winds of a chart drawn through the OpenGL 3
// toolkit in the flat map, the box and on the globe.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "util/mViewTransform.h"

namespace {

// Draws a small chart of texts, weather symbols and winds with the real OpenGL toolkit and judges
// the picture by counting pixels near the expected colours. SetUp needs a GL context and
// framebuffer before it creates the toolkit and the elements. Each test then picks a view with
// use_view, renders with frame, which also reads the image back, and saves it as a PNG before
// checking it. The flat test goes further and measures which way the wind's staff points.
const int W = 800, H = 600;
// Pure mid green, which no other element is given, so wind_pixels can pick out this wind by
// colour; the second wind has a strong red part and is not counted.
const unsigned int kWindColour = 0xff00c000;

class ChartElementsPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        gl = GLTestContext::get();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->bindFramebuffer(W, H));
        ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
        // Polar stereographic about 110 E: north turns by tens of degrees across the chart.
        ASSERT_EQ(renew_projection_handles(3, W, H, 110, 60, 0.12f), 0);
        elements.emplace_back(new mGraphicText(161, 110, 50, "Cold air"));
        elements.emplace_back(new mGraphicText(152, 85, 42, "Trough"));
        // The space after the last escape also ends it: a hex escape takes in as many hex digits
        // as follow, and the B of Beijing is one.
        elements.emplace_back(
            new mGraphicText(0, 135, 42, "\xe5\x8c\x97\xe4\xba\xac Beijing"));  // UTF-8
        elements.emplace_back(new mGraphicWhetherSymbol(137, 100, 45));         // blue
        elements.emplace_back(new mGraphicWhetherSymbol(136, 120, 45));         // red
        elements.emplace_back(new mGraphicWhetherSymbol(101, 110, 38));         // orange
        // The casts rely on the order of insertion above: indices 3 to 5 must be the weather
        // symbols. An element inserted before them would make the casts wrong.
        for (auto* s : {static_cast<mGraphicWhetherSymbol*>(elements[3].get()),
                        static_cast<mGraphicWhetherSymbol*>(elements[4].get()),
                        static_cast<mGraphicWhetherSymbol*>(elements[5].get())})
            s->symbol_size = 0.4f;
        // The vector owns the object; wind is a plain second pointer to it, valid until TearDown
        // clears the vector.
        wind = new mGraphicWind(234, 145, 55, 270, 24, kWindColour);  // a westerly
        wind->symbol_size = 0.4f;
        elements.emplace_back(wind);
        elements.emplace_back(new mGraphicWind(105, 80, 55, 315, 0, 0xffffc000));
    }
    void TearDown() override {
        // The elements go first, while the projections and the toolkit they draw with still exist.
        elements.clear();
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = hMP3d = -1;
        proj_param.init();
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = 1;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
        std::fill(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, 0.0f);
        // gl is null if SetUp stopped at its first check, and then there is no context to ask for
        // errors.
        if (gl) {
            EXPECT_EQ(gltest_drain_errors(), 0u);
        }
    }
    // Sets the same view in mGraphicComponent and in mgral. q is not read for the flat map, which
    // returns early, so null is allowed there.
    void use_view(GRAPHICS_DIMENSION d, const float q[4], float scale) {
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        mGraphicComponent::scale = scale;
        if (d == GRAPHICS_2D_PLANE) {
            // The home view: 110 E, 47 N in the middle of the window.
            float cx = 0, cy = 0;
            project_world2image(hMP, cx, cy, 1, 110, 47);
            // A point at image x is shown at x * scale + offset, so this offset puts cx at W / 2 =
            // 400 for any scale; y works alike with 300.
            mGraphicComponent::offsetx = W / 2 - cx * scale;
            mGraphicComponent::offsety = H / 2 - cy * scale;
            mgral::setupModelView(mGraphicComponent::offsetx, mGraphicComponent::offsety, scale,
                                  scale);
            return;
        }
        std::copy(q, q + 4, mGraphicComponent::quaterion);
        float s[3] = {scale, scale, scale}, t[3] = {0, 0, 0};
        if (d == GRAPHICS_3D_CUBE) {
            // The box is moved so that 110 E, 47 N on its floor faces the camera.
            float x = 0, y = 0, zero[3] = {0, 0, 0};
            project_world2image(hMP3d, x, y, 1, 110, 47);
            // Uses the rotation copied above, so that copy has to come first. With a zero shift
            // this gives where the chosen point would land, and the negated result moves it to the
            // origin. Image y grows downwards, hence -y.
            convert_3dcoordinate_im2gl(x, -y, 0, &t[0], &t[1], &t[2], mGraphicComponent::quaterion,
                                       scale, zero);
            for (float& v : t) v = -v;
        }
        mGraphicComponent::offsetx = t[0];
        mGraphicComponent::offsety = t[1];
        mGraphicComponent::offsetz = t[2];
        mgral::setupModelView3(const_cast<float*>(q), s, t);
        mgral::enableDepthTest(false);
    }
    QImage frame() {
        // About (20, 26, 51) in bytes: dark, but with a blue more than 30 away from black, so the
        // black text can still be counted apart from it.
        mgral::backgroundColor(0.08f, 0.1f, 0.2f, 1);
        mgral::updateBackgroundColor();
        for (auto& e : elements) e->Draw();
        // Waits until the drawing is complete before the pixels are read.
        glFinish();
        return gltest_read_pixels(0, 0, W, H);
    }
    // Pixels of the wind's colour near its station, as an offset of their mean.
    int wind_pixels(const QImage& img, int cx, int cy, double* mx, double* my) {
        int n = 0;
        double sx = 0, sy = 0;
        // The search window of 60 pixels to each side is cut at the picture's edges, so pixel is
        // not called outside the image.
        for (int y = std::max(0, cy - 60); y < std::min(H, cy + 60); ++y)
            for (int x = std::max(0, cx - 60); x < std::min(W, cx + 60); ++x) {
                QRgb c = img.pixel(x, y);
                if (qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80) {
                    ++n;
                    sx += x - cx;
                    sy += y - cy;
                }
            }
        // Without a match mx and my stay unwritten, so the caller sets them beforehand and checks
        // the count before using them.
        if (n) *mx = sx / n, *my = sy / n;
        return n;
    }
    GLTestContext* gl = nullptr;
    std::vector<std::unique_ptr<mGraphicComponent>> elements;
    mGraphicWind* wind = nullptr;
};

TEST_F(ChartElementsPicture, FlatMapWithTheWindTurnedToLocalNorth) {
    use_view(GRAPHICS_2D_PLANE, nullptr, 1);
    QImage img = frame();
    gltest_save_png(img, "chart_elements_flat");
    EXPECT_GT(gltest_count_near(img, qRgb(0x22, 0x57, 0xd5), 40), 20) << "blue symbol 137";
    EXPECT_GT(gltest_count_near(img, qRgb(0xff, 0, 0), 60), 60) << "red symbol and text";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xff, 0xff), 60), 60) << "cyan text 161";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0), 30), 30) << "the default text is black";
    // The barb's staff points to where the wind comes from: west, turned by local north.
    float x = 0, y = 0;
    ASSERT_EQ(project_world2image(hMP, x, y, 1, 145, 55), 0);
    // Adding the offset alone is enough because this view has scale 1.
    x += mGraphicComponent::offsetx;
    y += mGraphicComponent::offsety;
    double mx = 0, my = 0;
    ASSERT_GT(wind_pixels(img, int(x), int(y), &mx, &my), 30);
    double d = (270 + mGraphicComponent::compute_wind_delta(145, 55)) * M_PI / 180;
    // (sin d, -cos d) is the unit vector for compass direction d with y pointing down; for d = 270
    // it is (-1, 0), straight left. Along is the mean offset in that direction and across the part
    // at right angles, which the barbs on one side of the staff may shift a little.
    double along = mx * std::sin(d) - my * std::cos(d);  // pixels, y down
    double across = mx * std::cos(d) + my * std::sin(d);
    EXPECT_GT(along, 5);
    EXPECT_LT(std::fabs(across), along * 0.6) << "mean offset " << mx << ", " << my;
    // Without the turn the staff would point straight left: it does not.
    EXPECT_GT(std::fabs(std::atan2(-my, -mx)), 0.2);
}

TEST_F(ChartElementsPicture, InTheBox) {
    // A unit quaternion in the order x, y, z, w, built from half the angle: a turn of -0.6 radians
    // about the x axis, which tilts the floor of the box.
    const float q[4] = {float(std::sin(-0.3)), 0, 0, float(std::cos(-0.3))};
    use_view(GRAPHICS_3D_CUBE, q, 3.0f);
    QImage img = frame();
    gltest_save_png(img, "chart_elements_box");
    EXPECT_GT(gltest_count_near(img, qRgb(0x22, 0x57, 0xd5), 40), 10);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xff, 0xff), 60), 40);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xc0, 0), 60), 20);
}

TEST_F(ChartElementsPicture, OnTheGlobe) {
    // Dividing by 360 instead of 180 gives half angles. The quaternion is the product of a turn of
    // 110 degrees about y and one of -45 degrees about x, bringing the chart's region round to the
    // camera.
    double a = 110 * M_PI / 360, b = -45 * M_PI / 360;
    const float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                        float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
    use_view(GRAPHICS_3D_SPHERE, q, 2.0f);
    QImage img = frame();
    gltest_save_png(img, "chart_elements_globe");
    EXPECT_GT(gltest_count_near(img, qRgb(0x22, 0x57, 0xd5), 40), 10);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xff, 0xff), 60), 40);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0xc0, 0), 60), 20);
}

}  // namespace
