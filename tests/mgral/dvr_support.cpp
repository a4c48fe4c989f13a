/*
 * Supplies the matrices, colour tables and grids for the volume rendering tests and runs their
 * offscreen target. SetUp builds an S x S float framebuffer and leaves it bound; a test then sets
 * its matrices through view and draws. readBack copies the framebuffer into m_pixels, and pixel
 * and centre read only that copy, so they show the drawing as it was at the last readBack. picture
 * calls readBack itself.
 */
#include "mgral/dvr_support.h"

#include <cmath>
#include <cstdlib>

#include "mgral/grid_support.h"

// Matrices are stored row by row for column vectors, so the offsets go into the last column.
mat4 translation(float x, float y, float z) {
    mat4 m = mat4::identity();
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

// Positive angles turn +y towards +z: 90 degrees takes (0, 1, 0) to (0, 0, 1).
mat4 rotationX(float degrees) {
    float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    mat4 m = mat4::identity();
    m.m[5] = c;
    m.m[6] = -s;
    m.m[9] = s;
    m.m[10] = c;
    return m;
}

// Positive angles turn +z towards +x, hence the minus sign in the third row here.
mat4 rotationY(float degrees) {
    float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    mat4 m = mat4::identity();
    m.m[0] = c;
    m.m[2] = s;
    m.m[8] = -s;
    m.m[10] = c;
    return m;
}

mat4 orthoProjection(float scale) {
    mat4 m = mat4::identity();
    m.m[0] = scale;
    m.m[5] = scale;
    // Eye z of -50 becomes 1/6 and -150 becomes 1/2, so depth grows away from the eye.
    m.m[10] = -1.0f / 300;
    return m;
}

std::vector<float> oneColourTable(float r, float g, float b, float a) {
    std::vector<float> t(1024);
    for (int i = 0; i < 256; ++i) {
        t[4 * i] = r;
        t[4 * i + 1] = g;
        t[4 * i + 2] = b;
        t[4 * i + 3] = a;
    }
    return t;
}

// Entries 0 to first - 1 take below; with first = 0 the whole table is above.
std::vector<float> splitTable(int first, const float* below, const float* above) {
    std::vector<float> t(1024);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) t[4 * i + c] = i < first ? below[c] : above[c];
    return t;
}

void VolumeGLTest::SetUp() {
    BackendTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so it has to be tested
    // here before GL is called.
    if (HasFatalFailure()) return;
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, S, S);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, S, S);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, S, S);
    glDisable(GL_DEPTH_TEST);
    clearBlack();
}

void VolumeGLTest::TearDown() {
    if (gl) {
        gl->bindFramebuffer(W, H);
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteRenderbuffers(1, &m_colour);
        glDeleteRenderbuffers(1, &m_depth);
    }
    BackendTest::TearDown();
}

void VolumeGLTest::readBack() {
    m_pixels.assign(size_t(S) * S * 4, 0.0f);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glReadPixels(0, 0, S, S, GL_RGBA, GL_FLOAT, m_pixels.data());
}

void VolumeGLTest::pixel(int x, int y, float* rgb) const {
    // m_pixels starts at the bottom row, so y is flipped: (3, 0) reads row 127, float 65036.
    const float* p = &m_pixels[4 * (size_t(S - 1 - y) * S + x)];
    for (int c = 0; c < 3; ++c) rgb[c] = p[c];
}

void VolumeGLTest::view(const mat4& modelView, const mat4& projection) {
    tk->uniforms().mvMatrix = modelView;
    tk->uniforms().projectionMatrix = projection;
    tk->uniforms().mvpMatrix = projection * modelView;
}

void VolumeGLTest::clearBlack() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

QImage VolumeGLTest::picture(const std::string& name) {
    readBack();
    QImage img(S, S, QImage::Format_RGB32);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float c[3];
            pixel(x, y, c);
            int v[3];
            // Clamped before scaling, so overbright sums cannot wrap; 0.5 gives 127.5 and rounds
            // to 128.
            for (int k = 0; k < 3; ++k)
                v[k] = int(std::lround(255 * (c[k] < 0 ? 0 : (c[k] > 1 ? 1 : c[k]))));
            img.setPixel(x, y, qRgb(v[0], v[1], v[2]));
        }
    // Runs with the override write to their own folder and leave the other pictures alone.
    std::string path = std::getenv("MESA_GL_VERSION_OVERRIDE") ? "gl32/" + name : name;
    EXPECT_FALSE(gltest_save_png(img, path).empty());
    return img;
}

void VolumeGLTest::centre(float* rgb) const {
    rgb[0] = rgb[1] = rgb[2] = 0;
    // The centre falls between pixels 63 and 64 on both axes.
    for (int y = S / 2 - 1; y <= S / 2; ++y)
        for (int x = S / 2 - 1; x <= S / 2; ++x) {
            float c[3];
            pixel(x, y, c);
            for (int k = 0; k < 3; ++k) rgb[k] += c[k] / 4;
        }
}

std::unique_ptr<RegularGrid> cubeGrid(int n, float (*f)(int, int, int, int)) {
    GridSpec s = oneBlockSpec(n, n, n);
    return std::unique_ptr<RegularGrid>(
        makeGrid(s, [f, n](int i, int j, int k) { return f(i, j, k, n); }));
}
