// The libncarg-data sounding drawn through the OpenGL 3 toolkit in the
// diagram's four looks: plain, skewed, folded and as profiles.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>

#include "mgral/mgral.h"
#include "sounding/mGraphicTlogp.h"
#include "support/gltest_context.h"
#include "support/ncarg_sounding.h"

namespace {

const int W = 540, H = 450;

class TlogpPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        gl = GLTestContext::get();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->bindFramebuffer(W, H));
        ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
        mgral::setDimension(0);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        mgral::setupModelView(0, 0, 1, 1);
        tag_micaps_data5 d;
        if (!ncarg_test_sounding(d, true, true)) GTEST_SKIP() << "libncarg-data is not installed";
        mGraphicTlogp::widget_width = W;
        mGraphicTlogp::widget_height = H;
        diagram = new mGraphicTlogp(d);
        diagram->setSize(W, H);
        diagram->param[TLOGP_WIND].visible = true;
    }
    void TearDown() override {
        delete diagram;
        mgral::uninit();
        if (gl) {
            EXPECT_EQ(gltest_drain_errors(), 0u);
        }
    }
    QImage draw(const std::string& name) {
        diagram->Draw();
        QImage image = gltest_read_pixels(0, 0, W, H);
        gltest_save_png(image, name);
        return image;
    }
    // Pixels of the colour inside the plot area.
    int inPlot(const QImage& image, QRgb want, int tolerance = 40) {
        QImage plot =
            image.copy(diagram->x_origin, diagram->y_origin, diagram->width, diagram->height);
        return gltest_count_near(plot, want, tolerance);
    }
    GLTestContext* gl = nullptr;
    mGraphicTlogp* diagram = nullptr;
};

TEST_F(TlogpPicture, PlainDiagram) {
    QImage image = draw("tlogp_plain");
    EXPECT_GT(gltest_count_near(image, qRgb(255, 255, 255), 8), W * H / 2);
    EXPECT_GT(inPlot(image, qRgb(0, 0, 255)), 200);      // temperature
    EXPECT_GT(inPlot(image, qRgb(0, 176, 80)), 200);     // dew point
    EXPECT_GT(inPlot(image, qRgb(255, 33, 0)), 1000);    // positive area
    EXPECT_GT(inPlot(image, qRgb(255, 124, 128)), 200);  // dry adiabats
    EXPECT_GT(inPlot(image, qRgb(156, 198, 156)), 200);  // moist adiabats
    EXPECT_GT(inPlot(image, qRgb(112, 48, 160)), 30);    // special levels
    // Nothing of the curves outside the plot area at the left.
    QImage margin =
        image.copy(0, diagram->y_origin + 5, diagram->x_origin - 1, diagram->height - 10);
    EXPECT_EQ(gltest_count_near(margin, qRgb(0, 0, 255), 40), 0);
}

TEST_F(TlogpPicture, SkewedDiagram) {
    ASSERT_TRUE(diagram->toggleSkewAbscissa());
    diagram->param[TLOGP_GRID].visible = true;
    diagram->param[TLOGP_GRID].lineWidth = 1;
    QImage image = draw("tlogp_skewed");
    EXPECT_GT(inPlot(image, qRgb(0, 0, 255)), 100);  // partly under the positive area
    EXPECT_GT(inPlot(image, qRgb(255, 33, 0)), 1000);
    // Clipped at the plot edges: the margins hold no curve colour.
    QImage left = image.copy(0, diagram->y_origin + 5, diagram->x_origin - 1, diagram->height - 10);
    for (QRgb c : {qRgb(0, 0, 255), qRgb(0, 176, 80), qRgb(156, 198, 156), qRgb(255, 33, 0)})
        EXPECT_EQ(gltest_count_near(left, c, 10), 0) << std::hex << c;
}

TEST_F(TlogpPicture, FoldedDiagram) {
    diagram->foldOrdinate = true;
    QImage plain = draw("tlogp_folded");
    // The folded part adds the upper sounding over the same area.
    diagram->foldOrdinate = false;
    diagram->Draw();
    QImage unfolded = gltest_read_pixels(0, 0, W, H);
    EXPECT_GT(inPlot(plain, qRgb(0, 0, 255)), inPlot(unfolded, qRgb(0, 0, 255)) + 100);
}

TEST_F(TlogpPicture, ProfileCurves) {
    diagram->setShowFlag(TLOGP_SHOW_Q | TLOGP_SHOW_QS | TLOGP_SHOW_E | TLOGP_SHOW_ES);
    QImage image = draw("tlogp_profiles");
    EXPECT_GT(inPlot(image, qRgb(0x66, 0x99, 0xff)), 150);  // q
    EXPECT_GT(inPlot(image, qRgb(0xff, 0x99, 0x00)), 150);  // qs
    EXPECT_GT(inPlot(image, qRgb(0x00, 0x66, 0x66)), 150);  // es
    diagram->setShowFlag(TLOGP_SHOW_THETA | TLOGP_SHOW_THETA_SE | TLOGP_SHOW_RH);
    image = draw("tlogp_profiles_theta");
    EXPECT_GT(inPlot(image, qRgb(0xff, 0x7c, 0x80)), 150);  // theta
    EXPECT_GT(inPlot(image, qRgb(0x00, 0xb0, 0x50)), 150);  // relative humidity
}

}  // namespace
