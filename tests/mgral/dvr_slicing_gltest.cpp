// The texture-slicing renderers drawn offscreen: constant volumes against
// the analytic opacity, turned views, the globe shell, lighting, missing
// voxels, caching by counters and failing effect files.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "mgral/dvr_support.h"
#include "mgral/grid_support.h"
#include "mgral/opengl3/DVRTexture3dGLShader.h"
#include "mgral/opengl3/glShaderManager.h"
#include "util/mGlobe.h"

namespace {

float constantHalf(int, int, int, int) { return 0.5f; }

// c (1 - (1 - a)^(2L)) for a path of L voxels.
float analytic(float c, float a, float voxels) {
    return c * float(1 - std::pow(1.0 - a, 2.0 * voxels));
}

const float kColour[3] = {1.0f, 0.6f, 0.3f};

class SlicingTest : public VolumeGLTest {
  protected:
    // One frame as the backend entry drives a renderer.
    template <class R>
    void frame(R& r, const RegularGrid* grid, std::vector<float>& table, float lo = 0,
               float hi = 1) {
        float bounds[2] = {lo, hi};
        r.SetRegion(grid, bounds);
        r.SetCLUT(table.data(), true);
        r.Render();
    }
    // The cube of n voxels turned about y by degrees about its centre.
    void cubeView(int n, float degrees) {
        float c = (n - 1) / 2.0f;
        view(translation(0, 0, -100) * rotationY(degrees) * translation(-c, -c, -c),
             orthoProjection(2.0f / (1.6f * n)));
    }
};

}  // namespace

TEST_F(SlicingTest, ConstantCubeMatchesTheAnalyticOpacity) {
    struct Case {
        int n;
        bool preintegrated;
        float alpha;
    } cases[] = {{32, false, 0.015f}, {32, true, 0.015f}, {64, false, 0.008f}, {64, true, 0.008f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n * 10 + c.preintegrated);
        auto grid = cubeGrid(c.n, constantHalf);
        std::vector<float> table = oneColourTable(kColour[0], kColour[1], kColour[2], c.alpha);
        DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
        r.EnablePreintegration(c.preintegrated);
        // Face-on, then turned by 45 and 90 degrees: the centre ray crosses
        // n - 1 voxels, then the diagonal.
        for (float degrees : {0.0f, 45.0f, 90.0f}) {
            SCOPED_TRACE(degrees);
            clearBlack();
            cubeView(c.n, degrees);
            frame(r, grid.get(), table);
            picture("dvr_cube_" + std::to_string(c.n) + (c.preintegrated ? "_pre_" : "_") +
                    std::to_string(int(degrees)));
            float rgb[3];
            centre(rgb);
            float path = (c.n - 1) * (degrees == 45.0f ? std::sqrt(2.0f) : 1.0f);
            for (int k = 0; k < 3; ++k) {
                float want = analytic(kColour[k], c.alpha, path);
                EXPECT_NEAR(rgb[k], want, 0.03f * want) << k;
            }
        }
    }
}

namespace {

// A sector of the globe: 40..140 E, 0..60 N, radius 1 to 1.25 Earth radii,
// faint everywhere and bright in its last three longitude columns.
const int kLon = 24, kLat = 16, kLev = 6;
const float kSector[6] = {40, 0, 6371110.0f, 140, 60, 6371110.0f * 1.25f};

std::unique_ptr<RegularGrid> sectorGrid() {
    GridSpec s = oneBlockSpec(kLon, kLat, kLev);
    for (int e = 0; e < 6; ++e) s.extents[e] = kSector[e];
    return std::unique_ptr<RegularGrid>(
        makeGrid(s, [](int i, int, int) { return i >= kLon - 3 ? 1.0f : 0.3f; }));
}

// Globe seen from above (lon, lat), the Earth's centre 3 units away.
mat4 globeView(float lon, float lat) {
    return translation(0, 0, -3) * rotationX(lat) * rotationY(-lon);
}

// Pixel (column, row from the top) of a globe point under mvp.
bool project(const mat4& mvp, float lon, float lat, float radius, int* px, int* py, int side) {
    mRender::mVector4<float> p{0, 0, 0, 1};
    geographic2cardisian(radius, lon, lat, &p.x, &p.y, &p.z);
    mRender::mVector4<float> c = mRender::transformed(mvp, p);
    if (c.w == 0) return false;
    *px = int(std::floor((c.x / c.w + 1) / 2 * side));
    *py = int(std::floor((1 - c.y / c.w) / 2 * side));
    return *px >= 0 && *py >= 0 && *px < side && *py < side;
}

// Whether some pixel within r of (x, y) is set in the mask.
bool near(const std::vector<char>& mask, int side, int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < side && v < side && mask[v * side + u]) return true;
        }
    return false;
}

const float kFaint[4] = {0.1f, 0.3f, 0.9f, 0.15f};
const float kBright[4] = {1.0f, 1.0f, 0.2f, 0.9f};

}  // namespace

TEST_F(SlicingTest, ShellSectorCoversItsProjectedSamples) {
    auto grid = sectorGrid();
    std::vector<float> table = splitTable(200, kFaint, kBright);
    for (bool pre : {false, true}) {
        SCOPED_TRACE(pre);
        clearBlack();
        const mat4 mv = globeView(90, 30), projection = orthoProjection(0.8f);
        view(mv, projection);
        DVRTexture3dSphereGLShader r(8, 1, tk->batchListBuilder());
        r.EnablePreintegration(pre);
        frame(r, grid.get(), table);
        picture(pre ? "dvr_shell_sector_pre" : "dvr_shell_sector");
        // The CPU projection of the sample lattice, four points per cell.
        const mat4 mvp = projection * mv;
        std::vector<char> samples(S * S, 0), drawn(S * S, 0), column(S * S, 0);
        for (int k = 0; k <= 4 * (kLev - 1); ++k)
            for (int j = 0; j <= 4 * (kLat - 1); ++j)
                for (int i = 0; i <= 4 * (kLon - 1); ++i) {
                    float lon = kSector[0] + (kSector[3] - kSector[0]) * i / (4.0f * (kLon - 1));
                    float lat = kSector[1] + (kSector[4] - kSector[1]) * j / (4.0f * (kLat - 1));
                    float rad = kSector[2] + (kSector[5] - kSector[2]) * k / (4.0f * (kLev - 1));
                    int x, y;
                    if (!project(mvp, lon, lat, rad, &x, &y, S)) continue;
                    samples[y * S + x] = 1;
                    if (i == 4 * (kLon - 1)) column[y * S + x] = 1;
                }
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float c[3];
                pixel(x, y, c);
                drawn[y * S + x] = c[0] + c[1] + c[2] > 0.03f;
            }
        int missed = 0, stray = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                if (samples[y * S + x] && !near(drawn, S, x, y, 2)) ++missed;
                if (drawn[y * S + x] && !near(samples, S, x, y, 2)) ++stray;
            }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(stray, 0);
        // The bright column is yellow where it projects; the middle is blue.
        int yellow = 0, total = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x)
                if (column[y * S + x]) {
                    float c[3];
                    pixel(x, y, c);
                    ++total;
                    yellow += c[0] > 0.3f && c[0] > c[2];
                }
        EXPECT_GT(yellow, total * 3 / 4) << yellow << " of " << total;
        int mx, my;
        ASSERT_TRUE(project(mvp, 90, 30, kSector[5], &mx, &my, S));
        float middle[3];
        pixel(mx, my, middle);
        EXPECT_GT(middle[2], middle[0]);
    }
}

namespace {

float rampX(int i, int, int, int n) { return float(i) / float(n - 1); }

// Mean brightness of the middle quarter of the picture.
float meanBrightness(const VolumeGLTest&, const std::vector<float>& pixels, int side) {
    double sum = 0;
    int n = 0;
    for (int y = side / 4; y < 3 * side / 4; ++y)
        for (int x = side / 4; x < 3 * side / 4; ++x) {
            const float* p = &pixels[4 * (size_t(y) * side + x)];
            sum += (p[0] + p[1] + p[2]) / 3;
            ++n;
        }
    return float(sum / n);
}

}  // namespace

TEST_F(SlicingTest, LightingFollowsTheLightDirection) {
    auto grid = cubeGrid(32, rampX);
    std::vector<float> table = oneColourTable(0.9f, 0.9f, 0.9f, 0.05f);
    for (bool pre : {false, true}) {
        SCOPED_TRACE(pre);
        DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
        r.EnableLighting(true);
        r.EnablePreintegration(pre);
        float brightness[2];
        const float lights[2][3] = {{0, 0, 1}, {1, 0, 0.2f}};  // along the view, along the ramp
        for (int l = 0; l < 2; ++l) {
            for (int c = 0; c < 3; ++c) tk->uniforms().lightPosition[c] = lights[l][c];
            clearBlack();
            cubeView(32, 0);
            frame(r, grid.get(), table);
            picture(std::string("dvr_ramp_lit") + (pre ? "_pre" : "") + (l ? "_side" : "_front"));
            brightness[l] = meanBrightness(*this, m_pixels, S);
        }
        // The gradient points along x: a light from the side shows it, one
        // along the view leaves only the ambient part.
        EXPECT_GT(brightness[1], 3 * brightness[0]);
        EXPECT_GT(brightness[0], 0.01f);
    }
}

TEST_F(SlicingTest, MissingVoxelsAreTransparent) {
    GridSpec s = oneBlockSpec(32, 32, 32);
    s.hasMissing = true;
    s.missingValue = -999;
    std::unique_ptr<RegularGrid> grid(
        makeGrid(s, [](int i, int, int) { return i < 16 ? -999.0f : 0.5f; }));
    std::vector<float> table = oneColourTable(0.2f, 1.0f, 0.4f, 0.2f);
    for (bool pre : {false, true}) {
        SCOPED_TRACE(pre);
        clearBlack();
        DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
        r.EnablePreintegration(pre);
        cubeView(32, 0);
        frame(r, grid.get(), table);
        picture(pre ? "dvr_missing_pre" : "dvr_missing");
        EXPECT_EQ(r.m_missingIndex, 1);
        // The cube spans pixels 32 .. 96; its left half is missing.
        float left[3], right[3];
        pixel(44, 64, left);
        pixel(84, 64, right);
        EXPECT_LT(left[0] + left[1] + left[2], 1e-3f);
        EXPECT_GT(right[1], 0.5f);
    }
}

TEST_F(SlicingTest, FramesReuseWhatDidNotChange) {
    auto grid = cubeGrid(32, constantHalf);
    std::vector<float> table = oneColourTable(1, 1, 1, 0.05f);
    DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
    cubeView(32, 0);
    frame(r, grid.get(), table);
    DVRCounters first = r.counters();
    EXPECT_EQ(first.effectDefinitions, 1u);
    EXPECT_EQ(first.brickFills, 1u);
    EXPECT_EQ(first.textureUploads, 1u);
    EXPECT_EQ(first.sliceRecordings, 1u);
    EXPECT_EQ(first.colorMapUploads, 1u);
    // The same frame again: nothing defined, filled, recorded or uploaded.
    frame(r, grid.get(), table);
    DVRCounters second = r.counters();
    EXPECT_EQ(second.effectDefinitions, 1u);
    EXPECT_EQ(second.brickFills, 1u);
    EXPECT_EQ(second.textureUploads, 1u);
    EXPECT_EQ(second.sliceRecordings, 1u);
    EXPECT_EQ(second.colorMapUploads, 1u);
    // A changed table uploads once.
    table[4 * 10 + 3] = 0.5f;
    frame(r, grid.get(), table);
    frame(r, grid.get(), table);
    EXPECT_EQ(r.counters().colorMapUploads, 2u);
    // A turn of one degree keeps the slices; one of 45 cuts them again and
    // corrects the table for the new rate.
    cubeView(32, 1);
    frame(r, grid.get(), table);
    EXPECT_EQ(r.counters().sliceRecordings, 1u);
    EXPECT_EQ(r.counters().colorMapUploads, 2u);
    cubeView(32, 45);
    frame(r, grid.get(), table);
    EXPECT_EQ(r.counters().sliceRecordings, 2u);
    EXPECT_EQ(r.counters().colorMapUploads, 3u);
    // New bounds refill the brick; a lighting toggle redefines the effect once.
    frame(r, grid.get(), table, 0, 2);
    EXPECT_EQ(r.counters().brickFills, 2u);
    EXPECT_EQ(r.counters().textureUploads, 2u);
    r.EnableLighting(true);
    frame(r, grid.get(), table, 0, 2);
    r.EnableLighting(true);
    EXPECT_EQ(r.counters().effectDefinitions, 2u);
}

TEST_F(SlicingTest, ShellSlicesFollowTheTurningGlobe) {
    auto grid = sectorGrid();
    std::vector<float> table = splitTable(200, kFaint, kBright);
    DVRTexture3dSphereGLShader r(8, 1, tk->batchListBuilder());
    const mat4 projection = orthoProjection(0.8f);
    view(globeView(90, 30), projection);
    frame(r, grid.get(), table);
    const unsigned recorded = r.counters().sliceRecordings;
    EXPECT_EQ(recorded, unsigned(r.m_bricks.size()));
    view(globeView(91, 30), projection);
    frame(r, grid.get(), table);
    EXPECT_EQ(r.counters().sliceRecordings, recorded);
    // Turned by 30 degrees the old slices would cut the shell obliquely.
    clearBlack();
    view(globeView(60, 30), projection);
    frame(r, grid.get(), table);
    EXPECT_EQ(r.counters().sliceRecordings, 2 * recorded);
    picture("dvr_shell_turned");
}

TEST_F(SlicingTest, TextureLimitsOfThisGL) {
    DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
    auto grid = cubeGrid(8, constantHalf);
    int r8 = r.maxTextureSize(grid.get(), 8, 1);
    EXPECT_EQ(r.m_internalFormat, unsigned(GL_R8));
    int rgba16 = r.maxTextureSize(grid.get(), 16, 4);
    EXPECT_EQ(r.m_internalFormat, unsigned(GL_RGBA16));
    EXPECT_GE(r8, 128);
    EXPECT_GE(r8, rgba16);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && std::strstr(renderer, "llvmpipe")) {
        EXPECT_EQ(r8, 1024);
        EXPECT_EQ(rgba16, 512);
    }
    EXPECT_EQ(r.maxTextureSize(grid.get(), 12, 1), 128);
    EXPECT_EQ(r.maxTextureSize(grid.get(), 8, 5), 128);
}

namespace {

class BrokenEffectTest : public SlicingTest {
  protected:
    void SetUp() override {
        SlicingTest::SetUp();
        const char* old = std::getenv("TALVIX_RESOURCES");
        saved = old ? old : "";
        dir = testing::TempDir() + "dvr_effect/";
        std::string mk = "mkdir -p " + dir;
        ASSERT_EQ(std::system(mk.c_str()), 0);
        setenv("TALVIX_RESOURCES", dir.c_str(), 1);
    }
    void TearDown() override {
        setenv("TALVIX_RESOURCES", saved.c_str(), 1);
        std::system(("rm -rf " + dir).c_str());
        SlicingTest::TearDown();
    }
    // Draws a frame with a renderer made now; returns what stderr got.
    std::string drawAndListen() {
        auto grid = cubeGrid(16, constantHalf);
        std::vector<float> table = oneColourTable(1, 1, 1, 0.5f);
        testing::internal::CaptureStderr();
        {
            DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
            cubeView(16, 0);
            frame(r, grid.get(), table);
            r.EnablePreintegration(true);  // a table change goes somewhere
            frame(r, grid.get(), table);
            EXPECT_FALSE(r.effectDefined());
        }
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        readBack();
        int touched = 0;
        for (float v : m_pixels) touched += v != 0.0f && v != 1.0f;  // black, alpha 1
        EXPECT_EQ(touched, 0);
        return err;
    }
    std::string saved, dir;
};

int countOf(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

}  // namespace

// Folders in place of the files: found, but nothing can be read (the
// installed resources behind the test folder would be found otherwise).
TEST_F(BrokenEffectTest, UnreadableFilesDrawNothing) {
    ASSERT_EQ(std::system(("mkdir -p " + dir + "DVRmodern.vsh " + dir + "DVRmodern.fsh").c_str()),
              0);
    std::string err = drawAndListen();
    // Each of the two definitions says once that the file is not there.
    EXPECT_EQ(countOf(err, "could not be found"), 2) << err;
}

TEST_F(BrokenEffectTest, BrokenFilesDrawNothing) {
    std::ofstream(dir + "DVRmodern.vsh")
        << "in vec4 vVertex; void main() { gl_Position = vVertex; }\n";
    std::ofstream(dir + "DVRmodern.fsh") << "void main() { this is not GLSL }\n";
    std::string err = drawAndListen();
    EXPECT_EQ(countOf(err, "failed to compile"), 2) << err;
}

namespace {

// A warm core in a cold ramp: values rise upwards, with a Gaussian bubble.
float warmCore(int i, int j, int k, int n) {
    float x = (i - 0.5f * (n - 1)) / n, y = (j - 0.55f * (n - 1)) / n, z = (k - 0.5f * (n - 1)) / n;
    return 0.15f + 0.3f * float(j) / float(n - 1) +
           0.55f * std::exp(-(x * x + y * y + z * z) / 0.02f);
}

// Cold blue and faint, through purple, to warm orange and dense.
std::vector<float> warmColdTable() {
    auto step = [](float a, float b, float v) {
        float t = std::min(1.0f, std::max(0.0f, (v - a) / (b - a)));
        return t * t * (3 - 2 * t);
    };
    std::vector<float> t(1024);
    for (int i = 0; i < 256; ++i) {
        float v = i / 255.0f;
        t[4 * i] = 0.15f + 0.85f * step(0.4f, 0.75f, v);
        t[4 * i + 1] = 0.2f + 0.5f * step(0.6f, 0.9f, v);
        t[4 * i + 2] = 1.0f - 0.9f * step(0.35f, 0.7f, v);
        t[4 * i + 3] = 0.004f + 0.3f * step(0.5f, 0.85f, v);
    }
    return t;
}

}  // namespace

TEST_F(SlicingTest, PicturesOfAWarmCore) {
    auto grid = cubeGrid(64, warmCore);
    std::vector<float> table = warmColdTable();
    const char* modes[3] = {"plain", "lit", "pre"};
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        {
            clearBlack();
            DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
            r.EnableLighting(m == 1);
            r.EnablePreintegration(m == 2);
            float c = 31.5f;
            view(translation(0, 0, -100) * rotationX(25) * rotationY(-35) * translation(-c, -c, -c),
                 orthoProjection(2.0f / 110));
            for (int c2 = 0; c2 < 3; ++c2) tk->uniforms().lightPosition[c2] = c2 == 2 ? 1 : 0.5f;
            frame(r, grid.get(), table);
            picture(std::string("dvr_warm_core_box_") + modes[m]);
            float mid[3];
            centre(mid);
            EXPECT_GT(mid[0], mid[2]);  // the warm core shows through
        }
        {
            clearBlack();
            GridSpec s = oneBlockSpec(64, 64, 16);
            const float e[6] = {40, -10, 6371110.0f, 140, 70, 6371110.0f * 1.2f};
            for (int i = 0; i < 6; ++i) s.extents[i] = e[i];
            std::unique_ptr<RegularGrid> g(
                makeGrid(s, [](int i, int j, int k) { return warmCore(i, j, k * 4, 64); }));
            DVRTexture3dSphereGLShader r(8, 1, tk->batchListBuilder());
            r.EnableLighting(m == 1);
            r.EnablePreintegration(m == 2);
            view(globeView(90, 30), orthoProjection(0.75f));
            frame(r, g.get(), table);
            picture(std::string("dvr_warm_core_globe_") + modes[m]);
        }
    }
}
