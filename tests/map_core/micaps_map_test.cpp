/*
 * Checks the binary and text map files: what the writers put on disk, what the readers bring back
 * and how the readers refuse damaged input. The round trips write the three lines of sample_map to
 * a temporary file and read them into an empty map. Damaged binary files are made by patching or
 * cutting the bytes of a good one, so their offsets depend on the layout pinned down by the first
 * test. Readers append to raw_lines, so the failure cases start from a filled map to show that a
 * refused file adds nothing.
 */
#include "map/core/micaps_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string temp_path(const char* name) { return testing::TempDir() + name; }

// Binary mode keeps "\r\n" and the byte count as they are on disk. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
}

// Opening truncates, so a short case reusing a path keeps no tail of a longer one. The stream
// closes on return, before the reader opens the file.
void write_bytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

tag_mapline make_line(int kind, int closed, int area, int region,
                      std::vector<tag_mappoint> points) {
    tag_mapline line;
    line.kind = kind;
    line.closed = closed;
    line.color = 0x808080;
    line.width = 1;
    line.style = 0xFFFF;
    line.area = area;
    line.region = region;
    line.points = points;
    // The count is taken from the points, so the two agree in the lines made here.
    line.count = int(points.size());
    return line;
}

// One closed ring, one open line with an area and a region, and one line without points, whose
// record is a bare header. The fractions .5 and .25 are exact in a float and in six decimals, so
// neither format rounds them.
micaps_map sample_map() {
    micaps_map map;
    map.name = "China";  // not eight bytes long
    map.raw_lines.push_back(make_line(3, 1, 156, 0, {{100, 30, 0}, {110, 40, 0}, {120, 30, 0}}));
    map.raw_lines.push_back(make_line(4, 0, 156, 12, {{113.5f, 30.25f, 0}, {114, 31, 0}}));
    map.raw_lines.push_back(make_line(2, 0, 0, 0, {}));
    return map;
}

// Map names are left out because the readers need not return the name that was set. A failed
// ASSERT leaves only this helper; the calling test goes on.
void expect_same_lines(const micaps_map& a, const micaps_map& b) {
    ASSERT_EQ(a.raw_lines.size(), b.raw_lines.size());
    for (size_t i = 0; i < a.raw_lines.size(); ++i) {
        const tag_mapline &x = a.raw_lines[i], &y = b.raw_lines[i];
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.closed, y.closed);
        EXPECT_EQ(x.color, y.color);
        EXPECT_EQ(x.width, y.width);
        EXPECT_EQ(x.style, y.style);
        EXPECT_EQ(x.area, y.area);
        EXPECT_EQ(x.region, y.region);
        EXPECT_EQ(y.count, int(y.points.size()));
        ASSERT_EQ(x.points.size(), y.points.size());
        for (size_t k = 0; k < x.points.size(); ++k) {
            EXPECT_FLOAT_EQ(x.points[k].x, y.points[k].x);
            EXPECT_FLOAT_EQ(x.points[k].y, y.points[k].y);
            // The files carry x and y only, so a point read back has z at 0.
            EXPECT_EQ(y.points[k].z, 0);
        }
    }
}

TEST(MapFileBinary, WritesTheLayoutAndReadsBackExactlyTheLines) {
    std::string path = temp_path("map_roundtrip.bin");
    micaps_map map = sample_map();
    ASSERT_EQ(write_map_bin(path.c_str(), map), 0);
    std::vector<char> bytes = file_bytes(path);
    ASSERT_EQ(bytes.size(), 57u + (32 + 3 * 8) + (32 + 2 * 8) + 32);
    EXPECT_EQ(std::string(bytes.data(), 5), "March");
    EXPECT_EQ(bytes[5], 9);
    EXPECT_EQ(std::string(bytes.data() + 9, 5), "China");
    // The counts here are small, so the first byte of each little-endian field holds the whole
    // value.
    EXPECT_EQ(bytes[57], 3);      // first record: count
    EXPECT_EQ(bytes[57 + 4], 3);  // kind
    EXPECT_EQ(bytes[57 + 8], 1);  // closed
    micaps_map back;
    ASSERT_EQ(read_map_bin(path.c_str(), back), 0);
    // The file holds "China", but the binary reader sets this fixed name.
    EXPECT_EQ(back.name, "WorldMap");
    EXPECT_EQ(back.path, path);
    // The longest line read is the ring with three points.
    EXPECT_EQ(back.max_points, 3);
    expect_same_lines(map, back);
    // A second read appends.
    ASSERT_EQ(read_map_bin(path.c_str(), back), 0);
    EXPECT_EQ(back.raw_lines.size(), 6u);
}

TEST(MapFileBinary, LongNamesStillReadBack) {
    std::string path = temp_path("map_longname.bin");
    micaps_map map = sample_map();
    // At 22 characters this is far longer than "China"; the lines must still be found where the
    // reader looks for them.
    map.name = "A much longer map name";
    ASSERT_EQ(write_map_bin(path.c_str(), map), 0);
    micaps_map back;
    ASSERT_EQ(read_map_bin(path.c_str(), back), 0);
    expect_same_lines(map, back);
}

// Longitudes wrap by 360 degrees: 190 becomes -170, -190 becomes 170 and -200 becomes 160. Values
// on the limit move just inside it, so 180 becomes 179.999, and latitudes are clamped, so 95
// becomes 89.999.
TEST(MapFileBinary, PointsAreBroughtIntoRange) {
    std::string path = temp_path("map_normalise.bin");
    micaps_map map;
    map.raw_lines.push_back(make_line(
        1, 0, 0, 0, {{190, 10, 0}, {-180, 95, 0}, {180, -90, 0}, {-190, 90, 0}, {-200, -95, 0}}));
    ASSERT_EQ(write_map_bin(path.c_str(), map), 0);
    micaps_map back;
    ASSERT_EQ(read_map_bin(path.c_str(), back), 0);
    const std::vector<tag_mappoint>& p = back.raw_lines[0].points;
    EXPECT_FLOAT_EQ(p[0].x, -170);
    EXPECT_FLOAT_EQ(p[1].x, -179.999f);
    EXPECT_FLOAT_EQ(p[1].y, 89.999f);
    EXPECT_FLOAT_EQ(p[2].x, 179.999f);
    EXPECT_FLOAT_EQ(p[2].y, -89.999f);
    EXPECT_FLOAT_EQ(p[3].x, 170);
    EXPECT_FLOAT_EQ(p[4].x, 160);
}

TEST(MapFileBinary, BadFilesFailWithAMessageAndLeaveTheMapAlone) {
    std::string good = temp_path("map_good.bin");
    micaps_map map = sample_map();
    ASSERT_EQ(write_map_bin(good.c_str(), map), 0);
    const std::vector<char> bytes = file_bytes(good);

    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    std::vector<char> v8 = bytes;
    v8[5] = 8;
    cases.push_back({"version 8", v8, "Invalid map data.\n"});
    std::vector<char> magic = bytes;
    magic[0] = 'm';
    cases.push_back({"magic", magic, "Invalid map data.\n"});
    // The last 32 bytes are the record of the empty line. Cutting 40 also takes 8 bytes of the
    // line before it, which then has one of its two points.
    cases.push_back(
        {"cut inside the points", std::vector<char>(bytes.begin(), bytes.end() - 40), "points"});
    // Leaves 27 of the last record's 32 header bytes.
    cases.push_back(
        {"cut inside a header", std::vector<char>(bytes.begin(), bytes.end() - 5), "header"});
    cases.push_back({"cut inside the file header",
                     std::vector<char>(bytes.begin(), bytes.begin() + 30), "header"});
    // Byte 57 + 3 is the high byte of the first record's count, so the reader has to reject the
    // number rather than try to hold that many points.
    std::vector<char> huge = bytes;
    huge[57 + 3] = 0x7F;  // count 0x7F000003
    cases.push_back({"huge count", huge, "points"});
    std::vector<char> negative = bytes;
    // Sets the sign bit, giving 0x80000003, a negative count.
    negative[57 + 3] = char(0x80);
    cases.push_back({"negative count", negative, "points"});
    std::vector<char> nan = bytes;
    // The first point's x starts at 57 + 32. Its value 100 is 0x42C80000, and changing the two
    // high bytes makes it 0x7FC00000, a quiet NaN.
    nan[57 + 32 + 2] = char(0xC0);
    nan[57 + 32 + 3] = char(0x7F);
    cases.push_back({"not a number", nan, "not a number"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = temp_path("map_bad.bin");
        write_bytes(path, c.bytes);
        micaps_map target = sample_map();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_map_bin(path.c_str(), target), -1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // One line break means one message for each failure, not a chain of them.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Some of these files hold a complete first record before the damage, and even that one
        // must not reach the map.
        EXPECT_EQ(target.raw_lines.size(), 3u);
        EXPECT_EQ(target.name, "China");
    }
    testing::internal::CaptureStderr();
    micaps_map target;
    EXPECT_EQ(read_map_bin("/nonexistent/map1.bin", target), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not open file /nonexistent/map1.bin\n");
}

TEST(MapFileText, RoundTripsAndReadsDirtyLineEnds) {
    std::string path = temp_path("map_text.txt");
    micaps_map map = sample_map();
    ASSERT_EQ(write_map(path.c_str(), map), 0);
    std::vector<char> written = file_bytes(path);
    // A record header lists count, kind, closed, color, width, style, area and region; 8421504 is
    // 0x808080 and 65535 is 0xFFFF.
    const std::string head =
        "March 9 WorldMap\n 0  0  0  0  0  0  0  0  0  0\n3 3 1 8421504 1 65535 156 0\n100.000000 "
        "30.000000\n";
    EXPECT_EQ(std::string(written.begin(), written.begin() + long(head.size())), head);
    micaps_map back;
    ASSERT_EQ(read_map(path.c_str(), back), 0);
    EXPECT_EQ(back.name, "WorldMap");
    expect_same_lines(map, back);

    std::string dirty = temp_path("map_dirty.txt");
    // Doubled carriage returns, blank lines and a leading tab must all be skipped as white space.
    // The latitude 190 and the longitude -190 show that the text reader also brings points into
    // range.
    std::string text =
        "March 9 Rivers\r\r\n 0 0 0 0 0 0 0 0 0 0\r\n\r\n2 2 0 255 1 0 0 7\r\n"
        "100.5 30\r\n\t101 190\r\n\r\n1 1 0 0 0 0 0 0\r\n-190 -95\r\n";
    write_bytes(dirty, std::vector<char>(text.begin(), text.end()));
    micaps_map d;
    ASSERT_EQ(read_map(dirty.c_str(), d), 0);
    // Unlike the binary reader, the text reader takes the name from the file.
    EXPECT_EQ(d.name, "Rivers");
    ASSERT_EQ(d.raw_lines.size(), 2u);
    EXPECT_EQ(d.raw_lines[0].color, 255);
    EXPECT_EQ(d.raw_lines[0].region, 7);
    EXPECT_FLOAT_EQ(d.raw_lines[0].points[1].y, 89.999f);
    EXPECT_FLOAT_EQ(d.raw_lines[1].points[0].x, 170);
    EXPECT_EQ(d.max_points, 2);
}

// The short list promises three points and gives two, and the huge count promises two billion and
// gives one. Any message will do here, but the map must keep its three lines.
TEST(MapFileText, BadFilesFail) {
    struct {
        const char* what;
        std::string text;
    } cases[] = {{"version", "March 8 WorldMap\n0\n"},
                 {"magic", "Marsh 9 WorldMap\n0\n"},
                 {"short point list", "March 9 W\n0\n3 1 0 0 0 0 0 0\n1 2\n3 4\n"},
                 {"word in header", "March 9 W\n0\n2 1 x 0 0 0 0 0\n1 2\n3 4\n"},
                 {"huge count", "March 9 W\n0\n2000000000 1 0 0 0 0 0 0\n1 2\n"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = temp_path("map_bad.txt");
        write_bytes(path, std::vector<char>(c.text.begin(), c.text.end()));
        micaps_map m = sample_map();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_map(path.c_str(), m), -1);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(m.raw_lines.size(), 3u);
    }
    micaps_map m;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_map("/nonexistent/map.txt", m), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fail to open map data file /nonexistent/map.txt\n");
}

TEST(MapFileNames, ThreeDigitCountryCodes) {
    // The longest name here takes 12 characters and the terminating zero, so 16 bytes are enough.
    char name[16];
    EXPECT_STREQ(map_file_name(2, 4, name), "map2_004.bin");
    EXPECT_STREQ(map_file_name(3, 56, name), "map3_056.bin");
    EXPECT_STREQ(map_file_name(4, 156, name), "map4_156.bin");
}

}  // namespace
