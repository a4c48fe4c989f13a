#include <gtest/gtest.h>

#include <cmath>

#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_levels.h"
#include "analysis/tlogp_parcel_levels.h"
#include "analysis/tlogp_thermo.h"
#include "tlogp_support.h"

namespace {

const int M = 9999;

TEST(TlogpLevels, NoValidLevelAnswersNothing) {
    auto L =
        make_levels({{1000, 100, M, 10, 0, 0}, {850, 1500, 10, M, 0, 0}, {M, 3000, 5, 0, 0, 0}});
    const int n = int(L.size());
    double p = 1, t = 2, td = 3;
    EXPECT_FALSE(LCL(L.data(), n, p, t));
    EXPECT_FALSE(CCL(L.data(), n, p, t));
    EXPECT_FALSE(LFC(L.data(), n, p, t, td));
    EXPECT_FALSE(EL(L.data(), n, p, t, td));
    EXPECT_EQ(p, 1);  // outputs untouched
    EXPECT_EQ(Tc(L.data(), n), M);
    EXPECT_EQ(z_t0(L.data(), n), M);
    EXPECT_EQ(p_tm20(L.data(), n), M);
    EXPECT_EQ(interpolate_p_at_z(L.data(), n, 500), M);
    EXPECT_FALSE(interpolate_t_at_p_near(L.data(), n, t, td, 900));
    tag_physics_layer level;
    interpolate_layer_at_p(level, L.data(), n, 900);
    EXPECT_FALSE(level.valid);
    EXPECT_EQ(level.t, M);
    EXPECT_EQ(CAPE(L.data(), n), M);
    // An empty array is the same.
    EXPECT_FALSE(LCL(nullptr, 0, p, t));
    EXPECT_EQ(CAPE(nullptr, 0), M);
}

TEST(TlogpLevels, LogPressureInterpolation) {
    auto L = make_levels(
        {{1000, 0, 20, 10, M, M}, {700, 3000, 5, -5, M, M}, {500, 5500, -10, -30, M, M}});
    const int n = 3;
    double t, td;
    ASSERT_TRUE(interpolate_t_at_p_near(L.data(), n, t, td, 1000));
    EXPECT_DOUBLE_EQ(t, 20);
    EXPECT_DOUBLE_EQ(td, 10);
    ASSERT_TRUE(interpolate_t_at_p_near(L.data(), n, t, td, 600));
    double lambda = std::log(600.0 / 700) / std::log(500.0 / 700);
    EXPECT_NEAR(t, 5 - 15 * lambda, 1e-12);
    EXPECT_NEAR(td, -5 - 25 * lambda, 1e-12);
    // The far form runs straight from the surface.
    ASSERT_TRUE(interpolate_t_at_p_far(L.data(), n, t, td, 600));
    lambda = std::log(600.0 / 1000) / std::log(500.0 / 1000);
    EXPECT_NEAR(t, 20 - 30 * lambda, 1e-12);
    EXPECT_FALSE(interpolate_t_at_p_near(L.data(), n, t, td, 1001));
    EXPECT_FALSE(interpolate_t_at_p_near(L.data(), n, t, td, 499));
    EXPECT_FALSE(interpolate_t_at_p_far(L.data(), n, t, td, 499));
    EXPECT_NEAR(interpolate_p_at_z(L.data(), n, 1500), 850, 1e-12);  // linear in height
    EXPECT_EQ(interpolate_p_at_z(L.data(), n, 6000), M);
}

TEST(TlogpLevels, LevelOfTemperature) {
    // Starting at -5: no 0 deg C level, but a -20 deg C one.
    auto cold = make_levels(
        {{900, 1000, -5, -8, M, M}, {700, 3000, -15, -20, M, M}, {500, 5000, -25, -30, M, M}});
    EXPECT_EQ(z_t0(cold.data(), 3), M);
    EXPECT_NEAR(z_tm20(cold.data(), 3), 4000, 1e-9);
    EXPECT_NEAR(p_tm20(cold.data(), 3), 600, 1e-9);
    EXPECT_EQ(Hd0_20(cold.data(), 3), M);

    // An isothermal stretch at the target from the surface: its last level.
    auto iso = make_levels({{1000, 0, 0, -2, M, M},
                            {950, 400, 0, -3, M, M},
                            {900, 900, 0, -4, M, M},
                            {800, 1900, -10, -12, M, M}});
    EXPECT_NEAR(z_t0(iso.data(), 4), 900, 1e-9);
    EXPECT_NEAR(p_t0(iso.data(), 4), 900, 1e-9);

    // A level without a height is not blended into the height of a level.
    auto gap =
        make_levels({{1000, 0, 10, 5, M, M}, {850, M, 2, 0, M, M}, {700, 3000, -10, -15, M, M}});
    EXPECT_NEAR(z_t0(gap.data(), 3), 1500, 1e-9);  // between 0 m (10) and 3000 m (-10)
    EXPECT_NEAR(p_t0(gap.data(), 3), 850 - 150 * 2.0 / 12, 1e-9);  // pressures use every level
    // Never reaching -20 deg C.
    EXPECT_EQ(Hd0_20(gap.data(), 3), M);
}

TEST(TlogpLevels, LayerInterpolationUsesWindComponents) {
    auto L = make_levels({{1000, 0, 20, 10, 350, 10},
                          {800, 2000, 10, 0, 10, 10},
                          {700, 3000, 4, -6, M, M},
                          {500, 5500, -10, -30, M, M}});
    tag_physics_layer level;
    interpolate_layer_at_p(level, L.data(), 4, 900);
    ASSERT_TRUE(level.valid);
    EXPECT_EQ(level.p, 900);
    EXPECT_NEAR(level.z, 1000, 1e-9);
    EXPECT_NEAR(level.t, 15, 1e-9);
    // 350 and 10 degrees meet at north, not at 180.
    EXPECT_NEAR(std::fmod(level.wind_dir, 360), 0, 1e-6);
    EXPECT_NEAR(level.wind_speed, 10 * std::cos(10 * M_PI / 180), 1e-9);

    interpolate_layer_at_z(level, L.data(), 4, 500);
    ASSERT_TRUE(level.valid);
    EXPECT_NEAR(level.p, 950, 1e-9);
    // Levels without wind do not count: nothing above 800 hPa.
    interpolate_layer_at_p(level, L.data(), 4, 600);
    EXPECT_FALSE(level.valid);
    EXPECT_EQ(level.p, M);
}

TEST(TlogpLevels, ExactStandardLevels) {
    auto L = make_levels({{1000, 0, 20, 10, M, M}, {850, 1500, 12, 8, M, M}});
    L[1].p = 850.5;
    EXPECT_EQ(get_layer_p(L.data(), 2, 850), -1);
    EXPECT_EQ(get_layer_p(L.data(), 2, 1000), 0);
    EXPECT_EQ(get_layer_n(L.data(), 2, 1), 1);
    EXPECT_EQ(get_layer_n(L.data(), 2, 2), -1);
    EXPECT_EQ(get_layer_n(L.data(), 2, -1), -1);
}

TEST(TlogpLevels, ParcelLevelsOfAnUnstableSounding) {
    auto L = make_levels(summer_sounding());
    const int n = int(L.size());
    double pc, tc;
    ASSERT_TRUE(LCL(L.data(), n, pc, tc));
    double pe, te;
    ASSERT_TRUE(pt_LCL(pe, te, 1000, 30, 22));
    EXPECT_EQ(pc, pe);
    EXPECT_EQ(tc, te);

    double pf, tf, tdf;
    ASSERT_TRUE(LFC(L.data(), n, pf, tf, tdf));
    EXPECT_LE(pf, pc);
    double t_env, td_env;
    ASSERT_TRUE(interpolate_t_at_p_near(L.data(), n, t_env, td_env, pf));
    EXPECT_LE(t_env, tf);  // the parcel is at least as warm as its environment
    ASSERT_TRUE(interpolate_t_at_p_near(L.data(), n, t_env, td_env, pf + 0.1));
    EXPECT_GT(t_env, t_wet_adiabat(pf + 0.1, theta_se_s(pc, tc)));

    double pel, tel, tdel;
    ASSERT_TRUE(EL(L.data(), n, pel, tel, tdel));
    EXPECT_LT(pel, 300);
    EXPECT_GT(pel, 100);

    double pccl, tccl;
    ASSERT_TRUE(CCL(L.data(), n, pccl, tccl));
    EXPECT_LE(tccl, t_iso_humidity(pccl, q(1000, 22)));
    EXPECT_NEAR(Tc(L.data(), n), t_dry_adiabat(1000, theta(pccl, tccl)), 1e-9);
}

TEST(TlogpLevels, StableSoundingHasNoFreeConvection) {
    // Warm, dry air aloft over a cool surface: no parcel ever gets warmer.
    auto L = make_levels({{1000, 0, 10, 0, M, M},
                          {850, 1500, 15, -20, M, M},
                          {700, 3100, 10, -30, M, M},
                          {500, 5800, 0, -40, M, M}});
    double p = 7, t = 7, td = 7;
    EXPECT_FALSE(LFC(L.data(), 4, p, t, td));
    EXPECT_FALSE(EL(L.data(), 4, p, t, td));
    EXPECT_EQ(p, 7);
    EXPECT_EQ(CAPE(L.data(), 4), M);
    EXPECT_EQ(CIN(L.data(), 4), M);

    // A saturated first level has its LCL right there.
    auto wet = make_levels({{950, 500, 12, 12, M, M}, {700, 3000, 0, -5, M, M}});
    ASSERT_TRUE(LCL(wet.data(), 2, p, t));
    EXPECT_EQ(p, 950);
    EXPECT_EQ(t, 12);
}

TEST(TlogpLevels, EquilibriumLevelFailsWhenNeverWarmer) {
    // A parcel far colder than its surroundings at every level above: no EL,
    // the outputs untouched, and no positive area.
    auto L = make_levels(summer_sounding());
    const int n = int(L.size());
    double p = 1, t = 1, td = 1;
    EXPECT_FALSE(EL_from_LFC(L.data(), n, 500, -40, p, t, td));
    EXPECT_EQ(p, 1);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(CAPE_from_LFC(L.data(), n, 500, -40), 0);
}

}  // namespace
