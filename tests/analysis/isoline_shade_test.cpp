#include "analysis/isoline_shade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/do_isoline_analysis.h"
#include "analysis/isolineContourBuilder.h"
#include "data/micapsGridFiles.h"

namespace {

const double kMissing = 9999;

struct Grid {
    int nx, ny;
    double x0, dx, y0, dy;
    std::vector<double> v;
    double at(int i, int j) const { return v[size_t(j) * nx + i]; }
};

Grid analytic(int nx, int ny, double x0, double dx, double y0, double dy,
              const std::function<double(double, double)>& f) {
    Grid g{nx, ny, x0, dx, y0, dy, {}};
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) g.v.push_back(f(x0 + i * dx, y0 + j * dy));
    return g;
}

tag_isoline_layer shade(const Grid& g, const std::vector<double>& levels, bool descending,
                        bool spline = false, bool* ok = nullptr) {
    isolineContourBuilder b;
    isoline_shade s(&b);
    s.setSpline(spline);
    std::vector<int> colours(levels.size());
    for (size_t k = 0; k < levels.size(); ++k) colours[k] = int(k);
    bool result =
        descending
            ? s.create_isoshade_high2low(g.v.data(), g.nx, g.ny, levels.data(), colours.data(),
                                         g.x0, g.y0, g.dx, g.dy, kMissing, int(levels.size()), 3)
            : s.create_isoshade(g.v.data(), g.nx, g.ny, levels.data(), colours.data(), g.x0, g.y0,
                                g.dx, g.dy, kMissing, int(levels.size()), 3);
    if (ok) *ok = result;
    tag_isoline_layer out;
    if (b.getContour()) out = *b.getContour();
    return out;
}

double signed_area(const tag_shade_isoline& p) {
    double a = 0;
    size_t n = p.nodes.size();
    for (size_t k = 0, m = n - 1; k < n; m = k++)
        a += p.nodes[m].x * p.nodes[k].y - p.nodes[k].x * p.nodes[m].y;
    return a / 2;
}

// Whether a point of a cell lies beyond the level on the piecewise-linear surface that the
// traced lines bound: straight segments between the crossings of the cell's sides, saddles
// split by the shorter pairing. Computed cell by cell, apart from the outline follower.
bool beyond_linear(double ll, double lr, double ul, double ur, double fx, double fy, double level,
                   bool descending) {
    auto in = [&](double v) { return descending ? v <= level : v > level; };
    bool c[4] = {in(ll), in(lr), in(ur), in(ul)};  // corners counter-clockwise from LL
    const double px[4] = {0, 1, 1, 0}, py[4] = {0, 0, 1, 1};
    double val[4] = {ll, lr, ur, ul};
    int count = c[0] + c[1] + c[2] + c[3];
    if (count == 0) return false;
    if (count == 4) return true;
    // Crossing point on side s (from corner s to corner s + 1).
    auto cross = [&](int s, double& x, double& y) {
        int e = (s + 1) % 4;
        double t = (level - val[s]) / (val[e] - val[s]);
        x = px[s] + t * (px[e] - px[s]);
        y = py[s] + t * (py[e] - py[s]);
    };
    // Side of the segment between crossings on sides s1, s2 that corner k lies on, for the sample.
    auto same_side = [&](int s1, int s2, int k) {
        double x1, y1, x2, y2;
        cross(s1, x1, y1);
        cross(s2, x2, y2);
        if (x1 == x2 && y1 == y2) return false;  // a corner region of no area
        double a = (x2 - x1) * (py[k] - y1) - (y2 - y1) * (px[k] - x1);
        double b = (x2 - x1) * (fy - y1) - (y2 - y1) * (fx - x1);
        return (a > 0) == (b > 0);
    };
    if (c[0] == c[2] && c[1] == c[3]) {  // saddle
        double ab = (level - ll) / (lr - ll), at = (level - ul) / (ur - ul);
        double al = (level - ll) / (ul - ll), ar = (level - lr) / (ur - lr);
        bool pairing_a = std::hypot(1 - ab, ar) + std::hypot(1 - al, at) <=
                         std::hypot(ab, al) + std::hypot(1 - ar, 1 - at);
        // A cuts off LR (bottom-right) and UL (left-top); B cuts off LL and UR.
        if (pairing_a) {
            if (same_side(0, 1, 1)) return c[1];
            if (same_side(3, 2, 3)) return c[3];
            return c[0];
        }
        if (same_side(0, 3, 0)) return c[0];
        if (same_side(1, 2, 2)) return c[2];
        return c[1];
    }
    int s[2], n = 0;
    for (int k = 0; k < 4; ++k)
        if (c[k] != c[(k + 1) % 4]) s[n++] = k;
    // Both crossings on one corner: only that corner, of no area, is cut off; the cell is of
    // the class of the opposite corner.
    double x1, y1, x2, y2;
    cross(s[0], x1, y1);
    cross(s[1], x2, y2);
    if (x1 == x2 && y1 == y2) {
        for (int k = 0; k < 4; ++k)
            if (px[k] == x1 && py[k] == y1) return c[(k + 2) % 4];
    }
    // An inside corner off the segment decides; inside corners all on it enclose no area.
    for (int k = 0; k < 4; ++k) {
        bool on_segment = (px[k] == x1 && py[k] == y1) || (px[k] == x2 && py[k] == y2);
        if (c[k] && !on_segment) return same_side(s[0], s[1], k);
    }
    return false;
}

struct PaintCheck {
    double domain = 0, painted = 0, wrong = 0, missing_painted = 0;  // areas
};

// Paints the polygons in delivery order on a raster of 4 x 4 samples per cell and compares
// every sample with the band of the grid's bilinear value there. A region below the first
// level takes colour 0, as the raster shading paints it.
PaintCheck paint(const Grid& g, const std::vector<double>& levels, bool descending,
                 const tag_isoline_layer& r, bool bilinear = false) {
    const int per = 4;
    int w = (g.nx - 1) * per, h = (g.ny - 1) * per;
    std::vector<int> colour(size_t(w) * h, -1);
    // Sample positions in grid units from point 0, nudged off the rational positions where
    // traced vertices of small-integer grids fall.
    auto sample_x = [&](int c) { return (c + 0.5) / per + 1.2345e-6; };
    auto sample_y = [&](int row) { return (row + 0.5) / per + 2.3456e-6; };
    for (const tag_shade_isoline& p : r.shades) {
        size_t n = p.nodes.size();
        for (int row = 0; row < h; ++row) {
            double y = sample_y(row);
            std::vector<double> xs;
            for (size_t k = 0, m = n - 1; k < n; m = k++) {
                double ya = (p.nodes[m].y - g.y0) / g.dy, yb = (p.nodes[k].y - g.y0) / g.dy;
                if ((ya > y) == (yb > y)) continue;
                double xa = (p.nodes[m].x - g.x0) / g.dx, xb = (p.nodes[k].x - g.x0) / g.dx;
                xs.push_back(xa + (y - ya) * (xb - xa) / (yb - ya));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int c = std::max(0, int(std::floor(xs[k] * per - 0.5)));
                     c < w && sample_x(c) < xs[k + 1]; ++c)
                    if (sample_x(c) >= xs[k]) colour[size_t(row) * w + c] = p.level_index;
        }
    }
    PaintCheck out;
    double cell = std::fabs(g.dx * g.dy) / (per * per);
    for (int row = 0; row < h; ++row)
        for (int c = 0; c < w; ++c) {
            double x = sample_x(c), y = sample_y(row);
            int i = int(x), j = int(y);
            double a = g.at(i, j), b = g.at(i + 1, j), cc = g.at(i, j + 1), d = g.at(i + 1, j + 1);
            if (a == kMissing || b == kMissing || cc == kMissing || d == kMissing) {
                if (colour[size_t(row) * w + c] >= 0) out.missing_painted += cell;
                continue;
            }
            double fx = x - i, fy = y - j;
            double v = (1 - fy) * (a + fx * (b - a)) + fy * (cc + fx * (d - cc));
            int band = -1;
            for (size_t k = 0; k < levels.size(); ++k) {
                bool beyond = bilinear ? (descending ? v <= levels[k] : v > levels[k])
                                       : beyond_linear(a, b, cc, d, fx, fy, levels[k], descending);
                if (beyond) band = int(k);
            }
            int got = colour[size_t(row) * w + c];
            out.domain += cell;
            if (got >= 0) out.painted += cell;
            if (got != std::max(band, 0)) {
                out.wrong += cell;
                if (getenv("PAINT_DEBUG"))
                    printf("  mismatch at %g %g: got %d band %d\n", x, y, got, band);
            }
        }
    return out;
}

void expect_bands(const Grid& g, const std::vector<double>& levels, bool descending,
                  const std::string& name, bool spline = false) {
    bool ok = false;
    tag_isoline_layer r = shade(g, levels, descending, spline, &ok);
    EXPECT_TRUE(ok) << name;
    EXPECT_GT(r.shade_count, 0u) << name;
    // Against the traced (piecewise-linear) lines nearly exactly; smoothed outlines against the
    // bilinear surface.
    PaintCheck c = paint(g, levels, descending, r, spline);
    EXPECT_EQ(c.missing_painted, 0) << name;
    EXPECT_LT(c.wrong, (spline ? 0.005 : 0.002) * c.domain)
        << name << (descending ? " descending" : " ascending");
    for (const tag_shade_isoline& p : r.shades) {
        EXPECT_GE(p.node_count, 4u) << name;
        EXPECT_TRUE(p.kind == 0 || p.kind == 1);
        EXPECT_GE(p.level_index, 0);
        EXPECT_LT(p.level_index, int(levels.size()));
    }
}

Grid cone() {
    return analytic(41, 31, 100, 0.5, 20, 0.5,
                    [](double x, double y) { return 100 - 10 * std::hypot(x - 110.2, y - 27.1); });
}

Grid waves() {
    Grid g = analytic(80, 60, 0, 1, 0, 1, [](double x, double y) {
        return std::sin(x / 7) * std::cos(y / 5) + 0.3 * std::sin((x + y) / 11);
    });
    for (int j = 20; j < 30; ++j)
        for (int i = 35; i < 44; ++i) g.v[size_t(j) * 80 + i] = kMissing;
    g.v[size_t(5) * 80 + 5] = kMissing;
    return g;
}

}  // namespace

TEST(IsolineShade, BandsPaintEveryPointWithItsBand) {
    std::vector<double> up = {0, 20, 40, 60, 80, 95};
    std::vector<double> down(up.rbegin(), up.rend());
    expect_bands(cone(), up, false, "cone");
    expect_bands(cone(), down, true, "cone");
    Grid bowl = analytic(30, 30, 0, 1, 0, 1,
                         [](double x, double y) { return std::hypot(x - 14.3, y - 15.6); });
    expect_bands(bowl, {2, 5, 9, 14}, false, "bowl");
    expect_bands(bowl, {14, 9, 5, 2}, true, "bowl");
    Grid saddle = analytic(50, 40, -1, 0.05, -1, 0.05,
                           [](double x, double y) { return x * x - y * y + 0.1 * x; });
    expect_bands(saddle, {-0.6, -0.3, -0.1, 0.15, 0.4, 0.8}, false, "saddle");
    expect_bands(saddle, {0.8, 0.4, 0.15, -0.1, -0.3, -0.6}, true, "saddle");
    std::vector<double> wl = {-1, -0.5, -0.2, 0.25, 0.5, 0.9};
    expect_bands(waves(), wl, false, "missing");
    expect_bands(waves(), std::vector<double>(wl.rbegin(), wl.rend()), true, "missing");
    expect_bands(cone(), up, false, "spline cone", true);
}

TEST(IsolineShade, BandsOfARealGridWithNorthToSouthRows) {
    micaps_data4 g;
    ASSERT_EQ(
        read_datatype4((std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000").c_str(), g),
        0);
    ASSERT_LT(g.lat_step, 0);
    Grid grid{g.nx,
              g.ny,
              g.lon_start,
              g.lon_step,
              g.lat_start,
              g.lat_step,
              std::vector<double>(g.gridPtr(), g.gridPtr() + g.nx * g.ny)};
    std::vector<double> levels;
    for (double l = -40; l <= 28; l += 4) levels.push_back(l);
    expect_bands(grid, levels, false, "real850");
    expect_bands(grid, std::vector<double>(levels.rbegin(), levels.rend()), true, "real850");
}

TEST(IsolineShade, PolygonAreasAddUpToTheGrid) {
    // With the first level below every value the bands cover the whole domain.
    for (bool descending : {false, true}) {
        std::vector<double> levels = {-30, 20, 40, 60, 80};
        if (descending) levels = {200, 80, 60, 40, 20};
        // One level beyond every value: one polygon per strip, together the whole grid.
        tag_isoline_layer whole = shade(cone(), {levels[0]}, descending);
        double area = 0;
        for (const tag_shade_isoline& p : whole.shades) area += std::fabs(signed_area(p));
        EXPECT_NEAR(area, 20.0 * 15.0, 1e-9) << descending;
        tag_isoline_layer r = shade(cone(), levels, descending);
        PaintCheck c = paint(cone(), levels, descending, r);
        EXPECT_NEAR(c.painted, c.domain, 0.005 * c.domain);
        EXPECT_LT(c.wrong, 0.005 * c.domain);
    }
}

TEST(IsolineShade, EdgeCases) {
    // All values between two levels: one polygon of the lower level per strip, kind 0.
    Grid mid =
        analytic(10, 7, 0, 1, 0, 1, [](double x, double y) { return 5 + 0.1 * x + 0.1 * y; });
    tag_isoline_layer a = shade(mid, {0, 10, 20}, false);
    ASSERT_EQ(a.shade_count, 2u);  // rows 1-4 and 4-7
    for (const tag_shade_isoline& p : a.shades) {
        EXPECT_EQ(p.level_index, 0);
        EXPECT_EQ(p.kind, 0);
    }
    // A minimum below the first level inside one strip: a hole of colour 0.
    Grid pit =
        analytic(9, 4, 0, 1, 0, 1, [](double x, double y) { return std::hypot(x - 4, y - 1.5); });
    tag_isoline_layer h = shade(pit, {0.8}, false);
    ASSERT_GE(h.shade_count, 2u);
    EXPECT_EQ(h.shades.back().kind, 1);
    EXPECT_EQ(h.shades.back().level_index, 0);
    // A deep minimum inside two closed lines: the hole of level 2 (colour 1) comes first,
    // then the hole of level 1 (colour 0), which ends on top.
    tag_isoline_layer d = shade(pit, {0.6, 0.8, 1.3}, false);
    std::vector<const tag_shade_isoline*> holes;
    for (const tag_shade_isoline& p : d.shades)
        if (p.kind == 1) holes.push_back(&p);
    ASSERT_EQ(holes.size(), 3u);
    EXPECT_EQ(holes[0]->value, 1.3);
    EXPECT_EQ(holes[0]->level_index, 1);
    EXPECT_EQ(holes[2]->value, 0.6);
    EXPECT_EQ(holes[2]->level_index, 0);
    // A maximum gives a polygon delivered at once, over the strip's area below the level.
    Grid hill =
        analytic(9, 4, 0, 1, 0, 1, [](double x, double y) { return -std::hypot(x - 4, y - 1.5); });
    tag_isoline_layer m = shade(hill, {-1.2}, false);
    ASSERT_EQ(m.shade_count, 2u);
    EXPECT_NEAR(std::fabs(signed_area(m.shades[0])), 8.0 * 3.0, 1e-9);
    EXPECT_EQ(m.shades[1].kind, 0);
    EXPECT_LT(std::fabs(signed_area(m.shades[1])), 8.0);
    // Step y of 0 shades nothing and succeeds.
    bool ok = false;
    Grid zero = mid;
    zero.dy = 0;
    EXPECT_EQ(shade(zero, {0, 10}, false, false, &ok).shade_count, 0u);
    EXPECT_TRUE(ok);
    // Descending 10, 5, 0 colour the regions below 10, 5 and 0 with 0, 1 and 2.
    Grid ramp = analytic(12, 4, -3, 1, 0, 1, [](double x, double) { return x; });
    tag_isoline_layer s = shade(ramp, {10, 5, 0}, true);
    PaintCheck c = paint(ramp, {10, 5, 0}, true, s);
    EXPECT_LT(c.wrong, 0.005 * c.domain);
    std::vector<int> seen;
    for (const tag_shade_isoline& p : s.shades) seen.push_back(p.level_index);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST(IsolineShade, FewRowsAndLongOutlinesNeedNoBufferLimit) {
    // Two rows and a level line zigzagging over every column: one outline longer than nx * ny.
    Grid zig = analytic(200, 2, 0, 1, 0, 1,
                        [](double x, double y) { return (int(x) % 2 ? 1.0 : -1.0) * (y + 0.5); });
    bool ok = false;
    tag_isoline_layer r = shade(zig, {0}, false, false, &ok);
    EXPECT_TRUE(ok);
    PaintCheck c = paint(zig, {0}, false, r);
    EXPECT_LT(c.wrong, 0.01 * c.domain);
}

TEST(IsolineShade, DriverShadesAscendingAndDescendingLists) {
    Grid g = cone();
    micaps_data4 grid;
    grid.nx = g.nx;
    grid.ny = g.ny;
    grid.lon_start = g.x0;
    grid.lon_step = g.dx;
    grid.lon_end = g.x0 + (g.nx - 1) * g.dx;
    grid.lat_start = g.y0;
    grid.lat_step = g.dy;
    grid.lat_end = g.y0 + (g.ny - 1) * g.dy;
    double* v = static_cast<double*>(malloc(sizeof(double) * g.v.size()));
    std::copy(g.v.begin(), g.v.end(), v);
    grid.set_gridPtr(v);
    isoline_analysis_param p;
    p.lon_start = grid.lon_start;
    p.lon_end = grid.lon_end;
    p.lat_start = grid.lat_start;
    p.lat_end = grid.lat_end;
    p.lon_step = grid.lon_step;
    p.lat_step = grid.lat_step;
    p.shade = 1;
    p.vector_shade = true;
    for (double step : {10.0, -10.0}) {
        p.by_range = true;
        p.level_begin = step > 0 ? 0 : 90;
        p.level_step = step;
        p.level_end = step > 0 ? 90 : 0;
        tag_isoline_layer out;
        ASSERT_TRUE(do_isoline_analysis(grid, out, p));
        EXPECT_GT(out.isoline_count, 0u);
        ASSERT_GT(out.shade_count, 0u);
        std::vector<double> levels;
        for (int k = 0; k < 10; ++k) levels.push_back(p.level_begin + k * step);
        PaintCheck c = paint(g, levels, step < 0, out);
        EXPECT_LT(c.wrong, 0.005 * c.domain) << step;
    }
}

TEST(IsolineShade, SmallGridsWithMissingValuesShadeCompletely) {
    // Small grids of a few distinct values with scattered missing values: every outline
    // (along strip edges, missing-value edges, saddles, values equal to levels) must close,
    // and the painted picture must match the bands.
    std::mt19937 rng(20240601);
    int worst = 0;
    for (int t = 0; t < 400; ++t) {
        int nx = 2 + int(rng() % 9), ny = 2 + int(rng() % 9);
        Grid g{nx, ny, 0, 1, 0, (rng() % 2) ? 1.0 : -1.0, std::vector<double>(size_t(nx) * ny)};
        if (g.dy < 0) g.y0 = ny - 1;
        int missing_every = 3 + int(rng() % 8);
        for (double& v : g.v) v = (rng() % missing_every == 0) ? kMissing : double(rng() % 7);
        bool descending = rng() % 2;
        std::vector<double> levels =
            descending ? std::vector<double>{4.5, 3, 1.5} : std::vector<double>{1.5, 3, 4.5};
        bool ok = false;
        ::testing::internal::CaptureStdout();
        tag_isoline_layer r = shade(g, levels, descending, false, &ok);
        std::string messages = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << "grid " << t << ": " << messages;
        EXPECT_EQ(messages, "") << "grid " << t;
        PaintCheck c = paint(g, levels, descending, r);
        EXPECT_EQ(c.missing_painted, 0) << "grid " << t;  // cells with a missing corner stay clear
        if (c.wrong > 0.01 * c.domain) {
            if (!worst && getenv("PAINT_DEBUG")) {
                printf("grid %d nx %d ny %d dy %g descending %d\n", t, nx, ny, g.dy, descending);
                for (int j = ny - 1; j >= 0; --j) {
                    for (int i = 0; i < nx; ++i) printf("%6g", g.v[j * nx + i]);
                    printf("\n");
                }
                for (auto& p : r.shades) {
                    printf("k%d kind %d:", p.level_index, p.kind);
                    for (auto& n : p.nodes) printf(" (%g,%g)", n.x, n.y);
                    printf("\n");
                }
            }
            ++worst;
        }
    }
    EXPECT_EQ(worst, 0);
}

TEST(IsolineShade, ALowBelowTheFirstLevelAcrossStripsTakesTheLowestClass) {
    // A pit below the first level inside higher bands, over several strips, and a valley
    // below it running out of the grid's edge: neither is a closed line within one strip.
    Grid pit = analytic(12, 11, 0, 1, 0, 1, [](double x, double y) {
        return std::min(std::hypot(x - 5.3, y - 4.6), 0.6 + std::fabs(y - 9.5));
    });
    std::vector<double> up = {1.5, 3, 4.5};
    for (bool spline : {false, true})
        for (bool descending : {false, true}) {
            Grid g = pit;
            std::vector<double> levels = up;
            if (descending) {  // a peak above the first (highest) level
                for (double& v : g.v) v = -v;
                levels = {-1.5, -3, -4.5};
            }
            tag_isoline_layer r = shade(g, levels, descending, spline);
            PaintCheck c = paint(g, levels, descending, r, spline);
            std::string name = std::string(descending ? "peak" : "pit") + (spline ? " spline" : "");
            EXPECT_NEAR(c.painted, c.domain, 0.005 * c.domain) << name;
            // Smoothed lines stray from the bilinear surface of so coarse a grid by a little.
            EXPECT_LT(c.wrong, (spline ? 0.02 : 0.002) * c.domain) << name;
        }
}
