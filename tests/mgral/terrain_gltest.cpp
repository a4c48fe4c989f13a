// The terrain renderer on both paths (OpenGL 4 tessellation, 3.2 strips):
// tile ids, resources, pixels against matrices applied with GLM, and the
// tessellation's response to distance and view.
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "mgral/backend_fixture.h"
#include "mgral/opengl3/TerrainGrid.h"
#include "mgral/opengl3/TerrainRendererGL.h"
#include "mgral/opengl3/TerrainTileGL.h"
#include "mgral/terrain_support.h"

namespace {

// GLM indexes column first, so g[j][i] is row i, column j. A translation, which GLM keeps in
// g[3][0..2], ends up in m(0..2, 3).
mRender::mMatrix4x4<float> rowMajor(const glm::mat4& g) {
    mRender::mMatrix4x4<float> m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m(i, j) = g[j][i];
    return m;
}

// Latitudes come first, then longitudes. In the scene longitude is x and latitude is y, so the
// tile covers x 100 to 110 and y 20 to 30.
const mGeoSector kTileSector(20, 30, 100, 110);

// The thresholds leave a gap between the two tests: an edge pixel blended to (255, 128, 128) is
// neither red nor white.
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isWhite(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }

class TerrainTest : public BackendTest {
  protected:
    static constexpr int S = 200;

    void SetUp() override {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the lines below from running on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(gl->bindFramebuffer(S, S));
        // Flat tiles in box coordinates: depth test and back faces culled, as in the box.
        mgral::setDimension(1);
        mgral::setupProjectionViewport(S, S);
        terrain = tk->terrainRenderer();
        ASSERT_NE(terrain, nullptr);
        clear(1, 1, 1);
    }

    // All three matrices are set together so that they agree. The GLM product is also kept in mvp,
    // which lets pixelOf predict positions without using the renderer's own matrix code. Call this
    // before pixelOf.
    void setView(const glm::mat4& modelView, const glm::mat4& projection) {
        glUniformBuffer& u = tk->uniforms();
        u.mvMatrix = rowMajor(modelView);
        u.projectionMatrix = rowMajor(projection);
        u.mvpMatrix = rowMajor(projection * modelView);
        mvp = projection * modelView;
    }
    QImage shot() { return gltest_read_pixels(0, 0, S, S); }
    // Image coordinates (x right, y down, pixel centres at .5) of a point.
    glm::vec2 pixelOf(const glm::vec3& p) const {
        // Needs a point in front of the eye, since the result is divided by w. NDC (0, 0) maps to
        // (100, 100); NDC y = 1 maps to image row 0, because the image's y runs downwards.
        const glm::vec4 c = mvp * glm::vec4(p, 1.0f);
        const glm::vec3 ndc = glm::vec3(c) / c.w;
        return {(ndc.x * 0.5f + 0.5f) * S, (0.5f - ndc.y * 0.5f) * S};
    }
    // Builds a 4 by 4 opaque RGBA image, so sampling gives the same colour wherever the texture
    // coordinates fall. The caller deletes the texture.
    unsigned solidTexture(unsigned char r, unsigned char g, unsigned char b) {
        std::vector<unsigned char> px(4 * 4 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = 255;
        }
        int w = 4, h = 4;
        return mgral::generateTexture(px.data(), &w, &h);
    }
    unsigned texture(const QImage& image) {
        QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        int w = rgba.width(), h = rgba.height();
        return mgral::generateTexture(rgba.bits(), &w, &h);
    }
    // Goes through the public mgral call with one-element lists, so tile and image sectors pair up
    // with their ids by position.
    void drape(unsigned tile, const mGeoSector& tileSector, const mGeoSector& imageSector,
               unsigned texture) {
        mgral::renderTextureOverTerrain({tileSector}, {tile}, {imageSector}, {texture});
    }
    // The view of the flat test tile from the south-west, above it.
    void obliqueView() {
        setView(glm::lookAt(glm::vec3(98, 8, 14), glm::vec3(105, 25, 0), glm::vec3(0, 0, 1)),
                glm::perspective(glm::radians(50.0f), 1.0f, 1.0f, 200.0f));
    }

    // Borrowed from the toolkit in SetUp, so it must not be used once mgral::uninit has run.
    TerrainRendererGL* terrain = nullptr;
    glm::mat4 mvp{1.0f};
};

TEST_F(TerrainTest, PathAndSharedIndexBufferFollowTheContext) {
    const bool gl4 = gl->majorVersion() > 3;
    EXPECT_EQ(terrain->tessellating(), gl4);
    EXPECT_EQ(terrain->effectName(), gl4 ? "TerrainTess" : "Terrain");
    EXPECT_EQ(terrain->gridRows(), gl4 ? 5u : 33u);
    EXPECT_EQ(terrain->gridColumns(), gl4 ? 5u : 33u);
    // Five points a side give 4 x 4 = 16 patches of 4 indices, 64 in all. With 33 points a side
    // there are 32 rows; 2176 is 68 per row, two more than the 66 that 33 point pairs take.
    ASSERT_EQ(terrain->indexCount(), gl4 ? 64u : 2176u);
    std::vector<unsigned short> stored(terrain->indexCount());
    // The element buffer binding is part of the bound vertex array's state. Unbinding the array
    // first keeps the binds below from altering a tile's array.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, terrain->indexBuffer());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, stored.size() * 2, stored.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(stored, gl4 ? terrain_grid::patchIndices(5, 5) : terrain_grid::stripIndices(33, 33));
    // The tile's records: a 25- or 1089-point grid, with a height texture and
    // patch bounds only for tessellation.
    const unsigned id = mgral::createTerrainTile(planeTile(kTileSector, nullptr, 1), 256, 256);
    const TerrainTileGL* t = terrain->tile(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pointCount(), gl4 ? 25u : 1089u);
    EXPECT_EQ(t->heightTexture() != 0, gl4);
    EXPECT_EQ(t->boundsMin().size(), gl4 ? 25u : 0u);
    GLint bytes = 0;
    // The byte size pins down the vertex stride as well as the point count: 44 bytes a vertex for
    // tessellation and 20 for strips.
    glBindBuffer(GL_ARRAY_BUFFER, t->vertexBuffer());
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(bytes, gl4 ? 25 * 44 : 1089 * 20);
}

TEST_F(TerrainTest, TileIdsReuseFreedSlotsAndRefuseBadInput) {
    const std::vector<tag_mpoint> pts = planeTile(kTileSector, nullptr, 1);
    const unsigned a = mgral::createTerrainTile(pts, 256, 256);
    const unsigned b = mgral::createTerrainTile(pts, 256, 256);
    const unsigned c = mgral::createTerrainTile(pts, 256, 256);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    // Freeing the middle id shows that the next tile takes the gap, 2, instead of 4.
    mgral::deleteTerrainTile(2);
    EXPECT_EQ(terrain->tile(2), nullptr);
    EXPECT_EQ(mgral::createTerrainTile(pts, 256, 256), 2u);
    EXPECT_EQ(terrain->tiles().size(), 3u);

    // The point count matches 255 x 256 here, so only the grid size can cause the refusal. The
    // next call has the right size but is one point short. Both return 0, which is never a tile's
    // id in this test.
    EXPECT_EQ(mgral::createTerrainTile(std::vector<tag_mpoint>(255 * 256), 255, 256), 0u);
    EXPECT_EQ(mgral::createTerrainTile(std::vector<tag_mpoint>(256 * 256 - 1), 256, 256), 0u);
    EXPECT_EQ(terrain->tiles().size(), 3u);

    // A copy of the pointers, so the comparison also notices a tile that was replaced. Id 0 is the
    // refusal value and 4 is one past the last tile.
    const std::vector<TerrainTileGL*> before = terrain->tiles();
    mgral::deleteTerrainTile(0);
    mgral::deleteTerrainTile(4);
    EXPECT_EQ(terrain->tiles(), before);

    // An id naming no tile, and a tile under no image, draw nothing.
    const unsigned red = solidTexture(255, 0, 0);
    obliqueView();
    const unsigned long draws = terrain->drawCount();
    mgral::deleteTerrainTile(3);
    // Id 3 has just been freed and 7 was never issued. The third call uses a live tile with an
    // image sector that lies wholly elsewhere.
    drape(3, kTileSector, kTileSector, red);
    drape(7, kTileSector, kTileSector, red);
    drape(1, kTileSector, mGeoSector(-40, -30, 0, 10), red);
    EXPECT_EQ(terrain->drawCount(), draws);
    EXPECT_EQ(countColor(shot(), 255, 0, 0, 60), 0);
    // The same view with a matching image must draw exactly once, which proves that the blank
    // result above did not come from a bad view or texture.
    drape(1, kTileSector, kTileSector, red);
    EXPECT_EQ(terrain->drawCount(), draws + 1);
    EXPECT_GT(countColor(shot(), 255, 0, 0, 60), 1000);
    mgral::deleteTextures(1, &red);
}

TEST_F(TerrainTest, ReleasedToolkitLeavesNoTileOrGLObjectAndIdsStartAfresh) {
    const std::vector<tag_mpoint> pts = planeTile(kTileSector, nullptr, 1);
    for (int i = 0; i < 3; ++i) mgral::createTerrainTile(pts, 256, 256);
    // The GL names are collected before the release because the tile pointers cannot be followed
    // afterwards. Height textures are listed only where a tile has one.
    std::vector<GLuint> arrays, buffers{terrain->indexBuffer()}, textures;
    for (const TerrainTileGL* t : terrain->tiles()) {
        arrays.push_back(t->vertexArray());
        buffers.push_back(t->vertexBuffer());
        if (t->heightTexture()) textures.push_back(t->heightTexture());
    }
    mgral::uninit();
    for (GLuint n : arrays) EXPECT_FALSE(glIsVertexArray(n)) << n;
    for (GLuint n : buffers) EXPECT_FALSE(glIsBuffer(n)) << n;
    for (GLuint n : textures) EXPECT_FALSE(glIsTexture(n)) << n;

    ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
    // The release ended the old toolkit, so tk is pointed at the new instance. The member terrain
    // still has its value from SetUp, which is why the checks below fetch the renderer through tk.
    tk = static_cast<mgral_opengl3*>(mgral::_instance);
    EXPECT_TRUE(tk->terrainRenderer()->tiles().empty());
    EXPECT_EQ(mgral::createTerrainTile(pts, 256, 256), 1u);
}

TEST_F(TerrainTest, UnreadableEffectFilesDrawNothingAfterOneMessage) {
    // Empty files ahead of the shipped ones in the resource path.
    const std::string dir = testing::TempDir() + "terrain_effects";
    std::system(("mkdir -p '" + dir + "'").c_str());
    for (const char* f : {"Terrainmodern.vsh", "Terrainmodern.fsh", "TerrainTess.vsh",
                          "TerrainTess.tcsh", "TerrainTess.tesh", "TerrainTess.fsh"})
        std::ofstream(dir + "/" + f).flush();
    const char* old = std::getenv("TALVIX_RESOURCES");
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    setenv("TALVIX_RESOURCES", (dir + ":" + saved).c_str(), 1);
    // A separate manager starts with no effects, so the renderer below cannot pick up those the
    // fixture's toolkit has already loaded.
    glShaderManager shaders;
    testing::internal::CaptureStderr();
    TerrainRendererGL r(&shaders, &tk->uniforms(), true, 256, 256);
    const std::string err = testing::internal::GetCapturedStderr();
    // Restored before the first check, so a failing assertion cannot leave later tests with the
    // changed path.
    setenv("TALVIX_RESOURCES", saved.c_str(), 1);
    size_t messages = 0;
    for (size_t at = err.find("could not be found"); at != std::string::npos;
         at = err.find("could not be found", at + 1))
        ++messages;
    EXPECT_EQ(messages, 1u) << err;
    EXPECT_EQ(shaders.effect(r.effectName().c_str()), 0u);

    // Creating a tile must still work without an effect. The id is 1 because this renderer keeps
    // its own tiles, apart from the toolkit's.
    const unsigned id = r.CreateTile(planeTile(kTileSector, nullptr, 1), 256, 256);
    ASSERT_EQ(id, 1u);
    const unsigned red = solidTexture(255, 0, 0);
    obliqueView();
    testing::internal::CaptureStderr();
    r.Render({kTileSector}, {id}, {kTileSector}, {red}, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(r.drawCount(), 0u);
    EXPECT_EQ(countColor(shot(), 255, 0, 0, 60), 0);
    mgral::deleteTextures(1, &red);
}

// Signed distances of a pixel centre to the edges of a convex quad (positive inside).
float insideDistance(const glm::vec2* quad, const glm::vec2& p) {
    // Twice the signed area by the shoelace formula. Its sign tells which way the corners run, so
    // callers may list them in either direction, as long as they go round the quad in order.
    float area = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = quad[i], b = quad[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    float d = 1e9f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = quad[i], b = quad[(i + 1) % 4];
        const glm::vec2 e = b - a;
        // Cross product over edge length is the distance to that edge's line, and the smallest of
        // the four is returned. For a 10 by 10 square at the origin, (3, 5) gives 5, 7, 5 and 3,
        // so 3. Outside near a corner the size can be less than the true distance, never more.
        const float cross = e.x * (p.y - a.y) - e.y * (p.x - a.x);
        d = std::min(d, (area > 0 ? cross : -cross) / glm::length(e));
    }
    return d;
}

TEST_F(TerrainTest, EasternHalfImageCoversItsProjectedHalfSector) {
    const unsigned id = mgral::createTerrainTile(planeTile(kTileSector, nullptr, 1), 256, 256);
    const unsigned red = solidTexture(255, 0, 0);
    obliqueView();
    const mGeoSector east(20, 30, 105, 110);
    drape(id, kTileSector, east, red);
    const QImage img = shot();
    gltest_save_png(img, "terrain_eastern_half");
    const glm::vec2 quad[4] = {pixelOf({105, 20, 0}), pixelOf({110, 20, 0}), pixelOf({110, 30, 0}),
                               pixelOf({105, 30, 0})};
    int inside = 0, wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float d = insideDistance(quad, glm::vec2(x + 0.5f, y + 0.5f));
            const QRgb c = img.pixel(x, y);
            // Pixels within 2 of an edge's line on either side are not judged, which leaves room
            // for rasterisation and filtering at the border.
            if (d > 2) {
                ++inside;
                wrongInside += !isRed(c);
            } else if (d < -2) {
                wrongOutside += !isWhite(c);
            }
        }
    // Without this, a quad projected off the image would pass with no pixel compared.
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
    mgral::deleteTextures(1, &red);
}

TEST_F(TerrainTest, ImagesThatOnlyTouchOrHaveNoAreaDrawNothing) {
    const unsigned id = mgral::createTerrainTile(planeTile(kTileSector, nullptr, 1), 256, 256);
    const unsigned red = solidTexture(255, 0, 0);
    obliqueView();
    const unsigned long draws = terrain->drawCount();
    // The first two sectors share only an edge with the tile, at longitude 110 and latitude 30.
    // The last two lie within its range but have zero width or zero height.
    for (const mGeoSector& s : {mGeoSector(20, 30, 110, 120), mGeoSector(30, 40, 100, 110),
                                mGeoSector(20, 30, 105, 105), mGeoSector(25, 25, 100, 110)}) {
        testing::internal::CaptureStderr();
        drape(id, kTileSector, s, red);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_EQ(terrain->drawCount(), draws);
    EXPECT_EQ(countColor(shot(), 255, 0, 0, 60), 0);
    mgral::deleteTextures(1, &red);
}

TEST_F(TerrainTest, HillPeakLandsOnItsProjectedPixel) {
    // Centred on source point (128, 128), which both grids take.
    const float lon0 = 100 + 10 * 128 / 255.0f, lat0 = 20 + 10 * 128 / 255.0f;
    // A Gaussian 3000 high with a standard deviation of 1.5 degrees. The scale of 1e-3 passed to
    // planeTile brings the peak to z = 3, the height projected below.
    const HeightField hill = [=](float lon, float lat) {
        const float d2 = (lon - lon0) * (lon - lon0) + (lat - lat0) * (lat - lat0);
        return 3000.0f * std::exp(-d2 / (2 * 1.5f * 1.5f));
    };
    const unsigned id = mgral::createTerrainTile(planeTile(kTileSector, hill, 1e-3f), 256, 256);
    const unsigned red = solidTexture(255, 0, 0);
    // From the south, level with the ground, orthographic: 12.5 px a unit.
    setView(glm::lookAt(glm::vec3(lon0, lat0 - 40, 1.0f), glm::vec3(lon0, lat0, 1.0f),
                        glm::vec3(0, 0, 1)),
            glm::ortho(-8.0f, 8.0f, -8.0f, 8.0f, 1.0f, 100.0f));
    drape(id, kTileSector, kTileSector, red);
    const QImage img = shot();
    gltest_save_png(img, "terrain_hill_side");
    // The view is centred on z = 1, so the peak is 2 units above the middle: 2 x 12.5 = 25 pixels
    // up, at about (100, 75).
    const glm::vec2 peak = pixelOf({lon0, lat0, 3.0f});
    int top = -1;
    double sumX = 0;
    int n = 0;
    // Stops after the first row from the top that holds red, but finishes that row. The rounded
    // peak can span several pixels there, so its column is taken as their mean.
    for (int y = 0; y < S && top < 0; ++y)
        for (int x = 0; x < S; ++x)
            if (isRed(img.pixel(x, y))) {
                top = y;
                sumX += x + 0.5;
                ++n;
            }
    // Also guarantees that n is not zero in the division below.
    ASSERT_GE(top, 0);
    EXPECT_NEAR(top + 0.5, peak.y, 1.5);
    EXPECT_NEAR(sumX / n, peak.x, 2.0);
    mgral::deleteTextures(1, &red);
}

// Counts what the tessellator emits, before clipping and face culling. A zero therefore means that
// no patch was tessellated, not merely that nothing was visible. The draw must not start a query
// of the same kind, as only one can be active.
unsigned primitivesOf(const std::function<void()>& draw) {
    GLuint q = 0;
    glGenQueries(1, &q);
    glBeginQuery(GL_PRIMITIVES_GENERATED, q);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint n = 0;
    // Asking for the result itself waits until the GPU has finished the draw.
    glGetQueryObjectuiv(q, GL_QUERY_RESULT, &n);
    glDeleteQueries(1, &q);
    return n;
}

TEST_F(TerrainTest, TessellationGrowsNearerAndStopsOutsideTheView) {
    if (!terrain->tessellating()) GTEST_SKIP() << "strips on OpenGL 3";
    const unsigned id = mgral::createTerrainTile(planeTile(kTileSector, nullptr, 1), 256, 256);
    const unsigned red = solidTexture(255, 0, 0);
    const glm::mat4 p = glm::perspective(glm::radians(50.0f), 1.0f, 0.5f, 500.0f);
    const auto from = [&](glm::vec3 eye, glm::vec3 at) {
        // Up is y here because most of these views look straight down z; with z as up, lookAt
        // would have no defined sideways direction.
        setView(glm::lookAt(eye, at, glm::vec3(0, 1, 0)), p);
        clear(1, 1, 1);
        return primitivesOf([&] { drape(id, kTileSector, kTileSector, red); });
    };
    const unsigned far = from({105, 25, 200}, {105, 25, 0});
    const unsigned mid = from({105, 25, 40}, {105, 25, 0});
    // At 12 units the 50 degree view reaches about 5.6 to each side, so the whole 10 by 10 tile is
    // still in sight and no loss of patches can hide the growth.
    const unsigned near = from({105, 25, 12}, {105, 25, 0});
    const unsigned away = from({105, 25, 40}, {105, 25, 100});  // looking up, away from it
    // From height 40 the view reaches about 18.7 to each side, so it covers x from about 141 to
    // 179 while the tile ends at 110.
    const unsigned aside = from({160, 25, 40}, {160, 25, 0});   // over another place
    std::printf("primitives: far %u, mid %u, near %u, away %u, aside %u\n", far, mid, near, away,
                aside);
    EXPECT_GE(far, 32u);  // 16 patches of at least two triangles
    EXPECT_GT(mid, far);
    EXPECT_GT(near, mid);
    EXPECT_EQ(away, 0u);
    EXPECT_EQ(aside, 0u);
    mgral::deleteTextures(1, &red);
}

}  // namespace
