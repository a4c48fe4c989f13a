/*
 * Checks where seed points are placed: the random generator, the regular rakes, and the random
 * solid rake with and without a bias towards field magnitude. The generator is held against
 * outside references first, because the biased test replays its draws to work out which candidates
 * should have been kept. Rake bounds are offsets from the low corner of the extents, and seeds are
 * written as packed x, y, z triples with a stride of 3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "volume/flow/Field.h"
#include "volume/flow/Seeding.h"
#include "volume/flow_grid_support.h"

using namespace OSUFlow;

TEST(FlowSeeding, GeneratorMatchesTheMinimalStandardAndAnIndependentScript) {
    long x = 1;
    for (int i = 0; i < 10000; ++i) x = minimal_standard_next(x);
    EXPECT_EQ(x, 1043618065);
    std::minstd_rand0 reference(1);
    // Skipping 9999 values makes the next call the 10000th, matching the 10000 steps above.
    reference.discard(9999);
    EXPECT_EQ(long(reference()), x);

    std::string script = std::string(TALVIX_SOURCE_DIR) + "/tests/volume/ran1_reference.py";
    FILE* out = popen(("/usr/bin/python3 " + script).c_str(), "r");
    ASSERT_NE(out, nullptr);
    // A negative state makes ran1 initialise itself, and the script has to start from the same
    // seed for the sequences to agree.
    long state = -7;
    double expected;
    int compared = 0;
    while (std::fscanf(out, "%lf", &expected) == 1) {
        EXPECT_NEAR(ran1(&state), expected, 1e-11);
        ++compared;
    }
    pclose(out);
    // popen starts a shell, so it succeeds even if the script then fails; only this count shows
    // that numbers arrived.
    EXPECT_EQ(compared, 10);
}

TEST(FlowSeeding, RegularRakes) {
    const double extents[6] = {10, 20, 30, 20, 30, 40};
    const double lo[3] = {0, 0, 5}, hi[3] = {5, 10, 5};
    // A count of 1 leaves z without extent, so the rake has dimension 2.
    const size_t counts[3] = {4, 4, 1};
    SeedGenerator generator(lo, hi, counts);
    EXPECT_EQ(generator.GetRakeDim(), 2);
    float seeds[48];
    PlaneRake().GenSeedRegular(extents, counts, lo, hi, seeds, 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // x runs fastest. Four seeds split a side into fifths and leave its ends free: x is
            // 11, 12, 13 and 14 for offsets 0 to 5 from 10.
            const float* s = seeds + 3 * (4 * i + j);
            EXPECT_NEAR(s[0], 10 + 5 * 0.2 * (j + 1), 1e-5);
            EXPECT_NEAR(s[1], 20 + 10 * 0.2 * (i + 1), 1e-5);
            EXPECT_FLOAT_EQ(s[2], 35);
        }
    const size_t line[3] = {3, 1, 1};
    PointRake().GenSeedRegular(extents, line, lo, hi, seeds, 3);
    // Even the third seed sits at the centre of the bounds, 10 + 5 / 2 = 12.5.
    EXPECT_FLOAT_EQ(seeds[6], 12.5f);
    const double a[3] = {0, 0, 0}, b[3] = {4, 8, 0};
    LineRake().GenSeedRegular(extents, line, a, b, seeds, 3);
    // The second of three seeds is the middle of the line, (10 + 2, 20 + 4).
    EXPECT_FLOAT_EQ(seeds[3], 12);
    EXPECT_FLOAT_EQ(seeds[4], 24);
}

namespace {

const float kLo[3] = {0, 0, 0}, kHi[3] = {10, 10, 10};

// Magnitude grows along x: the largest candidates lie east.
struct RampField {
    // Members are destroyed in reverse order, so the grid outlives data, which was handed its
    // pointer.
    std::unique_ptr<RegularGrid> x;
    RegularGrid* slots[1];
    FieldData data;
    RampField() {
        // With the other components absent, the magnitude is px + 0.01 * py. The small y term
        // makes the ranking depend on more than x.
        x = makeFlowGrid(11, 11, 11, kLo, kHi,
                         [](float px, float py, float) { return px + 0.01f * py; });
        const bool periodic[3] = {false, false, false};
        CartesianGrid* region = new CartesianGrid(11, 11, 11, false, false, false, nullptr);
        VECTOR3 a(0, 0, 0), b(10, 10, 10);
        region->SetRegionExtents(a, b);
        slots[0] = x.get();
        CVectorField* field =
            new CVectorField(region, new Solution(slots, nullptr, nullptr, 1, periodic), 1);
        data.setup(
            field, region, new RegularGrid* [1] { x.get() }, nullptr, nullptr, 0, periodic);
    }
};

// Replays the candidates the solid rake should draw and returns the field magnitude at each. The
// draws must keep the order x, y, z per candidate, and z is drawn though the key ignores it, or
// the later candidates would shift.
std::vector<float> candidateKeys(unsigned int seed, int count, const double* lo, const double* hi) {
    long state = -long(seed);
    std::vector<float> keys;
    for (int c = 0; c < count; ++c) {
        float p[3];
        for (int a = 0; a < 3; ++a) {
            // Each side is pulled in by a thousandth of the length: bounds 1 to 9 become 1.008 to
            // 8.992.
            const float l = float(lo[a] + 0.001 * (hi[a] - lo[a])),
                        h = float(hi[a] - 0.001 * (hi[a] - lo[a]));
            // Rounding a draw to float can yield 1; the cap keeps the factor below it.
            p[a] = l + std::min(float(ran1(&state)), 0.9999999f) * (h - l);
        }
        keys.push_back(p[0] + 0.01f * p[1]);
    }
    return keys;
}

}  // namespace

TEST(FlowSeeding, BiasedSolidSeedsKeepTheBestCandidates) {
    RampField field;
    const double extents[6] = {0, 0, 0, 10, 10, 10};
    const double lo[3] = {1, 1, 1}, hi[3] = {9, 9, 9};
    const size_t counts[3] = {100, 1, 1};
    for (float bias : {1.0f, -1.0f}) {
        std::vector<float> seeds(300);
        ASSERT_TRUE(SolidRake().GenSeedBiased(extents, bias, 0, 0, &field.data, counts, lo, hi,
                                              seeds.data(), 42, 3));
        // Three candidates are drawn per seed, so 100 seeds come from 300.
        std::vector<float> keys = candidateKeys(42, 300, lo, hi);
        std::sort(keys.begin(), keys.end());
        // The wanted candidates go to the front: the largest for a positive bias, the smallest for
        // a negative one.
        if (bias > 0) std::reverse(keys.begin(), keys.end());
        std::vector<float> mine;
        for (int i = 0; i < 100; ++i) {
            const float* s = &seeds[3 * i];
            mine.push_back(s[0] + 0.01f * s[1]);
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(s[a], 1.0f + 0.008f - 1e-5f);
                EXPECT_LE(s[a], 9.0f - 0.008f + 1e-5f);
            }
        }
        // Both lists are sorted because only the set of kept seeds is checked, not their order.
        std::sort(mine.begin(), mine.end());
        std::vector<float> best(keys.begin(), keys.begin() + 100);
        std::sort(best.begin(), best.end());
        for (int i = 0; i < 100; ++i) EXPECT_NEAR(mine[i], best[i], 1e-4) << bias << " " << i;
    }
    // The same seed must give the same points, bit for bit.
    std::vector<float> a(300), b(300);
    SolidRake().GenSeedBiased(extents, 1, 0, 0, &field.data, counts, lo, hi, a.data(), 5, 3);
    SolidRake().GenSeedBiased(extents, 1, 0, 0, &field.data, counts, lo, hi, b.data(), 5, 3);
    EXPECT_EQ(a, b);
    field.data.releaseData(nullptr);
}

TEST(FlowSeeding, ManyUnbiasedSeedsAndTooManyBiasedOnes) {
    const double extents[6] = {0, 0, 0, 10, 10, 10};
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    const size_t many[3] = {100000, 1, 1};
    std::vector<float> seeds(3 * 100000);
    EXPECT_TRUE(
        SolidRake().GenSeedBiased(extents, 0, 0, 0, nullptr, many, lo, hi, seeds.data(), 1, 3));
    // The buffer starts as zeros, so a positive x in the last triple shows that the run reached
    // the end.
    EXPECT_GT(seeds[3 * 99999], 0.0f);
    // With a bias the same request must be refused, and without reading through the null field.
    EXPECT_FALSE(
        SolidRake().GenSeedBiased(extents, 1, 0, 0, nullptr, many, lo, hi, seeds.data(), 1, 3));
}

TEST(FlowSeeding, RejectedCandidatesFail) {
    RampField field;
    const double extents[6] = {0, 0, 0, 10, 10, 10};
    // x is not periodic here, so every candidate is rejected and the call has to give up and
    // return false.
    const double lo[3] = {20, 20, 20}, hi[3] = {30, 30, 30};  // outside the region
    const size_t counts[3] = {4, 1, 1};
    float seeds[12];
    EXPECT_FALSE(
        SolidRake().GenSeedBiased(extents, 1, 0, 0, &field.data, counts, lo, hi, seeds, 1, 3));
    field.data.releaseData(nullptr);
}
