/*
 * Writes small terrain grids and image tiles to temporary files, reads them back and compares the
 * bytes, both raw and compressed. Damaged files are then built by hand from a header, a stated
 * length and a zlib stream, or by cutting a good file short. Each must be refused with -1 and a
 * message on stderr, and where the target already held data, that data must survive. The temporary
 * paths are reused between cases, so each case writes its file before it reads.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "map/core/micaps_satellite_image.h"
#include "map/core/micaps_terrain_map.h"

namespace {

std::string temp_path(const char* name) { return testing::TempDir() + name; }

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

// Appends the bytes as they lie in memory, so numbers get the byte order of the machine running
// the test.
void put(std::vector<unsigned char>& v, const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    v.insert(v.end(), b, b + n);
}

// Builds the grid that the terrain tests share. Its values rise by 100 from -300 at index 0 to 800
// at index 11, so data[1] is -200, which later checks rely on.
micaps_terrain_map grid_4x3() {
    micaps_terrain_map m;
    m.ncols = 4;
    m.nrows = 3;
    m.xllcorner = 100;
    m.yllcorner = 20;
    m.cellsize = 0.5f;
    m.NODATA_value = -9999;
    m.data = static_cast<float*>(std::malloc(12 * sizeof(float)));
    for (int i = 0; i < 12; ++i) m.data[i] = float(i * 100 - 300);
    return m;
}

TEST(TerrainFile, BinaryCompressedAndRawBothRoundTrip) {
    micaps_terrain_map m = grid_4x3();
    for (int compress : {0, 1}) {
        std::string path = temp_path(compress ? "terrain_z.bin" : "terrain_raw.bin");
        ASSERT_EQ(write_terrain_bin(path.c_str(), m, compress), 0);
        std::vector<unsigned char> bytes = read_bytes(path);
        int32_t ncols;
        std::memcpy(&ncols, bytes.data(), 4);
        // The sign of the column count marks the form: negative for compressed, positive for raw.
        EXPECT_EQ(ncols, compress ? -4 : 4);
        if (!compress) {
            // The header is two 4-byte integers and four floats, 24 bytes, and the 12 values take
            // 48 more.
            EXPECT_EQ(bytes.size(), 24u + 48u);
        }
        micaps_terrain_map back;
        ASSERT_EQ(read_terrain_bin(path.c_str(), back), 0);
        EXPECT_EQ(back.ncols, 4);
        EXPECT_EQ(back.nrows, 3);
        EXPECT_EQ(back.cellsize, 0.5f);
        EXPECT_EQ(std::memcmp(back.data, m.data, 48), 0);
        micaps_terrain_map copy = back;  // copies own their arrays
        EXPECT_NE(copy.data, back.data);
        EXPECT_EQ(copy.data[11], 800);
    }
}

TEST(TerrainFile, DamagedBinaryFilesFail) {
    std::vector<unsigned char> header;
    int32_t ncols = -4, nrows = 3;
    float f[4] = {100, 20, 0.5f, -9999};
    put(header, &ncols, 4);
    put(header, &nrows, 4);
    put(header, f, 16);
    float values[12] = {0};
    std::vector<unsigned char> packed(compressBound(48));
    // Goes in as the room available in the buffer and comes out as the size of the stream.
    uLongf length = packed.size();
    ASSERT_EQ(compress(packed.data(), &length, reinterpret_cast<Bytef*>(values), 48), Z_OK);
    // Builds a compressed file in which the stated length and the bytes really present can differ.
    // Passing length for both gives a sound file.
    auto compressed = [&](uint64_t stated, size_t keep) {
        std::vector<unsigned char> v = header;
        put(v, &stated, 8);
        put(v, packed.data(), keep);
        return v;
    };
    std::vector<unsigned char> wrong_size = header;
    int32_t big = 5;
    // Offset 4 is the row count, right after the column count.
    std::memcpy(wrong_size.data() + 4, &big, 4);  // 4 x 5 grid, data for 4 x 3
    put(wrong_size, &length, 8);
    put(wrong_size, packed.data(), length);
    std::vector<unsigned char> garbage = compressed(length, length);
    // Skips the 24-byte header and the 8-byte length, then flips every bit of the fourth byte of
    // the stream. The sizes still agree, so only unpacking can reveal the damage.
    garbage[24 + 8 + 3] ^= 0xFF;
    std::vector<unsigned char> raw = header;
    int32_t pos = 4;
    // A positive column count turns the header into that of a raw file.
    std::memcpy(raw.data(), &pos, 4);
    put(raw, values, 40);  // two values short
    std::vector<unsigned char> huge = header;
    // Four columns by 0x40000000 rows are 2^32 cells, a product that wraps to zero in 32 bits. The
    // reader has to refuse the grid instead of taking it for an empty one.
    int32_t lots = 0x40000000;
    std::memcpy(huge.data() + 4, &lots, 4);
    struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {{"stream cut short", compressed(length, length - 4)},
                 {"length beyond the file", compressed(length + 100, length)},
                 {"grid larger than the stream", wrong_size},
                 {"damaged stream", garbage},
                 {"raw data short", raw},
                 {"header only", std::vector<unsigned char>(header.begin(), header.begin() + 20)},
                 {"huge grid", huge}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = temp_path("terrain_bad.bin");
        write_bytes(path, c.bytes);
        // Filled beforehand, so the checks below can tell whether a failed read touched it.
        micaps_terrain_map m = grid_4x3();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_terrain_bin(path.c_str(), m), -1);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(m.ncols, 4);
        EXPECT_EQ(m.data[1], -200);  // the old grid is kept
    }
    // A good compressed file for comparison.
    std::string path = temp_path("terrain_ok.bin");
    write_bytes(path, compressed(length, length));
    micaps_terrain_map m;
    // Shows that the hand-built layout is readable, so the failures above come from the damage and
    // not from the way the files are put together.
    ASSERT_EQ(read_terrain_bin(path.c_str(), m), 0);
    EXPECT_EQ(m.ncols * m.nrows, 12);
}

TEST(TerrainFile, TextFormRoundTripsAndChecksItsKeys) {
    micaps_terrain_map m = grid_4x3();
    std::string path = temp_path("terrain.txt");
    ASSERT_EQ(write_terrain(path.c_str(), m), 0);
    micaps_terrain_map back;
    ASSERT_EQ(read_terrain(path.c_str(), back), 0);
    EXPECT_EQ(back.ncols, 4);
    EXPECT_EQ(back.xllcorner, 100);
    EXPECT_EQ(back.cellsize, 0.5f);
    EXPECT_EQ(std::memcmp(back.data, m.data, 48), 0);

    // The first text has a wrong key, xcorner, the second holds three values for a 2 by 2 grid,
    // and the third asks for 99999 x 99999 cells, more than 32 bits can count.
    struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"ncols 2\nnrows 1\nxcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value 0\n1 2\n",
         "Incorrect data format or read failure\n"},
        {"ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value 0\n1 2 3\n",
         "3 of 4"},
        {"ncols 99999\nnrows 99999\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value 0\n1\n",
         "grid"}};
    for (auto& b : bad) {
        std::string text = b.text;
        write_bytes(path, std::vector<unsigned char>(text.begin(), text.end()));
        micaps_terrain_map t;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_terrain(path.c_str(), t), -1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(b.message), std::string::npos) << err;
        // The target started without an array, and a failed read must not leave one behind.
        EXPECT_EQ(t.data, nullptr);
    }
}

TEST(ImageTile, RoundTripsAndRefusesDamage) {
    micaps_satellite_image img;
    img.width = 3;
    img.height = 2;
    img.west = 70;
    img.north = 55;
    img.cellsize = 0.25f;
    img.key = 7;
    // 3 x 2 pixels of three bytes each make 18.
    img.pixels = static_cast<unsigned char*>(std::malloc(18));
    // The largest value is 17 * 13 = 221, so each still fits a byte and no two are alike.
    for (int i = 0; i < 18; ++i) img.pixels[i] = (unsigned char)(i * 13);
    for (int compress : {0, 1}) {
        std::string path = temp_path("tile.bin");
        ASSERT_EQ(write_satellite_image_bin(path.c_str(), img, compress), 0);
        micaps_satellite_image back;
        ASSERT_EQ(read_satellite_image_bin(path.c_str(), back), 0);
        EXPECT_EQ(back.width, 3);
        EXPECT_EQ(back.key, 7);
        EXPECT_EQ(back.north, 55);
        EXPECT_EQ(std::memcmp(back.pixels, img.pixels, 18), 0);
        std::vector<unsigned char> bytes = read_bytes(path);
        // Losing the last two bytes must be noticed in both forms, as missing pixels or as an
        // incomplete stream.
        bytes.resize(bytes.size() - 2);
        write_bytes(path, bytes);
        testing::internal::CaptureStderr();
        // Reads into the image that was just loaded, so the last pixel can show that the failed
        // read left it alone.
        EXPECT_EQ(read_satellite_image_bin(path.c_str(), back), -1);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(back.pixels[17], img.pixels[17]);
    }
}

}  // namespace
