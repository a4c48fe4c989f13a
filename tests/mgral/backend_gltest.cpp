// Backend set-up: view matrices, state switches, read-back and stencil masks.
#include <cmath>
#include <cstdlib>

#include "backend_fixture.h"
#include "mgral/mRenderMath.h"

namespace {

// Pixel (top-left origin) where a model point lands through the uniform block.
void project(mgral_opengl3* tk, int w, int h, float x, float y, float z, float* px, float* py) {
    float v[4] = {x, y, z, 1}, c[4];
    // Uses the matrix the shaders are given, so a stale uniform block shows up here. Dividing by
    // c[3] gives coordinates from -1 to 1, which are scaled to the view; y is flipped because it
    // points up there and down in pixels.
    mRender::vector_transform(tk->uniforms().mvpMatrix.m, v, c);
    *px = (c[0] / c[3] * 0.5f + 0.5f) * w;
    *py = (0.5f - c[1] / c[3] * 0.5f) * h;
}

}  // namespace

TEST_F(BackendTest, ContextIsAtLeast32Core) {
    EXPECT_TRUE(gl->majorVersion() > 3 || (gl->majorVersion() == 3 && gl->minorVersion() >= 2));
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(tk->name(), "opengl3");
    EXPECT_EQ(mgral::getFont(), 2);
}

// Bottom at 600 and top at 0 make y run downwards. With scale 2 and offset (5, 7), the point (10,
// 20) lands at 10 * 2 + 5 = 25 and 20 * 2 + 7 = 47.
TEST_F(BackendTest, FlatMapSetUp) {
    mgral::setupProjectionViewport(800, 600);
    float l, r, b, t, n, f;
    mgral::getClipPlanes(&l, &r, &b, &t, &n, &f);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 800);
    EXPECT_EQ(b, 600);
    EXPECT_EQ(t, 0);
    EXPECT_FLOAT_EQ(n, 0.01f);
    EXPECT_FLOAT_EQ(f, 1000.0f);
    mgral::setupModelView(5, 7, 2, 2);
    float px, py;
    project(tk, 800, 600, 10, 20, 0, &px, &py);
    EXPECT_NEAR(px, 25, 1e-3);
    EXPECT_NEAR(py, 47, 1e-3);
    int vp[4];
    mgral::getViewport(vp);
    EXPECT_EQ(vp[2], 800);
    EXPECT_EQ(vp[3], 600);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(BackendTest, PointLandsOnItsPixel) {
    // The same model transform, seen in pixels: (10, 20) * 2 + (5, 7).
    mgral::setupModelView(5, 7, 2, 2);
    mgral::foregroundColor3f(1, 0, 0);
    tag_mpoint p = {10, 20, 0};
    mgral::setPointSize(1);
    // Pixel centres: aim at the centre of pixel (25, 47).
    mgral::setupModelView(5.5f, 7.5f, 2, 2);
    // Without the extra half, the point would sit on the corner shared by four pixels, and
    // rounding would decide which one lights up.
    mgral::drawGeometricObject(0, &p, 1);
    QImage img = frame();
    EXPECT_EQ(qRed(img.pixel(25, 47)), 255);
    EXPECT_EQ(qGreen(img.pixel(25, 47)), 0);
    // White pixels fail on green and blue, so a count of one means that no neighbour was touched.
    EXPECT_EQ(countColor(img, 255, 0, 0), 1);
}

TEST_F(BackendTest, GlobeAndBoxSetUp) {
    mgral::setDimension(2);
    mgral::setupProjectionViewport(800, 600);
    float l, r, b, t, n, f;
    mgral::getClipPlanes(&l, &r, &b, &t, &n, &f);
    // This is 0.01 * tan(22.5 degrees), a 45 degree view from a near plane at 0.01. The right
    // plane is that times 800 / 600.
    EXPECT_NEAR(t, 0.0041421f, 1e-7);
    EXPECT_NEAR(r, 0.0055228f, 1e-7);
    EXPECT_FLOAT_EQ(l, -r);
    EXPECT_FLOAT_EQ(b, -t);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CCW);

    float q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1}, tr[3] = {0, 0, 0};
    mgral::setupModelView3(q, s, tr);
    // This refers to the live top of the stack, so the checks against it come before the next
    // setupModelView3.
    const mRender::mMatrix4x4<float>& model = tk->matrixStack().top();
    // Indices 0, 5, 10 and 15 are the diagonal: no turn, unit scale and no shift must give the
    // identity.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(model.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(tk->camera().view(2, 3), -4.0f);  // the eye 4 units away
    // The model-view-projection is projection * view * model.
    mRender::mMatrix4x4<float> expected = tk->camera().projection * tk->camera().view * model;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(tk->uniforms().mvpMatrix.m[i], expected.m[i], 1e-6);

    // The rotation kept is the transpose of the quaternion's matrix.
    float q90[4] = {0, std::sin(0.25f * 3.14159265f), 0, std::cos(0.25f * 3.14159265f)};
    float s2[3] = {2, 2, 2}, t2[3] = {0.5f, 0, 0};
    mgral::setupModelView3(q90, s2, t2);
    float x[4] = {1, 0, 0, 1}, out[4];
    mRender::vector_transform(tk->matrixStack().top().m, x, out);
    // The shift comes after the scale: 0 * 2 + 0.5 is 0.5, where the other order would give 1.
    EXPECT_NEAR(out[0], 0.5f, 1e-5);
    EXPECT_NEAR(out[2], 2.0f, 1e-5);  // +x turned onto +z, scaled, moved
    EXPECT_FLOAT_EQ(tk->modelScale(), 2.0f);

    // The box counts clockwise faces as front, the globe counter-clockwise ones, so the winding
    // has to change with the dimension while culling is on.
    mgral::setDimension(1);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CW);
    mgral::setDimension(7);  // refused: the box state is applied again
    EXPECT_EQ(tk->getDimension(), 1);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CW);
}

TEST_F(BackendTest, DimensionBeforeViewportSetsOnlyState) {
    // The fixture has already set a projection, so a new toolkit is made to get one without. The
    // instance changes with it, and tk has to be fetched again.
    mgral::toolkit(1, nullptr);
    tk = static_cast<mgral_opengl3*>(mgral::_instance);
    // Starting at 99 shows that the zero comes from the call.
    float l = 99, r, b, t, n, f;
    mgral::setDimension(1);
    mgral::getClipPlanes(&l, &r, &b, &t, &n, &f);
    EXPECT_EQ(l, 0.0f);  // no projection yet
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// Lighting moves 1 to 3 and 5 to 7, and back. This is not a plain switch of the bit with value 2:
// shader 6 has that bit and must stay 6 when lighting goes off, not fall to 4.
TEST_F(BackendTest, LightingSwitchesOnlyTheFlatAndTextureShaders) {
    glShaderManager* s = tk->shaderManager();
    struct {
        int before;
        bool on;
        int after;
    } table[] = {{1, true, 3},  {5, true, 7},  {6, true, 6},
                 {3, false, 1}, {7, false, 5}, {6, false, 6}};
    for (const auto& t : table) {
        s->setCurrentStockShader(t.before);
        mgral::setLighting(t.on);
        EXPECT_EQ(s->currentStockShader(), t.after) << t.before << " " << t.on;
        // The flag follows the request even when the shader does not change.
        EXPECT_EQ(mgral::getLighting(), t.on);
    }
}

TEST_F(BackendTest, FramePixelsReadTheBoundFramebuffer) {
    clear(0, 0, 1);
    // A null pointer makes the first call allocate the buffer. The caller owns it from then on and
    // may pass it in again.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(mgral::getFramePixels(&w, &h, &pixels), 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
    unsigned char* first = pixels;
    // A red square at the top left of the view: the rows come bottom-up.
    clear(0, 1, 0);
    tag_mpoint sq[4] = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}};
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(9, sq, 4);
    ASSERT_EQ(mgral::getFramePixels(&w, &h, &pixels), 0);
    EXPECT_EQ(pixels, first);                             // same size: the buffer is reused
    // Each pixel is four bytes, RGBA, so the last row starts at 4 * 119 * 160 = 76160.
    const unsigned char* top = pixels + 4 * (H - 1) * W;  // last row = top of the view
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(pixels[0], 0);  // bottom-left is background
    EXPECT_EQ(pixels[1], 255);
    // The image wraps the buffer without copying it, so the free has to wait until the picture is
    // saved. Mirroring puts the top row first.
    QImage img(pixels, w, h, QImage::Format_RGBA8888);
    gltest_save_png(img.mirrored(), "mgral_frame_pixels");
    std::free(pixels);
}

TEST_F(BackendTest, StencilMaskClipsDrawing) {
    // Mask: the left half. Then fill everything: only the left half turns red.
    mgral::enableStencilTest(true);
    tag_mpoint mask[4] = {{0, 0, 0}, {80, 0, 0}, {80, 120, 0}, {0, 120, 0}};
    // Drawing between enabling and applying shapes the mask; drawing after applying is clipped to
    // it.
    mgral::drawGeometricObject(9, mask, 4);
    mgral::applyStencilTest();
    tag_mpoint all[4] = {{0, 0, 0}, {160, 0, 0}, {160, 120, 0}, {0, 120, 0}};
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(9, all, 4);
    mgral::enableStencilTest(false);
    QImage img = frame();
    // The mask covers 80 * 120 = 9600 pixels, and the full-size fill must change exactly those.
    EXPECT_EQ(countColor(img, 255, 0, 0), 80 * 120);
    EXPECT_EQ(qRed(img.pixel(10, 10)), 255);
    EXPECT_EQ(qGreen(img.pixel(150, 10)), 255);  // still the white background

    // A mask begun and dropped without being applied leaves drawing visible.
    mgral::enableStencilTest(true);
    mgral::enableStencilTest(false);
    mgral::foregroundColor3f(0, 0, 1);
    mgral::drawGeometricObject(9, all, 4);
    // All 19200 pixels turn blue, so the left-half mask from the first part does not linger
    // either.
    EXPECT_EQ(countColor(frame(), 0, 0, 255), W * H);
}

TEST_F(BackendTest, WideLinesAreAccepted) {
    mgral::setLineWidth(3);
    // A core context may refuse widths above 1 with a GL error, and none may be left behind.
    EXPECT_EQ(gltest_drain_errors(), 0u);
    EXPECT_FLOAT_EQ(mgral::getLineWidth(), 3.0f);
    tag_mpoint line[2] = {{0, 50.5f, 0}, {160, 50.5f, 0}};
    mgral::foregroundColor3f(0, 0, 0);
    mgral::drawGeometricObject(1, line, 2);
    mgral::setLineWidth(1);
    QImage img = frame();
    // Three pixels centred on y = 50.5 reach from 49 to 52, which covers rows 49, 50 and 51. Row
    // 53 lies clear of the edge and must stay white.
    for (int y : {49, 50, 51}) EXPECT_LT(qRed(img.pixel(80, y)), 128) << y;
    EXPECT_EQ(qRed(img.pixel(80, 53)), 255);
}
