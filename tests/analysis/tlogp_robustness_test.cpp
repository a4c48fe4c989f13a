/*
 * Feeds awkward soundings through the whole index computation and checks that it ends with finite
 * numbers. Hand-made cases and seeded random ones share expect_finite_indices, which wraps the
 * levels in a one-station data set. Other tests pin down what a single level can yield, hold the
 * stateful tlogp_level_walk to the same answers as the plain interpolation functions, and bound
 * the time taken by a sounding of 4000 levels.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "analysis/tlogp_level_walk.h"
#include "analysis/tlogp_levels.h"
#include "analysis/tlogp_physics.h"
#include "tlogp_support.h"

namespace {

const int M = 9999;

// Every index of every odd sounding is a number or 9999, and nothing hangs.
void expect_finite_indices(const std::vector<tag_tlogp_observe>& levels, const char* what) {
    tag_micaps_data5 d;
    tag_tlogp_station st;
    st.levels = levels;
    st.level_count = int(levels.size());
    d.stations.push_back(st);
    d.station_count = 1;
    std::vector<tag_physics_station> stations;
    create_tlogp_physics(d, stations, 0);
    ASSERT_EQ(stations.size(), 1u) << what;
    for (int i = 0; i < kPhysicsIndexCount; ++i)
        EXPECT_TRUE(std::isfinite(stations[0].index.value[i]))
            << what << " " << physics_index_name(i);
}

TEST(TlogpRobustness, OddSoundings) {
    // Each case aims at a different hazard. Two levels at 850 hPa make the logarithm of their
    // pressure ratio 0, a divisor in log-pressure interpolation. Pressures of 0 and -5 have no
    // finite logarithm. Equal temperatures at each level leave no gradient to divide by, and
    // reversed or zigzag order defeats a search that expects pressure to fall.
    const std::vector<std::pair<const char*, std::vector<tag_tlogp_observe>>> cases = {
        {"nothing", {}},
        {"all missing", {{M, M, M, M, M, M}, {M, M, M, M, M, M}}},
        {"upside down",
         {{300, 9600, -32, -45, 260, 30},
          {500, 5800, -8, -20, 250, 20},
          {850, 1500, 20, 16, 200, 10},
          {1000, 100, 30, 22, 160, 4}}},
        {"repeated pressures",
         {{1000, 100, 30, 22, 160, 4},
          {1000, 120, 29, 22, 160, 4},
          {850, 1500, 20, 16, 200, 10},
          {850, 1500, 20, 16, 200, 10},
          {500, 5800, -8, -20, 250, 20}}},
        {"zigzag",
         {{1000, 100, 30, 22, 160, 4},
          {700, 3100, 8, 0, 230, 14},
          {850, 1500, 20, 16, 200, 10},
          {500, 5800, -8, -20, 250, 20},
          {600, 4300, 0, -8, 240, 16},
          {200, 12300, -52, -65, 270, 30}}},
        {"gaps",
         {{1000, 100, 30, 22, 160, 4},
          {925, M, M, 20, M, M},
          {850, 1500, 20, M, 200, 10},
          {700, M, 8, 0, M, 14},
          {500, 5800, -8, -20, 250, 20},
          {M, 9000, -30, -40, 260, 25}}},
        {"absurd values",
         {{2000000000, 0, 30, 20, 0, 0},
          {0, 0, 20, 10, 0, 0},
          {-5, 10, 10, 5, 0, 0},
          {1000, 0, 5000, -5000, 720, -3},
          {850, -100000, -300, 400, 400, 1000000},
          {500, 5800, -8, -20, 250, 20}}},
        {"dew point above temperature",
         {{1000, 100, 20, 25, 180, 5},
          {850, 1500, 15, 18, 200, 10},
          {500, 5800, -10, -5, 250, 20}}},
        {"isothermal", {{1000, 0, 0, 0, 0, 0}, {900, 900, 0, 0, 0, 0}, {800, 1900, 0, 0, 0, 0}}},
        {"top at 1 hPa", {{1000, 100, 30, 22, 160, 4}, {1, 48000, -2, -90, 270, 10}}},
    };
    for (const auto& c : cases) expect_finite_indices(c.second, c.first);
}

TEST(TlogpRobustness, SingleLevelHasAlmostNothing) {
    tag_micaps_data5 d;
    tag_tlogp_station st;
    st.levels = {{1000, 100, 25, 15, 180, 5}};
    d.stations.push_back(st);
    d.station_count = 1;
    std::vector<tag_physics_station> stations;
    create_tlogp_physics(d, stations, 0);
    const tag_physics_station& s = stations[0];
    // One parcel: its LCL, its own spread (0), no helicity, its wind as the
    // mean wind of 0..600 m above a low-level wind that cannot be found (0).
    const std::set<int> known = {IDX_TCL_P, IDX_TCL_T, IDX_MDPI, IDX_SRH, IDX_Shr};
    for (int i = 0; i < kPhysicsIndexCount; ++i)
        if (!known.count(i)) {
            // An index that needs more than one level must be exactly 9999. A 0 here would pass
            // for a real result.
            EXPECT_EQ(s.index.value[i], M) << physics_index_name(i);
        }
    EXPECT_EQ(s.index.value[IDX_MDPI], 0);
    EXPECT_EQ(s.index.value[IDX_SRH], 0);
    // The wind of 5 from 180 degrees minus 0 leaves 5. The tolerance allows for the sine of 180
    // degrees not being exactly 0 in floating point.
    EXPECT_NEAR(s.index.value[IDX_Shr], 5, 1e-12);
}

TEST(TlogpRobustness, RandomGarbage) {
    // A fixed seed makes each run draw the same soundings, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](int lo, int hi) {
        // Unsigned arithmetic wraps at 2^32 by definition, which serves as the generator's
        // modulus. The low bits of such a generator repeat quickly, so the lowest 8 are dropped.
        // Both bounds are included: next(-90, 50) adds 0 to 140 to -90.
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (int s = 0; s < 40; ++s) {
        std::vector<tag_tlogp_observe> levels(size_t(next(1, 10)));
        for (auto& o : levels) {
            // One of seven outcomes means missing, so about a seventh of the fields are 9999.
            // Nothing orders the pressures or keeps td below t.
            auto value = [&](int lo, int hi) { return next(0, 6) == 0 ? M : next(lo, hi); };
            // A braced list is evaluated from left to right, so the draws reach the fields in the
            // same order with any compiler.
            o = {value(1, 1100),  value(-500, 30000), value(-90, 50),
                 value(-100, 50), value(0, 360),      value(0, 80)};
        }
        expect_finite_indices(levels, "random");
    }
}

TEST(TlogpRobustness, WalkAnswersAsTheInterpolations) {
    auto L = make_levels({{1000, 100, 30, 22, 160, 4},
                          {1000, 120, 29, 21, 160, 4},
                          {925, M, M, 20, M, M},
                          {850, 1500, 20, 16, 200, 10},
                          {900, 1000, 24, 18, 190, 8},
                          {700, 3100, 8, 0, 230, 14},
                          {700, 3150, 7, -1, 230, 14},
                          {500, 5800, -8, -20, 250, 20},
                          {550, 5000, -4, -15, 250, 20},
                          {200, 12300, -52, -65, 270, 30}});
    const int n = int(L.size());
    // One walk serves all the queries below and keeps its place between them, so the order of ps
    // is part of the test: falling pressures, 700 twice, then a jump back up to 960.
    tlogp_level_walk walk(L.data(), n);
    const double ps[] = {1001, 1000, 999.9, 950, 900, 875, 850, 800, 700, 700, 650, 560, 550, 500,
                         480, 300, 200, 150,
                         // a higher pressure again starts over
                         960, 600, 100};
    for (double p : ps) {
        double t1 = 0, td1 = 0, t2 = 0, td2 = 0;
        bool a = interpolate_t_at_p_near(L.data(), n, t1, td1, p);
        bool b = walk.near(p, t2, td2);
        // Both must also agree on finding nothing. The temperatures are compared only after
        // success, and exactly, so the walk has to do the same arithmetic and not merely come
        // close.
        ASSERT_EQ(a, b) << p;
        if (a) {
            EXPECT_EQ(t1, t2) << p;
            EXPECT_EQ(td1, td2) << p;
        }
        a = interpolate_t_at_p_far(L.data(), n, t1, td1, p);
        b = walk.far(p, t2, td2);
        ASSERT_EQ(a, b) << p;
        if (a) {
            EXPECT_EQ(t1, t2) << p;
        }
    }
}

TEST(TlogpRobustness, SecondResolutionSoundingStaysQuick) {
    // An L-band second-resolution ascent: thousands of levels.
    tag_micaps_data5 d;
    tag_tlogp_station st;
    for (int i = 0; i < 4000; ++i) {
        // Pressure falls from 1000 to about 100 hPa in steps of 0.225, so after rounding four or
        // five neighbouring levels share a pressure.
        double p = 1000 - i * 0.225;
        int t = int(std::lround(30 - 0.016 * i)), td = int(std::lround(22 - 0.02 * i));
        st.levels.push_back({int(std::lround(p)), 100 + 2 * i, t, td, 180 + i / 50, 4 + i / 200});
    }
    d.stations.push_back(st);
    d.station_count = 1;
    std::vector<tag_physics_station> stations;
    auto start = std::chrono::steady_clock::now();
    create_tlogp_physics(d, stations, 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A CAPE value shows that the work was really done. A station rejected early would also finish
    // quickly.
    EXPECT_NE(stations[0].index.value[IDX_CAPE], M);
    EXPECT_LT(seconds, 3.0);  // a walk that rescans the levels at every step takes minutes
}

}  // namespace
