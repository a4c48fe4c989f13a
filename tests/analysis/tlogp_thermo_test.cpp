/*
 * Checks the thermodynamic functions one by one, without stations or files. Closed formulas are
 * compared with tabulated numbers, and functions that search for their answer are checked by
 * putting the result back into the relation it must satisfy. The later tests build on the earlier
 * ones: the condensation level from pt_LCL decides where the lifted parcel changes from a dry to a
 * moist adiabat. Missing input is 9999 throughout and has to come back as 9999, or as false from
 * pt_LCL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/tlogp_thermo.h"

namespace {

// Holds the call as a function, so that it runs inside the checking loop. The tolerance is
// absolute and has to suit the size of the value: 1e-15 for one near 1e-5, but 1e-8 for one near
// 1000.
struct ValueCase {
    const char* what;
    std::function<double()> f;
    double expected;
    double tolerance;
};

// Expected values worked out from the formulas (Magnus over water at or
// above 0 deg C, over ice below; kappa 0.286; cp 1004.842; L 2501000).
TEST(TlogpThermo, ValuesFromTheFormulas) {
    // As a worked case, theta(850, 10) is 283.15 * (1000 / 850)^0.286 - 273.15 = 23.47. At 1000
    // hPa the ratio is 1, so theta equals t. The height 1004.842 / 9.81 makes g z / cp exactly one
    // degree, which turns 10 into 11. wvflux takes humidity in percent: 50 enters as 0.5, and the
    // components 3 and 4 give a speed of 5.
    const std::vector<ValueCase> cases = {
        {"E(0)", [] { return E(0); }, 6.112, 1e-12},
        {"E(-0.0) takes water", [] { return E(-0.0); }, 6.112, 1e-12},
        {"E(20)", [] { return E(20); }, 23.397012933719008, 1e-10},
        {"E(-10) takes ice", [] { return E(-10); }, 2.5963508831474087, 1e-10},
        {"E(100) bound", [] { return E(100); }, 1022.6410481723871, 1e-8},
        {"E(-100) bound", [] { return E(-100); }, 1.111737043311907e-05, 1e-15},
        {"q(1000, 20)", [] { return q(1000, 20); }, 0.01468279774891266, 1e-14},
        {"q(850, 5)", [] { return q(850, 5); }, 0.006412253864617075, 1e-14},
        {"theta(850, 10)", [] { return theta(850, 10); }, 23.471586352431984, 1e-10},
        {"theta(1000, t) = t", [] { return theta(1000, -37.5); }, -37.5, 1e-12},
        {"t_dry_adiabat(1000, th) = th", [] { return t_dry_adiabat(1000, 12.25); }, 12.25, 1e-12},
        {"t_dry_adiabat inverts theta", [] { return t_dry_adiabat(623, theta(623, -7.3)); }, -7.3,
         1e-10},
        {"Tv(1000, 20)", [] { return Tv(1000, 20); }, 22.615700114688934, 1e-10},
        {"Fc(1000, 20)", [] { return Fc(1000, 20); }, 1.9034761057496728e-05, 1e-15},
        {"theta_se_s(1000, 20)", [] { return theta_se_s(1000, 20); }, 61.176381374005416, 1e-10},
        {"theta_se_s(850, 10)", [] { return theta_se_s(850, 10); }, 49.34666643451669, 1e-10},
        {"Lw(10)", [] { return Lw(10); }, 2501000 - 23700, 1e-9},
        {"Td is dry energy", [] { return Td(500, 10, 1004.842 / 9.81, 0); }, 11, 1e-12},
        {"Tsigmas ignores td", [] { return Tsigmas(1000, 20, -50, 0); },
         20 + q(1000, 20) * 2501000 / 1004.842, 1e-12},
        {"u(10, 270)", [] { return u(10, 270); }, 10, 1e-9},
        {"v(10, 180)", [] { return v(10, 180); }, 10, 1e-9},
        {"u of a north wind", [] { return u(10, 360); }, 0, 1e-9},
        {"wvflux", [] { return wvflux(3, 4, 1000, 20, 50); }, q(1000, 20) * 0.5 * 5 / 9.81, 1e-15},
        {"pressure2altitude(101325)", [] { return pressure2altitude(101325); }, 0, 1e-12},
        {"pressure2altitude(50000)", [] { return pressure2altitude(50000); }, 6010.0, 15},
        {"altitude2pressure inverts", [] { return altitude2pressure(pressure2altitude(70000)); },
         70000, 1e-6},
        {"sigma2pressure(0)", [] { return sigma2pressure(0); }, 100, 1e-12},
        {"sigma2pressure(1)", [] { return sigma2pressure(1); }, 101325, 1e-9},
        {"pressure2sigma inverts", [] { return pressure2sigma(sigma2pressure(0.37)); }, 0.37,
         1e-12},
    };
    for (const ValueCase& c : cases) EXPECT_NEAR(c.f(), c.expected, c.tolerance) << c.what;
}

TEST(TlogpThermo, WindDirectionConventions) {
    struct Case {
        double u, v, speed, dir;
    } cases[] = {
        {0, -5, 5, 360},  // a north wind stays 360
        {5, 0, 5, 270},   // a west wind
        {-5, 0, 5, 90},
        {0, 5, 5, 180},
    };
    for (const Case& c : cases) {
        double V = 0, d = 0;
        // The speed is both returned and written to V, so both are checked. The direction is where
        // the wind comes from: components (0, -5) blow towards the south, hence 360 and not 180.
        EXPECT_NEAR(uv2magdir(V, d, c.u, c.v), c.speed, 1e-12);
        EXPECT_NEAR(V, c.speed, 1e-12);
        EXPECT_NEAR(d, c.dir, 1e-9) << c.u << " " << c.v;
    }
}

TEST(TlogpThermo, LiftingCondensationLevel) {
    double p = 0, t = 0;
    // The outputs come first, pressure before temperature, followed by the parcel's p, t and td.
    ASSERT_TRUE(pt_LCL(p, t, 900, 15, 15));  // saturated: the start itself
    EXPECT_EQ(p, 900);
    EXPECT_EQ(t, 15);

    ASSERT_TRUE(pt_LCL(p, t, 1000, 20, 19));
    EXPECT_LT(p, 1000);
    // The search moves in steps of 0.1 hPa. Adding 1e-7 keeps a multiple that rounding left
    // slightly short from giving a remainder near 0.1 instead of near 0.
    EXPECT_NEAR(std::fmod(1000 - p + 1e-7, 0.1), 0, 1e-6) << p;
    EXPECT_NEAR(p, 987, 2);  // about 125 m per degree of dew-point depression
    // Together these two lines pin the result to the first step at which saturated air holds less
    // vapour than the parcel: one step lower down it still holds enough.
    EXPECT_LT(q(p, t), q(1000, 19));
    EXPECT_GE(q(p + 0.1, t_dry_adiabat(p + 0.1, theta(1000, 20))), q(1000, 19));

    ASSERT_TRUE(pt_LCL(p, t, 1000, 20, 25));  // supersaturated: at the start
    EXPECT_EQ(p, 1000);

    // Bone-dry air still condenses somewhere above 0 hPa and the search ends.
    ASSERT_TRUE(pt_LCL(p, t, 1000, 30, -90));
    EXPECT_GT(p, 0);
    EXPECT_LT(p, 300);

    // Missing inputs and absurd pressures: no LCL, no endless search.
    for (double bad : {9999.0, double(NAN)}) {
        EXPECT_FALSE(pt_LCL(p, t, 1000, 20, bad));
        EXPECT_FALSE(pt_LCL(p, t, 1000, bad, 10));
        EXPECT_FALSE(pt_LCL(p, t, bad, 20, 10));
    }
    EXPECT_FALSE(pt_LCL(p, t, -5, 20, 10));
    EXPECT_FALSE(pt_LCL(p, t, 0, 20, 10));
    EXPECT_EQ(theta_se(1000, 20, 9999), 9999);
}

TEST(TlogpThermo, WetBulbIsComputed) {
    // The psychrometric balance cp (t - tw) = L (qs(tw) - q) holds.
    const double tw = Tw(1000, 20, 10);
    EXPECT_GT(tw, 10);
    EXPECT_LT(tw, 20);
    // Both sides are in J/kg and come to about 6330 at 13.7 degrees, so a tolerance of 0.5 fixes
    // tw to well within a thousandth of a degree.
    EXPECT_NEAR(1004.842 * (20 - tw), 2501000 * (q(1000, tw) - q(1000, 10)), 0.5);
    EXPECT_NEAR(tw, 13.7, 0.4);  // psychrometric tables give about 13.7 deg C
    EXPECT_EQ(Tw(850, 5, 5), 5);
    // Leaving out the dew point means saturated air, the same as passing t twice.
    EXPECT_EQ(Tw(850, 5), 5);

    // Wet-bulb potential temperature: the moist adiabat through the parcel at
    // 1000 hPa, not theta_se_s.
    EXPECT_NEAR(theta_w(1000, 20, 20), 20, 0.01);
    const double thw = theta_w(850, 10, 10);
    EXPECT_NEAR(theta_se_s(1000, thw), theta_se_s(850, 10), 0.01);
    EXPECT_GT(thw, 16);
    EXPECT_LT(thw, 19);
    // theta_se_s(850, 10) is about 49.3 and thw lies between 16 and 19, so returning the one for
    // the other would fail here.
    EXPECT_GT(std::fabs(thw - theta_se_s(850, 10)), 20);
    EXPECT_NEAR(theta_w(850, 10), thw, 1e-12);
    // Unsaturated: theta_w lies between the dew point's and the temperature's.
    double t_lcl, p_lcl;
    ASSERT_TRUE(pt_LCL(p_lcl, t_lcl, 900, 25, 10));
    EXPECT_NEAR(theta_se_s(1000, theta_w(900, 25, 10)), theta_se(900, 25, 10), 0.02);
}

TEST(TlogpThermo, SearchesAndLiftedParcel) {
    // Iso-humidity search: out of range above E(100).
    EXPECT_EQ(t_iso_humidity(1100, 0.99), 9999);  // e above E(100)
    // The bounds come from the vapour pressure. A humidity of 0.99 at 1100 hPa needs about 1093
    // hPa, more than E(100) = 1022.6, while 1e-12 at 1000 hPa needs about 1.6e-9, less than
    // E(-100) = 1.1e-5.
    EXPECT_EQ(t_iso_humidity(1000, 1e-12), 9999);
    EXPECT_NEAR(t_iso_humidity(700, q(700, 5)), 5, 0.01);
    EXPECT_NEAR(t_iso_humidity(700, q(700, -25)), -25, 0.01);

    // Moist-adiabat search: eleven halvings, within 0.1 of the adiabat.
    const double th = theta_se_s(600, -8);
    // Eleven halvings divide the search range by 2048, which would bring 200 degrees down to just
    // under 0.1.
    EXPECT_NEAR(t_wet_adiabat(600, th), -8, 0.1);

    EXPECT_NEAR(t_lift2p(950, 25, 15, 950), 25, 1e-9);
    double pc, tc;
    ASSERT_TRUE(pt_LCL(pc, tc, 950, 25, 15));
    // At 10 hPa below the condensation level the parcel still follows the dry adiabat from its
    // start. At 500 hPa it follows the moist adiabat through (pc, tc), and the match is exact
    // because the test makes the same calls.
    EXPECT_NEAR(t_lift2p(950, 25, 15, pc + 10), t_dry_adiabat(pc + 10, theta(950, 25)), 1e-9);
    EXPECT_EQ(t_lift2p(950, 25, 15, 500), t_wet_adiabat(500, theta_se_s(pc, tc)));
    EXPECT_EQ(t_lift2p(950, 25, 9999, 500), 9999);
}

TEST(TlogpThermo, MissingInputsGiveMissing) {
    const double M = 9999;
    // Each call has a single missing argument among otherwise usable ones, so a function that
    // overlooks that argument returns an ordinary-looking number and fails.
    const std::vector<std::pair<const char*, double>> results = {
        {"E", E(M)},
        {"q", q(850, M)},
        {"Tv", Tv(M, 10)},
        {"theta", theta(M, 10)},
        {"theta_v", theta_v(850, M)},
        {"t_dry_adiabat", t_dry_adiabat(850, M)},
        {"Fc", Fc(850, M)},
        {"theta_se_s", theta_se_s(850, M)},
        {"Tw", Tw(850, 10, M)},
        {"theta_w", theta_w(850, 10, M)},
        {"Tt", Tt(850, 10, 5, 1500, M)},
        {"Es", Es(850, 10, 5, M)},
        {"u", u(M, 90)},
        {"v", v(10, M)},
        {"t_wet_adiabat", t_wet_adiabat(850, M)},
        {"t_iso_humidity", t_iso_humidity(850, M)},
        {"t_lift2p", t_lift2p(850, 10, 5, M)},
    };
    for (const auto& r : results) EXPECT_EQ(r.second, M) << r.first;
    // theta_se_s has no value where the vapour pressure reaches the pressure.
    EXPECT_EQ(theta_se_s(20, 40), M);
}

}  // namespace
