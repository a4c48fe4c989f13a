// Frames drawn multisampled and resolved into the bound framebuffer, and the
// aliased fallback of a context without multisampling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backend_fixture.h"
#include "mgral/opengl3/glMultisampleTarget.h"

namespace {

// A thin diagonal fill, red on white, between preDraw and postDraw.
constexpr int kW = 160, kH = 120;  // the fixture's framebuffer

QImage drawWedge(mgral_opengl3* tk, std::string* readInside, bool readAfter = true) {
    mgral::preDraw();
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    tag_mpoint wedge[3] = {{10, 10, 0}, {150, 40, 0}, {10, 30, 0}};
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(4, wedge, 3);
    tag_mpoint line[2] = {{10, 60, 0}, {150, 100, 0}};
    mgral::drawGeometricObject(3, line, 2);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Read in the middle of the frame: the resolved picture.
    if (mgral::getFramePixels(&w, &h, &pixels) == 0 && pixels) {
        const unsigned char* p = pixels + 4 * ((kH - 21) * w + 20);  // (20, 20) from the top
        *readInside = std::to_string(p[0]) + "," + std::to_string(p[1]);
    }
    std::free(pixels);
    mgral::postDraw();
    (void)tk;
    return readAfter ? gltest_read_pixels(0, 0, kW, kH) : QImage();
}

// Pixels that are neither white nor red: the blended edges (of the wedge
// above row 50, of the line below).
int edgePixels(const QImage& img, int from = 0, int to = kH) {
    int n = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) == 255 && qGreen(c) > 8 && qGreen(c) < 247) ++n;
        }
    return n;
}

}  // namespace

TEST_F(BackendTest, MultisampledFrameIsResolvedIntoTheBoundFramebuffer) {
    std::string inside;
    const QImage img = drawWedge(tk, &inside);
    gltest_save_png(img, "mgral_multisampled_wedge");
    ASSERT_GE(tk->multisampling().samples(), 2) << "Mesa offers multisampling";
    EXPECT_FALSE(tk->multisampling().active());
    EXPECT_GT(edgePixels(img, 0, 50), 100) << "edges are blended";
    EXPECT_GT(edgePixels(img, 50, kH), 100) << "lines are smoothed";
    EXPECT_EQ(qRed(img.pixel(20, 20)), 255);
    EXPECT_EQ(qGreen(img.pixel(20, 20)), 0);
    EXPECT_EQ(inside, "255,0") << "getFramePixels inside the frame reads the resolved picture";
    // The framebuffer bound before the frame is bound again.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), gl->framebuffer());
}

TEST_F(BackendTest, WithoutMultisamplingFramesAreAliasedAndSaidOnce) {
    tk->multisampling().setSampleLimit(1);
    testing::internal::CaptureStderr();
    std::string inside;
    QImage img = drawWedge(tk, &inside);
    img = drawWedge(tk, &inside);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(edgePixels(img), 0);
    EXPECT_EQ(qGreen(img.pixel(20, 20)), 0);
    EXPECT_EQ(inside, "255,0");
    const std::string line = "no multisampling";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "said once: " << said;
}

// A multisampled target (a window asked for sample buffers): the frame is
// resolved through a plain framebuffer, so that the target's samples hold
// the averaged picture and not copies of the frame's own samples.
TEST_F(BackendTest, MultisampledTargetGetsTheAveragedPicture) {
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::string inside;
    drawWedge(tk, &inside, false);
    EXPECT_EQ(inside, "255,0") << "getFramePixels reads the resolved picture";
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), fbo);
    // What a window shows of its multisampled buffer: sample 0 of each pixel.
    GLuint plain = 0, plainColour = 0;
    glGenFramebuffers(1, &plain);
    glGenRenderbuffers(1, &plainColour);
    glBindRenderbuffer(GL_RENDERBUFFER, plainColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, plain);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, plainColour);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, plain);
    const QImage img = gltest_read_pixels(0, 0, kW, kH);
    EXPECT_GT(edgePixels(img, 0, 50), 100) << "edges are blended";
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer());
    glDeleteFramebuffers(1, &fbo);
    glDeleteFramebuffers(1, &plain);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &plainColour);
}
