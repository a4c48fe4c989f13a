// Image textures: sizes, texels drawn back, the first draw's geometry, the
// shader switch, the builder's current list and deletion.
#include <vector>

#include "backend_fixture.h"
#include "mgral/opengl3/glBatchList.h"

namespace {

// A w x h block whose texel (i, j) is (40 i, 40 j, 200, 255).
std::vector<unsigned char> checker(int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            unsigned char* p = &px[4 * (static_cast<size_t>(j) * w + i)];
            p[0] = static_cast<unsigned char>(40 * i);
            p[1] = static_cast<unsigned char>(40 * j);
            p[2] = 200;
            p[3] = 255;
        }
    return px;
}

// Each of the 4 x 4 texels covers 16 x 16 pixels from (x0, y0).
void expectChecker(const QImage& img, int x0, int y0) {
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            QRgb c = img.pixel(x0 + 16 * i + 8, y0 + 16 * j + 8);
            EXPECT_EQ(qRed(c), 40 * i) << i << " " << j;
            EXPECT_EQ(qGreen(c), 40 * j) << i << " " << j;
            EXPECT_EQ(qBlue(c), 200) << i << " " << j;
        }
}

}  // namespace

TEST_F(BackendTest, ImageTextureOnARectangleShowsItsTexels) {
    std::vector<unsigned char> px = checker(4, 4);
    int w = 4, h = 4;
    const unsigned int id = mgral::generateTexture(px.data(), &w, &h);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(w, 4);
    mgral::drawTexture(id, 10.0f, 20.0f, 74.0f, 84.0f);  // first row of the block at the top
    const QImage img = frame();
    expectChecker(img, 10, 20);
    EXPECT_EQ(countColor(img, 255, 255, 255), W * H - 64 * 64);
    EXPECT_EQ(tk->shaderManager()->currentStockShader(), 1);
    gltest_save_png(img, "texture_rectangle");
    // The first draw fixes the geometry: later coordinates are not used.
    clear(1, 1, 1);
    mgral::drawTexture(id, 80.0f, 0.0f, 90.0f, 10.0f);
    expectChecker(frame(), 10, 20);
}

TEST_F(BackendTest, ImageTextureOnAGridWarpsWithIt) {
    std::vector<unsigned char> px = checker(4, 4);
    int w = 4, h = 4;
    const unsigned int id = mgral::generateTexture(px.data(), &w, &h);
    // Two strips of two columns: grid lines at y = 20, 52, 84, columns x = 10, 74.
    float xy0[12] = {10, 20, 0, 10, 52, 0, 74, 20, 0, 74, 52, 0};
    float xy1[12] = {10, 52, 0, 10, 84, 0, 74, 52, 0, 74, 84, 0};
    float uv0[8] = {0, 0, 0, 0.5f, 1, 0, 1, 0.5f};
    float uv1[8] = {0, 0.5f, 0, 1, 1, 0.5f, 1, 1};
    float* xy[2] = {xy0, xy1};
    float* uv[2] = {uv0, uv1};
    mgral::drawTexture(id, xy, uv, 2, 2);
    expectChecker(frame(), 10, 20);
    // In the 3D views the caller's winding comes back.
    mgral::setDimension(1);
    glFrontFace(GL_CCW);
    mgral::drawTexture3(id, xy, uv, 2, 2);
    GLint face = 0;
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CCW);
    // Not a texture: nothing happens.
    mgral::setDimension(0);
    clear(1, 1, 1);
    mgral::drawTexture(id + 1000, xy, uv, 2, 2);
    mgral::drawTexture(id + 1000, 0.0f, 0.0f, 50.0f, 50.0f);
    EXPECT_EQ(countColor(frame(), 255, 255, 255), W * H);
}

TEST_F(BackendTest, TextureSidesBecomePowersOfTwo) {
    struct Case {
        int w, h, tw, th;
    } cases[] = {{1000, 600, 512, 512}, {256, 128, 256, 128}, {3, 1, 2, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        std::vector<unsigned char> px(static_cast<size_t>(c.w) * c.h * 4, 0);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = 255, px[i + 3] = 255;  // all red
        int w = c.w, h = c.h;
        const unsigned int id = mgral::generateTexture(px.data(), &w, &h);
        ASSERT_NE(id, 0u) << c.w;
        EXPECT_EQ(w, c.tw);
        EXPECT_EQ(h, c.th);
        GLint gw = 0, gh = 0;
        glBindTexture(GL_TEXTURE_2D, id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &gw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &gh);
        EXPECT_EQ(gw, c.tw);
        EXPECT_EQ(gh, c.th);
        clear(1, 1, 1);
        // Float corners: with int literals the grid form would be chosen.
        mgral::drawTexture(id, 0.0f, 0.0f, 40.0f, 40.0f);
        EXPECT_EQ(countColor(frame(), 255, 0, 0), 1600) << c.w;
        mgral::deleteTextures(1, &id);
    }
    int w = 0, h = 4;
    unsigned char one[4] = {0};
    EXPECT_EQ(mgral::generateTexture(one, &w, &h), 0u);
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    EXPECT_EQ(mgral::getMaxTextureSize(), max);
}

TEST_F(BackendTest, TextureDrawSwitchesTheShaderAndBack) {
    std::vector<unsigned char> px = checker(4, 4);
    int w = 4, h = 4;
    const unsigned int id = mgral::generateTexture(px.data(), &w, &h);
    mgral::foregroundColor3f(1, 0, 0);
    struct Case {
        int before, after;
        bool textured;
    } cases[] = {{1, 1, true}, {6, 1, false}, {5, 1, false}, {3, 3, true}, {7, 3, false}};
    for (const Case& c : cases) {
        clear(1, 1, 1);
        tk->shaderManager()->setCurrentStockShader(c.before);
        mgral::drawTexture(id, 10.0f, 20.0f, 74.0f, 84.0f);
        EXPECT_EQ(tk->shaderManager()->currentStockShader(), c.after) << c.before;
        // A shader that is textured already is switched to the plain one.
        if (!c.textured && c.before != 7) {
            EXPECT_EQ(countColor(frame(), 255, 0, 0), 64 * 64) << c.before;
        }
    }
}

TEST_F(BackendTest, TexturesLeaveTheCurrentListAlone) {
    unsigned int list = mgral::newBatchList();
    glBatchList* recording = tk->batchListBuilder()->currentList();
    std::vector<unsigned char> px = checker(4, 4);
    int w = 4, h = 4;
    const unsigned int id = mgral::generateTexture(px.data(), &w, &h);
    EXPECT_EQ(tk->batchListBuilder()->currentList(), recording);
    mgral::drawTexture(id, 10.0f, 20.0f, 74.0f, 84.0f);
    EXPECT_EQ(tk->batchListBuilder()->currentList(), recording);
    tag_mpoint p = {5, 5, 0};
    mgral::drawGeometricObject(0, &p, 1);
    mgral::endBatchList();
    EXPECT_EQ(tk->batchListBuilder()->list(list)->itemCount, 1);  // only the point
    expectChecker(frame(), 10, 20);
}

TEST_F(BackendTest, DeletingTexturesDeletesTheirListsOnce) {
    std::vector<unsigned char> px = checker(4, 4);
    int w = 4, h = 4;
    const unsigned int a = mgral::generateTexture(px.data(), &w, &h);
    const unsigned int b = mgral::generateTexture(px.data(), &w, &h);
    mgral::drawTexture(a, 0.0f, 0.0f, 10.0f, 10.0f);
    mgral::drawTexture(b, 10.0f, 20.0f, 74.0f, 84.0f);
    const unsigned int twice[2] = {a, a};
    mgral::deleteTextures(2, twice);
    EXPECT_FALSE(glIsTexture(a));
    clear(1, 1, 1);
    mgral::drawTexture(b, 0.0f, 0.0f, 1.0f, 1.0f);
    expectChecker(frame(), 10, 20);
    const unsigned int unknown[2] = {b + 500, 0};
    mgral::deleteTextures(2, unknown);
    EXPECT_TRUE(glIsTexture(b));
    // The backend frees what is left when it goes.
    mgral::uninit();
    tk = nullptr;
    EXPECT_FALSE(glIsTexture(b));
}
