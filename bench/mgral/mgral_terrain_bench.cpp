// 64 elevation tiles (8 x 8 tiles of 256 x 256 points over China), each
// draped with 4 image tiles, on the globe at 1280 x 720, turning slowly:
// the strip path, the tessellation path (OpenGL 4 only), and a naive
// reference of the same tiles as full-resolution meshes through the stock
// textured shader, one draw per tile quarter. Reports frames per second
// and, for tessellation, the primitives generated in a frame.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mgral/mgral.h"
#include "mgral/opengl3/TerrainRendererGL.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/view_matrices.h"
#include "util/mGlobe.h"

namespace {

using view_matrix::mat4;
using view_matrix::rotation;
using view_matrix::translation;
// Draws the same synthetic terrain through TerrainRendererGL or as plain indexed meshes, so the
// frame rates can be compared. makeScene lays out the tiles and images, globeView writes the
// matrices for each frame into the toolkit's uniforms, and report reads back the last frame. start
// must succeed before any GL object is made, and report must run before uninit, while the context
// and framebuffer are in use.
constexpr int kWidth = 1280, kHeight = 720, kTiles = 8, kPoints = 256;
constexpr float kLon0 = 73, kLon1 = 135, kLat0 = 18, kLat1 = 54;

mat4 perspective(float aspect) {
    return view_matrix::perspective(aspect, float(M_PI) / 12, 0.1f, 20);
}

// China from above 104 E, 36 N, turning a little about the globe's axis.
void globeView(mgral_opengl3* tk, float degrees) {
    // These uniforms are the link to both paths: the strip renderer holds a pointer to them, and
    // the naive loop reads mvpMatrix from them. Call this before drawing each frame.
    glUniformBuffer& u = tk->uniforms();
    u.projectionMatrix = perspective(float(kWidth) / kHeight);
    // The sine takes radians, so despite the parameter's name the view swings between 101 and 107
    // degrees of longitude, with a period of about 63 frames.
    u.mvMatrix =
        translation(0, 0, -2.5f) * rotation(36, 0) * rotation(104 + 3 * std::sin(degrees / 10), 1);
    u.mvpMatrix = u.projectionMatrix * u.mvMatrix;
}

// Height in metres. a * a lies in 0 to 1 and the last sine in -1 to 1, so the result stays within
// 0 to 5000.
float height(float lon, float lat) {
    const float a = std::sin(lon * 0.9f) * std::cos(lat * 1.3f);
    return 2500 + 2500 * a * a * std::sin(lon * 0.13f + lat * 0.21f);
}

mGeoSector tileSector(int row, int col) {
    const float dlat = (kLat1 - kLat0) / kTiles, dlon = (kLon1 - kLon0) / kTiles;
    // A tile's upper edge is computed with the same expression as the next tile's lower edge, so
    // neighbours meet without a gap. Row 0 covers latitudes 18 to 22.5 and row 1 covers 22.5 to
    // 27.
    return mGeoSector(kLat0 + row * dlat, kLat0 + (row + 1) * dlat, kLon0 + col * dlon,
                      kLon0 + (col + 1) * dlon);
}

tag_mpoint globePoint(const mGeoSector& s, float fi, float fj) {
    const float lat = s.latFrom + (s.latTo - s.latFrom) * fi;
    const float lon = s.lonFrom + (s.lonTo - s.lonFrom) * fj;
    tag_mpoint p;
    // Relief is exaggerated 30 times to be visible on the globe: a 5000 m peak stands 150 km above
    // the 6371 km radius.
    geographic2cardisian(6371110.0f + 30 * height(lon, lat), lon, lat, &p.x, &p.y, &p.z);
    return p;
}

std::vector<tag_mpoint> tilePoints(const mGeoSector& s) {
    std::vector<tag_mpoint> pts(size_t(kPoints) * kPoints);
    // Points are stored row by row, from south to north and west to east. Dividing by 255 puts the
    // first and last points exactly on the tile's edges, so adjacent tiles repeat the same border
    // points.
    for (int i = 0; i < kPoints; ++i)
        for (int j = 0; j < kPoints; ++j)
            pts[size_t(i) * kPoints + j] =
                globePoint(s, float(i) / (kPoints - 1), float(j) / (kPoints - 1));
    return pts;
}

// Four 256 x 256 images in different tints with a grid to see the seams.
std::vector<unsigned> makeTextures() {
    std::vector<unsigned> ids;
    const unsigned char tint[4][3] = {
        {90, 140, 70}, {170, 150, 100}, {120, 120, 160}, {200, 200, 190}};
    for (int t = 0; t < 4; ++t) {
        std::vector<unsigned char> px(256 * 256 * 4);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                unsigned char* p = &px[(size_t(y) * 256 + x) * 4];
                // Every 32nd row and column is darkened to 60 percent: a channel value of 90
                // becomes 54.
                const float f = (x % 32 == 0 || y % 32 == 0) ? 0.6f : 1.0f;
                for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(tint[t][c] * f);
                p[3] = 255;
            }
        int w = 256, h = 256;
        ids.push_back(mgral::generateTexture(px.data(), &w, &h));
    }
    return ids;
}

// Parallel arrays: tiles[i] belongs to terrain[i], and textures[k] to images[k]. tiles stays empty
// when the scene is made without a renderer.
struct Scene {
    std::vector<mGeoSector> terrain, images;
    std::vector<unsigned> tiles, textures;
};

Scene makeScene(TerrainRendererGL* renderer) {
    Scene s;
    const std::vector<unsigned> palette = makeTextures();
    for (int r = 0; r < 2 * kTiles; ++r)
        for (int c = 0; c < 2 * kTiles; ++c) {
            // r and c count half tiles: dividing by 2 finds the tile, and the remainder picks its
            // half. r = 5, c = 2 is the northern, western quarter of tile (2, 1): latitudes 29.25
            // to 31.5, longitudes 80.75 to 84.625.
            const mGeoSector t = tileSector(r / 2, c / 2);
            const float mlat = 0.5f * (t.latFrom + t.latTo), mlon = 0.5f * (t.lonFrom + t.lonTo);
            s.images.emplace_back(r % 2 ? mlat : t.latFrom, r % 2 ? t.latTo : mlat,
                                  c % 2 ? mlon : t.lonFrom, c % 2 ? t.lonTo : mlon);
            // r + c changes by one between neighbours in a row or column, so images side by side
            // get different tints.
            s.textures.push_back(palette[(r + c) % 4]);
        }
    for (int r = 0; r < kTiles; ++r)
        for (int c = 0; c < kTiles; ++c) {
            s.terrain.push_back(tileSector(r, c));
            // The tile ids come from this renderer, so the same one has to draw them.
            if (renderer)
                s.tiles.push_back(
                    renderer->CreateTile(tilePoints(s.terrain.back()), kPoints, kPoints));
        }
    return s;
}

// On failure the run is already marked as skipped and null is returned, so the caller has nothing
// left to do but return.
mgral_opengl3* start(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return nullptr;
    }
    mgral::setupToolkit();
    mgral::setDimension(2);
    glViewport(0, 0, kWidth, kHeight);
    return static_cast<mgral_opengl3*>(mgral::_instance);
}

void report(benchmark::State& state) {
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t covered = 0;
    // A pixel counts as covered if its red, green and blue add up to more than 24. Even the
    // darkest grid texel gives 54 + 84 + 42 = 180. The share helps show that the paths draw a
    // similar picture.
    for (size_t i = 0; i < pixels.size(); i += 4)
        covered += pixels[i] + pixels[i + 1] + pixels[i + 2] > 24;
    state.counters["covered"] = double(covered) / (double(kWidth) * kHeight);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Argument 0: strips (a renderer held to them), 1: tessellation (the backend's own).
void BM_TerrainPath(benchmark::State& state) {
    mgral_opengl3* tk = start(state);
    if (!tk) return;
    const bool tess = state.range(0) == 1;
    std::unique_ptr<TerrainRendererGL> strips;
    TerrainRendererGL* renderer = tk->terrainRenderer();
    if (!tess) {
        // This renderer borrows the toolkit's shader manager and uniforms, so it must be destroyed
        // before uninit.
        strips.reset(new TerrainRendererGL(tk->shaderManager(), &tk->uniforms(), false, 256, 256));
        renderer = strips.get();
    } else if (!renderer->tessellating()) {
        state.SkipWithError("no tessellation on this OpenGL");
        // start has already made a toolkit, so this exit has to drop it.
        mgral::uninit();
        return;
    }
    Scene scene = makeScene(renderer);
    float degrees = 0;
    GLuint query = 0;
    glGenQueries(1, &query);
    GLuint primitives = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        globeView(tk, degrees);
        // Primitives are counted until a frame yields a nonzero result, normally just the first.
        // Reading the result waits for the GPU, so later frames are spared that cost.
        const bool count = primitives == 0;
        if (count) glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        renderer->Render(scene.terrain, scene.tiles, scene.images, scene.textures, 1.0f);
        if (count) {
            glEndQuery(GL_PRIMITIVES_GENERATED);
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        }
        glFinish();
        degrees += 1;
    }
    glDeleteQueries(1, &query);
    state.counters["primitives"] = primitives;
    // Worked out from the layout, not measured: 64 tiles times 4 quarters is 256.
    state.counters["draws_per_frame"] = double(scene.terrain.size() * 4);
    report(state);
    strips.reset();
    mgral::uninit();
}
BENCHMARK(BM_TerrainPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The naive reference: every tile quarter a 129 x 129 mesh of its own.
void BM_TerrainNaiveReference(benchmark::State& state) {
    mgral_opengl3* tk = start(state);
    if (!tk) return;
    Scene scene = makeScene(nullptr);
    // 129 points per side make 16641 vertices, which fit the 16-bit indices.
    const int n = kPoints / 2 + 1;
    std::vector<unsigned short> indices;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const unsigned short a = static_cast<unsigned short>(i * n + j);
            const unsigned short b = static_cast<unsigned short>(a + 1),
                                 c = static_cast<unsigned short>(a + n),
                                 d = static_cast<unsigned short>(a + n + 1);
            // Two triangles per cell, counter-clockwise seen from outside the globe with east to
            // the right and north up. The first cell gives 0, 1, 130 and 0, 130, 129. This matches
            // the GL_CCW front face set before the loop.
            for (unsigned short k : {a, b, d, a, d, c}) indices.push_back(k);
        }
    GLuint ibo = 0;
    glGenBuffers(1, &ibo);
    std::vector<GLuint> vaos(scene.images.size()), vbos(scene.images.size());
    glGenVertexArrays(GLsizei(vaos.size()), vaos.data());
    glGenBuffers(GLsizei(vbos.size()), vbos.data());
    for (size_t m = 0; m < scene.images.size(); ++m) {
        // Undoes the row-by-row order in which makeScene pushed the images, so mesh m lies under
        // textures[m].
        const int r = int(m) / (2 * kTiles), c = int(m) % (2 * kTiles);
        const mGeoSector t = tileSector(r / 2, c / 2);
        std::vector<float> v;
        v.reserve(size_t(n) * n * 5);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // The first half takes grid rows 0 to 128 and the second 127 to 255, so the two
                // overlap by one cell and leave no gap. Columns work the same way.
                const int si = (r % 2) * (kPoints / 2 - 1) + i,
                          sj = (c % 2) * (kPoints / 2 - 1) + j;
                const tag_mpoint p = globePoint(t, float(std::min(si, kPoints - 1)) / (kPoints - 1),
                                                float(std::min(sj, kPoints - 1)) / (kPoints - 1));
                // Five floats per vertex, 20 bytes: the position, then the texture coordinates at
                // byte 12, with u running east and v north.
                for (float f : {p.x, p.y, p.z, float(j) / (n - 1), float(i) / (n - 1)})
                    v.push_back(f);
            }
        glBindVertexArray(vaos[m]);
        glBindBuffer(GL_ARRAY_BUFFER, vbos[m]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
        // The index buffer binding is stored in the vertex array object, so it is repeated for
        // each one. The data is the same for all meshes and is uploaded once.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        if (m == 0)
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(),
                         GL_STATIC_DRAW);
    }
    // Unbinding keeps later index buffer bindings from changing the last mesh.
    glBindVertexArray(0);
    float degrees = 0;
    glFrontFace(GL_CCW);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        globeView(tk, degrees);
        // Set after globeView in every frame, because the matrix is handed over at this call.
        tk->shaderManager()->UseStockShader(GLT_SHADER_TEXTURE_REPLACE, tk->uniforms().mvpMatrix.m,
                                            0);
        glActiveTexture(GL_TEXTURE0);
        for (size_t m = 0; m < vaos.size(); ++m) {
            glBindTexture(GL_TEXTURE_2D, scene.textures[m]);
            glBindVertexArray(vaos[m]);
            glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        }
        glBindVertexArray(0);
        glFinish();
        degrees += 1;
    }
    // Reads the framebuffer while it still holds the last frame.
    report(state);
    glDeleteVertexArrays(GLsizei(vaos.size()), vaos.data());
    glDeleteBuffers(GLsizei(vbos.size()), vbos.data());
    glDeleteBuffers(1, &ibo);
    mgral::uninit();
}
BENCHMARK(BM_TerrainNaiveReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
