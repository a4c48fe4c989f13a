// The flow-line layer on synthetic winds, through the recording toolkit:
// straight lines in a uniform wind placed at their geography on the globe
// and in the box (checked against PROJ's own proj command), the rebuild
// rules, and the refusals that print one message and draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/tlogp_thermo.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "util/mGlobe.h"
#include "volume/DataMgr.h"
#include "volume/flow/FlowLineData.h"
#include "volume/flow_grid_support.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

using OSUFlow::FlowLineData;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Each test builds a layer on synthetic wind, calls Draw, and then reads two things: the layer's
// own state and the toolkit calls that the fixture's recorder kept. The traced lines stay in grid
// index units in steadyLines, while drawnLines holds the same lines and slots placed for the globe
// or the box, so the tests can compute a position independently and compare slot by slot. Settings
// go in through setFlowParam, which marks what is stale, and the next Draw does the work. The
// display dimension is a static shared by all graphic components, so tests switch it midway and
// the fixture restores it. The last test leaves the layer out and asks the data manager directly.
FieldFn constant(double value) {
    return [value](double, double, int) { return value; };
}

// The recorder is installed before a test makes its layer, so every toolkit call the layer makes
// can be inspected. A test may change the static dimension freely, because TearDown puts back the
// value found at the start; otherwise the change would leak into later tests in the same process.
class FlowLayer : public testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        saved = mGraphicComponent::dimension;
        mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    }
    void TearDown() override {
        mGraphicComponent::dimension = saved;
        mgral::uninit();
    }
    // Builds a layer whose three components share one grid: by default 11 x 11 points, one degree
    // apart from longitude 100 and latitude 20, on three levels. The source is set before the data
    // is handed over. Tests that need a degenerate grid pass fewer levels, columns or rows.
    std::unique_ptr<mGraphicLayerVectorFieldFlow> layer(FieldFn u, FieldFn v, FieldFn w,
                                                        std::vector<int> levels = {900, 800, 700},
                                                        int nx = 11, int ny = 11) {
        std::unique_ptr<mGraphicLayerVectorFieldFlow> l(new mGraphicLayerVectorFieldFlow(""));
        const int indices[3] = {1, 2, 3};
        l->set_field_source(indices, 3, 100);
        l->setVectorFieldData(syntheticComponent(u, levels, nx, ny),
                              syntheticComponent(v, levels, nx, ny),
                              syntheticComponent(w, levels, nx, ny));
        return l;
    }
    // Every vertex position recorded so far is a number.
    bool all_finite() const {
        // The result is also true when nothing was recorded, so it proves something only beside a
        // check that primitives were drawn.
        for (const mgral_recorded_call* c : rec->named("drawGeometricObject"))
            for (const tag_mpoint& p : c->points)
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        return true;
    }
    // Counts since the recorder was installed or last cleared, so a test that wants one layer's
    // share must clear it first.
    int primitives() const { return rec->count("drawGeometricObject"); }
    mgral_recording* rec = nullptr;
    GRAPHICS_DIMENSION saved;
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// Longitude, latitude and height (exaggerated, metres) of an index point on
// the synthetic grid's levels 900, 800 and 700 hPa.
void geography(const float* p, double* lon, double* lat, double* height) {
    // Height is linear in the vertical index between the lowest and highest level, so index 1 lies
    // halfway up in metres, not at the altitude of 800 hPa. Pressures are in Pa here.
    const double bottom = pressure2altitude(90000.0), top = pressure2altitude(70000.0);
    *lon = 100 + p[0];
    *lat = 20 + p[1];
    *height = (bottom + p[2] * (top - bottom) / 2) * 10;
}

}  // namespace

// Works in two halves on one set of lines. The globe half checks the direction of the lines in
// index units and then their place on the sphere; the box half places the same lines again and
// compares them with an independent projection program.
TEST_F(FlowLayer, UniformWindRunsStraightAndLandsOnItsGeography) {
    auto l = layer(constant(10), constant(5), constant(0));
    EXPECT_EQ(l->name(), "synthetic 900");
    // Eleven columns one degree apart from 100 end at 110, so the rake has been fitted to the
    // data.
    EXPECT_DOUBLE_EQ(l->flowParams.rakeLonEnd, 110);
    l->Draw();
    ASSERT_NE(l->steadyLines, nullptr);
    ASSERT_NE(l->flowList, 0u);
    EXPECT_EQ(l->steadyLines->lineCount, 64);  // default random seeds
    EXPECT_EQ(l->steadyLines->pointCapacity, 20);
    // A private copy keeps the index positions for both halves, whatever the second Draw does to
    // the layer's own lines.
    std::unique_ptr<FlowLineData> index(l->steadyLines->clone());
    int longLines = 0;
    for (int i = 0; i < index->lineCount; ++i) {
        // A line need not begin at slot 0 of its store; its points occupy slots first to first + n
        // - 1.
        const int first = index->firstSlots[i], n = index->pointCounts[i];
        if (n < 3) continue;
        ++longLines;
        const float* a = index->slotPoint(i, first);
        for (int s = first + 1; s < first + n; ++s) {
            const float* b = index->slotPoint(i, s);
            // A marker in x stands in the place of a position, so the coordinates from there on
            // must not be compared.
            if (OSUFlow::isMarker(b[0])) break;
            // Along (10, 5, 0): no component across the wind, no climb.
            EXPECT_NEAR((b[0] - a[0]) * 5 - (b[1] - a[1]) * 10, 0, 1e-3) << i;
            EXPECT_NEAR(b[2], a[2], 1e-5) << i;
            // Slots run downstream, so every later point lies east of the first.
            EXPECT_GT(b[0], a[0]) << i;
        }
    }
    // Short lines are skipped above; without this bound the checks could pass on hardly any lines.
    EXPECT_GT(longLines, 32);
    // Globe: the layer's points are the test's geography on the sphere.
    for (int i = 0; i < index->lineCount; ++i)
        for (int s = index->firstSlots[i]; s < index->firstSlots[i] + index->pointCounts[i]; ++s) {
            const float* p = index->slotPoint(i, s);
            if (OSUFlow::isMarker(p[0])) break;
            double lon, lat, h;
            geography(p, &lon, &lat, &h);
            float x, y, z;
            geographic2cardisian(float(h + 6371110.0), float(lon), float(lat), &x, &y, &z);
            // Placing a line keeps its line number and slot, so the same pair of indices finds the
            // point in both stores.
            const float* q = l->drawnLines->slotPoint(i, s);
            EXPECT_NEAR(q[0], x, 1e-5);
            EXPECT_NEAR(q[1], y, 1e-5);
            EXPECT_NEAR(q[2], z, 1e-5);
        }
    EXPECT_TRUE(all_finite());

    // Box: through the 3D projection handle, y negated, heights in Earth radii.
    ASSERT_EQ(renew_projection_handles(1, 800, 600, 105, 25, 40), 0);
    int type, x0, y0;
    float lon0, lat0, scale;
    // The projection's origin and scale are read back from the handle, so the expected positions
    // follow the projection that the layer itself uses.
    ASSERT_TRUE(GetMPParameters(hMP3d, type, x0, y0, lon0, lat0, scale));
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    // Setting the static alone tells the layer nothing; this call makes the next Draw place the
    // lines for the box.
    l->OnDimensionChanged();
    l->Draw();
    ASSERT_NE(l->flowList, 0u);
    const std::string input = testing::TempDir() + "flow_points.txt";
    FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Remembers the line and slot of each row written, so that row k of the program's output can
    // be matched to its point.
    std::vector<std::pair<int, int>> placed;
    for (int i = 0; i < index->lineCount; ++i)
        for (int s = index->firstSlots[i]; s < index->firstSlots[i] + index->pointCounts[i]; ++s) {
            const float* p = index->slotPoint(i, s);
            if (OSUFlow::isMarker(p[0])) break;
            double lon, lat, h;
            geography(p, &lon, &lat, &h);
            std::fprintf(f, "%.6f %.6f\n", lon, lat);
            placed.push_back({i, s});
            EXPECT_NEAR(l->drawnLines->slotPoint(i, s)[2], h / 6371110.0, 1e-6);
        }
    // Closing flushes the buffered rows; the program started below would otherwise read an
    // incomplete file.
    std::fclose(f);
    char definition[256];
    projection_definition(type, lon0, lat0, definition, sizeof definition);
    const std::string command = std::string("proj -f %.6f ") + definition + " < " + input;
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    size_t k = 0;
    double px, py;
    // A row that is not two numbers ends the loop early, and so does a program that cannot run.
    // Either way k stays short of placed.size() and the count check after the loop fails.
    while (std::fscanf(out, "%lf %lf", &px, &py) == 2 && k < placed.size()) {
        const float* q = l->drawnLines->slotPoint(placed[k].first, placed[k].second);
        // The tolerance is 0.2 percent of the distance from the origin plus 0.001: a point 100
        // units away may differ by 0.201.
        EXPECT_NEAR(q[0], x0 + px * scale, 2e-3 * std::fabs(px * scale) + 1e-3) << k;
        // y0 - py * scale is a screen row that grows downwards; the negation makes north point up
        // in the box.
        EXPECT_NEAR(q[1], -(y0 - py * scale), 2e-3 * std::fabs(py * scale) + 1e-3) << k;
        ++k;
    }
    pclose(out);
    EXPECT_EQ(k, placed.size()) << command;
    EXPECT_TRUE(all_finite());
}

// Walks through the degrees of staleness, from the most work to the least: grids remade, lines
// traced again on the same grids, geometry built again from the same lines, and a change that only
// takes effect when the list is drawn.
TEST_F(FlowLayer, RebuildRules) {
    auto l = layer(constant(10), constant(5), constant(0));
    l->Draw();
    ASSERT_FALSE(l->needsBuild);
    // A serial number identifies the grid better than its address, which a new grid could reuse
    // after the old one is freed.
    const uint64_t grid = l->dataManager->grids[0]->GetSerialNumber();

    mGraphicVectorFieldFlowParams p = l->flowParams;
    // A shift of 0.3 degrees is less than one grid column: the lines must be traced again, but the
    // grids still serve.
    p.rakeLonStart += 0.3;
    l->setFlowParam(p);
    EXPECT_TRUE(l->needsBuild);
    // The old list is dropped at once by setFlowParam, not at the next Draw.
    EXPECT_EQ(l->flowList, 0u);
    EXPECT_EQ(l->dataManager->grids[0]->GetSerialNumber(), grid);  // grids kept
    l->Draw();
    EXPECT_FALSE(l->needsBuild);

    // The start has now moved 1.3 degrees in all, past a whole column. The new serial number is
    // read before Draw, so setFlowParam itself must remake the grids.
    p.rakeLonStart += 1.0;
    l->setFlowParam(p);
    ASSERT_NE(l->dataManager->grids[0], nullptr);
    EXPECT_NE(l->dataManager->grids[0]->GetSerialNumber(), grid);  // grids remade
    l->Draw();

    // Kept to show by address that an opacity change does not trace the lines again.
    FlowLineData* lines = l->steadyLines;
    p.shapeOpacity = 0.5f;
    l->setFlowParam(p);
    EXPECT_FALSE(l->needsBuild);
    EXPECT_TRUE(l->needsRender);
    l->Draw();
    EXPECT_EQ(l->steadyLines, lines);  // the same lines, new geometry
    EXPECT_NE(l->flowList, 0u);

    p.shapeColor = 0xFF00FF00u;  // applied when drawn
    l->setFlowParam(p);
    EXPECT_FALSE(l->needsRender);
    l->Draw();
    const mgral_recorded_call* drawn = rec->last("flowRendering");
    ASSERT_NE(drawn, nullptr);

    l->OnProjChange();  // on the globe: nothing to redo
    EXPECT_FALSE(l->needsRender);
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    // In the box the points come from the map projection, so a new projection makes the geometry
    // stale; on the globe they do not depend on it.
    l->OnProjChange();
    EXPECT_TRUE(l->needsRender);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    // Cleared so that the count below covers only this Draw. A redraw is still pending from the
    // box, and even that must not start on the flat map.
    rec->clear();
    l->Draw();
    EXPECT_EQ(rec->calls.size(), 0u);  // nothing on the flat map
}

TEST_F(FlowLayer, ShapesAndColours) {
    auto l = layer(constant(10), constant(5), constant(0));
    mGraphicVectorFieldFlowParams p = l->flowParams;
    p.shapeDiameter = 0.01f;  // too thin for tubes: points
    l->setFlowParam(p);
    l->Draw();
    // Looks only at calls recorded into the layer's display list, not at those made while the list
    // is drawn.
    for (const mgral_recorded_call* c : rec->recordedInto(l->flowList))
        if (c->name == "drawGeometricObject") {
            EXPECT_TRUE(c->args[0] == 0 || c->args[0] == 4) << c->line();
        }
    const mgral_recorded_call* drawn = rec->last("flowRendering");
    ASSERT_NE(drawn, nullptr);
    // list, shape, lighting, constant colour, then red with the opacity as alpha.
    EXPECT_EQ(drawn->args[1], 0);
    EXPECT_EQ(drawn->args[3], 1);
    EXPECT_EQ(l->color(), 0xFFFF0000u);

    // Colours by position through a transfer function with equal ends: its first entry.
    p.shapeDiameter = 1;
    p.flowShape = 3;
    p.colorMappedEntity = 1;
    // Equal ends give a range of zero width, where scaling a value by the range would divide by
    // zero; every point must get entry 0 instead.
    p.transferFunction.dataMin = p.transferFunction.dataMax = 0.3f;
    l->setFlowParam(p);
    l->Draw();
    // With colours held per point there is no constant colour, which is reported as 0.
    EXPECT_EQ(l->color(), 0u);
    ASSERT_NE(l->drawnLines->slotColours, nullptr);
    // 256 entries of four floats each.
    std::vector<float> table(1024);
    p.transferFunction.makeColorLookupTable(table.data(), 256);
    const FlowLineData& d = *l->drawnLines;
    for (int i = 0; i < d.lineCount; ++i)
        for (int s = d.firstSlots[i]; s < d.firstSlots[i] + d.pointCounts[i]; ++s) {
            // Colours are indexed by slot like the points, four floats to a slot: slot 5 starts at
            // float 20.
            const float* c = d.slotColours[i] + 4 * s;
            EXPECT_EQ(c[0], table[0]);
            EXPECT_EQ(c[2], table[2]);
            EXPECT_EQ(c[3], 1.0f);
        }
    int arrows = 0;
    for (const mgral_recorded_call* c : rec->recordedInto(l->flowList))
        if (c->name == "drawGeometricObject" && c->args[0] == 6) {
            ++arrows;
            EXPECT_EQ(c->args[1], 19);
        }
    // There are 64 lines, so a count above 64 means that at least one line carries several of
    // these primitives.
    EXPECT_GT(arrows, 64);
    EXPECT_TRUE(all_finite());
}

// Each case spoils either the grid or the settings, then draws three frames. One message over
// three frames shows that a failed build is remembered and not tried again on every frame.
TEST_F(FlowLayer, RefusalsPrintOneMessageAndDrawNothing) {
    const struct {
        const char* what;
        std::vector<int> levels;
        int nx, ny;
        // Null where the grid itself is at fault. New settings cannot mend such a case, so the
        // recovery step is skipped for it.
        std::function<void(mGraphicVectorFieldFlowParams&)> change;
        const char* message;
    } cases[] = {
        {"one level", {850}, 11, 11, nullptr, "1 levels"},
        {"one row", {900, 800, 700}, 11, 1, nullptr, "1 rows"},
        {"one column", {900, 800, 700}, 1, 11, nullptr, "1 columns"},
        {"rake outside the data",
         {900, 800, 700},
         11,
         11,
         [](mGraphicVectorFieldFlowParams& p) {
             // The data spans longitudes 100 to 110, so this rake shares no point with it.
             p.rakeLonStart = 200;
             p.rakeLonEnd = 210;
         },
         "misses the wind fields"},
        {"unsteady",
         {900, 800, 700},
         11,
         11,
         [](mGraphicVectorFieldFlowParams& p) { p.flowType = 1; },
         "Only steady flow lines are drawn"},
        {"field line advection",
         {900, 800, 700},
         11,
         11,
         [](mGraphicVectorFieldFlowParams& p) { p.flowType = 2; },
         "Only steady flow lines are drawn"},
        {"line store too large",
         {900, 800, 700},
         11,
         11,
         [](mGraphicVectorFieldFlowParams& p) {
             // 62500 lines of 10000 points are 625 million points, or 7.5 GB for three floats
             // each. Automatic scaling is off because it would replace maxPoints with a derived
             // value.
             p.seedCountTotal = 62500;
             p.autoScale = false;
             p.maxPoints = 10000;
         },
         "62500 seeds of 10000 points"},
        {"integration fails: no seeds",
         {900, 800, 700},
         11,
         11,
         [](mGraphicVectorFieldFlowParams& p) { p.useRake = false; },
         "Error integrating steady flow lines"},
    };
    for (const auto& c : cases) {
        // Drops the previous case's calls, including its successful recovery draw, which would
        // spoil the zero counts below.
        rec->clear();
        auto l = layer(constant(10), constant(5), constant(0), c.levels, c.nx, c.ny);
        // Copied after the data was set, so it holds the rake fitted to this grid and can be
        // restored for the recovery step.
        const mGraphicVectorFieldFlowParams good = l->flowParams;
        if (c.change) {
            mGraphicVectorFieldFlowParams p = l->flowParams;
            c.change(p);
            l->setFlowParam(p);
        }
        // Capturing starts after setFlowParam, so the message counted is one printed while
        // drawing.
        CaptureStderr();
        for (int frame = 0; frame < 3; ++frame) l->Draw();
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(occurrences(err, c.message), 1) << c.what << ": " << err;
        EXPECT_EQ(l->flowList, 0u) << c.what;
        EXPECT_EQ(primitives(), 0) << c.what;
        EXPECT_EQ(rec->count("flowRendering"), 0) << c.what;
        if (c.change) {
            // The next change of the line settings tries again and draws.
            l->setFlowParam(good);
            CaptureStderr();
            l->Draw();
            // The text is discarded, but the call is needed: it ends the capture, and the test
            // library allows only one stderr capture at a time.
            GetCapturedStderr();
            EXPECT_NE(l->flowList, 0u) << c.what;
        }
        EXPECT_TRUE(all_finite()) << c.what;
    }
}

TEST_F(FlowLayer, OmegaClimbsOnTheHorizontalScale) {
    // Rising air (omega < 0) on levels 100 hPa apart, 1-degree columns: the
    // index-space w is -omega * 111 195 m / 10 000 Pa.
    auto l = layer(constant(10), constant(0), constant(-0.5));
    RegularGrid* w = l->dataManager->grids[2];
    ASSERT_NE(w, nullptr);
    // With omega -0.5 this is 0.5 * 111195 / 10000, about 5.56, on the same scale as the eastward
    // 10. The sign is flipped because the vertical index grows as pressure falls.
    EXPECT_NEAR(w->GetGridData(3, 3, 1), 0.5 * 6371110.0 * M_PI / 180 / 10000, 1e-3);
    l->Draw();
    ASSERT_NE(l->steadyLines, nullptr);
    bool climbs = false;
    for (int i = 0; i < l->steadyLines->lineCount; ++i) {
        const int first = l->steadyLines->firstSlots[i], n = l->steadyLines->pointCounts[i];
        // Needs two real positions; a marker in the second slot holds no height to compare.
        if (n >= 2 && !OSUFlow::isMarker(l->steadyLines->slotPoint(i, first + 1)[0]))
            climbs = climbs || l->steadyLines->slotPoint(i, first + 1)[2] >
                                   l->steadyLines->slotPoint(i, first)[2];
    }
    EXPECT_TRUE(climbs);
}

// The mean speed that scales the lines is the mean over the voxels where no component is
// missing, as the grids hold them voxel by voxel.
TEST_F(FlowLayer, MeanSpeedSkipsMissingVoxels) {
    // Only u has the hole, at index (3, 5, 1); v and w hold real values there. The mean must still
    // leave out the whole voxel.
    auto u = [](double lon, double lat, int level) {
        return lon == 103 && lat == 25 && level == 800 ? 9999.0 : lon - 100;
    };
    auto l = layer(
        u, [](double, double lat, int) { return lat - 20; }, constant(-0.2));
    RegularGrid* const* g = l->dataManager->grids;
    // Without the missing flag the hole never reached the grid, and the comparison would prove
    // nothing.
    ASSERT_TRUE(g[0] && g[1] && g[2] && g[0]->hasMissingData);
    int dims[3];
    g[0]->GetDimensions(dims);
    double sum = 0;
    int n = 0;
    for (int k = 0; k < dims[2]; ++k)
        for (int j = 0; j < dims[1]; ++j)
            for (int i = 0; i < dims[0]; ++i) {
                const double a = g[0]->GetGridData(i, j, k), b = g[1]->GetGridData(i, j, k),
                             c = g[2]->GetGridData(i, j, k);
                // Testing u alone is enough, since no other component has a hole here.
                if (a == g[0]->missingValue) continue;
                sum += std::sqrt(a * a + b * b + c * c);
                ++n;
            }
    // 363 voxels less the single hole leave 362.
    EXPECT_EQ(n, 11 * 11 * 3 - 1);
    EXPECT_FLOAT_EQ(l->getAvgVectorMag(0), float(sum / n));
}

// Needs no layer or recorder: the extents follow from the grid headers and the rake, and the
// values are all zero.
TEST(FlowDataManagerPlace, SpaceExtentsAreTheGridPointsSouthFirst) {
    // Rows north to south and a rake between grid points.
    tagUniversalModelTemporalData t;
    for (int level : {1000, 500}) {
        micaps_data4 g;
        g.nx = 9, g.ny = 5;
        // The negative step stores the northernmost row first, yet the extents must come out with
        // south before north.
        g.lon_start = 0, g.lon_step = 10, g.lon_end = 80;
        g.lat_start = 40, g.lat_step = -10, g.lat_end = 0;
        g.level = level;
        g.set_gridPtr(static_cast<double*>(std::calloc(45, sizeof(double))));
        t.grids.push_back(g);
        t.levels.push_back(level);
    }
    OSUFlow::DataMgr m;
    // The extents are the outermost grid points inside the rake: 15 moves in to 20, 62 to 60, 35
    // to 30 and 5 to 10.
    const double rake[4] = {15, 62, 35, 5};
    m.SetVectorFieldData(t, t, t, rake, 100);
    // Low ends fill the first three places and high ends the last three; the vertical pair, e[2]
    // and e[5], is not checked.
    double e[6];
    m.GetSpaceExtents(e);
    EXPECT_DOUBLE_EQ(e[0], 20);  // west
    EXPECT_DOUBLE_EQ(e[1], 10);  // south
    EXPECT_DOUBLE_EQ(e[3], 60);  // east
    EXPECT_DOUBLE_EQ(e[4], 30);  // north
}
