// Damaged copies of good files: every reader answers 0 or -1 and never crashes
// or leaves a half-filled record behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "map/core/micaps_map.h"
#include "map/core/micaps_satellite_image.h"
#include "map/core/micaps_terrain_map.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error, so the tests first assert that
// the writer returned 0.
std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs `read` on 150 damaged copies: flipped bytes, cut ends, large words.
template <class Read>
void mutate_and_read(const std::vector<char>& good, const std::string& path, Read read) {
    // A fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    std::mt19937 random(12345);
    // The readers may complain about each damaged copy. That text is captured here and dropped
    // after the loop, so `read` must not start a stderr capture of its own.
    testing::internal::CaptureStderr();
    for (int round = 0; round < 150; ++round) {
        std::vector<char> bad = good;
        switch (round % 3) {
            case 0:
                for (int k = 0; k < 4; ++k) bad[random() % bad.size()] = char(random());
                break;
            // The new length is 0 to size - 1, so at least one byte is lost and the file may end
            // up empty.
            case 1: bad.resize(random() % bad.size()); break;
            default: {
                // The offset is at most size - 5, so the four bytes written below stay inside the
                // buffer. The good file must be longer than 4 bytes, or the modulus would be zero
                // or wrap around.
                size_t at = random() % (bad.size() - 4);
                // Rounds 2, 8, 14 write 0x80000001, which is negative as a signed int; rounds 5,
                // 11, 17 write the largest positive int. Both strain a reader that takes a size or
                // count from the file.
                uint32_t word = round % 2 ? 0x7FFFFFFFu : 0x80000001u;
                std::memcpy(&bad[at], &word, 4);
            }
        }
        write_bytes(path, bad);
        int rc = read(path);
        // Success is allowed too, because damage to a plain value can leave a file that still
        // reads well.
        EXPECT_TRUE(rc == 0 || rc == -1);
    }
    testing::internal::GetCapturedStderr();
}

TEST(DamagedFiles, MapReadersNeverCrash) {
    micaps_map map;
    for (int l = 0; l < 5; ++l) {
        tag_mapline line;
        line.kind = l + 1;
        line.closed = l % 2;
        for (int p = 0; p < 6; ++p) line.points.push_back({float(100 + p), float(20 + l), 0});
        line.count = 6;
        map.raw_lines.push_back(line);
    }
    std::string bin = testing::TempDir() + "good_map.bin",
                text = testing::TempDir() + "good_map.txt";
    ASSERT_EQ(write_map_bin(bin.c_str(), map), 0);
    ASSERT_EQ(write_map(text.c_str(), map), 0);
    std::string bad = testing::TempDir() + "bad_map";
    mutate_and_read(bytes_of(bin), bad, [](const std::string& p) {
        // A new map each round keeps lines from an earlier read from hiding or faking a result.
        micaps_map m;
        int rc = read_map_bin(p.c_str(), m);
        // On success a damaged count must still match the points held; on failure no line may
        // remain.
        if (rc == 0)
            for (const tag_mapline& l : m.raw_lines) EXPECT_EQ(size_t(l.count), l.points.size());
        else EXPECT_TRUE(m.raw_lines.empty());
        return rc;
    });
    mutate_and_read(bytes_of(text), bad, [](const std::string& p) {
        micaps_map m;
        int rc = read_map(p.c_str(), m);
        if (rc != 0) {
            EXPECT_TRUE(m.raw_lines.empty());
        }
        return rc;
    });
}

TEST(DamagedFiles, TileReadersNeverCrash) {
    micaps_terrain_map grid;
    grid.ncols = 8;
    grid.nrows = 5;
    grid.cellsize = 1;
    grid.data = static_cast<float*>(std::malloc(40 * sizeof(float)));
    for (int i = 0; i < 40; ++i) grid.data[i] = float(i);
    micaps_satellite_image tile;
    tile.width = 6;
    tile.height = 4;
    // 72 bytes are three for each of the 6 x 4 pixels.
    tile.pixels = static_cast<unsigned char*>(std::malloc(72));
    for (int i = 0; i < 72; ++i) tile.pixels[i] = (unsigned char)i;
    std::string bad = testing::TempDir() + "bad_tile";
    // Both settings of the compress flag are damaged; the second pass overwrites the good files of
    // the first.
    for (int compress : {0, 1}) {
        std::string t = testing::TempDir() + "good_terrain.bin",
                    s = testing::TempDir() + "good_tile.bin";
        ASSERT_EQ(write_terrain_bin(t.c_str(), grid, compress), 0);
        ASSERT_EQ(write_satellite_image_bin(s.c_str(), tile, compress), 0);
        mutate_and_read(bytes_of(t), bad, [](const std::string& p) {
            micaps_terrain_map m;
            int rc = read_terrain_bin(p.c_str(), m);
            if (rc == 0) {
                EXPECT_NE(m.data, nullptr);
            }
            return rc;
        });
        mutate_and_read(bytes_of(s), bad, [](const std::string& p) {
            micaps_satellite_image m;
            return read_satellite_image_bin(p.c_str(), m);
        });
    }
    std::string text = testing::TempDir() + "good_terrain.txt";
    ASSERT_EQ(write_terrain(text.c_str(), grid), 0);
    mutate_and_read(bytes_of(text), bad, [](const std::string& p) {
        micaps_terrain_map m;
        return read_terrain(p.c_str(), m);
    });
}

}  // namespace
