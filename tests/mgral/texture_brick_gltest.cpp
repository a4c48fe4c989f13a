#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "mgral/backend_fixture.h"
#include "mgral/grid_support.h"
#include "mgral/opengl3/TextureBrickGL.h"
#include "util/mGlobe.h"

namespace {

const int S = 256;  // picture side

std::string pictureName(const std::string& name) {
    return std::getenv("MESA_GL_VERSION_OVERRIDE") ? "gl32/" + name : name;
}

typedef mRender::mMatrix4x4<float> mat4;

mat4 rotationX(float degrees) {
    float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    mat4 m = mat4::identity();
    m.m[5] = c;
    m.m[6] = -s;
    m.m[9] = s;
    m.m[10] = c;
    return m;
}

mat4 rotationY(float degrees) {
    float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    mat4 m = mat4::identity();
    m.m[0] = c;
    m.m[2] = s;
    m.m[8] = -s;
    m.m[10] = c;
    return m;
}

// Orthographic: x, y scaled into the view, eye z (towards the viewer) into depth.
mat4 ortho(float scale, float cx, float cy, float cz) {
    mat4 m = mat4::identity();
    m.m[0] = scale;
    m.m[3] = -scale * cx;
    m.m[5] = scale;
    m.m[7] = -scale * cy;
    m.m[10] = -scale;
    m.m[11] = scale * cz;
    return m;
}

class TextureBrickGLTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(gl->bindFramebuffer(S, S));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        tk->shaderManager()->setCurrentStockShader(2);  // per-vertex colour
    }
    void TearDown() override {
        glDisable(GL_CULL_FACE);
        BackendTest::TearDown();
    }
    void view(const mat4& mvp) { tk->uniforms().mvpMatrix = mvp; }
    QImage picture(const std::string& name) {
        QImage img = gltest_read_pixels(0, 0, S, S);
        EXPECT_FALSE(gltest_save_png(img, pictureName(name)).empty());
        return img;
    }
};

std::unique_ptr<RegularGrid> sampleGrid(int nx, int ny, int nz, bool missing) {
    GridSpec s = oneBlockSpec(nx, ny, nz);
    s.hasMissing = missing;
    s.missingValue = -1;
    s.multiLevel = nz > 1;
    return std::unique_ptr<RegularGrid>(makeGrid(s, [=](int i, int j, int k) {
        if (missing && (i * 7 + j * 3 + k) % 11 == 0) return -1.0f;
        return float((i * 37 + j * 101 + k * 13) % 97);
    }));
}

}  // namespace

TEST_F(TextureBrickGLTest, UploadedTextureReadsBackAsTheBuffer) {
    struct Format {
        unsigned internal8, internal16, format;
    } formats[] = {{GL_R8, GL_R16, GL_RED}, {GL_RG8, GL_RG16, GL_RG}, {GL_RGB8, GL_RGB16, GL_RGB}};
    auto grid = sampleGrid(13, 7, 5, true);  // odd sizes: rows not 4-byte aligned
    const float range[2] = {0, 96};
    for (int bits : {8, 16})
        for (int channels = 1; channels <= 3; ++channels) {
            SCOPED_TRACE(bits * 10 + channels);
            const Format& f = formats[channels - 1];
            unsigned type = bits == 8 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT;
            TextureBrickGL brick(bits, 1, channels >= 2, channels == 3, false,
                                 tk->batchListBuilder(), bits == 8 ? f.internal8 : f.internal16,
                                 f.format, type, channels);
            ASSERT_NE(brick.textureName, 0u);
            brick.setTextureMax(1, 1, 1);
            brick.fill(grid.get(), range);
            brick.loadTexture();
            std::vector<unsigned char> back(brick.texelBytes() + 16, 0xab);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            brick.bindTexture();
            glGetTexImage(GL_TEXTURE_3D, 0, f.format, type, back.data());
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            EXPECT_EQ(std::memcmp(back.data(), brick.texels(), brick.texelBytes()), 0);
            EXPECT_EQ(back[brick.texelBytes()], 0xab);  // nothing past the texture
        }
}

// The box's faces, texture coordinates as colours. Seen straight on with
// back faces culled, only the face at the second z shows: blue at its
// texture z, red and green rising to the right and upwards.
TEST_F(TextureBrickGLTest, BoxBrickFacesCarryTheirTextureCoordinates) {
    TextureBrickGL brick(8, 1, false, false, false, tk->batchListBuilder(), GL_R8, GL_RED,
                         GL_UNSIGNED_BYTE, 1);
    brick.setVolumeMin(0, 0, 0);
    brick.setVolumeMax(1, 1, 1);
    brick.setTextureMin(0.1f, 0.2f, 0.3f);
    brick.setTextureMax(0.9f, 0.8f, 0.7f);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    view(ortho(1.6f, 0.5f, 0.5f, 0.5f));
    brick.drawVolumeFaces();
    QImage img = picture("texture_brick_box_front");
    // Colour of a pixel of the face at z 1: x and y of the box mapped onto
    // the texture box.
    for (int py : {40, 128, 215})
        for (int px : {40, 128, 215}) {
            float bx = (((px + 0.5f) / S * 2 - 1) + 0.8f) / 1.6f;
            float by = ((1 - (py + 0.5f) / S * 2) + 0.8f) / 1.6f;
            QRgb c = img.pixel(px, py);
            EXPECT_NEAR(qRed(c), (0.1f + 0.8f * bx) * 255, 3) << px << " " << py;
            EXPECT_NEAR(qGreen(c), (0.2f + 0.6f * by) * 255, 3) << px << " " << py;
            EXPECT_NEAR(qBlue(c), 0.7f * 255, 3) << px << " " << py;
        }
    EXPECT_NE(brick.faceList(), 0u);

    // Turned so three faces show.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mat4 turn = rotationX(25) * rotationY(-35);
    mat4 centreIt = mat4::identity();
    centreIt.m[3] = centreIt.m[7] = centreIt.m[11] = -0.5f;
    view(ortho(1.0f, 0, 0, 0) * turn * centreIt);
    brick.drawVolumeFaces();
    QImage turned = picture("texture_brick_box_turned");
    EXPECT_GT(gltest_count_near(turned, qRgb(0, 0, 0), 2), S * S / 4);  // background around
    EXPECT_LT(gltest_count_near(turned, qRgb(0, 0, 0), 2), S * S * 3 / 4);
}

// A shell sector over 60 to 120 E seen from above 90 E: the outer surface
// faces the viewer with texture z at the top of the brick's box, and red
// runs over the brick's whole texture x range, up to its last column.
TEST_F(TextureBrickGLTest, ShellBrickFacesSpanTheTextureBox) {
    auto grid = sampleGrid(16, 12, 4, false);
    TextureBrickGL brick(8, 1, false, true, true, tk->batchListBuilder(), GL_RG8, GL_RG,
                         GL_UNSIGNED_BYTE, 2);
    const float range[2] = {0, 96};
    brick.fill(grid.get(), range);
    brick.setVolumeMin(60, 10, 6371110);
    brick.setVolumeMax(120, 50, 1.3f * 6371110);
    brick.setTextureMin(0.5f / 16, 0.5f / 12, 0.5f / 4);
    brick.setTextureMax(15.5f / 16, 11.5f / 12, 3.5f / 4);
    // Eye on +x: screen right is -z (east), up is +y, depth is -x.
    mat4 m = mat4::zero();
    m.m[2] = -1.2f;
    m.m[5] = 1.2f;
    m.m[7] = -0.5f;
    m.m[8] = -0.5f;
    m.m[15] = 1;
    view(m);
    brick.drawSphericalShellFaces();
    QImage img = picture("texture_brick_shell");
    QRgb centre = img.pixel(S / 2, S * 0.4);
    EXPECT_NEAR(qBlue(centre), 3.5 / 4 * 255, 3);
    int maxRed = 0, minRed = 255;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            QRgb c = img.pixel(x, y);
            if (qBlue(c) < 200) continue;  // background and sides
            maxRed = std::max(maxRed, qRed(c));
            minRed = std::min(minRed, qRed(c));
        }
    EXPECT_NEAR(maxRed, 15.5 / 16 * 255, 4);
    EXPECT_NEAR(minRed, 0.5 / 16 * 255, 4);
}
