// Wind particles drawn instanced, and the flow-line replay styles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backend_fixture.h"
#include "mgral/opengl3/ParticleRenderer.h"
#include "mgral/opengl3/ParticleSystem.h"
#include "mgral/opengl3/glUniformBuffer.h"
#include "util/mColorTables.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

const int PW = 640, PH = 480;
const std::uint32_t kRed = 0xff0000ffu;  // bytes R, G, B, A

glm::mat4 toGlm(const mRender::mMatrix4x4<float>& m) { return glm::transpose(glm::make_mat4(m.m)); }

// A straight row of n points along x. With rate 1 in a set whose steps is 1, each tick moves the
// particle on by exactly one point, which lets the tests name the points where a wedge must lie.
tagWINDSTREAM_PARTICLE_TRAJECTORY trajectory(float x0, float y, float z, float dx, int n,
                                             std::uint32_t colour) {
    tagWINDSTREAM_PARTICLE_TRAJECTORY t;
    for (int i = 0; i < n; ++i) t.points.push_back({x0 + dx * i, y, z, 10});
    t.count = t.points.size();
    t.color = colour;
    t.rate = 1;
    return t;
}

class ParticlesTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The base SetUp has to run first, as gl is used here. A fatal failure in SetUp keeps the
        // test body from running, so no test draws into a framebuffer of the wrong size.
        ASSERT_TRUE(gl->bindFramebuffer(PW, PH));
    }
    // The dimension goes first, and projection and model view are set again after it, because the
    // same viewport gives different projections for a flat map and a globe.
    void scene(int dimension) {
        mgral::setDimension(dimension);
        mgral::setupProjectionViewport(PW, PH);
        float q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1}, t[3] = {0, 0, 0};
        mgral::setupModelView3(q, s, t);
        clear(1, 1, 1);
    }
    // Pixel (x right, y down) of a scene point.
    glm::vec2 pixelOf(const tagWINDSTREAM_PARTICLE_POINT& p) {
        glm::vec4 c = toGlm(tk->camera().projection) * toGlm(tk->camera().view) *
                      toGlm(tk->matrixStack().top()) * glm::vec4(p.x, p.y, p.z, 1);
        // Dividing by w gives coordinates from -1 to 1. They are scaled to pixels, with y turned
        // over because images count rows downwards: (0, 0) becomes (320, 240), and y = 1 becomes
        // row 0. The camera and matrix stack are read at the time of the call, so this must be
        // asked before the scene is changed.
        return glm::vec2((c.x / c.w + 1) / 2 * PW, (1 - (c.y / c.w + 1) / 2) * PH);
    }
    // Zero for the white background and 255 for pure red; a blend of the two lies between. The
    // position is not checked, so the point has to fall inside the image.
    static int redness(const QImage& img, glm::vec2 p) {
        QRgb c = img.pixel(int(p.x), int(p.y));
        return qRed(c) - qGreen(c);
    }
    QImage frame() { return gltest_read_pixels(0, 0, PW, PH); }
    tagWINDSTREAM_PARTICLE_SET threeLines(float z) {
        tagWINDSTREAM_PARTICLE_SET s;
        for (int j = 0; j < 3; ++j)
            s.trajectories.push_back(trajectory(-0.3f, -0.2f + 0.2f * j, z, 0.05f, 10, kRed));
        s.count = 3;
        s.steps = 1;
        return s;
    }
};

}  // namespace

TEST_F(ParticlesTest, WedgesSitOnTheirMiddlePointsAndPointDownstream) {
    for (int dimension : {1, 2}) {
        SCOPED_TRACE(dimension);
        scene(dimension);
        const float z = dimension == 2 ? 0.9f : 0.0f;
        tagWINDSTREAM_PARTICLE_SET s = threeLines(z);
        mgral::particleSystemAdd(PARTICLE_SYSTEM_WIND_STREAMLINE, 5, &s);
        mgral::particleSystemUpdate(0, 0.2f);  // tick 1: points 1, 2, 3
        mgral::particleSystemRender(PARTICLE_SYSTEM_WIND_STREAMLINE, 5);
        QImage img = frame();
        gltest_save_png(img, dimension == 1 ? "particles_box.png" : "particles_globe.png");
        for (int j = 0; j < 3; ++j) {
            const auto& p = s.trajectories[j].points;
            glm::vec2 middle = pixelOf(p[2]);
            // The two samples lie half a step to either side of the middle point. A wedge drawn
            // backwards, or one equally bright at both ends, fails the comparison that needs 20
            // more ahead. Point 6 is three steps past the leading point 3.
            glm::vec2 ahead = (pixelOf(p[2]) + pixelOf(p[3])) * 0.5f,
                      behind = (pixelOf(p[1]) + pixelOf(p[2])) * 0.5f;
            EXPECT_GT(redness(img, middle), 40) << j;
            EXPECT_GT(redness(img, ahead), redness(img, behind) + 20)
                << j;                                         // bright head downstream
            EXPECT_LT(redness(img, pixelOf(p[6])), 10) << j;  // nothing beyond the leading point
        }
        // The next round adds a system under the same id with the other dimension's points.
        mgral::particleSystemRemove(PARTICLE_SYSTEM_WIND_STREAMLINE, 5);
    }
}

TEST_F(ParticlesTest, DeadParticlesAreNotDrawn) {
    scene(1);
    tagWINDSTREAM_PARTICLE_SET s;
    s.trajectories = {trajectory(-0.3f, 0.2f, 0, 0.05f, 4, kRed),
                      trajectory(-0.3f, -0.2f, 0, 0.05f, 10, kRed)};
    s.count = 2;
    s.steps = 1;
    mgral::particleSystemAdd(PARTICLE_SYSTEM_WIND_STREAMLINE, 1, &s);
    // Lifetimes are (points - 2) x steps: 2 ticks for the short trajectory and 8 for the long one.
    // The long one must outlive the short, since the whole system restarts once the last particle
    // dies.
    for (int i = 0; i < 2; ++i) mgral::particleSystemUpdate(0, 0.2f);  // the 4-point one dies
    ParticleSystem* system = tk->particleSystems()->find(PARTICLE_SYSTEM_WIND_STREAMLINE, 1);
    ASSERT_NE(system, nullptr);
    auto* r = static_cast<ParticleRendererGLStreamline*>(system->renderer());
    ASSERT_EQ(r->drawnCount(), 1);
    // Live particles are packed to the front of the instances: the survivor is second in the set
    // but first here.
    EXPECT_FLOAT_EQ(r->instances()[0].middle[1], -0.2f);  // the live one, not the dead
    mgral::particleSystemRender(PARTICLE_SYSTEM_WIND_STREAMLINE, 1);
    QImage img = frame();
    // The dead particle keeps its last points, with point 2 in the middle, so that is where a
    // wedge would show if it were still drawn. The live one has its middle at point 3 after two
    // ticks.
    EXPECT_LT(redness(img, pixelOf(s.trajectories[0].points[2])), 10);
    EXPECT_GT(redness(img, pixelOf(s.trajectories[1].points[3])), 40);
}

TEST_F(ParticlesTest, BlendModesSpriteAndStateAfterwards) {
    scene(1);
    for (int mode : {0, 1}) {
        // The renderer is driven by hand here, without a particle system: one particle pointing
        // along x, with a lifetime above zero so that it counts as alive.
        ParticleRendererGLStreamline r(mode, 1, 0);  // no sprite: the shader's own wedge
        ParticleData d;
        d.initialize(1, 31);
        const float t[3] = {-0.2f, 0, 0}, m[3] = {0, 0, 0}, l[3] = {0.2f, 0, 0};
        std::memcpy(d.trailing[0], t, sizeof t);
        std::memcpy(d.middle[0], m, sizeof m);
        std::memcpy(d.leading[0], l, sizeof l);
        d.colors[0] = kRed;
        d.lifetimes[0] = 5;
        r.UpdateMVP(tk->matrixStack().top(), tk->camera().view, tk->camera().projection);
        r.Update(&d);
        clear(1, 1, 1);
        GLint before = 0;
        glGetIntegerv(GL_FRONT_FACE, &before);
        r.Render();
        GLint dst = 0, after = 0;
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        glGetIntegerv(GL_FRONT_FACE, &after);
        // Render leaves its blend function set, which is how the test can read it back; the front
        // face, in contrast, must be as it was.
        EXPECT_EQ(dst, mode == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        EXPECT_EQ(after, before);
        // Mode 1 adds to what is there, and adding to a white background changes nothing, so only
        // mode 0 can be checked by its pixels.
        if (mode == 0) {
            EXPECT_GT(redness(frame(), pixelOf({0.1f, 0, 0, 0})), 40);
        }
    }
    // A batch list drawn after the particles looks as it did before them.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mgral::setDimension(0);
    mgral::setupProjectionViewport(PW, PH);
    mgral::setupModelView(0, 0, 1, 1);
    unsigned int list = mgral::newBatchList();
    mgral::foregroundColor3f(0, 0, 1);
    tag_mpoint sq[4] = {{10, 10, 0}, {60, 10, 0}, {60, 60, 0}, {10, 60, 0}};
    mgral::drawGeometricObject(9, sq, 4);
    mgral::endBatchList();
    clear(1, 1, 1);
    mgral::executeBatchList(list);
    // The square covers 50 x 50 = 2500 pixels. The count is kept as the reference for the same
    // list drawn after the particles.
    const int blue = countColor(frame(), 0, 0, 255);
    EXPECT_GT(blue, 2000);
    scene(1);
    tagWINDSTREAM_PARTICLE_SET s = threeLines(0);
    mgral::particleSystemAdd(PARTICLE_SYSTEM_WIND_STREAMLINE, 2, &s);
    mgral::particleSystemUpdate(0, 0.2f);
    mgral::particleSystemRender(PARTICLE_SYSTEM_WIND_STREAMLINE, 2);
    // scene(1) replaced the flat view, so it is set up again exactly as before; a different count
    // can then only come from state that the particle drawing left behind.
    mgral::setDimension(0);
    mgral::setupProjectionViewport(PW, PH);
    mgral::setupModelView(0, 0, 1, 1);
    clear(1, 1, 1);
    mgral::executeBatchList(list);
    EXPECT_EQ(countColor(frame(), 0, 0, 255), blue);
}

TEST_F(ParticlesTest, ShaderFilesUpTo8192Bytes) {
    // Ends by opening a line comment, so the padding of x characters up to the wanted size leaves
    // a shader that still compiles.
    const std::string head = "void main(void) { gl_Position = vec4(0.0); }\n//";
    for (size_t size : {size_t(8192), size_t(8193)}) {
        const std::string path = testing::TempDir() + "particle" + std::to_string(size) + ".vsh";
        // The stream is a temporary: it is closed, and the text written out, at the end of this
        // statement, before the file is loaded.
        std::ofstream(path) << head << std::string(size - head.size(), 'x');
        ParticleRendererGLStreamline r(0, 1, 0);
        GLuint shader = glCreateShader(GL_VERTEX_SHADER);
        CaptureStderr();
        const bool ok = r.LoadShaderFile(path.c_str(), shader);
        const std::string err = GetCapturedStderr();
        glDeleteShader(shader);
        if (size == 8192) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(err, "");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(err,
                      "ParticleRendererGL::LoadShaderFile, shader text buffer is too small\n"
                      "Predefined size: 8192, file size: 8193\n");
            // LoadShaders gives 0 for the oversized file and reports it as not found, after the
            // size message that LoadShaderFile prints.
            CaptureStderr();
            EXPECT_EQ(r.LoadShaders(path.c_str(), path.c_str()), 0u);
            EXPECT_NE(
                GetCapturedStderr().find("The shader file " + path + " could not be found.\n"),
                std::string::npos);
        }
    }
}

TEST_F(ParticlesTest, VortexStrip) {
    scene(1);
    // Particles circling a vortex, one trajectory of 20 points per ring
    // piece, coloured by speed class as the wind layer does.
    tagWINDSTREAM_PARTICLE_SET s;
    s.steps = 1;
    for (int ring = 1; ring <= 4; ++ring)
        for (int piece = 0; piece < 6; ++piece) {
            tagWINDSTREAM_PARTICLE_TRAJECTORY t;
            const float r = 0.4f * ring, speed = 5.0f * ring;
            for (int i = 0; i < 20; ++i) {
                // Pieces start about 60 degrees apart (1.047 radians). Dividing the step by r
                // keeps neighbouring points 0.1 apart along the arc on every ring.
                const float a = float(piece) * 1.047f + 0.1f * i / r;
                t.points.push_back({r * std::cos(a), r * std::sin(a), 0, speed});
            }
            t.count = 20;
            // Ring 1 has speed 5 and gets class 2; ring 4 has speed 20, which would give 8 and is
            // held at 7.
            const int speedClass = std::min(7, int(std::lround(speed / 2.5f)));
            const std::uint32_t c = MCOLOR_PARTICLES[speedClass];
            // Swaps the lowest and third bytes and leaves the other two alone, turning 0xff112233
            // into 0xff332211: the particle colour wants red in the lowest byte.
            t.color = (c & 0xff00ff00u) | ((c >> 16) & 0xffu) | ((c & 0xffu) << 16);
            t.rate = std::uint16_t(speedClass + 1);
            // Steps ends as the highest rate, 8. Ring 4 then moves one whole point per tick, and
            // ring 1, with rate 3, moves 3/8 of a point.
            s.steps = std::max(s.steps, t.rate);
            s.trajectories.push_back(t);
        }
    s.count = s.trajectories.size();
    mgral::particleSystemAdd(PARTICLE_SYSTEM_WIND_STREAMLINE, 3, &s);
    QImage strip(PW / 2 * 6, PH / 2, QImage::Format_RGB32);
    QPainter painter(&strip);
    int coloured = 0;
    for (int f = 0; f < 6; ++f) {
        clear(1, 1, 1);
        mgral::particleSystemUpdate(0, 0.2f);
        mgral::particleSystemRender(PARTICLE_SYSTEM_WIND_STREAMLINE, 3);
        QImage img = frame();
        coloured += PW * PH - countColor(img, 255, 255, 255, 4);
        // Each frame is halved in size and put to the right of the one before, giving a strip of
        // 1920 x 240.
        painter.drawImage(QRect(f * PW / 2, 0, PW / 2, PH / 2), img);
    }
    painter.end();
    gltest_save_png(strip, "particles_vortex_strip.png");
    // Summed over the six frames: at least 10 coloured pixels on average for each of the 24
    // wedges, 1440 in all.
    EXPECT_GT(coloured, 6 * 24 * 10);  // every frame shows the wedges
}

TEST_F(ParticlesTest, FlowLineStyles) {
    mgral::setDimension(0);
    // The fixture's own W and H are used for both the viewport and the reads below, so the two
    // agree although SetUp bound a larger framebuffer.
    mgral::setupProjectionViewport(W, H);
    mgral::setupModelView(0, 0, 1, 1);
    mgral::foregroundColor3f(0, 0, 0);  // before recording: the list keeps no colour of its own
    unsigned int lines = mgral::newBatchList();
    tag_mpoint l[2] = {{10, 60, 0}, {150, 60, 0}};
    mgral::drawGeometricObject(3, l, 2);
    mgral::endBatchList();
    float green[4] = {0, 1, 0, 1};
    // A width other than 1, so that the check below shows flowRendering leaving the width at 1 and
    // not at what it found.
    glLineWidth(2.0f);
    clear(1, 1, 1);
    mgral::flowRendering(lines, 1, false, true, green, 3.0f);
    QImage img = gltest_read_pixels(0, 0, W, H);
    // Counts the green pixels down column 80, halfway along the line. Their number is the drawn
    // thickness, which must equal the width of 3 passed in.
    int column = 0;
    for (int y = 0; y < H; ++y)
        column += qGreen(img.pixel(80, y)) > 200 && qRed(img.pixel(80, y)) < 60;
    EXPECT_EQ(column, 3);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);

    // Shader and colours are put back: later drawing lights with the backend's own.
    const int before = tk->shaderManager()->currentStockShader();
    float diffuse[4], colour[4];
    // Copied, because uniforms() shows the current values and would otherwise be compared with
    // itself after the drawing.
    std::memcpy(diffuse, tk->uniforms().diffuseColor, sizeof diffuse);
    std::memcpy(colour, tk->uniforms().color, sizeof colour);
    float red[4] = {1, 0, 0, 0.5f};
    mgral::flowRendering(lines, 0, true, true, red, 1.0f);
    mgral::flowRendering(lines, 1, false, true, red, 1.0f);
    EXPECT_EQ(tk->shaderManager()->currentStockShader(), before);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tk->uniforms().diffuseColor[i], diffuse[i]);
        EXPECT_EQ(tk->uniforms().color[i], colour[i]);
    }

    unsigned int points = mgral::newBatchList();
    tag_mpoint p = {40, 40, 0};
    mgral::drawGeometricObject(0, &p, 1);
    mgral::endBatchList();
    clear(1, 1, 1);
    mgral::flowRendering(points, 2, true, true, green, 5.0f);
    EXPECT_NEAR(countColor(gltest_read_pixels(0, 0, W, H), 0, 255, 0, 40), 25, 6);  // unlit, 5 x 5

    clear(1, 1, 1);
    mgral::flowRendering(9999, 1, false, true, green, 3.0f);  // no such list
    // With tolerance 0 a single changed pixel fails: an unknown list must leave the picture
    // untouched.
    EXPECT_EQ(countColor(gltest_read_pixels(0, 0, W, H), 255, 255, 255, 0), W * H);
}
