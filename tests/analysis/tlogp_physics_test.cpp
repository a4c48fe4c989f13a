/*
 * Checks the path from raw sounding levels to the index table. fill_physics_layer derives the
 * values of one level, create_tlogp_physics sizes the station list and computes the station chosen
 * by id, and write_physics_station prints the indices. Expected values come from arithmetic
 * written out in the test, from direct calls of the same functions on the same layers, or from
 * standard index definitions. A missing quantity is 9999 at each stage, so many checks ask which
 * outputs turn into 9999. compute_tlogp_physics leaves a computed station alone, while
 * create_tlogp_physics starts afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_physics.h"
#include "analysis/tlogp_thermo.h"
#include "data/micaps_datatype5.h"
#include "support/ncarg_sounding.h"
#include "tlogp_support.h"

namespace {

// Marks a missing value in inputs and results alike. A double holds 9999 exactly, so EXPECT_EQ is
// enough to test for it.
const int M = 9999;

// The stations differ in id and in level count, 12 against 4, so a test can tell which one was
// computed and whether its levels were replaced.
tag_micaps_data5 two_stations() {
    tag_micaps_data5 d;
    tag_tlogp_station a, b;
    a.id = 54511;
    a.levels = summer_sounding();
    a.level_count = int(a.levels.size());
    b.id = 58362;
    b.levels = {{1000, 10, 15, 10, 90, 3},
                {850, 1450, 8, 2, 120, 6},
                {700, 3050, -2, -9, 200, 9},
                {500, 5700, -16, -30, 250, 15}};
    b.level_count = 4;
    d.stations = {a, b};
    d.station_count = 2;
    return d;
}

TEST(TlogpPhysics, PerLevelValues) {
    tag_physics_layer l;
    // Without a height there is no g*z term, so ts, tss and tt stay 9999, while values that need
    // only p, t and td are still computed.
    fill_physics_layer(l, {850, M, 10, 5, M, M});
    EXPECT_TRUE(l.valid);
    EXPECT_EQ(l.ts, M);
    EXPECT_EQ(l.tss, M);
    EXPECT_EQ(l.tt, M);
    EXPECT_DOUBLE_EQ(l.e, E(10));
    // rh is a fraction, not a percentage: here about 0.00641 / 0.00904 = 0.71.
    EXPECT_DOUBLE_EQ(l.rh, q(850, 5) / q(850, 10));
    EXPECT_DOUBLE_EQ(l.theta_se, theta_se(850, 10, 5));
    EXPECT_DOUBLE_EQ(l.tw, Tw(850, 10, 5));
    EXPECT_LT(l.tw, 10);
    EXPECT_DOUBLE_EQ(l.t_virtual, (1 + 0.6077 * q(850, 10)) * 283.15 - 273.15);

    // Heights are decametres; g*z takes them in metres.
    fill_physics_layer(l, {850, 150, 10, 5, M, M});
    EXPECT_NE(l.ts, M);
    // The three terms are 10 + 14.64 + 22.5, about 47.1 degrees.
    EXPECT_NEAR(l.tss, 10 + 9.81 * 1500 / 1004.842 + q(850, 10) * 2501000 / 1004.842, 1e-9);
    EXPECT_EQ(l.tt, M);
    fill_physics_layer(l, {850, 150, 10, 5, 200, 10});
    // tt adds the kinetic energy v*v/2 to ts: a wind of 10 gives 50 J/kg, about 0.05 degrees. With
    // the wind missing, as just before, tt is 9999 although ts is known.
    EXPECT_NEAR(l.tt, l.ts + 50 / 1004.842, 1e-9);

    // A missing dew point alone makes the level invalid and its derived values 9999, but the
    // observed pressure and wind are still copied over.
    fill_physics_layer(l, {850, 150, 10, M, 200, 10});
    EXPECT_FALSE(l.valid);
    EXPECT_EQ(l.p, 850);
    EXPECT_EQ(l.wind_speed, 10);
    EXPECT_EQ(l.e, M);
    EXPECT_EQ(l.theta_v, M);
}

TEST(TlogpPhysics, StaticTemperaturesMeetTheDryOneWhereTheAirIsDry) {
    // Aloft q is near 0: the wet and saturated static temperatures come down to
    // the dry static temperature t + g z / cp, z being the level's decametres in metres.
    struct Case {
        double p, z, t, td;
    } cases[] = {
        {700, 305, -2, -9}, {500, 584, -16, -40}, {300, 950, -42, -70}, {200, 1220, -55, -85}};
    for (const Case& c : cases) {
        tag_physics_layer l;
        fill_physics_layer(l, {int(c.p), int(c.z), int(c.t), int(c.td), 0, 0});
        const double dry = Td(c.p, c.t, sounding_height_metres(c.z), 0);
        EXPECT_NEAR(dry, c.t + 9.81 * c.z * 10 / 1004.842, 1e-9) << c.p;
        EXPECT_NEAR(l.ts, dry + q(c.p, c.td) * 2501000 / 1004.842, 1e-9) << c.p;
        EXPECT_NEAR(l.tss, dry + q(c.p, c.t) * 2501000 / 1004.842, 1e-9) << c.p;
        // The vapour term fades only high up. At 500 hPa and -16 degrees saturated air still adds
        // about 4.7 degrees, so these tolerances could not hold there.
        if (c.p <= 300) {
            EXPECT_NEAR(l.ts, dry, 0.1) << c.p;
            EXPECT_NEAR(l.tss, dry, 1.0) << c.p;
        }
        // The smallest dry value is at 700 hPa, -2 + 29.8 = 27.8 degrees, so 25 lies below each
        // correct result.
        EXPECT_GT(l.ts, 25) << c.p;  // never the 0 C of decametres taken as metres
    }
}

TEST(TlogpPhysics, StaticStabilityIndicesTakeHeightsInMetres) {
    // 850 hPa at 150 dam, 800 hPa at 200 dam, no wind: D(800) - D(850) is the
    // temperature change plus g * 500 m / cp.
    tag_micaps_data5 d;
    tag_tlogp_station st;
    st.id = 1;
    st.levels = {{1000, 10, 20, 15, 0, 0},
                 {850, 150, 12, 8, 0, 0},
                 {800, 200, 9, 5, 0, 0},
                 {500, 584, -15, -30, 0, 0}};
    st.level_count = 4;
    d.stations = {st};
    d.station_count = 1;
    std::vector<tag_physics_station> stations;
    create_tlogp_physics(d, stations, 1);
    ASSERT_EQ(stations.size(), 1u);
    const double* x = stations[0].index.value;
    // -3 + 4.88 gives about 1.88: the air cools with height, yet its dry static temperature rises.
    EXPECT_NEAR(x[IDX_Wd_D], (9 - 12) + 9.81 * 500 / 1004.842, 1e-6);
    EXPECT_NEAR(x[IDX_Wd_S], -15 - (12 + 9.81 * 1500 / 1004.842 + q(850, 8) * 2501000 / 1004.842),
                1e-6);
    // The two ends differ in kind: 800 hPa takes saturated air, with q at t = 9, and 850 hPa takes
    // the actual vapour, with q at td = 8.
    EXPECT_NEAR(x[IDX_Wd_L],
                (9 + 9.81 * 2000 / 1004.842 + q(800, 9) * 2501000 / 1004.842) -
                    (12 + 9.81 * 1500 / 1004.842 + q(850, 8) * 2501000 / 1004.842),
                1e-6);
}

TEST(TlogpPhysics, CreateComputesTheChosenStationsOnce) {
    tag_micaps_data5 d = two_stations();
    std::vector<tag_physics_station> stations(5);
    // An id that no station bears still resizes the list, here from 5 to 2, and leaves each entry
    // uncomputed with its indices at 9999.
    create_tlogp_physics(d, stations, 12345);
    ASSERT_EQ(stations.size(), 2u);
    for (const auto& s : stations) {
        EXPECT_FALSE(s.computed);
        EXPECT_TRUE(s.layers.empty());
        EXPECT_EQ(s.p_at_100, 0);
        EXPECT_EQ(s.index.value[IDX_K], M);
    }
    create_tlogp_physics(d, stations, 58362);
    EXPECT_FALSE(stations[0].computed);
    ASSERT_TRUE(stations[1].computed);
    EXPECT_EQ(stations[1].id, 58362);
    EXPECT_EQ(stations[1].layer_count, 4);

    // Neither station has the id 0, yet the first one is computed: 0 is a request for computation,
    // not an id to look up.
    create_tlogp_physics(d, stations, 0);
    tag_physics_station& s = stations[0];
    ASSERT_TRUE(s.computed);
    EXPECT_EQ(s.level_0.t, 0);
    EXPECT_EQ(s.level_m30.t, -30);
    EXPECT_NE(s.lcl.p, M);
    // The condensation level has a pressure while its valid flag is false, so its presence is read
    // from p.
    EXPECT_FALSE(s.lcl.valid);
    EXPECT_NE(s.p_at_600, M);
    EXPECT_EQ(s.index.value[IDX_TCL_P], s.lcl.p);
    EXPECT_EQ(s.index.value[IDX_ZH], s.level_0.z);
    // Exact equality is right here, because the stored index and the direct call run the same
    // function on the same layers.
    EXPECT_EQ(s.index.value[IDX_CAPE], CAPE(s.layers.data(), s.layer_count));
    EXPECT_EQ(s.index.value[IDX_SSI], SSI(s.layers.data(), s.layer_count));
    EXPECT_EQ(s.index.value[IDX_BRN], BRN(s.layers.data(), s.layer_count));
    EXPECT_EQ(s.index.value[IDX_SWISS12], SWISS12(s.layers.data(), s.layer_count));

    // A second computation changes nothing, even from other levels.
    tag_physics_station before = s;
    tag_tlogp_station other = d.stations[1];
    compute_tlogp_physics(other, s);
    EXPECT_EQ(s.layer_count, before.layer_count);
    // Comparing bytes covers the whole index array at once, including entries that are 9999.
    EXPECT_EQ(0, memcmp(s.index.value, before.index.value, sizeof before.index.value));
    // Copies own their levels.
    before.layers[0].t = -99;
    EXPECT_EQ(s.layers[0].t, 30);
}

TEST(TlogpPhysics, IndexTableText) {
    tag_micaps_data5 d = two_stations();
    std::vector<tag_physics_station> stations;
    create_tlogp_physics(d, stations, 0);

    testing::internal::CaptureStdout();
    // A null path selects standard output, which is captured so that it can be compared with the
    // file written further down.
    ASSERT_EQ(write_physics_station(nullptr, stations[1]), 0);
    std::string out = testing::internal::GetCapturedStdout();
    std::istringstream lines(out);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_EQ(all.size(), 68u);
    char expected[64];
    // Each line is a name padded to 9, a space and a value padded to 12, 22 characters in all.
    // There is no heading, so line i belongs to index i.
    snprintf(expected, sizeof expected, "%9s %12.4f", "A", stations[1].index.value[IDX_A]);
    EXPECT_EQ(all[0], expected);
    EXPECT_EQ(all[IDX_Wd_C], "     Wd_C    9999.0000");
    EXPECT_EQ(all[67].substr(0, 9), "   Hd_204");
    EXPECT_EQ(out.find("nan"), std::string::npos);

    const std::string path = testing::TempDir() + "tlogp_index_table.txt";
    ASSERT_EQ(write_physics_station(path.c_str(), stations[1]), 0);
    std::ifstream in(path);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, out);

    testing::internal::CaptureStderr();
    EXPECT_EQ(write_physics_station("/nonexistent-dir/table.txt", stations[1]), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fail to open file /nonexistent-dir/table.txt.\n");
}

TEST(TlogpPhysics, RealSoundingYieldsEveryIndex) {
    tag_micaps_data5 converted, d;
    if (!ncarg_test_sounding(converted, true)) GTEST_SKIP() << "libncarg-data is not installed";
    // Through a type-5 file, as a forecaster would open it.
    const std::string path = testing::TempDir() + "ncarg_sounding.000";
    ASSERT_EQ(write_datatype5(path.c_str(), converted), 0);
    ASSERT_EQ(read_datatype5(path.c_str(), d), 0);
    ASSERT_EQ(d.stations.size(), 1u);
    ASSERT_EQ(d.stations[0].levels.size(), 30u);
    std::vector<tag_physics_station> stations;
    create_tlogp_physics(d, stations, 0);
    ASSERT_EQ(stations.size(), 1u);
    const tag_physics_station& s = stations[0];
    // These stay at 9999 even for a complete sounding with winds. An index that gains a computed
    // value has to leave this set, or the loop below fails.
    const std::set<int> never = {IDX_Wd_C,    IDX_Wd_P,  IDX_BI,    IDX_BIC,   IDX_ICC,
                                 IDX_Teffer,  IDX_Ls,    IDX_GCAPE, IDX_WCAPE, IDX_Dc,
                                 IDX_CCL_mod, IDX_YDC_P, IDX_YDC_T, IDX_Wd_EL, IDX_Ld_EL};
    for (int i = 0; i < kPhysicsIndexCount; ++i) {
        const double x = s.index.value[i];
        EXPECT_TRUE(std::isfinite(x)) << physics_index_name(i);
        if (never.count(i)) EXPECT_EQ(x, M) << physics_index_name(i);
        else EXPECT_NE(x, M) << physics_index_name(i);
    }

    // The standard definitions, from the mandatory levels as read.
    auto level = [&](int p) {
        for (const auto& o : d.stations[0].levels)
            if (o.p == p) return o;
        // ADD_FAILURE records the failure and carries on. A fatal ASSERT cannot be used in a
        // lambda that returns a value, so a zeroed level is returned instead.
        ADD_FAILURE() << "no " << p << " hPa level";
        return tag_tlogp_observe{};
    };
    const tag_tlogp_observe l850 = level(850), l700 = level(700), l500 = level(500);
    const double vertical = l850.t - l500.t, cross = l850.td - l500.t;
    // The observed fields are whole numbers, so these sums are exact. With 850 hPa at 20/16, 700
    // hPa at 8/0 and 500 hPa at -8, TT is 28 + 24 = 52 and K is 28 + 16 - 8 = 36.
    EXPECT_EQ(s.index.value[IDX_TT], vertical + cross);
    EXPECT_EQ(s.index.value[IDX_K], (l850.t - l500.t) + l850.td - (l700.t - l700.td));
    // Miller's SWEAT: knots, 12 Td850, 20 (TT - 49), 2 f850 + f500, 125 (S + 0.2).
    const double f850 = l850.wind_speed * 1.944, f500 = l500.wind_speed * 1.944;
    const double tt = vertical + cross;
    // A negative dew point or a TT below 49 adds nothing rather than lowering the sum. For td 16,
    // TT 52 and winds 200/10 and 250/20 it is 192 + 60 + 38.9 + 38.9 = 329.8, and the veering term
    // adds 125 * (sin 50 + 0.2) = 120.8.
    double sweat = 12 * std::max(0, l850.td) + 20 * std::max(0.0, tt - 49) + 2 * f850 + f500;
    if (l850.wind_dir >= 130 && l850.wind_dir <= 250 && l500.wind_dir >= 210 &&
        l500.wind_dir <= 310 && l500.wind_dir > l850.wind_dir && f850 >= 15 && f500 >= 15)
        sweat += 125 * (std::sin((l500.wind_dir - l850.wind_dir) * M_PI / 180) + 0.2);
    EXPECT_NEAR(s.index.value[IDX_SWEAT], sweat, 1e-9);

    // Without winds the wind indices have no value; the others keep theirs.
    ASSERT_TRUE(ncarg_test_sounding(d, false));
    create_tlogp_physics(d, stations, 0);
    for (int i : {IDX_SWEAT, IDX_Shr, IDX_TQG, IDX_SSI, IDX_BRN, IDX_SWISS00, IDX_SWISS12, IDX_Wd_D,
                  IDX_BLI})
        EXPECT_EQ(stations[0].index.value[i], M) << physics_index_name(i);
    // SRH comes out as 0, not 9999, when winds are missing, so it is kept out of the list above.
    EXPECT_EQ(stations[0].index.value[IDX_SRH], 0);
    EXPECT_EQ(stations[0].index.value[IDX_K], s.index.value[IDX_K]);
    EXPECT_EQ(stations[0].index.value[IDX_CAPE], s.index.value[IDX_CAPE]);
}

}  // namespace
