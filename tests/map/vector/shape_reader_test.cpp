// Shapefile geometry as map lines: parts against shpdump, thinning, rings and odd files.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "map/vector/mShapeReader.h"
#include "vector_fixture.h"

using namespace vector_fixture;

namespace {

// First and last vertex with the number of vertices: enough to tell whether a part is closed and
// to compare its ends with the reader's line, without keeping the vertices between.
struct DumpedPart {
    int count = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Parts of every shape as shpdump lists them.
std::vector<DumpedPart> shpdump_parts(const std::string& path) {
    std::vector<DumpedPart> parts;
    // Error output is thrown away. If the tool is not installed the stream is empty, no part is
    // returned, and the caller's check on the number of parts names the package.
    std::istringstream in(run("shpdump '" + path + "' 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        // A new shape also begins its first part. Later parts of the same shape are recognised by
        // their plus sign below.
        if (line.compare(0, 6, "Shape:") == 0) {
            parts.emplace_back();
            continue;
        }
        size_t open = line.find('(');
        // Vertex lines are the ones with a bracket. Header lines come before any shape, and the
        // bounds lines hold brackets too, so both are passed over before the numbers are read.
        if (parts.empty() || open == std::string::npos ||
            line.find("Bounds") != std::string::npos || line.find(" to ") != std::string::npos)
            continue;
        // The plus sign must stand before the bracket. One behind it belongs to a number, as in
        // 1e+06, and does not begin a part.
        bool new_part = line.find('+') != std::string::npos && line.find('+') < open;
        if (new_part) parts.emplace_back();
        double x = 0, y = 0;
        if (std::sscanf(line.c_str() + open, "(%lf,%lf", &x, &y) != 2) continue;
        DumpedPart& p = parts.back();
        // The first vertex is set once, while the last is overwritten by each new one. After the
        // final line of a part, x1 and y1 are its end.
        if (p.count == 0) p.x0 = x, p.y0 = y;
        p.x1 = x, p.y1 = y;
        ++p.count;
    }
    return parts;
}

TEST(ShapeReader, StatesMatchShpdumpPartByPart) {
    if (access(kStates, R_OK) != 0) GTEST_SKIP() << "libncarg-data is not installed";
    std::vector<DumpedPart> dumped = shpdump_parts(kStates);
    ASSERT_EQ(dumped.size(), 95u) << "shpdump (shapelib) is needed";
    micaps_map map;
    int kind = -1;
    ASSERT_EQ(read_shape(kStates, map, kind), 0);
    EXPECT_EQ(kind, SHAPE_KIND_POLYGON);
    EXPECT_EQ(map.name, "states.shp");
    EXPECT_EQ(map.path, kStates);
    ASSERT_EQ(map.raw_lines.size(), dumped.size());
    int vertices = 0, most = 0;
    for (size_t i = 0; i < dumped.size(); ++i) {
        const DumpedPart& d = dumped[i];
        const tag_mapline& l = map.raw_lines[i];
        vertices += d.count;
        bool open_ring = d.x0 != d.x1 || d.y0 != d.y1;
        // The expected count is what thinning leaves, plus one for a ring whose file data does not
        // return to its start: the reader repeats the first point there. Whether a ring is open is
        // judged from the dump and not from the reader's own flag.
        EXPECT_EQ(l.count, shape_kept_points(d.count) + (open_ring ? 1 : 0)) << "part " << i;
        EXPECT_EQ(l.count, int(l.points.size()));
        EXPECT_TRUE(l.closed);
        EXPECT_EQ(l.kind, MAPLINE_LAND);
        // The map holds floats and the dump prints decimals, so the ends are compared within 1e-4
        // degrees. The first and last point of one line are copies of each other and must match
        // exactly.
        EXPECT_NEAR(l.points.front().x, d.x0, 1e-4);
        EXPECT_NEAR(l.points.front().y, d.y0, 1e-4);
        EXPECT_EQ(l.points.front().x, l.points.back().x);
        EXPECT_EQ(l.points.front().y, l.points.back().y);
        most = std::max(most, l.count);
    }
    // This sum comes from the dump alone and shows that the parsing above missed no vertex.
    EXPECT_EQ(vertices, 11481);
    EXPECT_EQ(map.max_points, most);
}

TEST(ShapeReader, MrbKeepsAnEighth) {
    if (access(kMrb, R_OK) != 0) GTEST_SKIP() << "libncarg-data is not installed";
    micaps_map map;
    int kind = -1;
    ASSERT_EQ(read_shape(kMrb, map, kind), 0);
    ASSERT_EQ(map.raw_lines.size(), 1u);
    EXPECT_EQ(map.raw_lines[0].count, 11072);
    EXPECT_EQ(map.name, "mrb.shp");
}

TEST(ShapeReader, ThinningTableOnAPolylineZ) {
    // Up to 50 points all stay. The longer sizes fit a share of the points plus 2 in whole
    // numbers: 51 / 2 + 2 = 27, 100 / 4 + 2 = 27, 199 / 4 + 2 = 51, 200 / 8 + 2 = 27 and 1000 / 8
    // + 2 = 127. So 200 points keep fewer than 199.
    const int sizes[] = {2, 50, 51, 100, 199, 200, 1000};
    const int kept[] = {2, 50, 27, 27, 51, 27, 127};
    std::vector<std::pair<int, std::vector<Part>>> shapes;
    for (int n : sizes) shapes.push_back({SHPT_ARCZ, {zigzag(n)}});
    std::string p = write_shp("arcs", SHPT_ARCZ, shapes);
    micaps_map map;
    int kind = -1;
    ASSERT_EQ(read_shape(p.c_str(), map, kind), 0);
    EXPECT_EQ(kind, SHAPE_KIND_ARC);
    EXPECT_EQ(map.name, "arcs.shp");
    ASSERT_EQ(map.raw_lines.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        const tag_mapline& l = map.raw_lines[i];
        EXPECT_EQ(l.count, kept[i]) << sizes[i] << " points";
        EXPECT_FALSE(l.closed);
        // Both ends stay, and the kept points come in the part's order.
        Part z = zigzag(sizes[i]);
        EXPECT_FLOAT_EQ(l.points.front().x, float(z.x.front()));
        EXPECT_FLOAT_EQ(l.points.back().x, float(z.x.back()));
        // The zig-zag's x grows with every point, so strictly rising x proves both the order and
        // that no point was kept twice.
        for (size_t k = 1; k < l.points.size(); ++k) EXPECT_LT(l.points[k - 1].x, l.points[k].x);
    }
    EXPECT_EQ(map.max_points, 0);  // open lines leave it
}

TEST(ShapeReader, DouglasPeuckerTakesTheFarthestPointsFirst) {
    // A flat line with two bumps: the higher bump is taken first.
    std::vector<tag_mappoint> line;
    for (int i = 0; i <= 10; ++i) line.push_back({float(i), 0, 0});
    line[3].y = 1;
    line[7].y = 2;
    // The result holds indices in line order. The ends are always in it, and the third place goes
    // to index 7, 2 above the chord from 0 to 10, ahead of index 3, which is 1 above it.
    EXPECT_EQ(douglas_peucker_fixed(line, 3), (std::vector<int>{0, 7, 10}));
    // Asking for more points than there are returns them all, even those lying on the chord.
    EXPECT_EQ(douglas_peucker_fixed(line, 20).size(), 11u);
}

// Gives record i of the .shp another shape type (arcs and polygons share their layout).
void retype_record(const std::string& shp, int i, int type) {
    std::string shx = read_text(shp.substr(0, shp.size() - 4) + ".shx");
    // The index has a header of 100 bytes and then 8 bytes for each record, beginning with the
    // record's offset. Bytes are read unsigned so that values above 127 do not turn negative when
    // shifted.
    const unsigned char* o = reinterpret_cast<const unsigned char*>(shx.data()) + 100 + 8 * i;
    // The offset is big-endian and counts 16-bit words, hence the doubling. The first record has
    // 50, which is byte 100.
    long offset = 2L * ((long(o[0]) << 24) | (long(o[1]) << 16) | (long(o[2]) << 8) | o[3]);
    std::string bytes = read_text(shp);
    // Eight bytes of record header come before the shape type, a little-endian integer. Its low
    // byte is enough, because the upper ones are zero for these small type numbers.
    bytes[size_t(offset + 8)] = char(type);
    write_text(shp, bytes);
}

TEST(ShapeReader, RingsHolesNullShapesMultipointsAndOtherTypes) {
    std::string p = write_shp(
        "mixed", SHPT_POLYGON,
        {{SHPT_POLYGON, {ring(0, 0, 10, 10, true), ring(3, 3, 6, 6, false)}},  // with a hole
         {SHPT_NULL, {}},
         {SHPT_POLYGON, {ring(40, 0, 50, 10, true)}},           // made an arc below
         {SHPT_POLYGON, {ring(20, 0, 30, 10, true, false)}}});  // open ring
    retype_record(p, 2, SHPT_ARC);
    micaps_map map;
    int kind = -1;
    ASSERT_EQ(read_shape(p.c_str(), map, kind), 0);
    // Four records give three lines: two rings from the first, nothing from the null shape,
    // nothing from the arc in a polygon file, and one from the open ring.
    ASSERT_EQ(map.raw_lines.size(), 3u);
    EXPECT_EQ(map.raw_lines[0].count, 5);  // closed in the file: not closed again
    EXPECT_EQ(map.raw_lines[0].inner, 0);
    EXPECT_EQ(map.raw_lines[1].inner, 1);  // counter-clockwise: a hole
    EXPECT_EQ(map.raw_lines[2].count, 5);  // 4 points and the first again
    EXPECT_EQ(map.raw_lines[2].points.back().x, 20);
    EXPECT_EQ(map.max_points, 5);

    std::string q = write_shp("multi", SHPT_MULTIPOINT,
                              {{SHPT_MULTIPOINT, {zigzag(4)}}, {SHPT_MULTIPOINT, {zigzag(1)}}});
    // The same map is passed in again. It holds two lines afterwards and not five, so a read
    // replaces what was there. Each multipoint record becomes one open line.
    ASSERT_EQ(read_shape(q.c_str(), map, kind), 0);
    EXPECT_EQ(kind, SHAPE_KIND_POINT);
    ASSERT_EQ(map.raw_lines.size(), 2u);
    EXPECT_EQ(map.raw_lines[0].count, 4);
    EXPECT_FALSE(map.raw_lines[0].closed);
    EXPECT_EQ(map.raw_lines[1].count, 1);
}

TEST(ShapeReader, BadFilesFailWithAMessage) {
    std::string good = write_shp(
        "cut", SHPT_POLYGON,
        {{SHPT_POLYGON, {ring(0, 0, 10, 10, true)}}, {SHPT_POLYGON, {ring(0, 0, 5, 5, true)}}});
    // Truncated: the .shx promises shapes the .shp no longer holds.
    std::string text = read_text(good);
    // The 40 bytes are two and a half vertices of 16 bytes each, all from the second record. The
    // first is still whole, yet the entire read has to fail.
    write_text(good, text.substr(0, text.size() - 40));
    // The .prj beside the shapefile decides here: PROJCS means coordinates that are no longitudes
    // and latitudes, and is refused, while GEOGCS is accepted.
    std::string proj = write_shp("utm", SHPT_POLYGON, {{SHPT_POLYGON, {ring(0, 0, 1, 1, true)}}});
    write_text(path("utm.prj"), "PROJCS[\"WGS_1984_UTM_Zone_50N\",GEOGCS[\"GCS_WGS_1984\"]]");
    std::string geo = write_shp("geo", SHPT_POLYGON, {{SHPT_POLYGON, {ring(0, 0, 1, 1, true)}}});
    write_text(path("geo.prj"), "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]]");
    // Both files exist, so opening fails on their content and not because one is absent.
    write_text(path("garbage.shp"), std::string(300, 'x'));
    write_text(path("garbage.shx"), std::string(300, 'x'));

    struct Case {
        std::string file;
        int result;
        const char* message;
    } cases[] = {
        {path("missing.shp"), -1, "SHPOpen fails to open"},
        {good, -1, "SHPReadObject failed"},
        {proj, -1, "projected coordinates"},
        {path("garbage.shp"), -1, "SHPOpen fails to open"},
        {geo, 0, ""},
    };
    for (const Case& c : cases) {
        micaps_map map;
        int kind = -1;
        testing::internal::CaptureStderr();
        int r = read_shape(c.file.c_str(), map, kind);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.file;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.file << ": " << err;
    }
}

}  // namespace

// A longitude of 1e30 froze the window in the unwrapping of the fill: such points are left out
// with one line naming the file, and the rest of the ring is kept.
TEST(ShapeReader, PointsNoMapCanPlaceAreLeftOut) {
    Part bad;
    // The third value is finite as a double but far outside the range of a float, so it has to be
    // judged before it is narrowed.
    bad.x = {110, 112, -3e305, 110, 110};
    bad.y = {30, 30, 30, 32, 30};
    Part nan_lat;
    nan_lat.x = {100, 101, 101, 100};
    nan_lat.y = {10, std::nan(""), 11, 10};
    std::string p =
        write_shp("far", SHPT_POLYGON, {{SHPT_POLYGON, {bad}}, {SHPT_POLYGON, {nan_lat}}});
    micaps_map map;
    int kind = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_shape(p.c_str(), map, kind), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "read_shape(): " + p +
                  ": 2 points with impossible coordinates left out (beyond -360..360 E, "
                  "-90..90 N)\n");
    ASSERT_EQ(map.raw_lines.size(), 2u);
    // Five vertices less the bad one. The ring still ends on its first point, so none is added.
    EXPECT_EQ(map.raw_lines[0].count, 4);
    // The second ring lost its NaN latitude, which is counted as impossible like a value out of
    // range.
    for (const tag_mapline& l : map.raw_lines)
        for (const tag_mappoint& q : l.points) EXPECT_TRUE(map_point_placeable(q.x, q.y));
}
