// Three titled view thumbnails drawn through the OpenGL 3 toolkit, from
// pictures laid out as a frame buffer is read back (bottom row first).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicThumbnail.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

const int W = 800, H = 600, TW = 200, TH = 150;

// A view read back bottom row first: its first rows red, last rows blue, a
// green band across the middle, alpha 0.
std::vector<unsigned char> read_back_view(unsigned char shade) {
    std::vector<unsigned char> px(size_t(TW) * TH * 4, 0);
    for (int r = 0; r < TH; ++r)
        for (int c = 0; c < TW; ++c) {
            unsigned char* p = &px[(size_t(r) * TW + c) * 4];
            const bool band = r > TH / 2 - 8 && r < TH / 2 + 8;
            p[0] = r < TH / 2 && !band ? 230 : shade;
            p[1] = band ? 200 : shade;
            p[2] = r >= TH / 2 && !band ? 230 : shade;
        }
    return px;
}

TEST(ThumbnailPicture, ThreeTitledViewsShowTheirPicturesUpright) {
    GLTestContext* gl = GLTestContext::get();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->bindFramebuffer(W, H));
    ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    mGraphicComponent::scale = 1;
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(W, H);
    mgral::setupModelView(0, 0, 1, 1);
    {
        graphicsLayerManager list;
        const char* titles[3] = {"Flat chart", "Box", "Globe"};
        for (int i = 0; i < 3; ++i) {
            std::vector<unsigned char> px = read_back_view(static_cast<unsigned char>(20 * i));
            const float x0 = 50.0f + i * (TW + 50), y0 = 100;
            list.add_thumbnail(
                new mGraphicThumbnail(titles[i], px.data(), TW, TH, x0, y0, x0 + TW, y0 + TH));
        }
        list.set_graphics_theme(GRAPHICS_THEME_OPERATION);
        list.draw_thumbnails(true);
        glFinish();
        QImage img = gltest_read_pixels(0, 0, W, H);
        gltest_save_png(img, "thumbnails_three_views");
        for (int i = 0; i < 3; ++i) {
            const int cx = 50 + i * (TW + 50) + TW / 2;
            // The first rows read back (the view's bottom) at the bottom of the thumbnail.
            QRgb top = img.pixel(cx, 100 + 10), bottom = img.pixel(cx, 100 + TH - 10),
                 middle = img.pixel(cx, 100 + TH / 2);
            EXPECT_GT(qBlue(top), 200) << i;
            EXPECT_LT(qRed(top), 100) << i;
            EXPECT_GT(qRed(bottom), 200) << i;
            EXPECT_LT(qBlue(bottom), 100) << i;
            EXPECT_GT(qGreen(middle), 180) << i;
        }
        // Titles above the pictures, black on the white background.
        int ink = 0;
        for (int y = 60; y < 100; ++y)
            for (int x = 50; x < 250; ++x)
                if (qGray(img.pixel(x, y)) < 80) ++ink;
        EXPECT_GT(ink, 30);
        // Renewed for a new toolkit, the pictures are there again.
        list.OnRenderToolkitChanged();
        mgral::backgroundColor(0, 0, 0, 1);
        mgral::updateBackgroundColor();
        list.draw_thumbnails(false);
        glFinish();
        QImage again = gltest_read_pixels(0, 0, W, H);
        EXPECT_GT(qRed(again.pixel(50 + TW / 2, 100 + TH - 10)), 200);
    }
    mgral::uninit();
    EXPECT_EQ(gltest_drain_errors(), 0u);
}

}  // namespace
