// Tables of the slicing renderers computed on the CPU: opacity correction,
// the pre-integration table against a numerical integral, brick formats and
// the texture size probe.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mgral/opengl3/DVRTables.h"

namespace {

// A table with smooth colours and an opacity that rises and falls.
std::vector<float> sampleTable() {
    std::vector<float> t(1024);
    for (int i = 0; i < 256; ++i) {
        float x = i / 255.0f;
        t[4 * i] = x;
        // The sine is shifted and halved to stay within 0..1.
        t[4 * i + 1] = 0.5f + 0.5f * std::sin(6 * x);
        t[4 * i + 2] = 1 - x * x;
        // The bump peaks at x = 0.6 and the ripple repeats every seven entries. Their sum stays at
        // or below 0.85, so 1 - a is positive when the correction raises it to a power.
        t[4 * i + 3] = 0.8f * std::exp(-20 * (x - 0.6f) * (x - 0.6f)) + 0.05f * (i % 7) / 6.0f;
    }
    return t;
}

// Mean of the piecewise-linear table over [lo, hi] (entry units), by many
// midpoint steps; the value itself when lo == hi.
double meanOf(const std::vector<float>& t, int component, int lo, int hi, double (*alpha)(double)) {
    auto at = [&](double x) {
        int i = int(std::floor(x));
        // Keeps entry i + 1 inside the table: x = 255 becomes i = 254 with f = 1.
        if (i >= 255) i = 254;
        double f = x - i;
        double a = t[4 * i + component], b = t[4 * (i + 1) + component];
        // The correction is applied to the two entries before interpolation. It is not linear, so
        // correcting the interpolated value would give another curve.
        if (alpha) a = alpha(a), b = alpha(b);
        return a + f * (b - a);
    };
    // An empty range would have no steps and end in 0 / 0.
    if (lo == hi) return alpha ? alpha(t[4 * lo + component]) : t[4 * lo + component];
    // With 64 steps an entry no step straddles two entries, and the midpoint rule is exact on each
    // linear piece. A range of 15 entries takes 960 steps.
    const int steps = 64 * (hi - lo);
    double sum = 0;
    for (int s = 0; s < steps; ++s) sum += at(lo + (s + 0.5) * (hi - lo) / steps);
    return sum / steps;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

TEST(DVRTables, PreIntegrationTableIsTheSlabIntegral) {
    std::vector<float> clut = sampleTable();
    std::vector<float> table(256 * 256 * 4);
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        const float rate = 4.0f;
        dvr::buildPreIntegrationTable(clut.data(), fix, rate, table.data());
        // Static because a lambda converts to a plain function pointer only if it captures
        // nothing.
        static float staticRate;
        staticRate = rate;
        double (*corrected)(double) = nullptr;
        // With a rate of 4 the exponent is 0.5. Without the fix the pointer stays null and meanOf
        // uses the raw opacities.
        if (fix) corrected = [](double a) { return 1 - std::pow(1 - a, 2.0 / staticRate); };
        // Both strides divide 255, so the first and last entries are reached. f and b coincide
        // only at 0 and 255, which covers the case of a range without length.
        for (int f = 0; f < 256; f += 15)
            for (int b = 0; b < 256; b += 17) {
                // f runs fastest, and b selects the row of 256 texels.
                const float* texel = &table[4 * (256 * b + f)];
                int lo = std::min(f, b), hi = std::max(f, b);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(texel[c], clamp01(meanOf(clut, c, lo, hi, nullptr)), 1e-4)
                        << f << " " << b << " " << c;
                // The mean opacity serves as the optical depth of the slab, and the texel stores
                // the absorption 1 - exp(-tau).
                double tau = meanOf(clut, 3, lo, hi, corrected);
                ASSERT_NEAR(texel[3], 1 - std::exp(-tau), 1e-4) << f << " " << b;
                // Symmetric: the texel of (b, f) is the same.
                const float* mirror = &table[4 * (256 * f + b)];
                for (int c = 0; c < 4; ++c) ASSERT_EQ(texel[c], mirror[c]);
            }
    }
}

TEST(DVRTables, OpacityCorrectionAndAnOpaqueTable) {
    // The result is 1 - (1 - a)^(2 / rate): 0.5 at rate 4 gives 1 - sqrt(0.5) = 0.2929. Rate 2
    // leaves the opacity as it is, and rate 1 squares the transparency to 0.25.
    EXPECT_NEAR(dvr::correctedOpacity(0.5f, 4.0f), 0.2929f, 1e-4);
    EXPECT_NEAR(dvr::correctedOpacity(0.5f, 2.0f), 0.5f, 1e-6);
    EXPECT_NEAR(dvr::correctedOpacity(0.5f, 1.0f), 0.75f, 1e-6);
    // The end points are compared exactly, since fully opaque and fully clear must not drift.
    EXPECT_EQ(dvr::correctedOpacity(1.0f, 3.0f), 1.0f);
    EXPECT_EQ(dvr::correctedOpacity(0.0f, 3.0f), 0.0f);

    std::vector<float> white(1024, 1.0f), table(256 * 256 * 4);
    dvr::buildPreIntegrationTable(white.data(), false, 2.0f, table.data());
    for (size_t i = 0; i < table.size(); i += 4) {
        ASSERT_EQ(table[i], 1.0f);
        // Opacity 1 is an optical depth of 1, so the slab absorbs 1 - 1/e = 0.632 and not
        // everything.
        ASSERT_NEAR(table[i + 3], 0.632f, 5e-4);
    }
}

TEST(DVRTables, TexelFormats) {
    // The missing and height flags each add a channel to the components, so 1 + 1 + 1 needs RGB
    // and 3 + 1 + 1 exceeds the four channels available. A result of -1 marks a refused
    // combination.
    struct Case {
        int bits, components;
        bool missing, height;
        int result;
        unsigned internal, format, type;
        unsigned long texelComponents;
    } cases[] = {
        {8, 1, false, false, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {16, 1, true, true, 0, GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT, 3},
        {8, 1, true, false, 0, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2},
        {16, 4, false, false, 0, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 4},
        {12, 1, false, false, -1, 0, 0, 0, 0},
        {8, 5, false, false, -1, 0, 0, 0, 0},
        {8, 0, false, false, -1, 0, 0, 0, 0},
        {8, 3, true, true, -1, 0, 0, 0, 0},  // five channels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 100 + c.components);
        unsigned internal = 0, format = 0, type = 0;
        unsigned long n = 0;
        ASSERT_EQ(dvr::texImageParams(c.bits, c.components, c.missing, c.height, internal, format,
                                      type, n),
                  c.result);
        // For refused combinations only the return value is checked.
        if (c.result != 0) continue;
        EXPECT_EQ(internal, c.internal);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(n, c.texelComponents);
    }
}

TEST(DVRTables, TextureSizeProbe) {
    std::vector<int> asked;
    auto fitsBelow = [&](int limit) {
        // The limit is copied, because the parameter is gone when the predicate runs; asked is
        // shared so that the sizes tried can be compared.
        return [&asked, limit](int s) {
            asked.push_back(s);
            return s < limit;
        };
    };
    EXPECT_EQ(dvr::probeTextureSize(2048, fitsBelow(1 << 30)), 2048);
    EXPECT_EQ(asked, (std::vector<int>{128, 256, 512, 1024, 2048}));  // stops before 4096
    asked.clear();
    // 512 is refused, so the last accepted size comes back and no larger one is tried.
    EXPECT_EQ(dvr::probeTextureSize(2048, fitsBelow(512)), 256);
    EXPECT_EQ(asked.back(), 512);
    asked.clear();
    // A maximum below the first probe of 128 is returned without asking.
    EXPECT_EQ(dvr::probeTextureSize(64, fitsBelow(1 << 30)), 64);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(dvr::probeTextureSize(1000, fitsBelow(1 << 30)), 1000);  // not a power of two
}

TEST(DVRTables, DefineLists) {
    // Semicolons stand only between names, and the order of the names is fixed; the effect tests
    // pass lists of this form to DefineEffect.
    EXPECT_EQ(dvr::effectDefines(false, false), "");
    EXPECT_EQ(dvr::effectDefines(true, false), "LIGHTING");
    EXPECT_EQ(dvr::effectDefines(false, true), "PREINTEGRATED");
    EXPECT_EQ(dvr::effectDefines(true, true), "LIGHTING;PREINTEGRATED");
    EXPECT_EQ(dvr::effectDefines(false, false, true), "SPHERE_GRID");
    EXPECT_EQ(dvr::effectDefines(true, true, true), "LIGHTING;PREINTEGRATED;SPHERE_GRID");
}
