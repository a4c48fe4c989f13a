// The GFS temperature on its isobaric levels (python-grib-doc's sample) as
// a volume through the backend entry: in the box (kinds 0 and 2), on the
// globe (kinds 1 and 3) and as the 0 degC isosurface. Pictures for a person,
// with light checks that something of the field shows.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "analysis/tlogp_thermo.h"
#include "data/UniversalModel.h"
#include "data/grib2/read_grib2.h"
#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/view_matrices.h"

namespace {

using view_matrix::mat4;
using view_matrix::rotation;
using view_matrix::translation;
const int S = 256;
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

// Parallel projection: scale sets how much of x and y fits, 1 / scale units either side of the
// centre. Depths from -300 to 300 map onto the clip range with the sign flipped, since the view
// looks along negative z.
mat4 ortho(float scale) {
    mat4 m = mat4::identity();
    m.m[0] = scale;
    m.m[5] = scale;
    m.m[10] = -1.0f / 300;
    return m;
}

// Finds an element by name on level type 100, the GRIB2 code for isobaric surfaces, and returns
// its first time. The pointer leads into the model, so the model must outlive it and its elements
// must not change meanwhile; null means no match.
const tagUniversalModelTemporalData* isobaric(const UniversalModel& model, const char* name) {
    for (size_t i = 0; i < model.elements.size(); ++i)
        if (std::string(model.elements[i].name) == name && model.elements[i].level_type == 100 &&
            !model.elements[i].times.empty())
            return &model.elements[i].times[0];
    return nullptr;
}

// Temperature of the levels 1000 to 100 hPa over a window, resampled onto
// nz evenly spaced standard-atmosphere heights. Extents: longitude,
// latitude and z from zLow to zHigh.
struct Field {
    std::unique_ptr<RegularGrid> grid;
    // Smallest and largest resampled value, later used as the bounds of the colour table.
    float lo, hi;
};

Field temperature(const tagUniversalModelTemporalData& t, double lon0, double lon1, double lat0,
                  double lat1, int nz, float zLow, float zHigh) {
    // levels and heights run in parallel, one entry per level kept. At least two levels are
    // needed, as the interpolation below reads a pair.
    std::vector<const micaps_data4*> levels;
    std::vector<double> heights;
    for (size_t l = 0; l < t.grids.size(); ++l)
        if (t.levels[l] >= 100 && t.levels[l] <= 1000) {
            levels.push_back(&t.grids[l]);
            // Levels are in hPa; the factor 100 turns them into Pa for the height formula.
            heights.push_back(pressure2altitude(t.levels[l] * 100.0));
        }
    // Ascending heights: descending pressure.
    std::vector<size_t> order(levels.size());
    // Sorts indices instead of the two lists, so levels and heights stay paired.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return heights[a] < heights[b]; });
    // The lowest level supplies the geometry for all, so the levels are taken to share one
    // horizontal grid.
    const micaps_data4& g = *levels[order[0]];
    // Rounding absorbs small errors in the step. With a start of 0 and a step of 2.5, 70 E is
    // column 28.
    auto column = [&](double lon) { return int(std::lround((lon - g.lon_start) / g.lon_step)); };
    auto row = [&](double lat) { return int(std::lround((lat - g.lat_start) / g.lat_step)); };
    int i0 = column(lon0), i1 = column(lon1), j0 = row(lat0), j1 = row(lat1);
    // Rows that run southwards give the southern latitude the larger index: from 90 in steps of
    // -2.5, 10 N is row 32 and 60 N row 12, so they are swapped to keep ny positive.
    if (j0 > j1) std::swap(j0, j1);
    const int nx = i1 - i0 + 1, ny = j1 - j0 + 1;
    const double zMin = heights[order.front()], zMax = heights[order.back()];
    RegularGrid::size_type block[3] = {RegularGrid::size_type(nx), RegularGrid::size_type(ny),
                                       RegularGrid::size_type(nz)},
                           first[3] = {0, 0, 0},
                           last[3] = {block[0] - 1, block[1] - 1, block[2] - 1};
    float** blocks = new float*[1];
    blocks[0] = new float[size_t(nx) * ny * nz];
    // Starting with the range inside out lets the first value replace both ends.
    Field out{nullptr, 1e9f, -1e9f};
    for (int k = 0; k < nz; ++k) {
        // Both end heights are hit exactly; nz must be at least 2 or this divides by zero.
        double z = zMin + (zMax - zMin) * k / (nz - 1);
        // b becomes the lower level of the pair around z. The loop stops at the second last level
        // at the latest, so b + 1 stays valid.
        size_t b = 0;
        while (b + 2 < order.size() && heights[order[b + 1]] < z) ++b;
        double za = heights[order[b]], zb = heights[order[b + 1]];
        // The clamp keeps rounding at the top and bottom from extrapolating.
        double f = std::min(1.0, std::max(0.0, (z - za) / (zb - za)));
        const double* va = levels[order[b]]->gridPtr();
        const double* vb = levels[order[b + 1]]->gridPtr();
        for (int j = 0; j < ny; ++j) {
            // Rows of the grid run north to south when lat_step < 0: j counts northwards here.
            int gj = g.lat_step < 0 ? j1 - j : j0 + j;
            for (int i = 0; i < nx; ++i) {
                // Columns wrap around the globe, and adding g.nx first keeps a start west of
                // column 0 from going negative: with 144 columns, -4 becomes 140.
                size_t at = size_t(gj) * g.nx + size_t((i0 + i + g.nx) % g.nx);
                float v = float(va[at] + f * (vb[at] - va[at]));
                // x varies fastest, then y, then z.
                blocks[0][(size_t(k) * ny + j) * nx + i] = v;
                out.lo = std::min(out.lo, v);
                out.hi = std::max(out.hi, v);
            }
        }
    }
    float south = float(std::min(lat0, lat1)), north = float(std::max(lat0, lat1));
    // Low corner first, then high. z gets the drawing range, not metres of height, so the caller
    // chooses the exaggeration. South comes first because the rows were copied northwards.
    float extents[6] = {float(lon0), south, zLow, float(lon1), north, zHigh};
    const bool periodic[3] = {false, false, false};
    out.grid.reset(new RegularGrid(block, first, last, extents, periodic, blocks, false));
    return out;
}

// Cold air clear and blue, warm air orange and denser.
std::vector<float> temperatureTable() {
    // 256 entries of red, green, blue and opacity. They run from (0, 0.3, 1) at opacity 0.01 to
    // (1, 0.3, 0) at 0.07, with green peaking at 0.55 in the middle.
    std::vector<float> t(1024);
    for (int i = 0; i < 256; ++i) {
        float v = i / 255.0f;
        t[4 * i] = std::min(1.0f, 1.8f * v);
        t[4 * i + 1] = 0.3f + 0.5f * v * (1 - v) * 2;
        t[4 * i + 2] = std::max(0.0f, 1 - 1.6f * v);
        // Opacity stays low because it adds up along the ray; the square keeps the cold half
        // faint.
        t[4 * i + 3] = 0.01f + 0.06f * v * v;
    }
    return t;
}

class GfsVolumeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Checked before anything touches OpenGL, so a machine without the sample skips the test.
        FILE* f = std::fopen(kGfs, "rb");
        if (!f) GTEST_SKIP() << "python-grib-doc is not installed";
        std::fclose(f);
        gl = GLTestContext::get();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->bindFramebuffer(S, S));
        ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
        // The cast is unchecked and relies on toolkit(1) above having created the OpenGL 3
        // backend.
        tk = static_cast<mgral_opengl3*>(mgral::_instance);
        mgral::setupToolkit();
        glViewport(0, 0, S, S);
        ASSERT_EQ(read_grib2(kGfs, model, false), 0);
        tmp = isobaric(model, "TMP");
        ASSERT_NE(tmp, nullptr);
    }
    void TearDown() override {
        // googletest calls TearDown even after SetUp skipped or failed, so both pointers may still
        // be null. Uninitialising first lets errors raised by the cleanup count as well.
        if (tk) mgral::uninit();
        if (gl) {
            EXPECT_EQ(gltest_drain_errors(), 0u);
        }
    }
    // The combined matrix is stored separately and must be set along with the other two, or they
    // would disagree.
    void view(const mat4& mv, const mat4& p) {
        tk->uniforms().mvMatrix = mv;
        tk->uniforms().projectionMatrix = p;
        tk->uniforms().mvpMatrix = p * mv;
    }
    void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Writes the picture; returns how many pixels are not black.
    int picture(const std::string& name) {
        QImage img = gltest_read_pixels(0, 0, S, S);
        // Under a version override the pictures go to their own folder, so they don't replace
        // those of the default run.
        gltest_save_png(img, std::getenv("MESA_GL_VERSION_OVERRIDE") ? "gl32/" + name : name);
        int lit = 0;
        // The comparison binds more loosely than the sum, so each pixel adds 1 if red plus blue
        // exceeds 24, otherwise 0. This counts against the black that clear leaves.
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) lit += qRed(img.pixel(x, y)) + qBlue(img.pixel(x, y)) > 24;
        return lit;
    }
    GLTestContext* gl = nullptr;
    mgral_opengl3* tk = nullptr;
    UniversalModel model;
    const tagUniversalModelTemporalData* tmp = nullptr;
};

}  // namespace

TEST_F(GfsVolumeTest, TemperatureInTheBox) {
    // East Asia, 70-140 E, 10-60 N; heights to 16 km drawn 20 units high.
    Field f = temperature(*tmp, 70, 140, 10, 60, 32, 0, 20);
    std::vector<float> clut = temperatureTable();
    float bounds[2] = {f.lo, f.hi};
    mgral::setDimension(1);
    // Read from the right: the box is first centred on the origin, 105 being midway from 70 to
    // 140, then turned, then pushed back. The scale shows 45 units either side, enough for its
    // half width of 35.
    view(
        translation(0, 0, -150) * rotation(-60, 0) * rotation(-25, 2) * translation(-105, -35, -10),
        ortho(1.0f / 45));
    for (int kind : {0, 2}) {
        clear();
        mgral::volumeRendering(enumDVRType(kind), f.grid.get(), bounds, false, false, clut.data(),
                               8, 1);
        EXPECT_GT(picture("gfs_temperature_box_kind" + std::to_string(kind)), S * S / 8);
    }
    // The 0 degC surface, lit (the reader gives degrees Celsius).
    clear();
    float colour[4] = {0.8f, 0.85f, 0.95f, 1};
    // The surface is drawn at the value 0, which must lie within the data for the pixel count
    // below to be reached.
    mgral::isosurfaceRendering(DVR_RAYCASTING, f.grid.get(), bounds, 0.0f, colour, true,
                               clut.data(), 8, 1);
    EXPECT_GT(picture("gfs_freezing_level_box"), S * S / 16);
}

TEST_F(GfsVolumeTest, TemperatureOnTheGlobe) {
    // 40-160 E, 0-70 N; the 16 km exaggerated to a tenth of the Earth's radius.
    Field f = temperature(*tmp, 40, 160, 0, 70, 24, 6371110.0f, 6371110.0f * 1.1f);
    std::vector<float> clut = temperatureTable();
    float bounds[2] = {f.lo, f.hi};
    mgral::setDimension(2);
    view(translation(0, 0, -3) * rotation(35, 0) * rotation(100, 1), ortho(0.75f));
    for (int kind : {1, 3}) {
        // Cleared for each kind, so the second picture can't pass on pixels left by the first.
        clear();
        mgral::volumeRendering(enumDVRType(kind), f.grid.get(), bounds, false, false, clut.data(),
                               8, 1);
        EXPECT_GT(picture("gfs_temperature_globe_kind" + std::to_string(kind)), S * S / 8);
    }
}
