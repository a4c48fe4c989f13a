// PNG streams of GRIB2 fields: images written by libpng with every filter, read back sample
// for sample; damaged streams get libpng's refusal; fields ecCodes packs at several widths
// decode to ecCodes' values.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/grib2/grib2_png_image.h"
#include "grib2_oracle_support.h"

namespace {

struct Written {
    std::vector<unsigned char> stream;
    std::vector<unsigned char> rows;  // what was written, row after row
    size_t row_bytes = 0;
};

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush(png_structp) {}

// A width x height image of noisy samples, every row filter tried by libpng's writer.
Written write_png(unsigned width, unsigned height, int depth, int colour, bool interlaced) {
    Written w;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &w.stream, append, flush);
    png_set_IHDR(png, info, width, height, depth, colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_write_info(png, info);
    w.row_bytes = png_get_rowbytes(png, info);
    w.rows.resize(w.row_bytes * height);
    unsigned seed = 7;
    for (size_t i = 0; i < w.rows.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Smooth with noise, so that the writer picks different filters row by row.
        w.rows[i] = static_cast<unsigned char>((i % w.row_bytes) / 3 + (seed >> 16) % 23);
    }
    // The bits past the last pixel of a row stay zero (libpng's Adam7 reading clears them).
    const size_t used_bits = size_t(width) * size_t(png_get_bit_depth(png, info)) *
                             size_t(png_get_channels(png, info)) % 8;
    if (used_bits)
        for (unsigned y = 0; y < height; ++y)
            w.rows[(y + 1) * w.row_bytes - 1] &= static_cast<unsigned char>(0xff00 >> used_bits);
    std::vector<png_bytep> pointers(height);
    for (unsigned y = 0; y < height; ++y) pointers[y] = w.rows.data() + y * w.row_bytes;
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return w;
}

}  // namespace

TEST(Grib2PngImage, ReadsWhatLibpngWrote) {
    const struct {
        int depth, colour, channels;
    } kinds[] = {
        {1, PNG_COLOR_TYPE_GRAY, 1},  {4, PNG_COLOR_TYPE_GRAY, 1}, {8, PNG_COLOR_TYPE_GRAY, 1},
        {16, PNG_COLOR_TYPE_GRAY, 1}, {8, PNG_COLOR_TYPE_RGB, 3},  {8, PNG_COLOR_TYPE_RGBA, 4},
        {16, PNG_COLOR_TYPE_GA, 2},   {16, PNG_COLOR_TYPE_RGB, 3},
    };
    for (const auto& k : kinds)
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::to_string(k.depth) + " bits, " + std::to_string(k.channels) +
                         " channels" + (interlaced ? ", interlaced" : ""));
            const Written w = write_png(37, 29, k.depth, k.colour, interlaced);
            grib2::PngImage image;
            ASSERT_EQ(grib2::decode_png(w.stream.data(), w.stream.size(), 1 << 20, &image), 0);
            EXPECT_EQ(image.width, 37u);
            EXPECT_EQ(image.height, 29u);
            EXPECT_EQ(image.bits_per_sample, k.depth * k.channels);
            EXPECT_EQ(image.row_bytes, w.row_bytes);
            EXPECT_EQ(image.pixels, w.rows);
        }
}

TEST(Grib2PngImage, DamagedStreamsAreRefused) {
    const Written w = write_png(64, 40, 16, PNG_COLOR_TYPE_GRAY, false);
    grib2::PngImage image;
    EXPECT_EQ(grib2::decode_png(w.stream.data(), 7, 1 << 20, &image), -3);
    EXPECT_EQ(grib2::decode_png(w.stream.data(), w.stream.size(), 100, &image), -4);
    std::vector<unsigned char> bad = w.stream;
    bad[bad.size() / 2] ^= 0x10;  // inside the image data: its CRC no longer holds
    EXPECT_EQ(grib2::decode_png(bad.data(), bad.size(), 1 << 20, &image), -2);
    EXPECT_EQ(grib2::decode_png(w.stream.data(), w.stream.size() / 2, 1 << 20, &image), -2);
}

// Real values ecCodes packs as PNG of grey 8 and 16 bits, RGB and RGBA.
TEST(Grib2PngImage, FieldsAtEveryWidthAgreeWithEccodes) {
    const std::string source = grib_doc_file("dspr.temp.bin");
    if (source.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    const std::string dir = scratch_dir(), one = dir + "/png_one.grb";
    ASSERT_TRUE(run_tool("grib_copy -w count=1 " + source + " " + one));
    for (int bits : {6, 8, 12, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const std::string packed = dir + "/png_" + std::to_string(bits) + ".grb";
        ASSERT_TRUE(run_tool("grib_set -r -s packingType=grid_png,bitsPerValue=" +
                             std::to_string(bits) + " " + one + " " + packed + " 2>/dev/null"));
        const std::vector<DecodedField> ours = our_fields(packed), theirs = eccodes_fields(packed);
        ASSERT_EQ(ours.size(), 1u);
        ASSERT_EQ(theirs.size(), 1u);
        ASSERT_EQ(ours[0].values.size(), theirs[0].values.size());
        for (size_t i = 0; i < ours[0].values.size(); ++i)
            ASSERT_NEAR(ours[0].values[i], theirs[0].values[i],
                        std::fabs(theirs[0].values[i]) * 1e-6 + 1e-6)
                << i;
    }
}
