/*
 * Checks the spline equation system, its smoothing energy and its matrix classes against answers
 * worked out separately: dense sums, exact fractions, numerical integrals and short hand-written
 * patterns. The system tests share one path: make points, construct an LSsystem on them, call
 * buildEqSystem, then read the matrix or run a solver. Random points come from a seeded generator,
 * so a failure repeats from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "analysis/bspline/BitMatrix.h"
#include "analysis/bspline/LSsystem.h"
#include "analysis/bspline/SmoothMatrix.h"
#include "bspline_oracle.h"

using Vec = boost::shared_ptr<dVec>;
using LatticePtr = boost::shared_ptr<GenMatrix<float>>;

namespace {

// Holds count scattered samples of sin(u) + 0.3 v^2 plus two corner points, count + 2 in all. The
// corners make the data span exactly [0, umax] x [0, vmax], which the tests rely on when they
// convert u and v to cell units without calling setDomain.
struct Cloud {
    Vec U{new dVec}, V{new dVec}, Z{new dVec};
    Cloud(int count, double umax, double vmax, unsigned long long seed) {
        oracle::Lcg rng(seed);
        for (int k = 0; k < count; ++k) {
            const double u = rng.next() * umax, v = rng.next() * vmax;
            U->push_back(u);
            V->push_back(v);
            Z->push_back(std::sin(u) + 0.3 * v * v);
        }
        // Pin the domain corners.
        U->push_back(0.0), V->push_back(0.0), Z->push_back(0.0);
        U->push_back(umax), V->push_back(vmax), Z->push_back(0.3 * vmax * vmax + std::sin(umax));
    }
};

}  // namespace

// Rebuilds the weighted normal equations by brute force: each point adds w * basis[a] * basis[b]
// to the matrix and w * basis[a] * z to the right side.
TEST(BsplineLSsystem, DataMatrixAgreesWithADenseSum) {
    // 7 x 6 coefficients over [0, 2] x [0, 1.5]: cells of 0.5; weighted points; no smoothing.
    Cloud c(25, 2.0, 1.5, 7);
    // Keyed by point index; a point without an entry counts with weight 1, as the dense sum
    // assumes below.
    boost::shared_ptr<std::map<int, double>> weights(
        new std::map<int, double>{{3, 2.5}, {10, 0.5}});
    LSsystem ls(c.U, c.V, c.Z, 7, 6, LatticePtr(), 0.0);
    ls.setWeights(weights);
    ls.buildEqSystem(true);
    const int N = 42;
    std::vector<double> dense(N * N, 0.0), rhs(N, 0.0);
    for (size_t k = 0; k < c.U->size(); ++k) {
        // Seven coefficients span 7 - 3 = 4 cells and six span 3, so s runs over 0..4 and r over
        // 0..3; u = 0.5 gives s = 1. Basis function p is centred at p - 1, which puts the first
        // one a cell outside the domain.
        const double s = 4 * (*c.U)[k] / 2.0, r = 3 * (*c.V)[k] / 1.5;
        const double w = weights->count(int(k)) ? weights->at(int(k)) : 1.0;
        std::vector<double> basis(N);
        for (int q = 0; q < 6; ++q)
            for (int p = 0; p < 7; ++p)
                basis[p + 7 * q] = oracle::N(s - (p - 1)) * oracle::N(r - (q - 1));
        for (int a = 0; a < N; ++a) {
            rhs[a] += w * basis[a] * (*c.Z)[k];
            for (int b = 0; b < N; ++b) dense[a * N + b] += w * basis[a] * basis[b];
        }
    }
    const MatSparse& A = ls.matrix();
    for (int a = 0; a < N; ++a) {
        // Unknown a sits at column a % 7, row a / 7 of the lattice, the inverse of p + 7 * q: 16
        // is (2, 2).
        EXPECT_NEAR(ls.rhs()(a % 7, a / 7), rhs[a], 1e-5);
        for (int b = 0; b < N; ++b)
            EXPECT_NEAR(A.getVal(a, b), dense[a * N + b], 1e-12) << a << "," << b;
    }
    EXPECT_TRUE(A.isSymmetric());
}

// Two cubic basis functions overlap only when they are at most 3 apart on both axes. On a 5 x 5
// lattice unknown 12 is (2, 2) and reaches all 25, while unknown 0 reaches indices 0..3 each way.
TEST(BsplineLSsystem, SparsityPatternHoldsTheBand) {
    Cloud c(10, 1.0, 1.0, 3);
    LSsystem ls(c.U, c.V, c.Z, 5, 5, LatticePtr(), 1.0);
    ls.buildEqSystem(true);
    const MatSparse& A = ls.matrix();
    EXPECT_EQ(A.rowStart()[13] - A.rowStart()[12], 25);  // the centre sees every column
    EXPECT_EQ(A.rowStart()[1] - A.rowStart()[0], 16);    // a corner: 4 x 4
    testing::internal::CaptureStderr();
    // Unknown 24 is (4, 4), 4 away from (0, 0) and so outside the pattern: getVal must return 0
    // without printing a message.
    EXPECT_EQ(A.getVal(0, 24), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(A.getVal(12, 0), 0.0);
}

TEST(BsplineSmoothMatrix, InnerProductsMatchTheTablesAndANumericalIntegral) {
    // Full support, by distance 0..3: B.B, B'.B', B''.B''.
    const double full[3][4] = {{151.0 / 315, 397.0 / 1680, 1.0 / 42, 1.0 / 5040},
                               {2.0 / 3, -1.0 / 8, -1.0 / 5, -1.0 / 120},
                               {8.0 / 3, -3.0 / 2, 0.0, 1.0 / 6}};
    // Cut by the lower edge at cut level q = 1..3 and distance d < q.
    const double cut[3][3][3] = {
        {{599.0 / 1260}, {151.0 / 630, 59.0 / 280}, {1.0 / 252, 43.0 / 1680, 1.0 / 84}},
        {{37.0 / 60}, {1.0 / 3, -11.0 / 60}, {1.0 / 20, 7.0 / 120, -1.0 / 10}},
        {{7.0 / 3}, {4.0 / 3, -1.0}, {1.0 / 3, -1.0 / 2, 0.0}}};
    // Large enough that functions 8 to 11 lie clear of both edges and take the full-support
    // values.
    const int n = 20;
    for (int order = 0; order < 3; ++order) {
        for (int d = 0; d < 4; ++d)
            EXPECT_NEAR(SmoothMatrix::axisProduct(8, 8 + d, n, order), full[order][d], 1e-13);
        // The first three functions reach over the lower edge, so part of their product falls
        // outside the domain. A function centred on the edge keeps half its square: 151/630 out of
        // 151/315.
        for (int i = 0; i < 3; ++i)
            for (int d = 0; d < 4; ++d) {
                // From distance q on, the overlap of the pair lies wholly inside the domain and
                // the full table applies again.
                const int q = SmoothMatrix::cutOff(i, i + d, n);
                const double expect = d < q ? cut[order][q - 1][d] : full[order][d];
                EXPECT_NEAR(SmoothMatrix::axisProduct(i, i + d, n, order), expect, 1e-13)
                    << order << " " << i << " " << d;
                // The far edge mirrors the near one.
                EXPECT_NEAR(SmoothMatrix::axisProduct(n - 1 - i, n - 1 - i - d, n, order), expect,
                            1e-13);
            }
    }
    // A one-cell lattice is cut on both sides at once: compare with direct integration.
    const auto ddN = [](double x) {
        // Second derivative of the cubic basis function: -2 at the centre, 1 at distance 1 where
        // both pieces meet, and 0 from distance 2 on.
        const double a = std::fabs(x);
        return a < 1 ? 3 * a - 2 : a < 2 ? 2 - a : 0.0;
    };
    // Four coefficients leave 4 - 3 = 1 cell, so every product is integrated over 0..1 alone.
    for (int i = 0; i < 4; ++i)
        for (int i2 = 0; i2 < 4; ++i2) {
            const double m0 = oracle::simpson(
                [&](double x) { return oracle::N(x - i + 1) * oracle::N(x - i2 + 1); }, 0, 1);
            const double m2 =
                oracle::simpson([&](double x) { return ddN(x - i + 1) * ddN(x - i2 + 1); }, 0, 1);
            EXPECT_NEAR(SmoothMatrix::axisProduct(i, i2, 4, 0), m0, 1e-10);
            EXPECT_NEAR(SmoothMatrix::axisProduct(i, i2, 4, 2), m2, 1e-10);
        }
}

TEST(BsplineSmoothMatrix, EnergyScalesWithTheCellSizes) {
    // E = Mu du Sv''/dv^3 + 2 Su'/du Sv'/dv + Su''/du^3 Mv dv for an interior pair.
    SmoothMatrix E(12, 12, 2.0, 0.5);
    // The arguments of E are two lattice positions, (5, 6) and (6, 6): a pair 5, 6 along u and 6,
    // 6 along v. With du = 2 and dv = 0.5 the cubes are 8 and 0.125, so a swapped axis would show.
    const double Mu = SmoothMatrix::axisProduct(5, 6, 12, 0),
                 Su1 = SmoothMatrix::axisProduct(5, 6, 12, 1),
                 Su2 = SmoothMatrix::axisProduct(5, 6, 12, 2);
    const double Mv = SmoothMatrix::axisProduct(6, 6, 12, 0),
                 Sv1 = SmoothMatrix::axisProduct(6, 6, 12, 1),
                 Sv2 = SmoothMatrix::axisProduct(6, 6, 12, 2);
    EXPECT_NEAR(E(5, 6, 6, 6),
                Mu * 2.0 * Sv2 / 0.125 + 2 * Su1 / 2.0 * Sv1 / 0.5 + Su2 / 8.0 * Mv * 0.5, 1e-12);
    // Positions 4 apart along u share no support, so their energy is exactly zero.
    EXPECT_EQ(E(0, 0, 4, 0), 0.0);
}

// Setting the same factor must leave the values bit for bit as they were; a new factor must give
// what a fresh build with it gives.
TEST(BsplineLSsystem, SmoothingFactorChangesWithoutReassembly) {
    Cloud c(60, 3.0, 3.0, 9);
    LSsystem a(c.U, c.V, c.Z, 9, 9, LatticePtr(), 0.5);
    a.buildEqSystem(true);
    const std::vector<double> before = a.matrix().values();
    a.setSmoothingFactor(0.5);
    EXPECT_EQ(a.matrix().values(), before);
    a.setSmoothingFactor(2.0);
    LSsystem b(c.U, c.V, c.Z, 9, 9, LatticePtr(), 2.0);
    b.buildEqSystem(true);
    // The entries can be compared index by index because both systems use the same points and
    // lattice. The tolerance grows with the entry, since updating and building afresh may round
    // differently.
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_NEAR(a.matrix().values()[k], b.matrix().values()[k],
                    1e-9 * (1 + std::fabs(b.matrix().values()[k])));
}

TEST(BsplineLSsystem, SolversReduceTheResidual) {
    Cloud c(400, 4.0, 4.0, 21);
    for (int solver = 0; solver < 3; ++solver) {
        // A fresh lattice and system for each solver, so none starts from the result of the one
        // before.
        LatticePtr phi(new GenMatrix<float>);
        LSsystem ls(c.U, c.V, c.Z, 11, 11, phi, solver == 2 ? 0.0 : 0.1);
        ls.buildEqSystem(true);
        const double r0 = ls.residual_l2();
        if (solver == 0) ls.relaxGaussSeidel(20);
        else if (solver == 1)
            ls.relaxJacobi(20, 0.4);  // the 2D mass matrix needs omega below about 0.46
        else ls.relaxCG(500);
        EXPECT_LT(ls.residual_l2(), 0.5 * r0) << solver;
        if (solver == 2) {
            EXPECT_LT(ls.residual_linf(),
                      1e-5 * r0);  // every coefficient has point support and s = 0
        }
    }
}

TEST(BsplineLSsystem, ZeroIterationsChangeNothing) {
    Cloud c(50, 1.0, 1.0, 5);
    LatticePtr phi(new GenMatrix<float>);
    LSsystem ls(c.U, c.V, c.Z, 6, 6, phi, 1.0);
    ls.buildEqSystem(true);
    const GenMatrix<float> before = *phi;
    ls.relaxCG(0);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) EXPECT_EQ((*phi)(i, j), before(i, j));
    // The norm of 36 equal coefficients is sqrt(36) = 6 times the absolute value of one.
    EXPECT_NEAR(ls.currentSolutionNorm(), 6.0 * std::fabs(before(0, 0)),
                1e-4);  // all start at the mean
}

TEST(BsplineLSsystem, DomainEdgesAndFailures) {
    Vec U(new dVec{0.0, 1.0}), V(new dVec{0.0, 1.0}), Z(new dVec{1.0, 2.0});
    LSsystem ls(U, V, Z, 5, 5, LatticePtr(), 1.0);
    // A domain set by hand stays at 0..1, so the point moved just past 1 below lies outside
    // instead of widening it.
    ls.setDomain(0, 0, 1, 1);
    EXPECT_NO_THROW(ls.buildEqSystem(true));  // (umax, vmax) itself is inside
    (*U)[1] = 1.0000001;
    // The system shares the caller's vectors, so the next build sees the changed u.
    EXPECT_THROW(ls.buildEqSystem(true), std::runtime_error);
    EXPECT_THROW(ls.addPoint(-0.1, 0.5, 0, 1, true), std::runtime_error);

    LSsystem unbuilt(U, V, Z, 5, 5, LatticePtr(), 1.0);
    // The point is well inside the data range, which leaves the missing build as the reason for
    // the exception.
    EXPECT_THROW(unbuilt.addPoint(0.5, 0.5, 1, 1, true),
                 std::runtime_error);  // before buildEqSystem

    LSsystem empty(U, V, Z, 0, 0, LatticePtr(), 1.0);
    EXPECT_THROW(empty.buildEqSystem(true), std::runtime_error);
    testing::internal::CaptureStderr();
    // This refusal is reported by the return value and a message on stderr, not by an exception.
    EXPECT_FALSE(ls.relaxCGPrecond(5));  // 2 x 2 cells carry no hierarchy
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "LSsystem::relaxCGPrecond(): a lattice of 5 x 5 coefficients carries no multigrid "
              "hierarchy\n");
}

TEST(BsplineMatSparse, AccessOutsideThePatternIsAnErrorNotAnExit) {
    // Given out of order; init() must still arrange the entries by row and column, as the printed
    // pattern shows.
    std::vector<std::pair<int, int>> e{{1, 1}, {0, 0}, {0, 2}, {1, 0}};
    MatSparse A;
    A.init(e, 2, 3, false);
    A(0, 2) = 4.0;
    A(1, 0) = -1.0;
    testing::internal::CaptureStderr();
    EXPECT_THROW(A(1, 2) = 1.0, std::runtime_error);
    const MatSparse& C = A;
    // Read through a const reference to reach the const operator, whose message says op2 instead
    // of op1.
    EXPECT_THROW(C(0, 1), std::runtime_error);
    // A lookup by offset answers -1 for an absent entry without throwing, yet prints the third
    // message expected below.
    EXPECT_EQ(A.getOffset(0, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR op1: (1,2) not in sparsity pattern\nERROR op2: (0,1) not in sparsity pattern\n"
              "ERROR op2: (0,1) not in sparsity pattern\n");
    std::ostringstream pattern, values;
    A.printPattern(pattern);
    EXPECT_EQ(pattern.str(), "101\n110\n");
    A.print(values);
    // Places outside the pattern print as XXX, while stored entries that were not assigned print
    // as 0.
    EXPECT_EQ(values.str(), "0 XXX 4 \n-1 0 XXX \n");
    EXPECT_FALSE(A.isSymmetric());
    // The only nonzero entries are 4 and -1, so the norm is sqrt(16 + 1).
    EXPECT_NEAR(A.norml2(), std::sqrt(17.0), 1e-12);
}

TEST(BsplineBitMatrix, BlocksCountsAndPattern) {
    BitMatrix bits(8, 2);
    EXPECT_EQ(bits.bytes(), 4u);
    EXPECT_EQ(bits.count(1), 0u);
    EXPECT_EQ(bits.count(0), 16u);
    // A nonzero value of any size sets the bit, so 5 reads back as 1.
    bits.set(7, 1, 5);
    bits.set(0, 0, 1);
    EXPECT_EQ(bits.get(7, 1), 1);
    EXPECT_EQ(bits.count(1), 2u);
    MatSparse A;
    testing::internal::CaptureStdout();
    A.init(bits);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(A.noEntries(), 2);
    // Offsets follow row order: the entry at (0, 0) comes first and (7, 1) second.
    EXPECT_EQ(A.getOffset(7, 1), 1);
}
