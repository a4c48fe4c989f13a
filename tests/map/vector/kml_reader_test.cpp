// KML and KMZ documents as map lines, against Python's own XML reader.
#include <gtest/gtest.h>

#include <kml/engine.h>

#include <sstream>

#include "map/vector/mKmlReader.h"
#include "vector_fixture.h"

using namespace vector_fixture;

namespace {

// Tuple counts of every <coordinates> element, by /usr/bin/python3's xml.etree.
std::vector<int> etree_counts(const std::string& kml) {
    // ElementTree writes a namespaced tag as {uri}coordinates, so the script matches the ending as
    // well as the bare name. A tuple such as 110,30,0 has no blank inside, so splitting on
    // whitespace gives one item per point, and an element without text prints 0 instead of
    // failing.
    std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "for e in E.parse(sys.argv[1]).iter():\n"
        "    if e.tag.endswith('}coordinates') or e.tag == 'coordinates':\n"
        "        print(len((e.text or '').split()))\n";
    write_text(path("count.py"), script);
    // The script prints one number per line in document order, the order the tests index by. If
    // python3 does not start, the output is empty and so is the result, which the size check in
    // the caller reports.
    std::istringstream in(run("/usr/bin/python3 " + path("count.py") + " " + kml));
    std::vector<int> counts;
    int n;
    while (in >> n) counts.push_back(n);
    return counts;
}

// Runs the reader with both streams captured and hands the texts out through the optional
// pointers. GoogleTest allows one capture per stream at a time, so both are fetched before
// returning, even when the caller wants neither. The map is filled in place and the reader's own
// return value is passed on.
int read_quiet(const std::string& p, micaps_map& map, std::string* out = nullptr,
               std::string* err = nullptr) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int r = read_googlekml(p.c_str(), map);
    std::string o = testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return r;
}

TEST(KmlReader, SamplesGiveEveryCoordinateList) {
    std::string kml = kml_samples();
    if (kml.empty()) GTEST_SKIP() << "python3-fastkml is not installed";
    std::vector<int> counts = etree_counts(kml);
    // The reference is checked first: with a failed script it would be empty, and comparing sizes
    // further down would then say nothing useful about the reader.
    ASSERT_EQ(counts.size(), 20u);
    micaps_map map;
    std::string out;
    ASSERT_EQ(read_quiet(kml, map, &out), 0);
    // Equal totals mean that thinning removed nothing here, so each line can be compared with the
    // count from the XML reader.
    EXPECT_EQ(out, "182 points in source file, 182 points (100.00%) in output file\n");
    EXPECT_EQ(map.name, "Untitled");
    ASSERT_EQ(map.raw_lines.size(), counts.size());
    int total = 0, points = 0, closed = 0, inner = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(map.raw_lines[i].count, counts[i]) << "line " << i;
        EXPECT_EQ(map.raw_lines[i].kind, MAPLINE_LAND);
        total += map.raw_lines[i].count;
        // A list with a single tuple is a placemark's point, and the reader keeps it as a line of
        // one.
        points += counts[i] == 1;
        // A line of one point has the same first and last point, so its closed flag says nothing
        // about a ring. Such lines are kept out of the count.
        closed += map.raw_lines[i].closed != 0 && counts[i] > 1;
        inner += map.raw_lines[i].inner;
    }
    EXPECT_EQ(total, 182);
    EXPECT_EQ(points, 4);
    EXPECT_EQ(closed, 10);  // 9 outer rings and 1 inner ring
    EXPECT_EQ(inner, 1);
    // The Pentagon: an outer ring and its hole right after it, both closed.
    size_t hole = 0;
    while (hole < map.raw_lines.size() && !map.raw_lines[hole].inner) ++hole;
    // The outer ring is looked up at hole - 1, so a hole in the very first line would index before
    // the start.
    ASSERT_GT(hole, 0u);
    EXPECT_TRUE(map.raw_lines[hole].closed);
    EXPECT_TRUE(map.raw_lines[hole - 1].closed);
    EXPECT_NEAR(map.raw_lines[hole].points[0].x, -77.05, 0.01);
    EXPECT_NEAR(map.raw_lines[hole].points[0].y, 38.87, 0.01);
}

TEST(KmlReader, KmzGivesTheSameLines) {
    std::string kml = kml_samples();
    if (kml.empty()) GTEST_SKIP() << "python3-fastkml is not installed";
    std::string kmz = path("samples.kmz");
    // The archive is packed from the very text read above, so the container is the one difference
    // between the two reads.
    ASSERT_TRUE(kmlengine::KmzFile::WriteKmz(kmz.c_str(), read_text(kml)));
    micaps_map a, b;
    ASSERT_EQ(read_quiet(kml, a), 0);
    ASSERT_EQ(read_quiet(kmz, b), 0);
    ASSERT_EQ(a.raw_lines.size(), b.raw_lines.size());
    for (size_t i = 0; i < a.raw_lines.size(); ++i) {
        ASSERT_EQ(a.raw_lines[i].count, b.raw_lines[i].count);
        for (int k = 0; k < a.raw_lines[i].count; ++k) {
            // Both reads parse the same digits, so the coordinates must be equal to the last bit
            // and no tolerance is given.
            EXPECT_EQ(a.raw_lines[i].points[k].x, b.raw_lines[i].points[k].x);
            EXPECT_EQ(a.raw_lines[i].points[k].y, b.raw_lines[i].points[k].y);
        }
    }
    // A cut archive is refused.
    std::string bytes = read_text(kmz);
    // A zip archive keeps its directory of entries at the end, so the first half of the bytes has
    // data but no index to find it by.
    write_text(path("cut.kmz"), bytes.substr(0, bytes.size() / 2));
    micaps_map c;
    std::string err;
    EXPECT_EQ(read_quiet(path("cut.kmz"), c, nullptr, &err), 1);
    EXPECT_FALSE(err.empty());
}

TEST(KmlReader, SchemaNamesTheLayerAndLongLinesAreThinned) {
    // The first line has five points and loses the one at 0.004, which lies nearer than 0.01 to
    // the point kept before it. The second has three and loses none. That makes 8 read and 4 + 3 =
    // 7 kept, and 7 / 8 is the 87.50% of the message. The name in Schema replaces the default
    // "Untitled".
    std::string doc =
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
        "<Schema name=\"rivers\" id=\"s\"/>"
        "<Placemark><LineString><coordinates>0,0 0.004,0 0.02,0 1,0 2,0</coordinates>"
        "</LineString></Placemark>"
        "<Placemark><LineString><coordinates>0,0 0.01,0 0.02,0</coordinates>"
        "</LineString></Placemark>"
        "</Document></kml>";
    write_text(path("named.kml"), doc);
    micaps_map map;
    std::string out;
    ASSERT_EQ(read_quiet(path("named.kml"), map, &out), 0);
    EXPECT_EQ(map.name, "rivers");
    ASSERT_EQ(map.raw_lines.size(), 2u);
    EXPECT_EQ(map.raw_lines[0].count, 4);  // 0.004 is walked past, the rest reach 0.01
    EXPECT_FALSE(map.raw_lines[0].closed);
    EXPECT_EQ(map.raw_lines[1].count, 3);  // 0.02 long: kept whole
    EXPECT_EQ(out, "8 points in source file, 7 points (87.50%) in output file\n");
}

TEST(KmlReader, TraverseSimplifyKeepsEveryFourthPoint) {
    micaps_map source, result;
    tag_mapline line;
    // Points 0.25 apart from x = 0 to 10. With a tolerance of 1 every fourth is kept: indices 0,
    // 4, 8 and so on to 40, which are 11 points at whole x. A quarter is exact in binary, so four
    // steps add up to exactly 1 and no point slips by through rounding.
    for (int i = 0; i <= 40; ++i) line.points.push_back({0.25f * i, 10, 0});
    line.count = 41;
    source.raw_lines.push_back(line);
    tag_mapline shortLine;
    shortLine.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    shortLine.count = 4;
    source.raw_lines.push_back(shortLine);
    testing::internal::CaptureStdout();
    EXPECT_EQ(traverse_simplify(source, result, 1.0f, true), 0);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result.raw_lines.size(), 2u);
    const tag_mapline& kept = result.raw_lines[0];
    ASSERT_EQ(kept.count, 11);
    for (int k = 0; k < 11; ++k) EXPECT_FLOAT_EQ(kept.points[k].x, 1.0f * k);
    EXPECT_EQ(result.raw_lines[1].count, 4);  // length 3: kept whole
    EXPECT_EQ(result.max_points, 11);
    // 41 + 4 points go in and 11 + 4 come out: 15 / 45 is 33.33%.
    EXPECT_EQ(out, "45 points in source file, 15 points (33.33%) in output file\n");

    // Without keepShort the short line is thinned too; no lines at all prints 0, not nan.
    testing::internal::CaptureStdout();
    traverse_simplify(source, result, 1.0f, false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.raw_lines[1].count, 4);  // every step reaches the tolerance
    micaps_map empty;
    testing::internal::CaptureStdout();
    traverse_simplify(empty, result, 1.0f, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0 points in source file, 0 points (0.00%) in output file\n");
}

// A coordinate 1e30,32,0 froze the window in the fill's unwrapping: it is left out with one line.
TEST(KmlReader, CoordinatesNoMapCanPlaceAreLeftOut) {
    write_text(
        path("far.kml"),
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><Polygon><outerBoundaryIs>"
        "<LinearRing><coordinates>110,30,0 112,30,0 1e30,32,0 110,32,0 110,30,0</coordinates>"
        "</LinearRing></outerBoundaryIs></Polygon></Placemark>"
        "<Placemark><LineString><coordinates>1e30,32,0 "
        "inf,95,0</coordinates></LineString></Placemark></kml>");
    micaps_map map;
    std::string err;
    // The ring loses one of its five points and the second line both of its two, which makes the 3
    // in the message. A line with no points left is dropped, so one line remains, and the call
    // still succeeds because something can be drawn.
    EXPECT_EQ(read_quiet(path("far.kml"), map, nullptr, &err), 0);
    // The whole text is compared, so the points must be summed up in a single line for the file.
    // The pair inf,95 breaks both limits but counts as one point.
    EXPECT_EQ(err, "read_googlekml(): " + path("far.kml") +
                       ": 3 points with impossible coordinates left out (beyond -360..360 E, "
                       "-90..90 N)\n");
    ASSERT_EQ(map.raw_lines.size(), 1u);
    EXPECT_EQ(map.raw_lines[0].count, 4);
    // The dropped point lay in the middle. First and last are still the same 110,30, so the ring
    // stays closed.
    EXPECT_TRUE(map.raw_lines[0].closed);
    // Nothing placeable left: refused.
    write_text(path("nowhere.kml"),
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><LineString><coordinates>"
               "1e30,32,0 inf,95,0</coordinates></LineString></Placemark></kml>");
    micaps_map none;
    EXPECT_NE(read_quiet(path("nowhere.kml"), none, nullptr, &err), 0);
    EXPECT_EQ(err, "read_googlekml(): " + path("nowhere.kml") +
                       ": all 2 points have impossible coordinates\n");
}

TEST(KmlReader, BadDocumentsFailWithAMessage) {
    std::string kml = kml_samples();
    write_text(path("empty.kml"), "");
    write_text(path("garbage.kml"), "this is no xml <<<&&&");
    // Without the sample package a short unclosed fragment stands in, so this test runs on every
    // machine and needs no skip.
    std::string truncated =
        kml.empty() ? std::string("<kml><Document><Placemark>") : read_text(kml).substr(0, 3000);
    write_text(path("truncated.kml"), truncated);
    // The first name is never written to the folder, which covers a file that cannot be opened.
    // The others exist but hold no complete document.
    const char* files[] = {"missing.kml", "empty.kml", "garbage.kml", "truncated.kml"};
    for (const char* f : files) {
        micaps_map map;
        std::string err;
        EXPECT_EQ(read_quiet(path(f), map, nullptr, &err), 1) << f;
        EXPECT_FALSE(err.empty()) << f;
        // A failed read must leave no half-read lines behind in the map.
        EXPECT_TRUE(map.raw_lines.empty()) << f;
    }
    // A document without coordinates is read: no lines, 0 %.
    write_text(path("none.kml"), "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>");
    micaps_map map;
    std::string out;
    EXPECT_EQ(read_quiet(path("none.kml"), map, &out), 0);
    EXPECT_TRUE(map.raw_lines.empty());
    EXPECT_EQ(out, "0 points in source file, 0 points (0.00%) in output file\n");
}

}  // namespace
