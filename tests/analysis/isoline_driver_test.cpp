/*
 * Checks do_isoline_analysis on small grids filled from simple formulas, so the place of every
 * traced line can be worked out by hand. A test builds a grid with make_grid or ramp, takes
 * matching settings from whole, overrides the few fields it is about, and passes both to run,
 * which returns the stderr text and reports success through a reference. Failing cases are judged
 * by that text and by the output layer. The smoothing routines are tested directly on plain
 * arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/do_isoline_analysis.h"
#include "analysis/do_smoothing.h"
#include "analysis/nr_gaussian_1d.h"

namespace {

// A grid with value = f(lon, lat) at every point.
template <typename F>
micaps_data4 make_grid(int nx, int ny, double lon0, double dlon, double lat0, double dlat, F f) {
    // Values are stored row by row, starting with the row at lat0, so a negative dlat gives a
    // north-to-south grid. The end coordinates are those of the last point, hence nx - 1 and ny -
    // 1: 11 points from 100 in steps of 1 end at 110.
    micaps_data4 g;
    g.nx = nx;
    g.ny = ny;
    g.lon_start = lon0;
    g.lon_step = dlon;
    g.lon_end = lon0 + (nx - 1) * dlon;
    g.lat_start = lat0;
    g.lat_step = dlat;
    g.lat_end = lat0 + (ny - 1) * dlat;
    double* v = static_cast<double*>(malloc(sizeof(double) * nx * ny));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) v[j * nx + i] = f(lon0 + i * dlon, lat0 + j * dlat);
    g.set_gridPtr(v);
    return g;
}

// The area and the sampling steps are copied from the grid, so the settings cover it point for
// point. Tests that need the list form must clear by_range themselves; the range values are then
// irrelevant.
isoline_analysis_param whole(const micaps_data4& g, double begin, double step, double end) {
    isoline_analysis_param p;
    p.lon_start = g.lon_start;
    p.lon_end = g.lon_end;
    p.lat_start = g.lat_start;
    p.lat_end = g.lat_end;
    p.lon_step = g.lon_step;
    p.lat_step = g.lat_step;
    p.by_range = true;
    p.level_begin = begin;
    p.level_step = step;
    p.level_end = end;
    return p;
}

micaps_data4 ramp() {  // value = longitude on 100..110 x 20..30, 1 degree
    return make_grid(11, 11, 100, 1, 20, 1, [](double x, double) { return x; });
}

// The text is the return value, so success has to travel through ok. GoogleTest allows one stderr
// capture at a time, so this must not be called while a test holds its own capture.
std::string run(const micaps_data4& g, const isoline_analysis_param& p, tag_isoline_layer& out,
                bool& ok) {
    ::testing::internal::CaptureStderr();
    ok = do_isoline_analysis(g, out, p);
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(IsolineDriver, LevelRanges) {
    struct Case {
        double begin, step, end;
        int lines;  // -1: the analysis fails
    } cases[] = {
        {100, 4, 110, 3},     // 100, 104, 108 on the ramp: trunc(10 / 4) + 1 = 3
        {104.5, -1, 105, 1},  // pointing away by less than one step: the begin level only
        {105, -1, 107, -1},   // away by a whole step or more: no level
        {105, 0, 107, -1},    // zero step: no level (no division by zero)
        {200, 1, 210, -1},    // outside the values: no isoline
        {105, NAN, 107, -1}, {100, 1e-9, 110, -1},  // far too many levels
    };
    // The count formula also explains the negative steps: trunc(0.5 / -1) + 1 = 1 keeps the begin
    // level, while trunc(2 / -1) + 1 = -1 leaves none. The step of 1e-9 asks for about
    // 10,000,000,000 levels.
    for (const Case& c : cases) {
        micaps_data4 g = ramp();
        tag_isoline_layer out;
        // A marker no case produces: if it is still there after a failure, the layer was not
        // written.
        out.isoline_count = 99;
        bool ok = false;
        std::string err = run(g, whole(g, c.begin, c.step, c.end), out, ok);
        EXPECT_EQ(ok, c.lines >= 0) << c.begin << " " << c.step;
        if (c.lines >= 0) {
            EXPECT_EQ(out.isoline_count, size_t(c.lines)) << c.begin;
        } else {
            EXPECT_NE(err.find("Isoline analysis fails."), std::string::npos) << err;
            EXPECT_EQ(out.isoline_count, 99u);  // untouched
        }
    }
}

TEST(IsolineDriver, ExplicitLevelsAndFlatGrids) {
    micaps_data4 g = ramp();
    isoline_analysis_param p = whole(g, 0, 0, 0);
    p.by_range = false;
    // The levels are out of order on purpose. The first line must be the one for 108.5, so the
    // given order is kept, not sorted. Level 101 runs exactly through a column of grid points and
    // must still give its line.
    p.levels = {108.5, 101};
    tag_isoline_layer out;
    bool ok;
    run(g, p, out, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(out.isoline_count, 2u);
    EXPECT_EQ(out.isolines[0].value, 108.5);
    p.levels.clear();
    EXPECT_NE(run(g, p, out, ok).find("Isoline analysis fails."), std::string::npos);
    EXPECT_FALSE(ok);
    // The levels 0 to 10 include 7 itself, so every point equals a level, yet a flat field has no
    // line to trace and the analysis fails.
    micaps_data4 flat = make_grid(5, 5, 0, 1, 0, 1, [](double, double) { return 7; });
    EXPECT_NE(run(flat, whole(flat, 0, 1, 10), out, ok).find("Isoline analysis fails."),
              std::string::npos);
    EXPECT_FALSE(ok);
}

TEST(IsolineDriver, GeometryOfTheTracedArea) {
    struct Case {
        const char* name;
        double lon0, lon1, lat0, lat1, dlon, dlat;  // settings area
        bool ok;
        double first_y;  // latitude of the first node of the 104.5 line
    } cases[] = {
        {"within 0.001: whole grid", 100.0005, 110, 20, 30, 1, 1, true, 30},
        {"sub-area", 102, 108, 22, 26, 1, 1, true, 26},
        {"outside", 90, 108, 22, 26, 1, 1, false, 0},
        {"finer than the grid", 102, 108, 22, 26, 0.5, 1, false, 0},
    };
    for (const Case& c : cases) {
        micaps_data4 g = ramp();
        // Begin and end coincide, so trunc(0 / 1) + 1 = 1 level is traced. It lies midway between
        // two columns, away from any grid point.
        isoline_analysis_param p = whole(g, 104.5, 1, 104.5);
        p.lon_start = c.lon0;
        p.lon_end = c.lon1;
        p.lat_start = c.lat0;
        p.lat_end = c.lat1;
        p.lon_step = c.dlon;
        p.lat_step = c.dlat;
        tag_isoline_layer out;
        bool ok;
        run(g, p, out, ok);
        ASSERT_EQ(ok, c.ok) << c.name;
        // A refused area has no line to look at, which is why its first_y in the table is just 0.
        if (!ok) continue;
        ASSERT_EQ(out.isoline_count, 1u) << c.name;
        const tag_isoline& line = out.isolines[0];
        // The line runs north to south from the top row of the traced area. In the first case that
        // is exactly 30, so an area start 0.0005 off the grid does not shift the result.
        EXPECT_DOUBLE_EQ(line.nodes.front().y, c.first_y) << c.name;
        for (const tag_isoline_node& n : line.nodes) EXPECT_NEAR(n.x, 104.5, 1e-9) << c.name;
    }
}

TEST(IsolineDriver, SubGridStridesSampleWhereTheyTrace) {
    // value = longitude; a 1.5 step on a 1 degree grid must still put 104.5 at 104.5.
    micaps_data4 g = make_grid(21, 11, 100, 1, 20, 1, [](double x, double) { return x; });
    isoline_analysis_param p = whole(g, 104.5, 1, 110.5);
    p.lon_start = 101;
    p.lon_end = 119;
    p.lon_step = 1.5;  // rounds to a stride of 2 grid columns
    p.lat_step = 2;
    tag_isoline_layer out;
    bool ok;
    run(g, p, out, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(out.isoline_count, 7u);
    // The sampled columns are 101, 103, 105 and so on, and 104.5 falls three quarters of the way
    // from 103 to 105. Placing those samples 1.5 apart instead of 2 would put the node at 102.5 +
    // 0.75 * 1.5 = 103.625.
    for (const tag_isoline& line : out.isolines)
        for (const tag_isoline_node& n : line.nodes) EXPECT_NEAR(n.x, line.value, 1e-9);
    // c0 and r0 round: 10.0 / 0.1 is 99.999... yet the area starts on grid point 100.
    micaps_data4 fine = make_grid(201, 3, 0, 0.1, 0, 0.1, [](double x, double) { return x; });
    isoline_analysis_param q = whole(fine, 15.05, 1, 15.05);
    q.lon_start = 10.0;
    run(fine, q, out, ok);
    ASSERT_TRUE(ok);
    // Starting one column off would displace the nodes by 0.1, far more than the tolerance. The
    // layer still held the 104.5 line from the first run, so this also relies on a new run
    // replacing the old lines.
    EXPECT_NEAR(out.isolines[0].nodes.front().x, 15.05, 1e-9);
}

TEST(IsolineDriver, NorthToSouthGridsTakeNorthToSouthAreas) {
    micaps_data4 g = make_grid(11, 11, 100, 1, 30, -1, [](double, double y) { return y; });
    isoline_analysis_param p = whole(g, 24.5, 1, 24.5);
    // The area is given in the direction of the rows, start north of end: (28 - 30) / -1 = 2 is
    // the first row and (21 - 30) / -1 = 9 the last.
    p.lat_start = 28;
    p.lat_end = 21;
    tag_isoline_layer out;
    bool ok;
    run(g, p, out, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(out.isoline_count, 1u);
    for (const tag_isoline_node& n : out.isolines[0].nodes) EXPECT_NEAR(n.y, 24.5, 1e-9);
}

TEST(IsolineDriver, ShadeWithoutVectorShadingGivesNoPolygons) {
    micaps_data4 g = ramp();
    isoline_analysis_param p = whole(g, 101, 2, 109);
    // Only shade is set; vector_shade keeps its default. Lines are still traced, and the absence
    // of polygons is neither a failure nor worth a message.
    p.shade = 1;
    tag_isoline_layer out;
    bool ok;
    std::string err = run(g, p, out, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.shade_count, 0u);
    EXPECT_EQ(err, "");
}

TEST(Smoothing, KernelsAndMissingValues) {
    double w[32];
    // The caller supplies the storage and its capacity; the function fills in size. The weights
    // are one-sided, from the centre outwards, so each one but the first counts twice in the sum.
    // Both widths used here fit trunc(3 * sigma) + 1: 5 weights for 1.4 and 13 for 4.0.
    nr_gaussian_1d<double> k;
    k.capacity = 32;
    k.weights = w;
    nr_create_gaussian_1d(1.4, k);
    ASSERT_EQ(k.size, 5);
    double two_sided = w[0];
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(w[i], std::exp(-i * i / (2 * 1.96)) / (1.4 * std::sqrt(2 * M_PI)), 1e-12);
        if (i) two_sided += 2 * w[i];
    }
    EXPECT_NEAR(w[0], 0.28496, 1e-5);
    EXPECT_NEAR(two_sided, 1.0, 0.002);  // not renormalised
    nr_gaussian_1d<double> small;
    double two[2] = {-1, -1};
    small.capacity = 2;
    small.weights = two;
    ::testing::internal::CaptureStderr();
    nr_create_gaussian_1d(4.0, small);  // 13 weights wanted, 2 fit: no write past them
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("greater than capacity"),
              std::string::npos);
    EXPECT_EQ(small.size, 2);

    // A constant field stays constant away from missing values; missing values stay.
    std::vector<double> v(15 * 15, 5.0);
    v[7 * 15 + 7] = 9999;
    std::vector<double> g(v);
    do_smoothing(v.data(), 15, 15, 2);
    do_smoothing(g.data(), 15, 15, 3);
    EXPECT_EQ(v[7 * 15 + 7], 9999);
    EXPECT_EQ(g[7 * 15 + 7], 9999);
    // The neighbours of the missing point matter most: if 9999 were averaged in as data, they
    // would land far outside either tolerance.
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 7 * 15 + 7) continue;
        EXPECT_NEAR(v[i], 5.0, 1e-12) << i;
        EXPECT_NEAR(g[i], 5.0, 0.02) << i;
    }
    std::vector<double> step(9 * 9);
    // Columns 0 to 3 hold 0 and the rest 10. The mean at column 3 takes columns 1 to 5, 20 / 5 =
    // 4, and at column 4 columns 2 to 6, 30 / 5 = 6. Reading neighbours already smoothed in place
    // would raise the latter.
    for (int i = 0; i < 81; ++i) step[i] = (i % 9) < 4 ? 0 : 10;
    do_smoothing(step.data(), 9, 9, 1);  // five-point mean along the rows
    EXPECT_NEAR(step[4 * 9 + 3], 4.0, 1e-12);
    EXPECT_NEAR(step[4 * 9 + 4], 6.0, 1e-12);
    std::vector<double> same(step);
    do_smoothing(step.data(), 9, 9, 42);  // unknown method: nothing
    EXPECT_EQ(step, same);
}

TEST(IsolineDriver, ProjectedGridsUseTheSettingsGeometry) {
    // A polar stereographic grid: the settings carry its plane origin and spacing.
    micaps_data4 g = make_grid(11, 11, 0, 1, 0, 1, [](double x, double) { return x; });
    g.projection = 20;
    isoline_analysis_param p = whole(g, 4.5, 1, 4.5);
    // Only the origin and spacing are replaced; lon_end and lat_end stay at the grid's 10. They
    // must not cut the area, since the line is expected to begin on row 10, at y = 1000.
    p.lon_start = -1000;
    p.lat_start = 500;
    p.lon_step = 50;
    p.lat_step = 50;
    tag_isoline_layer out;
    bool ok;
    run(g, p, out, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(out.isoline_count, 1u);
    for (const tag_isoline_node& n : out.isolines[0].nodes)
        EXPECT_NEAR(n.x, -1000 + 4.5 * 50, 1e-9);
    EXPECT_NEAR(out.isolines[0].nodes.front().y, 500 + 10 * 50, 1e-9);
}

TEST(IsolineDriver, EqualFirstAndLastLevelsShadeAsDescending) {
    micaps_data4 g = ramp();
    isoline_analysis_param p = whole(g, 0, 0, 0);
    p.by_range = false;
    // The first and last levels tie, so comparing them gives no direction; this pins the tie to
    // descending.
    p.levels = {105.5, 103.5, 105.5};
    p.shade = 1;
    p.vector_shade = true;
    tag_isoline_layer out;
    bool ok;
    run(g, p, out, ok);
    ASSERT_TRUE(ok);
    // Descending: level 0 shades the region below 105.5, so its polygons reach the west edge.
    bool west = false;
    for (const tag_shade_isoline& s : out.shades)
        if (s.level_index == 0)
            for (const tag_isoline_node& n : s.nodes) west = west || n.x == 100;
    EXPECT_TRUE(west);
}

// A tiny interval over a rough grid would trace millions of crossings: it is refused before
// any tracing, while the same grid with a sane interval traces.
TEST(IsolineDriver, WorkBudgetRefusesTooFineLevels) {
    micaps_data4 g = make_grid(721, 361, 0, 0.5, -90, 0.5, [](double x, double y) {
        return 5000 + 300 * std::sin(x * 0.7) * std::cos(y * 0.9) +
               40 * std::sin(x * 13.1 + y * 7.3);
    });
    tag_isoline_layer out;
    out.isoline_count = 99;
    bool ok = true;
    std::string err = run(g, whole(g, 4600, 0.01, 5400), out, ok);  // 80,001 levels
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("contour interval is too small"), std::string::npos) << err;
    EXPECT_EQ(out.isoline_count, 99u);  // left untouched
    err = run(g, whole(g, 4600, 40, 5400), out, ok);
    EXPECT_TRUE(ok) << err;
    // The values stay within 4660 to 5340, so at most 17 of the 21 levels, 4680 to 5320, can give
    // lines. More than 20 lines means some level yields several.
    EXPECT_GT(out.isoline_count, 20u);
}
