// The moist-adiabat table against the bisection it replaces, and the parcel
// walks that pass over runs of steps against the values of walks that ran the
// bisection at every 0.1 hPa step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/grid_column_fields.h"
#include "analysis/tlogp_indices.h"
#include "analysis/tlogp_level_walk.h"
#include "analysis/tlogp_moist_adiabat_table.h"
#include "analysis/tlogp_parcel_levels.h"
#include "analysis/tlogp_sure_side.h"
#include "analysis/tlogp_thermo.h"
#include "tlogp_support.h"

namespace {

const int M = 9999;

std::vector<std::vector<tag_tlogp_observe>> parcel_soundings() {
    std::vector<std::vector<tag_tlogp_observe>> s;
    s.push_back(summer_sounding());
    std::vector<tag_tlogp_observe> column;  // the benchmark's grid column
    for (int p : {1000, 925, 850, 700, 600, 500, 400, 300, 250, 200})
        column.push_back(
            {p, 9999, int(30 - 0.07 * (1000 - p)), int(24 - 0.09 * (1000 - p)), 9999, 9999});
    s.push_back(column);
    // hot and dry: no LFC
    s.push_back({{1000, 100, 42, 2, M, M},
                 {850, 1500, 26, 0, M, M},
                 {700, 3100, 12, -10, M, M},
                 {500, 5800, -10, -30, M, M},
                 {300, 9600, -38, -55, M, M},
                 {200, 12300, -55, -70, M, M},
                 {100, 16500, -70, -90, M, M}});
    // tropical, up to 50 hPa
    s.push_back({{1010, 20, 29, 25, M, M},
                 {925, 800, 24, 21, M, M},
                 {850, 1500, 19, 16, M, M},
                 {700, 3150, 10, 5, M, M},
                 {500, 5850, -5, -12, M, M},
                 {300, 9700, -31, -40, M, M},
                 {200, 12400, -53, -65, M, M},
                 {150, 14200, -67, -78, M, M},
                 {100, 16600, -78, -88, M, M},
                 {50, 20600, -65, -90, M, M}});
    // an inversion capping a moist surface layer
    s.push_back({{1000, 100, 26, 22, M, M},
                 {900, 1000, 22, 19, M, M},
                 {850, 1500, 24, 5, M, M},
                 {700, 3100, 12, -5, M, M},
                 {500, 5800, -9, -25, M, M},
                 {300, 9600, -38, -50, M, M},
                 {200, 12300, -56, -70, M, M}});
    // winter, stable
    s.push_back({{1030, 50, -25, -28, M, M},
                 {925, 900, -15, -25, M, M},
                 {850, 1500, -12, -24, M, M},
                 {700, 3000, -20, -30, M, M},
                 {500, 5500, -36, -45, M, M},
                 {300, 9000, -55, -65, M, M}});
    // levels out of order and twice
    s.push_back({{1000, 100, 30, 22, M, M},
                 {925, 780, 25, 20, M, M},
                 {700, 3100, 8, 0, M, M},
                 {850, 1500, 20, 16, M, M},
                 {600, 4300, 0, -8, M, M},
                 {500, 5800, -8, -20, M, M},
                 {500, 5800, -9, -21, M, M},
                 {400, 7500, -18, -32, M, M},
                 {300, 9600, -32, -45, M, M},
                 {200, 12300, -52, -65, M, M}});
    // a level without dew point, and a sounding ending in the positive area
    s.push_back({{1010, 20, 29, 25, M, M},
                 {925, 800, 24, 21, M, M},
                 {850, 1500, 19, M, M, M},
                 {700, 3150, 10, 5, M, M},
                 {500, 5850, -5, -12, M, M},
                 {400, 7600, -16, -26, M, M}});
    return s;
}

int mismatches(const std::vector<double>& ps, const std::vector<double>& thetas) {
    int bad = 0;
    for (double p : ps)
        for (double th : thetas) {
            const double fast = t_wet_adiabat(p, th), slow = tlogp_moist_adiabat_search(p, th, 0.1);
            if (!(fast == slow || (fast != fast && slow != slow))) {
                if (++bad <= 5)
                    ADD_FAILURE() << "p " << p << " theta_se " << th << ": " << fast
                                  << " != " << slow;
            }
        }
    return bad;
}

}  // namespace

TEST(TlogpMoistAdiabat, TableGivesTheBisectionAnswers) {
    // Across and beyond the table (1..2000 hPa, -100..180 deg C), off the nodes.
    std::vector<double> ps, thetas;
    for (double lp = std::log(0.5); lp < std::log(2100.0); lp += 0.031) ps.push_back(std::exp(lp));
    for (double th = -110.3; th < 190; th += 0.31) thetas.push_back(th);
    EXPECT_EQ(mismatches(ps, thetas), 0);

    // On the 0 deg C bend of the adiabats (ice below, water above), and at
    // the edges of the bisection's steps, where the table cannot decide alone.
    int bad = 0;
    for (double p = 100.3; p < 1100; p += 7.7) {
        std::vector<double> near;
        for (double t = -0.4; t < 0.4; t += 0.0013) near.push_back(theta_se_s(p, t));
        for (int g = 900; g < 1150; g += 3) {
            const double edge = theta_se_s(p, -100 + g * kTlogpMoistAdiabatStep);
            for (double d : {-1e-7, 0.0, 1e-7}) near.push_back(edge + d);
        }
        bad += mismatches({p}, near);
    }
    EXPECT_EQ(bad, 0);

    EXPECT_EQ(t_wet_adiabat(M, 20), M);
    EXPECT_EQ(t_wet_adiabat(500, M), M);
    EXPECT_EQ(t_wet_adiabat(500, NAN), M);
    EXPECT_EQ(mismatches({0, -5, 2500, 1e-3}, {-150, 0, 20, 60, 300}), 0);
}

// Each run the walks pass over keeps the side t_wet_adiabat gives at every step in it.
TEST(TlogpMoistAdiabat, SureRunsKeepTheirSide) {
    auto soundings = parcel_soundings();
    // Steep lapses, an inversion and a top colder than -100 deg C.
    soundings.push_back({{1000, 100, 35, 28, M, M},
                         {950, 500, 20, 18, M, M},
                         {900, 1000, 31, 10, M, M},
                         {500, 5800, -20, -30, M, M},
                         {100, 16500, -80, -90, M, M},
                         {10, 31000, -110, -120, M, M},
                         {5, 36000, -60, -100, M, M}});
    long runs = 0, checked = 0;
    for (const auto& obs : soundings) {
        const auto L = make_levels(obs);
        const int n = int(L.size());
        double pc, tc;
        if (!LCL(L.data(), n, pc, tc)) continue;
        for (double dth : {-8.0, 0.0, 8.0}) {
            const double th = theta_se_s(pc, tc) + dth;
            const tlogp_sure_side sure(L.data(), n, th);
            tlogp_level_walk walk(L.data(), n);
            for (long k = 0;; ++k) {
                const double p = pc - 0.1 * double(k);
                double te, tde;
                if (!(p > 0) || !walk.near(p, te, tde)) break;
                int side;
                const long run = sure.steps(p, te, side);
                if (side == 0) continue;
                ++runs;
                tlogp_level_walk check(L.data(), n);
                for (long j = 0; j <= run; ++j) {
                    const double pj = pc - 0.1 * double(k + j);
                    double tj, tdj;
                    ASSERT_TRUE(check.near(pj, tj, tdj)) << pj;
                    const double parcel = t_wet_adiabat(pj, th);
                    ASSERT_TRUE(side < 0 ? parcel < tj : parcel > tj)
                        << "theta_se " << th << " run from " << p << " hPa, step " << pj << " hPa";
                    ++checked;
                }
                k += run;
            }
        }
    }
    EXPECT_GT(runs, 1000);
    EXPECT_GT(checked, 100000);
}

// CAPE, CIN, LFC (p, parcel t), EL and Wm as the walks gave them when they ran
// the bisection at every step; the walks now give them to the last bit (the
// tolerance only allows for rounding).
TEST(TlogpMoistAdiabat, ParcelEnergiesAsWithTheBisectionAtEveryStep) {
    const double expected[][6] = {
        {1878.9809576451769, 84.416831665634703, 800, 16.259765625, 196.39999999999998,
         19.442785830667184},
        {1034.7704062715468, 14.939812542185388, 884.20000000000005, 21.337890625, 350.5,
         12.112953476330102},
        {9999, 9999, 9999, 9999, 9999, 9999},
        {2813.8651177158326, 31.544543381816116, 888.60000000000002, 21.630859375,
         139.19999999999993, 33.546069975610955},
        {1947.7884283414969, 405.35038040239505, 641.79999999999995, 6.591796875,
         200.19999999999993, 24.738009753531482},
        {9999, 9999, 9999, 9999, 9999, 9999},
        {1843.5234232890266, 80.24307990063943, 804, 16.455078125, 200.10000000000002,
         16.652413735558127},
        {915.83223096700976, 34.992158597334623, 868.70000000000005, 20.849609375, 400,
         25.193414991131217},
    };
    const auto soundings = parcel_soundings();
    ASSERT_EQ(soundings.size(), sizeof expected / sizeof expected[0]);
    for (size_t s = 0; s < soundings.size(); ++s) {
        SCOPED_TRACE(s);
        const auto L = make_levels(soundings[s]);
        const int n = int(L.size());
        double pf = M, tf = M, tdf, pe = M, te, tde;
        if (!LFC(L.data(), n, pf, tf, tdf)) pf = tf = M;
        if (!EL(L.data(), n, pe, te, tde)) pe = M;
        const double got[6] = {CAPE(L.data(), n), CIN(L.data(), n), pf, tf, pe, Wm(L.data(), n)};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], expected[s][i], 1e-9 * std::fabs(expected[s][i])) << i;
    }
}

// The column fields and the sounding give one CAPE.
TEST(TlogpMoistAdiabat, ColumnCapeIsTheSoundingCape) {
    const int nlev = 10, ncol = 4;
    const int p[nlev] = {1000, 925, 850, 700, 600, 500, 400, 300, 250, 200};
    std::vector<std::vector<double>> t(nlev, std::vector<double>(ncol)), td = t;
    std::vector<std::vector<tag_tlogp_observe>> columns(ncol);
    for (int c = 0; c < ncol; ++c)
        for (int l = 0; l < nlev; ++l) {
            const int tt = int(26 + 2 * c - 0.07 * (1000 - p[l])),
                      dd = int(24 - 3 * c - 0.09 * (1000 - p[l]));
            t[l][c] = tt;
            td[l][c] = dd;
            columns[c].push_back({p[l], M, tt, dd, M, M});
        }
    const double* tp[nlev];
    const double* tdp[nlev];
    double pp[nlev];
    for (int l = 0; l < nlev; ++l) {
        tp[l] = t[l].data();
        tdp[l] = td[l].data();
        pp[l] = p[l];
    }
    std::vector<double> out(ncol);
    double lo, hi;
    ASSERT_EQ(compute_field_cape(out.data(), lo, hi, tp, tdp, pp, nlev, ncol, 1, 1), 0);
    int positive = 0;
    for (int c = 0; c < ncol; ++c) {
        const auto L = make_levels(columns[c]);
        EXPECT_EQ(out[c], CAPE(L.data(), nlev)) << c;
        positive += out[c] > 0 && out[c] != M;
    }
    EXPECT_GE(positive, 2);
}
