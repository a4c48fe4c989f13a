/*
 * Exercises small numeric helpers on plain arrays: greatest common divisor, quicksort with and
 * without a companion index, bilinear sampling of a grid with missing values, a separable
 * smoothing pass and 3-vector arithmetic. Expected values are worked out by hand or recomputed in
 * the test from an untouched copy of the input, because the sorts and the smoothing overwrite
 * their data. Edge cases such as empty grids, NaNs, constant input and output aliasing an input
 * get their own checks.
 */
#include "util/mGridSample.h"
#include "util/mInteger.h"
#include "util/mSort.h"
#include "util/mVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

TEST(Gcd, IncludingZeroAndNegativeArguments) {
    // A zero argument yields the other one, two zeros yield 0, and the sign is dropped: gcd(-8,
    // 12) is 4, not -4.
    EXPECT_EQ(6, gcd(12, 18));
    EXPECT_EQ(1, gcd(17, 5));
    EXPECT_EQ(7, gcd(7, 0));
    EXPECT_EQ(7, gcd(0, 7));
    EXPECT_EQ(0, gcd(0, 0));
    EXPECT_EQ(4, gcd(-8, 12));
}

namespace {
// Sorts with the index and checks order plus index consistency.
void expectSortedWithIndex(std::vector<double> values) {
    // The sort works in place, so a copy is kept to check that index[i] names the original
    // position of the value now at i.
    const std::vector<double> original = values;
    std::vector<int> index(values.size());
    std::iota(index.begin(), index.end(), 0);
    do_quick_sort_index(values.data(), index.data(), 0, static_cast<int>(values.size()) - 1);
    ASSERT_TRUE(std::is_sorted(values.begin(), values.end()));
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(original[index[i]], values[i]);
    // With equal values a repeated index could pass the check above. Sorting the indices and
    // comparing them with 0..n-1 shows that none was lost or doubled.
    std::vector<int> seen = index;
    std::sort(seen.begin(), seen.end());
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(static_cast<int>(i), seen[i]);
}
}  // namespace

TEST(QuickSort, SortsRandomSortedAndConstantInputsWithIndexInStep) {
    std::mt19937 rng(7);
    std::vector<double> random(1000);
    // A thousand draws from 51 possible values guarantee many ties.
    for (double& v : random) v = std::uniform_int_distribution<int>(0, 50)(rng);
    expectSortedWithIndex(random);
    expectSortedWithIndex({3.0});
    expectSortedWithIndex({2.0, 1.0});

    // Large sorted, reversed and constant inputs: these recursed n deep before.
    const int n = 1000000;
    std::vector<double> sorted(n), reversed(n), constant(n, 4.5);
    std::iota(sorted.begin(), sorted.end(), 0.0);
    std::copy(sorted.rbegin(), sorted.rend(), reversed.begin());
    expectSortedWithIndex(sorted);
    expectSortedWithIndex(reversed);
    do_quick_sort(constant.data(), 0, n - 1);
    EXPECT_EQ(4.5, constant.front());

    // NaNs (missing values gone wrong) must not send the scans out of range.
    std::vector<double> withNan(500);
    std::vector<int> nanIndex(500);
    for (int i = 0; i < 500; ++i) {
        withNan[i] = (i % 7 == 0) ? std::nan("") : (i * 31) % 97;
        nanIndex[i] = i;
    }
    do_quick_sort_index(withNan.data(), nanIndex.data(), 0, 499);
    // NaN compares false with everything, so no order can be asserted here. A complete set of
    // indices still shows that entries were only swapped within the range.
    std::sort(nanIndex.begin(), nanIndex.end());
    for (int i = 0; i < 500; ++i) ASSERT_EQ(i, nanIndex[i]);

    std::vector<double> part = {5, 1, 4, 2, 8, 3};
    do_quick_sort(part.data(), 1, 4);  // only the inclusive range
    EXPECT_EQ((std::vector<double>{5, 1, 2, 4, 8, 3}), part);
}

TEST(QuickSort, PartitionStepPlacesLastElement) {
    double v[] = {7, 2, 9, 4, 5};
    int idx[] = {0, 1, 2, 3, 4};
    // The last element, 5, is the pivot. Two values, 2 and 4, are not greater, so it lands at
    // position 2, and its index 4 moves with it.
    int p = quick_sort_partition_index(v, idx, 0, 4);
    EXPECT_EQ(2, p);
    EXPECT_EQ(5, v[p]);
    EXPECT_EQ(4, idx[p]);
    for (int i = 0; i < p; ++i) EXPECT_LE(v[i], 5);
    for (int i = p + 1; i < 5; ++i) EXPECT_GT(v[i], 5);
    double w[] = {1, 1, 1};
    // Elements equal to the pivot go to its left, so a constant range returns its last position.
    EXPECT_EQ(2, quick_sort_partition(w, 0, 2));
}

TEST(Bilerp, InterpolatesAndGivesWayToMissingCorners) {
    const float M = 9999.0f;
    // 3 x 2 grid, origin (10, 20), steps (1, 2).
    const float g[] = {0, 10, 20, 100, 110, 120};
    // The point lies half a step along both axes: the lower row gives 5, the upper row 105, and
    // their mean is 55.
    EXPECT_FLOAT_EQ(55, bilerp(g, 3, 2, 10.5f, 21, 10, 20, 1, 2, M));
    EXPECT_FLOAT_EQ(120, bilerp(g, 3, 2, 15, 30, 10, 20, 1, 2, M));  // beyond: clamped
    EXPECT_FLOAT_EQ(0, bilerp(g, 3, 2, 0, 0, 10, 20, 1, 2, M));

    const float allMissing[] = {M, M, M, M};
    EXPECT_EQ(M, bilerp(allMissing, 2, 2, 0.5f, 0.5f, 0, 0, 1, 1, M));
    const float c00Missing[] = {M, 10, 20, 30};
    for (float x : {0.0f, 0.3f, 0.9f})  // the lower row takes c10 whatever tx is
        EXPECT_FLOAT_EQ(10, bilerp(c00Missing, 2, 2, x, 0, 0, 0, 1, 1, M));
    // With the whole upper row missing the result comes from the lower row alone, midway between 4
    // and 6, although y is close to the upper row.
    const float upperMissing[] = {4, 6, M, M};
    EXPECT_FLOAT_EQ(5, bilerp(upperMissing, 2, 2, 0.5f, 0.9f, 0, 0, 1, 1, M));
}

TEST(Bilerp, OneRowOrOneColumnGridStaysInside) {
    const float M = -1.0f;
    const float row[] = {0, 10, 20};
    // A single row has no second row to blend with, so y has no effect and x = 1.5 falls halfway
    // between 10 and 20.
    EXPECT_FLOAT_EQ(15, bilerp(row, 3, 1, 1.5f, 5, 0, 0, 1, 1, M));
    const float column[] = {0, 10, 20};
    EXPECT_FLOAT_EQ(5, bilerp(column, 1, 3, 7, 0.5f, 0, 0, 1, 1, M));
    const float single[] = {42};
    EXPECT_FLOAT_EQ(42, bilerp(single, 1, 1, 3, 3, 0, 0, 1, 1, M));
    // A grid without columns has no cell to sample and gives the missing value.
    EXPECT_EQ(M, bilerp(single, 0, 1, 0, 0, 0, 0, 1, 1, M));
}

TEST(Convolve, ColumnPassOnlyInsideTheWindowMargins) {
    const int nx = 5, ny = 5;
    std::vector<double> grid(nx * ny);
    for (int i = 0; i < nx * ny; ++i) grid[i] = (i * 37) % 11;
    const std::vector<double> before = grid;
    const double w[] = {0.4, 0.2, 0.1};
    // Three weights mean a centre and two neighbours on each side. Of five rows only row 2 has two
    // rows above and two below, so the others must come back unchanged.
    convolve(grid.data(), w, 3, ny, nx, 0, 5, 0, 5);
    for (int r : {0, 1, 3, 4})
        for (int c = 0; c < nx; ++c) EXPECT_EQ(before[r * nx + c], grid[r * nx + c]);
    // Middle row, column 0: rows smoothed with mirrored weights, then columns.
    auto rowPass = [&](int r, int c) {
        const double* v = &before[r * nx];
        auto at = [&](int k) {
            // At an edge the neighbour inside the row stands in for the one outside and counts
            // twice: in column 0, at(1) is 2 * v[1].
            int L = c - k, R = c + k;
            if (L < 0) return 2 * v[R];
            if (R >= nx) return 2 * v[L];
            return v[L] + v[R];
        };
        return w[0] * v[c] + w[1] * at(1) + w[2] * at(2);
    };
    for (int c = 0; c < nx; ++c) {
        double expect = w[0] * rowPass(2, c) + w[1] * (rowPass(1, c) + rowPass(3, c)) +
                        w[2] * (rowPass(0, c) + rowPass(4, c));
        EXPECT_NEAR(expect, grid[2 * nx + c], 1e-12);
    }
}

TEST(Convolve, ConstantFieldKeptAndLongKernelStaysInBounds) {
    // A normalised kernel keeps a constant field, even when it is longer than the row.
    const int nx = 3, ny = 9;
    std::vector<double> grid(nx * ny, 2.0);
    const double w[] = {0.2, 0.1, 0.1, 0.1, 0.1};  // w0 + 2 * rest = 1
    // Five weights reach four columns to each side, more than the row of three holds, so from
    // column 0 both neighbours at distance 3 lie outside.
    convolve(grid.data(), w, 5, ny, nx, 0, ny, 0, nx);
    for (double v : grid) EXPECT_NEAR(2.0, v, 1e-12);

    std::vector<double> cell(1, 3.0);
    const double one[] = {0.5};
    convolve(cell.data(), one, 1, 1, 1, 0, 1, 0, 1);
    EXPECT_DOUBLE_EQ(0.75, cell[0]);  // n = 1: w0 squared
}

TEST(Vector3, Algebra) {
    float a[3], b[3], c[3];
    vec3set(a, 1, 2, 3);
    vec3set(b, -2, 0, 1);
    vec3cross(a, b, c);
    EXPECT_EQ(2, c[0]);
    EXPECT_EQ(-7, c[1]);
    EXPECT_EQ(4, c[2]);
    EXPECT_EQ(0, vec3dot(a, c));
    // With the output aliasing an input, the components must be computed before any is stored:
    // writing a[0] = 2 first would turn the second one from -7 into -8.
    vec3cross(a, b, a);  // in place
    EXPECT_EQ(-7, a[1]);
    vec3sub(c, b, c);
    EXPECT_EQ(4, c[0]);
    vec3add(c, b, c);
    vec3mult(c, 2, c);
    EXPECT_EQ(-14, c[1]);
    // The steps undo each other: adding b back and halving the doubled vector returns (2, -7, 4).
    // Its difference from b is (4, -7, 3), and 16 + 49 + 9 = 74.
    vec3scale(c, 0.5f);
    EXPECT_FLOAT_EQ(std::sqrt(74.0f), vec3dist(c, b));
    float q[4] = {1, 2, 3, 4}, r[4];
    vec4copy(q, r);
    EXPECT_EQ(4, r[3]);
}
