#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/isolineContourBuilder.h"
#include "analysis/isoline_analysis_gx.h"
#include "data/micapsGridFiles.h"

namespace {

const double kMissing = 9999;

struct Grid {
    int nx, ny;
    double x0, dx, y0, dy;
    std::vector<double> v;
    double at(int i, int j) const { return v[size_t(j) * nx + i]; }  // from 0
};

Grid analytic(int nx, int ny, double x0, double dx, double y0, double dy,
              const std::function<double(double, double)>& f) {
    Grid g{nx, ny, x0, dx, y0, dy, {}};
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) g.v.push_back(f(x0 + i * dx, y0 + j * dy));
    return g;
}

tag_isoline_layer trace(const Grid& g, const std::vector<double>& levels, bool spline = false) {
    isolineContourBuilder b;
    isoline_analysis_gx tracer(&b);
    tracer.setSpline(spline);
    tracer.create_isoline(g.v.data(), g.nx, g.ny, g.x0, g.y0, g.dx, g.dy, levels, kMissing);
    tag_isoline_layer out;
    if (b.getContour()) out = *b.getContour();
    return out;
}

double length(const tag_isoline& line) {
    double l = 0;
    for (size_t k = 1; k < line.nodes.size(); ++k)
        l += std::hypot(line.nodes[k].x - line.nodes[k - 1].x,
                        line.nodes[k].y - line.nodes[k - 1].y);
    return l;
}

// Largest distance of a vertex from its level: each vertex lies on a cell side, where the
// bilinear interpolant of the cell is the linear one along that side.
double worst_off_level(const Grid& g, const tag_isoline_layer& r) {
    double worst = 0;
    for (const tag_isoline& line : r.isolines)
        for (const tag_isoline_node& n : line.nodes) {
            double gx = (n.x - g.x0) / g.dx, gy = (n.y - g.y0) / g.dy;
            int i = int(std::floor(gx + 1e-9)), j = int(std::floor(gy + 1e-9));
            double fx = gx - i, fy = gy - j;
            i = std::min(i, g.nx - 1);
            j = std::min(j, g.ny - 1);
            double v;
            if (std::fabs(fy) < 1e-9 || j == g.ny - 1) {
                int i1 = std::min(i + 1, g.nx - 1);
                v = g.at(i, j) + fx * (g.at(i1, j) - g.at(i, j));
            } else {
                int j1 = std::min(j + 1, g.ny - 1);
                v = g.at(i, j) + fy * (g.at(i, j1) - g.at(i, j));
                if (std::fabs(fx) > 1e-9) return 1e300;  // not on a side at all
            }
            worst = std::max(worst, std::fabs(v - line.value));
        }
    return worst;
}

struct Oracle {
    int pieces = 0, closed = 0;
    double length = 0;
};

// contourpy's serial algorithm on the same grid and levels.
std::map<double, Oracle> contourpy(const Grid& g, const std::vector<double>& levels,
                                   const std::string& name) {
    std::string path = ::testing::TempDir() + "contourpy_" + name + ".txt";
    FILE* f = fopen(path.c_str(), "w");
    fprintf(f, "%d %d %.17g %.17g %.17g %.17g %.17g\n", g.nx, g.ny, g.x0, g.dx, g.y0, g.dy,
            kMissing);
    for (double v : g.v) fprintf(f, "%.17g ", v);
    fprintf(f, "\n");
    for (double l : levels) fprintf(f, "%.17g ", l);
    fprintf(f, "\n");
    fclose(f);
    std::string cmd = std::string("/usr/bin/python3 ") + TALVIX_SOURCE_DIR +
                      "/tests/analysis/contourpy_lines.py " + path;
    std::map<double, Oracle> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    double level, len;
    int pieces, closed;
    while (fscanf(p, "%lf %d %d %lf", &level, &pieces, &closed, &len) == 4)
        out[level] = Oracle{pieces, closed, len};
    pclose(p);
    return out;
}

// Saddle cells whose pairing differs from contourpy's (which follows the cell's mean value):
// each may join or split one piece, so piece counts may differ by that many.
int saddle_disagreements(const Grid& g, double level) {
    int count = 0;
    for (int j = 0; j + 1 < g.ny; ++j)
        for (int i = 0; i + 1 < g.nx; ++i) {
            double ll = g.at(i, j), lr = g.at(i + 1, j), ul = g.at(i, j + 1),
                   ur = g.at(i + 1, j + 1);
            if (ll == kMissing || lr == kMissing || ul == kMissing || ur == kMissing) continue;
            bool a = ll > level, b = lr > level, c = ur > level, d = ul > level;
            if (!(a == c && b == d && a != b)) continue;
            double ab = (level - ll) / (lr - ll), at = (level - ul) / (ur - ul);
            double al = (level - ll) / (ul - ll), ar = (level - lr) / (ur - lr);
            bool ours_a = std::hypot(1 - ab, ar) + std::hypot(1 - al, at) <=
                          std::hypot(ab, al) + std::hypot(1 - ar, 1 - at);
            bool theirs_a = ((ll + lr + ul + ur) / 4 > level) == a;
            count += ours_a != theirs_a;
        }
    return count;
}

void compare_with_contourpy(const Grid& g, const std::vector<double>& levels,
                            const std::string& name) {
    tag_isoline_layer r = trace(g, levels);
    EXPECT_LT(worst_off_level(g, r), 1e-6) << name;
    std::map<double, Oracle> ours;
    for (const tag_isoline& line : r.isolines) {
        Oracle& o = ours[line.value];
        ++o.pieces;
        o.length += length(line);
        if (line.closed) {
            ++o.closed;
            EXPECT_EQ(line.nodes.front().x, line.nodes.back().x);
            EXPECT_EQ(line.nodes.front().y, line.nodes.back().y);
        }
    }
    std::map<double, Oracle> theirs = contourpy(g, levels, name);
    ASSERT_EQ(theirs.size(), levels.size()) << name << ": contourpy did not run";
    for (double level : levels) {
        const Oracle& a = ours[level];
        const Oracle& b = theirs[level];
        int saddles = saddle_disagreements(g, level);
        EXPECT_NEAR(a.pieces, b.pieces, 0.01 * b.pieces + saddles) << name << " level " << level;
        EXPECT_NEAR(a.closed, b.closed, saddles) << name << " level " << level;
        EXPECT_NEAR(a.length, b.length, 0.01 * b.length + 1e-9) << name << " level " << level;
    }
}

}  // namespace

TEST(IsolineTrace, AgreesWithContourpyOnAnalyticFields) {
    Grid cone = analytic(41, 31, 100, 0.5, 20, 0.5, [](double x, double y) {
        return 100 - 10 * std::hypot(x - 110.2, y - 27.1);
    });
    compare_with_contourpy(cone, {0, 20, 40, 60, 80, 95}, "cone");
    Grid saddle = analytic(50, 40, -1, 0.05, -1, 0.05,
                           [](double x, double y) { return x * x - y * y + 0.1 * x; });
    compare_with_contourpy(saddle, {-0.6, -0.3, -0.1, 0.15, 0.4, 0.8}, "saddle");
    Grid waves = analytic(80, 60, 0, 1, 0, 1, [](double x, double y) {
        return std::sin(x / 7) * std::cos(y / 5) + 0.3 * std::sin((x + y) / 11);
    });
    for (int j = 20; j < 30; ++j)
        for (int i = 35; i < 44; ++i) waves.v[size_t(j) * 80 + i] = kMissing;  // a hole
    waves.v[size_t(5) * 80 + 5] = kMissing;                                    // a lone point
    compare_with_contourpy(waves, {-1, -0.5, -0.2, 0.25, 0.5, 0.9}, "missing");
}

TEST(IsolineTrace, AgreesWithContourpyOnARealGrid) {
    micaps_data4 g;
    ASSERT_EQ(
        read_datatype4((std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000").c_str(), g),
        0);
    Grid grid{g.nx,
              g.ny,
              g.lon_start,
              g.lon_step,
              g.lat_start,
              g.lat_step,
              std::vector<double>(g.gridPtr(), g.gridPtr() + g.nx * g.ny)};
    compare_with_contourpy(grid, {-36, -24, -12, -4, 0, 4, 12, 20}, "real850");
}

TEST(IsolineTrace, ClosedLineAroundAMaximum) {
    Grid peak = analytic(11, 11, 0, 10, 0, 10,
                         [](double x, double y) { return 50 - std::hypot(x - 50, y - 50) / 2; });
    tag_isoline_layer r = trace(peak, {30});
    ASSERT_EQ(r.isoline_count, 1u);
    const tag_isoline& line = r.isolines[0];
    EXPECT_TRUE(line.closed);
    EXPECT_TRUE(line.nodes.front().end_flag);
    EXPECT_TRUE(line.nodes.back().end_flag);
    EXPECT_FALSE(line.nodes[1].end_flag);
    // circumference about 2 pi 40 = 251: start label, then one every 40 units short of the end
    ASSERT_GE(line.label_count, 5u);
    EXPECT_LE(line.label_count, 6u);
    EXPECT_EQ(line.labels[0].angle, 0);
    EXPECT_STREQ(line.labels[0].text, "30");
}

TEST(IsolineTrace, EdgeCases) {
    // A level equal to grid values counts them below: all equal gives no line.
    Grid flat = analytic(4, 4, 0, 1, 0, 1, [](double, double) { return 3; });
    EXPECT_EQ(trace(flat, {3}).isoline_count, 0u);
    // Only the top-right cell's right and top sides are crossed: still traced.
    Grid corner = analytic(3, 3, 0, 1, 0, 1, [](double, double) { return 0; });
    corner.v[8] = 10;
    tag_isoline_layer c = trace(corner, {5});
    ASSERT_EQ(c.isoline_count, 1u);
    EXPECT_EQ(c.isolines[0].node_count, 2u);
    // Open line from edge to edge, starting where the backward walk ends (upper part).
    Grid ramp = analytic(5, 4, 0, 1, 0, 1, [](double x, double) { return x; });
    tag_isoline_layer o = trace(ramp, {1.5});
    ASSERT_EQ(o.isoline_count, 1u);
    EXPECT_FALSE(o.isolines[0].closed);
    EXPECT_EQ(o.isolines[0].nodes.front().y, 3);
    EXPECT_EQ(o.isolines[0].nodes.back().y, 0);
    EXPECT_EQ(o.isolines[0].label_count, 1u);  // short line: the start label only
    EXPECT_STREQ(o.isolines[0].labels[0].text, "1.5");
    // A crossing between two missing-value cells: one node, closed, no label.
    Grid lone = analytic(2, 4, 0, 1, 0, 1, [](double, double) { return kMissing; });
    lone.v[2] = 0;
    lone.v[3] = 10;
    tag_isoline_layer l = trace(lone, {5});
    ASSERT_EQ(l.isoline_count, 1u);
    EXPECT_EQ(l.isolines[0].node_count, 1u);
    EXPECT_TRUE(l.isolines[0].closed);
    EXPECT_EQ(l.isolines[0].label_count, 0u);
}

TEST(IsolineTrace, SaddlePairsTheShorterSegments) {
    // Corners LL, LR, UR, UL: both diagonals cross the level; the nearer pairs are joined.
    struct Case {
        double ll, lr, ur, ul;
        bool bottom_right;  // pairing A expected
    } cases[] = {
        {10, 0, 10, 0, true},  // equal sums: pairing A
        {10, 0, 6, 0, false},  // UR barely above: cut off with the right and top crossings
        {10, 4, 10, 4, true},  // LR and UL barely below: cut off, the above diagonal joins
    };
    for (const Case& c : cases) {
        Grid g{2, 2, 0, 1, 0, 1, {c.ll, c.lr, c.ul, c.ur}};
        tag_isoline_layer r = trace(g, {5});
        ASSERT_EQ(r.isoline_count, 2u);
        // Pairing A joins the bottom side (y = 0) with the right side (x = 1).
        bool a = false;
        for (const tag_isoline& line : r.isolines) {
            const tag_isoline_node &p = line.nodes.front(), &q = line.nodes.back();
            if ((p.y == 0 && q.x == 1) || (q.y == 0 && p.x == 1)) a = true;
        }
        EXPECT_EQ(a, c.bottom_right) << c.ll << " " << c.ur;
    }
}

TEST(IsolineTrace, LabelTexts) {
    struct Case {
        double level;
        const char* text;
    } cases[] = {{3.0, "3"},
                 {2.5, "2.5"},
                 {5880, "5880"},
                 {-0.25, "-0.2"},
                 {1e12, "1000000000000.0"},
                 {1e20, "1.000000e+20"}};
    for (const Case& c : cases) {
        Grid g = analytic(3, 2, 0, 1, 0, 1, [&](double x, double) {
            return c.level + (x - 0.5) * 1e-3 * (1 + std::fabs(c.level));
        });
        tag_isoline_layer r = trace(g, {c.level});
        ASSERT_EQ(r.isoline_count, 1u) << c.level;
        ASSERT_EQ(r.isolines[0].label_count, 1u) << c.level;
        EXPECT_STREQ(r.isolines[0].labels[0].text, c.text);
    }
}

TEST(IsolineTrace, SplineKeepsBorderRunsAndDoublesTheFirstNode) {
    // A level crossing along a border row stays straight there; interior lines get smoothed.
    Grid cone =
        analytic(21, 21, 0, 1, 0, 1, [](double x, double y) { return std::hypot(x - 10, y - 10); });
    tag_isoline_layer plain = trace(cone, {6.3});
    tag_isoline_layer smooth = trace(cone, {6.3}, true);
    ASSERT_EQ(smooth.isoline_count, 1u);
    const std::vector<tag_isoline_node>& n = smooth.isolines[0].nodes;
    EXPECT_GT(n.size(), plain.isolines[0].nodes.size());
    EXPECT_EQ(n[0].x, n[1].x);
    EXPECT_EQ(n[0].y, n[1].y);
    EXPECT_TRUE(smooth.isolines[0].closed);
    // smoothed nodes stay near the true circle of radius 6.3
    for (const tag_isoline_node& p : n) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 6.3, 0.1);

    isolineContourBuilder b;
    isoline_analysis_gx fine(&b);
    fine.create_isoline(cone.v.data(), 21, 21, 0, 0, 0.1, 1, {6.3}, kMissing);
    EXPECT_EQ(fine.splineStep(), 0.1);
    fine.create_isoline(cone.v.data(), 21, 21, 0, 0, 0.11, 1, {6.3}, kMissing);
    EXPECT_EQ(fine.splineStep(), 0.25);
}

TEST(IsolineTrace, LongConvolutedLinesAreNotCut) {
    // A spiral-like field whose single level line is far longer than a quarter of the grid.
    Grid g = analytic(60, 60, 0, 1, 0, 1, [](double x, double y) {
        return std::sin(x * 0.9) + std::sin(y * 0.9) + 0.02 * x;
    });
    tag_isoline_layer r = trace(g, {0.05});
    double total = 0;
    for (const tag_isoline& line : r.isolines) total += length(line);
    std::map<double, Oracle> theirs = contourpy(g, {0.05}, "long");
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_NEAR(total, theirs[0.05].length, 0.01 * theirs[0.05].length);
}

TEST(IsolineTrace, SmallGridsWithMissingValuesAndTies) {
    // Few distinct values (many equal to a level) and scattered missing values: every vertex
    // lies on its level, every crossed side gives one node of one line.
    std::mt19937 rng(7);
    for (int t = 0; t < 300; ++t) {
        int nx = 2 + int(rng() % 9), ny = 2 + int(rng() % 9);
        Grid g{nx, ny, 0, 1, 0, 1, std::vector<double>(size_t(nx) * ny)};
        for (double& v : g.v) v = rng() % 6 == 0 ? kMissing : double(rng() % 5);
        std::vector<double> levels = {1, 2.5, 3};
        tag_isoline_layer r = trace(g, levels, rng() % 2 == 0);
        if (r.isoline_count == 0) continue;
        tag_isoline_layer plain = trace(g, levels);
        EXPECT_LT(worst_off_level(g, plain), 1e-12) << "grid " << t;
        for (double level : levels) {
            int crossed = 0, nodes = 0, closed = 0;
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    auto cross = [&](double a, double b) {
                        return a != kMissing && b != kMissing && ((a <= level) != (b <= level));
                    };
                    if (i + 1 < nx) crossed += cross(g.at(i, j), g.at(i + 1, j));
                    if (j + 1 < ny) crossed += cross(g.at(i, j), g.at(i, j + 1));
                }
            for (const tag_isoline& line : plain.isolines)
                if (line.value == level) {
                    nodes += int(line.node_count);
                    closed += line.closed;
                }
            // One node per crossed side, plus the repeated first node of a closed line.
            EXPECT_GE(nodes, crossed) << "grid " << t << " level " << level;
            EXPECT_LE(nodes, crossed + closed) << "grid " << t << " level " << level;
        }
    }
}
