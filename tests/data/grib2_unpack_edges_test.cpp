#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "grib2_fake_field.h"

using namespace grib2;

namespace {

// Field of n points with data representation template drt and the given packed octets.
FakeField field(unsigned n, int drt, unsigned section5_length,
                const std::vector<unsigned char>& data) {
    FakeField f;
    f.u32(3, 7, n);
    f.resize(5, section5_length);
    f.u32(5, 6, n);
    f.u16(5, 10, unsigned(drt));
    f.resize(7, unsigned(5 + data.size()));
    std::copy(data.begin(), data.end(), f.s[7].begin() + 5);
    return f;
}

void simple_params(FakeField& f, float ref, int e, int d, int bits) {
    f.f32(5, 12, ref);
    f.u16(5, 16, e < 0 ? 0x8000u | unsigned(-e) : unsigned(e));
    f.u16(5, 18, d < 0 ? 0x8000u | unsigned(-d) : unsigned(d));
    f.u8(5, 20, unsigned(bits));
}

std::vector<float> unpack(FakeField& f, unsigned n, int* result = nullptr) {
    std::vector<float> v(n, -1.0f);
    testing::internal::CaptureStderr();
    int r = unpk_grib(f.table(), v.data());
    testing::internal::GetCapturedStderr();
    if (result) *result = r;
    else EXPECT_EQ(r, 0);
    return v;
}

}  // namespace

TEST(Grib2UnpackEdges, SimplePacking) {
    FakeField constant = field(4, 0, 21, {});
    simple_params(constant, 250.0f, 0, 1, 0);
    EXPECT_EQ(unpack(constant, 4), std::vector<float>(4, 25.0f));

    FakeField one = field(1, 0, 21, {0x06, 0x40});  // 12-bit integer 100
    simple_params(one, 250.0f, 0, 1, 12);
    EXPECT_FLOAT_EQ(unpack(one, 1)[0], 35.0f);

    FakeField bitmap = field(3, 0, 21, {0x01, 0x02});  // two 8-bit values for points 0 and 2
    simple_params(bitmap, 0.0f, 0, 0, 8);
    bitmap.resize(6, 7);
    bitmap.u8(6, 6, 0);
    bitmap.u8(6, 7, 0xa0);
    EXPECT_EQ(unpack(bitmap, 3), (std::vector<float>{1.0f, UNDEFINED, 2.0f}));
}

TEST(Grib2UnpackEdges, IeeeInfinityAndNanBecomeUndefined) {
    FakeField f = field(3, 4, 12, {0x3f, 0x80, 0, 0, 0x7f, 0x80, 0, 0, 0x7f, 0xc0, 0, 0});
    f.u8(5, 12, 1);
    EXPECT_EQ(unpack(f, 3), (std::vector<float>{1.0f, UNDEFINED, UNDEFINED}));
}

TEST(Grib2UnpackEdges, ComplexPackingWithSubstituteMarksAllOnesMissing) {
    // One group: reference 0, width 3, length 2; values 7 (missing) and 2.
    FakeField f = field(2, 2, 47, {0x00, 0x30, 0x00, 0xf0});
    simple_params(f, 10.0f, 0, 0, 8);
    f.u8(5, 21, 0);  // floating-point original values
    f.u8(5, 22, 1);  // general group splitting
    f.u8(5, 23, 1);  // primary missing-value substitute
    f.f32(5, 24, 9999.0f);
    f.u32(5, 32, 1);  // one group
    f.u8(5, 36, 0);   // reference for group widths
    f.u8(5, 37, 4);   // group widths in 4 bits
    f.u32(5, 38, 0);
    f.u8(5, 42, 1);
    f.u32(5, 43, 2);  // true length of the last group
    f.u8(5, 47, 0);
    // Data: group reference (8 bits) = 0, width (4 bits) = 3, then 111 010.
    f.s[7][5] = 0x00;
    f.s[7][6] = 0x30;
    f.s[7][7] = 0xe8;
    f.resize(7, 8);
    std::vector<float> v = unpack(f, 2);
    EXPECT_EQ(v[0], UNDEFINED);
    EXPECT_FLOAT_EQ(v[1], 12.0f);
}

TEST(Grib2UnpackEdges, SecondOrderSpatialDifferencing) {
    // First values 10 and 12, minimum 0; one group of four 2-bit values: 0 0 0 1.
    FakeField f = field(4, 3, 49, {});
    simple_params(f, 0.0f, 0, 0, 8);
    f.u8(5, 22, 1);
    f.u32(5, 32, 1);
    f.u8(5, 37, 8);
    f.u8(5, 42, 1);
    f.u32(5, 43, 4);
    f.u8(5, 48, 2);  // second order
    f.u8(5, 49, 1);  // one octet per extra descriptor
    f.resize(7, 5 + 3 + 1 + 1 + 1);
    unsigned char data[] = {10, 12, 0, /*ref*/ 0, /*width*/ 2, /*values*/ 0x01};
    std::copy(data, data + 6, f.s[7].begin() + 5);
    EXPECT_EQ(unpack(f, 4), (std::vector<float>{10, 12, 14, 17}));
}

TEST(Grib2UnpackEdges, RunLengthPacking) {
    // W = 4, MV = 3, listed values 1.0 and 2.5; items 2 5 6 (then four padding bits): 26 points.
    FakeField f = field(26, 200, 21, {0x25, 0x60});
    f.u8(5, 12, 4);
    f.u16(5, 13, 3);
    f.u16(5, 15, 2);
    f.u8(5, 17, 1);  // values in tenths
    f.u16(5, 18, 10);
    f.u16(5, 20, 25);
    EXPECT_EQ(unpack(f, 26), std::vector<float>(26, 2.5f));
}

TEST(Grib2UnpackEdges, UntrustedSizesFailCleanly) {
    struct Case {
        const char* name;
        FakeField f;
        unsigned n;
    };
    FakeField too_short = field(100, 0, 21, {1, 2, 3});
    simple_params(too_short, 0.0f, 0, 0, 16);
    FakeField unknown = field(4, 51, 21, {});
    FakeField bad_bitmap = field(100, 0, 21, {});
    bad_bitmap.u8(6, 6, 0);  // bitmap indicator 0 with no bitmap octets
    FakeField png_garbage = field(4, 41, 21, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    simple_params(png_garbage, 0.0f, 0, 0, 8);
    FakeField jpeg_garbage = field(4, 40, 21, {0xff, 0x4f, 0xff, 0x51, 0, 0});
    simple_params(jpeg_garbage, 0.0f, 0, 0, 8);
    FakeField complex_huge = field(4, 2, 47, {});
    complex_huge.u8(5, 22, 1);
    complex_huge.u32(5, 32, 0xffffffffu);  // groups
    complex_huge.u8(5, 20, 8);
    Case cases[] = {{"data shorter than packed values", too_short, 100},
                    {"unsupported template", unknown, 4},
                    {"bitmap shorter than the grid", bad_bitmap, 100},
                    {"png garbage", png_garbage, 4},
                    {"jpeg garbage", jpeg_garbage, 4},
                    {"complex group count beyond the data", complex_huge, 4}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        unpack(c.f, c.n, &result);
        EXPECT_EQ(result, 1);
    }
}
