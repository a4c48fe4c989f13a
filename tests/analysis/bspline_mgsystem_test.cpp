/*
 * Exercises the multilevel least-squares B-spline solver on small integer grids with known values:
 * level sizes, answers to misuse, convergence, added points and restriction. Each test fills a
 * Nodes and hands its shared vectors to a system, which it then sets up and probes. The vectors
 * stay shared afterwards, so a change made on one side is seen on the other, and two tests depend
 * on that. Console output is captured, in places to compare it word for word.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/bspline/MBA.h"
#include "analysis/bspline/MGsystem.h"
#include "bspline_oracle.h"

using Vec = boost::shared_ptr<dVec>;
using LatticePtr = boost::shared_ptr<GenMatrix<float>>;

namespace {

// Coordinates are the integers 0 to n - 1 on both axes, so n = 12 gives 144 points on the domain 0
// to 11.
struct Nodes {
    Vec U{new dVec}, V{new dVec}, Z{new dVec};
    // Every node of an n x n grid, like the smoothing of an analysed grid.
    explicit Nodes(int n) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                U->push_back(i);
                V->push_back(j);
                Z->push_back(std::sin(0.3 * i) * std::cos(0.2 * j) * 20.0 + 0.1 * i * j);
            }
    }
};

}  // namespace

TEST(BsplineMGsystem, HierarchyDepth) {
    Nodes n(20);
    MGsystem mg;
    testing::internal::CaptureStdout();
    // h = 3 stops at 2^3 = 8 cells per axis, which leaves one level and is refused. h = 4 gives 16
    // cells with 8 below them; a lattice has three more coefficients than cells, hence 11 on level
    // 0, the coarsest, and 19 on level 1.
    EXPECT_FALSE(mg.initMultilevel(1, 1, 3, n.U, n.V, n.Z, LatticePtr()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR in input: At least two layers are required (h >= 4 in MBA) \n");
    ASSERT_TRUE(mg.initMultilevel(1, 1, 4, n.U, n.V, n.Z, LatticePtr()));
    ASSERT_EQ(mg.numberOfLevels(), 2);
    EXPECT_EQ(mg.level(0)->noU(), 11);
    EXPECT_EQ(mg.level(1)->noU(), 19);
}

TEST(BsplineMGsystem, MisuseIsReportedNotFatal) {
    MGsystem empty;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(empty.solveVcycle());
    EXPECT_FALSE(empty.relax(3, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MGsystem::solveVcycle...\nERROR: the multilevel system has not been initialized\n"
              "ERROR: the multilevel system has not been initialized\n");
    // A system without a lattice must still hand out a surface that can be evaluated: null
    // coefficients give 0.
    const UCBspl::SplineSurface s = empty.getSplineSurface();
    EXPECT_FALSE(s.getCoefficients());
    EXPECT_EQ(s.umax(), 1.0);
    EXPECT_EQ(s.f(0.5, 0.5), 0.0);

    Nodes n(10);
    MGsystem mg;
    ASSERT_TRUE(mg.initMultilevel(1, 1, 4, n.U, n.V, n.Z, LatticePtr()));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mg.relax(3, 5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No relaxion of that type: 5\n");
    GenMatrix<float> coarse;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(mg.residual_restrictionSplines(1, coarse));
    EXPECT_EQ(coarse.noX(), 11);
    testing::internal::GetCapturedStdout();
}

TEST(BsplineMGsystem, VcyclesReduceTheResidualAndBuildTheRightSideOnce) {
    Nodes n(30);
    LatticePtr phi(new GenMatrix<float>);
    MGsystem mg;
    ASSERT_TRUE(mg.initMultilevel(1, 1, 5, n.U, n.V, n.Z, phi));
    ASSERT_EQ(mg.numberOfLevels(), 3);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mg.solveVcycle());
    const double r1 = mg.residual_l2();
    EXPECT_TRUE(mg.rhsBuilt());
    // Changing the values does not reach b until the right side is rebuilt.
    for (double& z : *n.Z) z += 100.0;
    // The data are now 100 higher, but b still holds the old values, so this cycle keeps reducing
    // the residual of the first system. Rebuilding b here would make r2 jump above r1.
    ASSERT_TRUE(mg.solveVcycle());
    const double r2 = mg.residual_l2();
    EXPECT_LT(r2, r1);
    mg.setWeight(0, 1.0);  // same weight: the matrix stays, the right side is marked stale
    EXPECT_FALSE(mg.rhsBuilt());
    ASSERT_TRUE(mg.solveVcycle());
    EXPECT_GT(mg.residual_l2(), r2);  // rebuilt with the new values: far from solved
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(mg.solveVcycle());
    testing::internal::GetCapturedStdout();
    EXPECT_LT(mg.residual_l2(), r1);
    // The solution lives in the lattice passed to initMultilevel, so the pointer itself must
    // match, not just the values.
    EXPECT_EQ(mg.getSplineSurface().getCoefficients(), phi);
}

TEST(BsplineMGsystem, FullMultigridAndAscendApproximateTheData) {
    Nodes n(25);
    for (int scheme = 0; scheme < 2; ++scheme) {
        // A new system for each scheme keeps the second from starting at the solution of the
        // first.
        MGsystem mg;
        ASSERT_TRUE(mg.initMultilevel(1, 1, 5, n.U, n.V, n.Z, LatticePtr()));
        testing::internal::CaptureStdout();
        ASSERT_TRUE(scheme == 0 ? mg.solveFMG() : mg.solveAscend());
        testing::internal::GetCapturedStdout();
        const UCBspl::SplineSurface s = mg.getSplineSurface();
        double sq = 0;
        for (size_t k = 0; k < n.U->size(); ++k)
            sq += std::pow(s.f((*n.U)[k], (*n.V)[k]) - (*n.Z)[k], 2);
        EXPECT_LT(std::sqrt(sq / n.U->size()), 2.0) << scheme;  // values span about 40
    }
}

TEST(BsplineMGsystem, PreconditionedConjugateGradientsOnTheProgramsLattice) {
    Nodes n(40);
    MBA mba(n.U, n.V, n.Z);
    testing::internal::CaptureStdout();
    mba.MBAalg(1, 1, 6);
    testing::internal::GetCapturedStdout();
    LatticePtr phi = mba.getPHI();
    ASSERT_EQ(phi->noX(), 67);
    // The sizes are passed apart from phi and must agree with it: 2^6 + 3 = 67. The 1600 points
    // are fewer than the 67 * 67 = 4489 coefficients, so the data alone do not fix the solution.
    LSsystem ls(n.U, n.V, n.Z, 67, 67, phi, 1.0);
    // The equations must exist before the first residual is taken, as r0 is the yardstick for the
    // solver.
    ls.buildEqSystem(true);
    const double r0 = ls.residual_l2();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(ls.relaxCGPrecond(10));
    testing::internal::GetCapturedStdout();
    EXPECT_LT(ls.residual_l2(), 0.5 * r0);
}

TEST(BsplineMGsystem, AddedPointsReachEveryLevel) {
    Nodes n(12);
    MGsystem mg;
    ASSERT_TRUE(mg.initMultilevel(1, 1, 4, n.U, n.V, n.Z, LatticePtr()));
    const double before = mg.level(0)->matrix().norml2();
    ASSERT_TRUE(mg.addPoint(5.5, 5.5, 3.0, 2.0));
    // The accepted point is appended to the caller's own vectors: 12 * 12 + 1 = 145.
    EXPECT_EQ(n.U->size(), 145u);
    EXPECT_GT(mg.level(0)->matrix().norml2(), before);
    testing::internal::CaptureStderr();
    // u = 50 lies beyond the upper edge at 11. A refused point must leave the vectors as they
    // were, or data and equations would no longer match.
    EXPECT_FALSE(mg.addPoint(50.0, 5.0, 1.0, 1.0));  // outside the domain
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(n.U->size(), 145u);
}

TEST(BsplineMGsystem, InjectionAndFullWeightingRestrictions) {
    Nodes n(16);
    MGsystem mg;
    ASSERT_TRUE(mg.initMultilevel(1, 1, 4, n.U, n.V, n.Z, LatticePtr()));
    testing::internal::CaptureStdout();
    mg.relax(1, 1);  // builds the right side; the residual is then not zero
    GenMatrix<float> r, inj, full;
    // Taken after the relaxation and before the restrictions, so that all three see the same state
    // of the system.
    mg.residual(1, r);
    ASSERT_TRUE(mg.residual_restrictionInjection(1, inj));
    ASSERT_TRUE(mg.residual_restrictionFullWeightingLaplace(1, full));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "residual_restrictionInjection...\nrestrictionFullWeightingLaplace...\n");
    ASSERT_EQ(inj.noX(), 11);
    ASSERT_EQ(full.noY(), 11);
    // Standard coarse index C takes fine index 2C; the outer ring takes the outer ring.
    EXPECT_EQ(inj(3, 4), r(5, 7));
    EXPECT_EQ(inj(0, 4), r(0, 7));
    EXPECT_EQ(inj(10, 10), r(18, 18));
    const double weighted = (4.0 * r(5, 7) + 2.0 * (r(4, 7) + r(6, 7) + r(5, 6) + r(5, 8)) +
                             (r(4, 6) + r(6, 6) + r(4, 8) + r(6, 8))) /
                            16.0;
    EXPECT_NEAR(full(3, 4), weighted, 1e-6);
    EXPECT_EQ(full(0, 4), r(0, 7));
}
