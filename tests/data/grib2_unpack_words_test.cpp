// The block unpackers (byte-swapped IEEE words, packed integers cut from 64-bit words, the
// bitmap spread in place) give bit for bit the values of a point-by-point reading.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "grib2_fake_field.h"

using namespace grib2;

namespace {

typedef std::vector<unsigned char> Bytes;

// Whole octets of 0xff and 0x00 among mixed ones, so every case of the spreading is met.
Bytes mixed_bitmap(unsigned n, std::mt19937& random) {
    Bytes bits((n + 7) / 8);
    for (size_t i = 0; i < bits.size(); i++) {
        const unsigned kind = random() % 3;
        bits[i] = kind == 0 ? 0xff : kind == 1 ? 0x00 : static_cast<unsigned char>(random());
    }
    return bits;
}

bool present(const Bytes& bits, unsigned i) { return bits[i >> 3] & (0x80 >> (i & 7)); }

// MSB-first bit stream of the given width-bit integers.
Bytes pack(const std::vector<uint64_t>& xs, int width) {
    Bytes out((xs.size() * unsigned(width) + 7) / 8, 0);
    uint64_t bit = 0;
    for (uint64_t x : xs)
        for (int k = width - 1; k >= 0; k--, bit++)
            if ((x >> k) & 1) out[bit >> 3] |= static_cast<unsigned char>(0x80 >> (bit & 7));
    return out;
}

void expect_same_bits(const std::vector<float>& got, const std::vector<float>& want,
                      const char* what) {
    ASSERT_EQ(got.size(), want.size());
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); i++)
        if (memcmp(&got[i], &want[i], sizeof(float)) != 0 && differing++ < 3)
            ADD_FAILURE() << what << " point " << i << ": " << got[i] << " vs " << want[i];
    EXPECT_EQ(differing, 0u) << what;
}

}  // namespace

// Every width from 1 to 40 bits, with and without a bitmap, over a count that leaves a tail
// shorter than a 64-bit word.
TEST(Grib2UnpackWords, SimplePackingAtEveryWidthMatchesThePackedIntegers) {
    std::mt19937 random(7);
    const unsigned n = 1003;
    const double ref = -12.5, two_e = Int_Power(-3, 2.0), ten_minus_d = Int_Power(-1, 10.0);
    for (int width = 1; width <= 40; width++) {
        for (bool with_bitmap : {false, true}) {
            Bytes bits = mixed_bitmap(n, random);
            std::vector<uint64_t> xs;
            std::vector<float> want(n, UNDEFINED);
            for (unsigned i = 0; i < n; i++) {
                if (with_bitmap && !present(bits, i)) continue;
                uint64_t x = ((uint64_t(random()) << 32) | random()) & ((uint64_t(1) << width) - 1);
                xs.push_back(x);
                want[i] = float(double(x) * (two_e * ten_minus_d) + ref * ten_minus_d);
            }
            Bytes packed = pack(xs, width);
            std::vector<float> got(n, -1.0f);
            unpk_0(got.data(), packed.data(), with_bitmap ? bits.data() : nullptr, width, int(n),
                   ref, two_e, ten_minus_d);
            std::string what = "width " + std::to_string(width) + (with_bitmap ? " bitmap" : "");
            expect_same_bits(got, want, what.c_str());
        }
    }
}

// Normal numbers, both zeros, denormals, infinities and NaN, over more than one swap block
// and a tail of fewer than four words; each value is ieee2flt_nan's reading of its word.
TEST(Grib2UnpackWords, IeeeFieldsReadEveryWordLikeIeee2fltNan) {
    std::mt19937 random(11);
    const unsigned n = 4099;
    const uint32_t irregular[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x807fffffu,
                                  0x7f800000u, 0xff800000u, 0x7fc00000u, 0x7f7fffffu};
    for (bool with_bitmap : {false, true}) {
        Bytes bits = mixed_bitmap(n, random);
        Bytes data;
        std::vector<float> want(n, UNDEFINED);
        for (unsigned i = 0; i < n; i++) {
            if (with_bitmap && !present(bits, i)) continue;
            uint32_t word = random() % 5 == 0 ? irregular[random() % 8] : uint32_t(random());
            const unsigned char octets[4] = {
                static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
                static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
            data.insert(data.end(), octets, octets + 4);
            want[i] = ieee2flt_nan(octets);
        }
        FakeField f;
        f.u32(3, 7, n);
        f.u16(5, 10, 4);
        f.u8(5, 12, 1);
        if (with_bitmap) {
            f.resize(6, unsigned(6 + bits.size()));
            f.u8(6, 6, 0);
            std::copy(bits.begin(), bits.end(), f.s[6].begin() + 6);
        }
        f.resize(7, unsigned(5 + data.size()));
        std::copy(data.begin(), data.end(), f.s[7].begin() + 5);
        std::vector<float> got(n, -1.0f);
        ASSERT_EQ(unpk_grib(f.table(), got.data()), 0);
        expect_same_bits(got, want, with_bitmap ? "bitmap" : "no bitmap");
    }
}
