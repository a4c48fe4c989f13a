/*
 * Traces synthetic wind grids whose streamlines are known beforehand and checks the lines and
 * arrows that result. A Field supplies the u and v arrays, trace runs them through builder and
 * tracer into one layer record, and the tests read its directions, shapes and counts. Calm,
 * missing and very large input is covered too, with 9999 as the missing value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/streamline.h"

namespace {

struct Field {
    int nx, ny;
    std::vector<double> u, v;
    Field(int nx_, int ny_, double u0, double v0)
        : nx(nx_), ny(ny_), u(size_t(nx_) * ny_, u0), v(size_t(nx_) * ny_, v0) {}
};

// Row 0 lies at latitude 10 for a positive dy and at 50 for a negative one, so 30 rows at dy -1
// run from 50 down to 21. The builder fills layer through its pointer, so layer is declared first
// and outlives it.
tagSTREAMLINE_LAYER trace(Field& f, double dy, int density, bool* ok = nullptr) {
    tagSTREAMLINE_LAYER layer;
    strmStreamlineBuilder builder(&layer);
    streamline_analysis_gx tracer(&builder);
    bool r = tracer.create_streamline(f.u.data(), f.v.data(), f.nx, f.ny, 100, dy > 0 ? 10 : 50, 1,
                                      dy, 9999, density);
    if (ok) *ok = r;
    return layer;
}

}  // namespace

TEST(Streamline, UniformWindGivesStraightLinesWithArrowsDownstream) {
    Field f(30, 20, 5, 0);
    bool ok = false;
    tagSTREAMLINE_LAYER layer = trace(f, 1, 2, &ok);
    ASSERT_TRUE(ok);
    ASSERT_GT(layer.line_count, 0);
    EXPECT_EQ(layer.line_count, int64_t(layer.lines.size()));
    EXPECT_EQ(layer.arrow_count, int64_t(layer.arrows.size()));
    bool seed_first = false;
    for (const tagSTREAMLINE& l : layer.lines) {
        ASSERT_GT(l.count, 1);  // no one-point lines
        for (size_t k = 1; k < l.points.size(); ++k) {
            EXPECT_DOUBLE_EQ(l.points[k].y, l.points[0].y);
            EXPECT_GT(l.points[k].x, l.points[k - 1].x);  // downstream is eastwards
        }
        // A line that opens with its seed carries 9999 as that point's value; the next point holds
        // the wind speed, here 5.
        if (l.points[0].value == 9999) {
            seed_first = true;
            EXPECT_NEAR(l.points[1].value, 5, 1e-12);
        }
    }
    EXPECT_TRUE(seed_first);
    ASSERT_GT(layer.arrow_count, 0);
    for (const tagSTREAMLINE_ARROW& a : layer.arrows) EXPECT_GT(a.x2, a.x1);
}

TEST(Streamline, NorthToSouthRowsFollowPositiveV) {
    Field f(20, 30, 0, 5);
    tagSTREAMLINE_LAYER layer = trace(f, -1, 1);
    ASSERT_GT(layer.line_count, 0);
    for (const tagSTREAMLINE& l : layer.lines)
        for (size_t k = 1; k < l.points.size(); ++k)
            EXPECT_GT(l.points[k].y, l.points[k - 1].y);  // northwards
}

TEST(Streamline, SolidBodyRotationGivesNearCircles) {
    const int n = 41;
    Field f(n, n, 0, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The wind turns anticlockwise about column 20, row 20, which trace places at 120, 30.
            double x = i - 20, y = j - 20;
            f.u[size_t(j) * n + i] = -y;
            f.v[size_t(j) * n + i] = x;
        }
    // Fixed steps drift outwards a little on every turn; at the finest density less.
    tagSTREAMLINE_LAYER layer = trace(f, 1, 10);
    ASSERT_GT(layer.line_count, 0);
    int checked = 0;
    for (const tagSTREAMLINE& l : layer.lines) {
        if (l.count < 30) continue;
        // Measured from the second point; at radius 10 a point may stray by 0.05 * 10 + 0.2 = 0.7.
        double r0 = std::hypot(l.points[1].x - 120, l.points[1].y - 30);
        for (const tagSTREAMLINE_POINT& p : l.points)
            EXPECT_NEAR(std::hypot(p.x - 120, p.y - 30), r0, 0.05 * r0 + 0.2);
        ++checked;
    }
    // Guards against a pass in which no line had 30 points and nothing was compared.
    EXPECT_GT(checked, 0);
}

TEST(Streamline, CalmAndMissingFieldsDrawNothing) {
    // A speed of about 0.07 is too weak to draw, yet the call still reports success with an empty
    // layer.
    Field calm(12, 10, 0.05, -0.05);
    bool ok = false;
    tagSTREAMLINE_LAYER layer = trace(calm, 1, 10, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(layer.line_count, 0);
    EXPECT_EQ(layer.arrow_count, 0);
    Field gaps(12, 10, 9999, 9999);
    EXPECT_EQ(trace(gaps, 1, 3).line_count, 0);
}

TEST(Streamline, LargeGridsStillTrace) {
    // 1440 * 721 is 1,038,240 grid points.
    Field f(1440, 721, 8, 3);
    bool ok = false;
    tagSTREAMLINE_LAYER layer = trace(f, 0.25, 10, &ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(layer.line_count, 100);
}

TEST(Streamline, BuilderEmptiesItsRecordAndDensityIsClamped) {
    Field f(25, 25, 3, 1);
    // Density -5 must act as 1 and 50 as 10, judged by the line counts.
    tagSTREAMLINE_LAYER low = trace(f, 1, -5), one = trace(f, 1, 1), high = trace(f, 1, 50),
                        ten = trace(f, 1, 10);
    EXPECT_EQ(low.line_count, one.line_count);
    EXPECT_EQ(high.line_count, ten.line_count);
    EXPECT_GT(ten.line_count, one.line_count);
    tagSTREAMLINE_LAYER reused = ten;
    strmStreamlineBuilder again(&reused);
    EXPECT_EQ(reused.line_count, 0);
    EXPECT_TRUE(reused.lines.empty());
}
