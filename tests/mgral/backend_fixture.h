#ifndef TESTS_MGRAL_BACKEND_FIXTURE_H
#define TESTS_MGRAL_BACKEND_FIXTURE_H

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "mgral/mgral.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

// A fresh OpenGL 3 toolkit on an offscreen framebuffer of W x H pixels, set
// up for the flat map (one unit a pixel, y downwards) and cleared to white.
class BackendTest : public ::testing::Test {
  protected:
    static constexpr int W = 160;
    static constexpr int H = 120;

    void SetUp() override {
        gl = GLTestContext::get();
        ASSERT_NE(gl, nullptr) << "no OpenGL 3.2 core context";
        ASSERT_TRUE(gl->bindFramebuffer(W, H));
        ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
        tk = static_cast<mgral_opengl3*>(mgral::_instance);
        mgral::setDimension(0);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        mgral::setupModelView(0, 0, 1, 1);
        glDisable(GL_LINE_SMOOTH);  // exact pixels for the checks
        clear(1, 1, 1);
    }

    void TearDown() override {
        mgral::uninit();
        if (gl) {
            EXPECT_EQ(gltest_drain_errors(), 0u) << "GL error left behind";
        }
    }

    void clear(float r, float g, float b) {
        mgral::backgroundColor(r, g, b, 1);
        mgral::updateBackgroundColor();
    }

    QImage frame() { return gltest_read_pixels(0, 0, W, H); }

    // The id the next single list gets when no list was freed: one past the
    // table, which starts with the toolkit's symbol lists.
    static unsigned firstFreeId() {
        return static_cast<unsigned>(glBatchListBuilder::allLists.size()) + 1;
    }

    // Pixels whose colour is within tol of (r, g, b) (0..255).
    static int countColor(const QImage& img, int r, int g, int b, int tol = 8) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                QRgb c = img.pixel(x, y);
                if (std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol &&
                    std::abs(qBlue(c) - b) <= tol)
                    ++n;
            }
        return n;
    }

    GLTestContext* gl = nullptr;
    mgral_opengl3* tk = nullptr;
};

#endif
