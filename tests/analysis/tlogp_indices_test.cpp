/*
 * Checks the sounding indices against values worked out by hand or rebuilt from the thermodynamic
 * helpers. Small soundings go through make_levels into a level array, which the index functions
 * take with its length. The tests move from indices on fixed pressure levels, through wind-based
 * ones, to the parcel energies, which depend on the levels found by LFC and EL. Throughout, 9999
 * is the answer when an index cannot be formed, so several tests check for it as carefully as for
 * the numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_levels.h"
#include "analysis/tlogp_parcel_levels.h"
#include "analysis/tlogp_thermo.h"
#include "tlogp_support.h"

namespace {

const int M = 9999;

// The signature shared by the plain indices, so that they can sit in one table and be run in a
// loop.
typedef std::function<double(const tlogp_layer*, int)> IndexFn;

TEST(TlogpIndices, MandatoryLevelIndicesByHand) {
    // T850 20, Td850 10, T700 5, Td700 -5, T500 -15, Td500 -25.
    auto L = make_levels({{1000, 100, 26, 14, M, M},
                          {850, 1500, 20, 10, M, M},
                          {700, 3100, 5, -5, M, M},
                          {500, 5800, -15, -25, M, M},
                          {300, 9500, -40, -50, M, M}});
    const int n = int(L.size());
    // 20 + 10 + 2 * 15 = 60.
    EXPECT_EQ(TT(L.data(), n), 60);
    // (20 + 15) + 10 - 10 = 35, where the last 10 is the 700 hPa dew point depression.
    EXPECT_EQ(K(L.data(), n), 35);
    // Here 35 is T850 - T500, and 30 is the sum of the 10 K depressions at 850, 700 and 500 hPa.
    EXPECT_EQ(A(L.data(), n), 35 - 30);
    // The modified forms put the mean of the 1000 and 850 hPa values in place of the 850 hPa ones:
    // -10 + 23 + 12 + 15 = 40.
    EXPECT_EQ(Kmod(L.data(), n), -10 + (26 + 20) / 2.0 + (14 + 10) / 2.0 + 15);
    EXPECT_EQ(TTmod(L.data(), n), (26 + 20 + 14 + 10) / 2.0 + 30);
    EXPECT_EQ(Kmod2(L.data(), n), -10 + 0.5 * (14 + 10) + 0.5 * (26 + 20) + 15);
    EXPECT_NEAR(SI(L.data(), n), -15 - t_lift2p(850, 20, 10, 500), 1e-12);
    EXPECT_NEAR(LI(L.data(), n), -15 - t_lift2p(1000, 26, 14, 500), 1e-12);
    EXPECT_NEAR(DCI(L.data(), n), 30 - LI(L.data(), n), 1e-12);
    // The 850 hPa parcel is lifted with the mean of three quantities as its dew point: Td850 of
    // 10, minus the 700 hPa figure of 5, minus 25, over 3, about -6.7.
    EXPECT_NEAR(Faust(L.data(), n), t_lift2p(850, 20, (10 - 5 - 25) / 3.0, 500), 1e-12);
    EXPECT_NEAR(Iconve(L.data(), n), theta_se(500, -15, -25) - theta_se(850, 20, 10), 1e-12);
    EXPECT_NEAR(JI(L.data(), n), 1.6 * theta_w(850, 20, 10) + 15 - 11, 1e-12);
    EXPECT_GT(JI(L.data(), n), 20);  // a thundery value, not 1.6 times an equivalent temperature
    EXPECT_LT(JI(L.data(), n), 40);
    // Against JI, half the 700 hPa depression of 10 K comes off and the constant rises by 3, from
    // -11 to -8.
    EXPECT_NEAR(mJI(L.data(), n), JI(L.data(), n) - 5 + 3, 1e-12);
    EXPECT_EQ(Teffer(L.data(), n), M);
    EXPECT_EQ(sigma_C(L.data(), n), M);
    EXPECT_EQ(sigma_P(L.data(), n), M);
}

TEST(TlogpIndices, WithoutAn850Level) {
    // 850.5 hPa is not the 850 hPa level.
    auto L = make_levels({{1000, 100, 26, 14, 180, 5},
                          {850, 1500, 20, 10, 200, 10},
                          {700, 3100, 5, -5, 220, 12},
                          {500, 5800, -15, -25, 240, 20},
                          {300, 9500, -40, -50, 250, 25}});
    L[1].p = 850.5;
    const int n = int(L.size());
    // The sounding has winds at all levels, so a missing SWEAT here comes from the absent 850 hPa
    // level and not from the wind. The names are printed when a check fails.
    const std::vector<std::pair<const char*, IndexFn>> missing = {
        {"A", A},        {"TT", TT},     {"SI", SI},       {"K", K},
        {"mK", Kmod},    {"DCI", DCI},   {"SLW", SLW},     {"Faust", Faust},
        {"ChTT", TTmod}, {"mKO", Kmod2}, {"SWEAT", SWEAT},
    };
    for (const auto& m : missing) EXPECT_EQ(m.second(L.data(), n), M) << m.first;
    // IC falls back on 700 hPa; JI and TMJ do not need 850 hPa.
    EXPECT_NEAR(Iconve(L.data(), n), theta_se(500, -15, -25) - theta_se(700, 5, -5), 1e-12);
    EXPECT_NE(JI(L.data(), n), M);
    EXPECT_NE(mJI(L.data(), n), M);
    EXPECT_NE(LI(L.data(), n), M);
}

TEST(TlogpIndices, SweatTerms) {
    // Temperature, dew point and wind vary only where SWEAT needs them; T850 stays at 20, so TT is
    // 20 + Td850 - 2 * T500.
    auto sounding = [](int td850, int t500, int d850, int v850, int d500, int v500) {
        return make_levels({{1000, 100, 28, 20, 150, 5},
                            {850, 1500, 20, td850, d850, v850},
                            {700, 3100, 5, -5, 220, 12},
                            {500, 5800, t500, -25, d500, v500}});
    };
    // The expected sums follow the usual SWEAT terms: 12 * Td850, 20 * (TT - 49), twice the 850
    // hPa speed plus the 500 hPa speed, and the shear term. The factor 1.944 turns m/s into knots,
    // so 10 and 20 m/s give 1.944 * (2 * 10 + 20). The first case comes to 192 + 340 + 77.76 +
    // 133.25, about 743.
    struct Case {
        const char* what;
        int td850, t500, d850, v850, d500, v500;
        double expected;
    } cases[] = {
        // TT = 20 + 16 + 30 = 66: all terms, shear of 60 degrees.
        {"every term", 16, -15, 180, 10, 240, 20,
         12 * 16 + 20 * 17 + 1.944 * 40 + 125 * (std::sin(60 * M_PI / 180) + 0.2)},
        // TT = 20 + 16 + 10 = 46 < 49: no second term.
        {"TT below 49", 16, -5, 180, 10, 240, 20,
         12 * 16 + 1.944 * 40 + 125 * (std::sin(60 * M_PI / 180) + 0.2)},
        {"weak 850 wind", 16, -15, 180, 7, 240, 20, 12 * 16 + 20 * 17 + 1.944 * 34},
        {"backing wind", 16, -15, 240, 10, 230, 20, 12 * 16 + 20 * 17 + 1.944 * 40},
        // Td850 below 0: no first term, and TT = 48 < 49.
        {"negative dew point", -2, -15, 180, 10, 240, 20,
         1.944 * 40 + 125 * (std::sin(60 * M_PI / 180) + 0.2)},
    };
    for (const Case& c : cases) {
        auto L = sounding(c.td850, c.t500, c.d850, c.v850, c.d500, c.v500);
        EXPECT_NEAR(SWEAT(L.data(), int(L.size())), c.expected, 1e-9) << c.what;
    }
    // A missing 850 hPa speed must make the whole index missing, not enter the sum as 9999.
    auto calm = sounding(16, -15, 180, M, 240, 20);
    EXPECT_EQ(SWEAT(calm.data(), int(calm.size())), M);
}

TEST(TlogpIndices, CombinedIndicesAndTheirGuards) {
    EXPECT_DOUBLE_EQ(EHI_from(160, 1000), 1.0);  // the published 160 000
    EXPECT_DOUBLE_EQ(Dm_from_Wm(22), 2);
    EXPECT_DOUBLE_EQ(w_from_energy(50), 10);
    EXPECT_EQ(w_from_energy(M), M);
    // With a shear of 10 and an energy of 1000 this is 100 * (2 + 0.6355 + 0.2011), about 283.7.
    EXPECT_NEAR(SSI_from(10, 1000), 100 * (2 + 0.276 * std::log(10.0) + 0.2011), 1e-9);
    // 1000 / (0.5 * 10 * 10) = 20.
    EXPECT_DOUBLE_EQ(BRN_from(10, 1000), 20);
    // Zero shear would divide by zero in BRN and take the logarithm of zero in SSI; negative and
    // missing shear are refused as well.
    for (double shr : {0.0, -3.0, double(M)}) {
        EXPECT_EQ(SSI_from(shr, 1000), M) << shr;
        EXPECT_EQ(BRN_from(shr, 1000), M) << shr;
    }
    EXPECT_EQ(EHI_from(100, M), M);
}

TEST(TlogpIndices, ShearAndHelicityNeedHeightsAndWinds) {
    // No level carries a wind inside 0..600: no weight, no shear.
    auto calm = make_levels(
        {{1000, 0, 25, 15, M, M}, {950, 450, 22, 14, M, M}, {850, 1500, 18, 10, 200, 10}});
    EXPECT_EQ(Shr(0, 600, calm.data(), 3), M);
    // No heights at all: no helicity.
    auto flat = make_levels({{1000, M, 25, 15, 180, 5}, {850, M, 18, 10, 200, 10}});
    EXPECT_EQ(SRH(flat.data(), 2), M);
    // Heights but no winds: no helicity contributes.
    auto still = make_levels({{1000, 0, 25, 15, M, M}, {850, 1500, 18, 10, M, M}});
    // Unlike the sounding without heights, this one answers zero, so callers cannot read 0 as
    // proof that winds were present.
    EXPECT_EQ(SRH(still.data(), 2), 0);

    // A uniform wind has no shear above the low-level wind and no helicity.
    auto uniform = make_levels({{1000, 0, 25, 15, 270, 10},
                                {950, 450, 22, 14, 270, 10},
                                {900, 900, 19, 12, 270, 10},
                                {500, 5800, -10, -20, 270, 10}});
    EXPECT_NEAR(Shr(0, 600, uniform.data(), 4), 0, 1e-9);
    EXPECT_NEAR(SRH(uniform.data(), 4), 0, 1e-9);
    // A veering wind gives positive helicity.
    auto veering = make_levels({{1000, 0, 25, 15, 180, 10},
                                {975, 150, 24, 15, 225, 10},
                                {950, 300, 23, 14, 270, 10},
                                {500, 5800, -10, -20, 270, 10}});
    // The wind turns clockwise from 180 to 270 degrees within the lowest 300 m.
    EXPECT_GT(SRH(veering.data(), 4), 0);
}

TEST(TlogpIndices, CapeIsThePositiveAreaBetweenLfcAndEl) {
    auto L = make_levels(summer_sounding());
    const int n = int(L.size());
    double pc, tc, pf, tf, tdf, pe, te, tde;
    ASSERT_TRUE(LCL(L.data(), n, pc, tc));
    ASSERT_TRUE(LFC(L.data(), n, pf, tf, tdf));
    ASSERT_TRUE(EL(L.data(), n, pe, te, tde));
    // A fine midpoint sum of max(0, Tparcel - Tenv) d ln p between LFC and EL.
    const double th = theta_se_s(pf, tf);
    double sum = 0;
    const int steps = 4000;
    for (int i = 0; i < steps; ++i) {
        double lp0 = std::log(pf) + (std::log(pe) - std::log(pf)) * i / steps;
        double lp1 = std::log(pf) + (std::log(pe) - std::log(pf)) * (i + 1) / steps;
        double p = std::exp(0.5 * (lp0 + lp1)), t, td;
        ASSERT_TRUE(interpolate_t_at_p_near(L.data(), n, t, td, p));
        // Pressure falls from LFC to EL, so lp0 - lp1 is positive and warm layers add to the sum.
        sum += std::max(0.0, t_wet_adiabat(p, th) - t) * (lp0 - lp1);
    }
    const double cape = CAPE(L.data(), n);
    EXPECT_GT(cape, 500);
    // The gas constant of dry air, 287.05, turns the sum in kelvins into J/kg; 3 percent is left
    // for the coarser steps of CAPE itself.
    EXPECT_NEAR(cape, 287.05 * sum, 0.03 * cape);
    EXPECT_NEAR(w_cape(L.data(), n), std::sqrt(2 * cape), 1e-9);
    EXPECT_NEAR(EHI(L.data(), n), SRH(L.data(), n) * cape / 160000, 1e-9);

    const double cin = CIN(L.data(), n);
    EXPECT_GE(cin, 0);
    // Needed beside the sign check, since the missing value 9999 would pass that one.
    EXPECT_NE(cin, M);
    EXPECT_NE(Wm(L.data(), n), M);
    EXPECT_NE(VV(L.data(), n), M);
}

TEST(TlogpIndices, BestLiftedIndexAndDepths) {
    auto high = make_levels({{650, 3500, 5, -5, 200, 5}, {500, 5800, -10, -20, 220, 10}});
    // A sounding that starts at 650 hPa gives 1000, a different answer from the 9999 for having no
    // parcel to lift.
    EXPECT_EQ(BLI(high.data(), 2), 1000);
    // No level with a height and a wind: no parcel to lift.
    auto still = make_levels(
        {{1000, 100, 25, 15, M, M}, {850, 1500, 15, 10, M, M}, {500, 5800, -10, -20, M, M}});
    EXPECT_EQ(BLI(still.data(), 3), M);
    auto L = make_levels(summer_sounding());
    const int n = int(L.size());
    const double bli = BLI(L.data(), n);
    EXPECT_LE(bli, LI(L.data(), n) + 1e-9);  // the surface parcel is among those lifted
    // Heated by 4 K the parcel stops near 850 hPa, where saturation needs more
    // vapour than any level below holds; heated by 8 K it rises higher.
    EXPECT_EQ(CT(4, L.data(), n), M);
    const double ct8 = CT(8, L.data(), n);
    EXPECT_GT(ct8, 0);
    // The result must stay under 400, the pressure difference between 1000 and 600 hPa.
    EXPECT_LT(ct8, 1000 - 600);
    EXPECT_NE(Hd0_20(L.data(), n), M);
    EXPECT_NEAR(Hd0_20(L.data(), n), z_tm20(L.data(), n) - z_t0(L.data(), n), 1e-9);
    // Checked before the sign, because 9999 is also greater than zero.
    EXPECT_NE(IntQ(L.data(), n), M);
    EXPECT_GT(IntQ(L.data(), n), 0);
}

}  // namespace
