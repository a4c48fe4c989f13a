// The map files built from the GSHHG and DCW packages: counts per kind, the
// converter's reproducibility, cities inside their countries, and pictures.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "map/core/mMapCities.h"
#include "map/core/mMapCountries.h"
#include "map/core/mMapGeometry.h"
#include "map/core/mMapProjection.h"
#include "map/core/micaps_map.h"

namespace {

// The environment variable wins over the folder compiled in, and the current directory is the last
// resort.
std::string resource(const std::string& name) {
    // ctest names the build's resource folder; a test run by hand falls back to it.
    const char* dir = std::getenv("TALVIX_RESOURCES");
#ifdef TALVIX_RESOURCE_BUILD_DIR
    if (!dir) dir = TALVIX_RESOURCE_BUILD_DIR;
#endif
    return std::string(dir ? dir : ".") + "/" + name;
}

// A failed read is recorded but does not stop the test, because the function has to return a
// value. The caller then goes on with whatever map it got, so later failures may follow from this
// one.
micaps_map load(const std::string& name) {
    micaps_map map;
    EXPECT_EQ(read_map_bin(resource(name).c_str(), map), 0) << name;
    return map;
}

// Counts the raw lines, so clipping and projection play no part. A kind that does not occur has no
// entry, which lets callers check the number of kinds through the size of the map.
std::map<int, int> lines_per_kind(const micaps_map& map) {
    std::map<int, int> n;
    for (const tag_mapline& l : map.raw_lines) ++n[l.kind];
    return n;
}

// A file that cannot be opened gives an empty string, so callers must check for that before they
// compare two files.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Even-odd point in polygon over a map's closed lines of one kind and region
// (any region for region -1).
bool inside(const micaps_map& map, int kind, int region, float lon, float lat) {
    // The flag is shared by all matching lines, not reset for each. A ring inside another flips it
    // back, so holes count as outside, and an island within a hole counts as inside again.
    bool in = false;
    for (const tag_mapline& l : map.raw_lines) {
        if (l.kind != kind || (region >= 0 && l.region != region) || !l.closed) continue;
        const std::vector<tag_mappoint>& p = l.points;
        // j trails i by one and starts at the last point, so the closing edge is tested too. With
        // no points the start value of j wraps around, but the loop body never runs.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            // Longitudes within half a turn of the point, so outlines across the date line stay
            // whole.
            float xi = lon + std::remainder(p[i].x - lon, 360.0f),
                  xj = lon + std::remainder(p[j].x - lon, 360.0f);
            // An edge that crosses the meridian opposite the point is torn apart by the shift. For
            // lon 0, ends at 179 and 181 become 179 and -179, 358 apart, and would wrongly seem to
            // span the whole map.
            if (std::abs(xi - xj) > 180) continue;
            // Only one end may lie strictly above lat, so a vertex exactly at that height is not
            // counted twice. The test also rules out horizontal edges, which keeps the divisor
            // from being zero.
            if ((p[i].y > lat) != (p[j].y > lat) &&
                lon < (xj - xi) * (lat - p[i].y) / (p[j].y - p[i].y) + xi)
                in = !in;
        }
    }
    return in;
}

TEST(ShippedMaps, WorldFilesHoldTheirKinds) {
    micaps_map world = load("map1.bin");
    std::map<int, int> kinds = lines_per_kind(world);
    EXPECT_GT(kinds[MAPLINE_LAND], 10000);
    EXPECT_GT(kinds[MAPLINE_RIVER], 1000);
    EXPECT_GT(kinds[MAPLINE_NATION], 200);
    // The lookups above would insert missing kinds with a count of zero, but those would already
    // have failed. The size therefore shows that there is no fourth kind.
    EXPECT_EQ(kinds.size(), 3u);
    int antarctica = 0;
    for (const tag_mapline& l : world.raw_lines) {
        if (l.kind == MAPLINE_LAND) {
            EXPECT_TRUE(l.closed);
        }
        if (l.area == 7) {
            ++antarctica;
            EXPECT_GT(l.count, 500);
        }
    }
    // Area 7 must be a single outline, not several pieces cut apart.
    EXPECT_EQ(antarctica, 1);

    micaps_map borders = load("worldborder.bin");
    std::set<int> codes(country_codecs, country_codecs + MAP_WORLD_BORDER_COUNT), found;
    for (const tag_mapline& l : borders.raw_lines) {
        EXPECT_EQ(l.kind, MAPLINE_NATION);
        EXPECT_TRUE(codes.count(l.area)) << l.area;
        found.insert(l.area);
    }
    EXPECT_EQ(found.size(), 244u);  // all but the retired codes 530 and 736
    EXPECT_TRUE(found.count(156) && found.count(344) && found.count(10));
}

TEST(ShippedMaps, EveryCountryHasItsOutlineAndChinaItsProvinces) {
    char name[16];
    for (int row = 1; row < MAP_COUNTRY_COUNT; ++row) {
        int code = mMapCountries[row].code;
        // The name buffer is filled again for each file, so the messages after a load show the
        // file just read.
        micaps_map detail = load(map_file_name(3, code, name));
        EXPECT_GT(lines_per_kind(detail)[MAPLINE_NATION], 0) << name;
        // Code 10 is checked for its detail file only.
        if (code == 10) continue;
        micaps_map outline = load(map_file_name(2, code, name));
        std::map<int, int> kinds = lines_per_kind(outline);
        EXPECT_EQ(kinds.size(), 1u) << name;
        EXPECT_GT(kinds[MAPLINE_NATION], 0) << name;
    }
    micaps_map china = load("map3_156.bin");
    std::set<int> regions;
    for (const tag_mapline& l : china.raw_lines)
        if (l.kind == MAPLINE_PROVINCE) regions.insert(l.region);
    // With 34 distinct numbers, a smallest of 1 and a largest of 34, the regions run without a
    // gap.
    EXPECT_EQ(regions.size(), 34u);  // the 32 table provinces, Hong Kong and Macao
    EXPECT_EQ(*regions.begin(), 1);
    EXPECT_EQ(*regions.rbegin(), 34);
    EXPECT_GT(lines_per_kind(china)[MAPLINE_RIVER], 100);
    EXPECT_TRUE(inside(china, MAPLINE_PROVINCE, 1, 116.4f, 39.9f));     // Beijing
    EXPECT_TRUE(inside(china, MAPLINE_PROVINCE, 27, 121.47f, 31.23f));  // Shanghai
    EXPECT_TRUE(inside(china, MAPLINE_PROVINCE, 6, 112.55f, 37.87f));   // Taiyuan, Shanxi
    EXPECT_TRUE(inside(china, MAPLINE_PROVINCE, 9, 108.94f, 34.34f));   // Xi'an, Shaanxi
    // The whole country's outline covers every region of the table.
    for (const auto& p :
         {std::make_pair(121.5f, 25.0f), {114.17f, 22.3f}, {113.55f, 22.19f}, {116.4f, 39.9f}})
        EXPECT_TRUE(inside(china, MAPLINE_NATION, 0, p.first, p.second))
            << p.first << " " << p.second;
    micaps_map us = load("map3_840.bin");
    EXPECT_TRUE(inside(us, MAPLINE_PROVINCE, 5, -121.49f, 38.58f));  // Sacramento, California
}

TEST(ShippedMaps, CitiesLieInTheirCountries) {
    // Keeps each country's map after its first city, so the file is not read again for the others.
    std::map<int, micaps_map> outlines;
    char name[16];
    std::vector<std::string> outside;
    for (const tagMapCity& c : mMapCities) {
        if (!outlines.count(c.country))
            outlines[c.country] = load(map_file_name(3, c.country, name));
        const micaps_map& m = outlines[c.country];
        // Coastal cities may sit just off a simplified outline: try a small ring around them.
        bool ok = false;
        // k walks a 3 by 3 grid: k % 3 - 1 is the step in longitude and k / 3 - 1 the step in
        // latitude. For k = 5 these are 1 and 0, a point 0.15 degrees to the east. With d = 0 all
        // nine points are the city itself.
        for (float d : {0.0f, 0.15f})
            for (int k = 0; k < 9 && !ok; ++k)
                for (int kind : {MAPLINE_NATION, MAPLINE_PROVINCE})
                    ok = ok || inside(m, kind, -1, c.lon + d * float(k % 3 - 1),
                                      c.lat + d * float(k / 3 - 1));
        if (!ok) outside.push_back(c.name);
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(outside.empty()) << outside.size() << " cities outside, first " << outside.front();
}

#ifdef TALVIX_MAPCONVERT
TEST(ShippedMaps, ConverterRebuildsTheFilesByteForByte) {
    std::string dir = testing::TempDir() + "mapconvert_again";
    // The converter path is joined to its neighbours as a string literal, so the macro must expand
    // to a quoted string. The options limit the run to country 826 without borders, which covers
    // the three files compared below.
    std::string command = std::string("mkdir -p ") + dir + " && " TALVIX_MAPCONVERT " --out " +
                          dir + " --countries 826 --no-borders > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"map1.bin", "map2_826.bin", "map3_826.bin"}) {
        std::string again = bytes_of(dir + "/" + name);
        // Two missing files would both read as empty and compare equal, so this check has to come
        // with the next one.
        EXPECT_FALSE(again.empty()) << name;
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(again == bytes_of(resource(name))) << name;
    }
}
#endif

// Draws the drawn lines of a map, leaving out the edges along the seam.
void draw(QImage& image, const micaps_map& map, QColor colour, int kind, int skip_area = -1) {
    QPainter painter(&image);
    painter.setPen(QPen(colour, kind == MAPLINE_NATION ? 1.6 : 1.0));
    for (const tag_mapline& l : map.drawn_lines) {
        // Kind 0 stands for every kind, and the default skip_area of -1 matches no area that the
        // tests use.
        if ((kind && l.kind != kind) || l.area == skip_area || l.points.size() < 2) continue;
        // A closed line has one edge more than an open one, from the last point back to the first.
        // The modulo below wraps the index for it.
        size_t n = l.points.size(), edges = l.closed ? n : n - 1;
        QPolygonF run;
        for (size_t i = 0; i < edges; ++i) {
            // A seam edge ends the current run, and the next edge starts a new one at its own
            // first point. In a closed line of four points with edge 2 on the seam, the runs are
            // 0-1-2 and 3-0.
            if (is_seam_edge(l, i)) {
                if (run.size() > 1) painter.drawPolyline(run);
                run.clear();
                continue;
            }
            if (run.isEmpty()) run << QPointF(l.points[i].x, l.points[i].y);
            const tag_mappoint& next = l.points[(i + 1) % n];
            run << QPointF(next.x, next.y);
        }
        if (run.size() > 1) painter.drawPolyline(run);
    }
}

// Has to run before draw, which reads drawn_lines and takes their coordinates as pixels. The cut
// at the seam longitude comes first, while the lines are still in degrees. The picture test calls
// this twice on the same maps, once for each projection.
void prepare(micaps_map& map, int handle, float center_lon) {
    clip_map(map, map_seam_longitude(center_lon));
    proj_map(map, handle);
}

// Saves a picture into the test output folder; returns its path.
std::string save_picture(const QImage& image, const char* name) {
#ifdef TALVIX_TEST_OUTPUT_DIR
    QDir dir(QStringLiteral(TALVIX_TEST_OUTPUT_DIR));
#else
    QDir dir(QString::fromStdString(testing::TempDir()));
#endif
    dir.mkpath(QStringLiteral("."));
    QString path = dir.filePath(QString::fromLatin1(name));
    // An empty string tells the caller that saving failed.
    return image.save(path, "PNG") ? path.toStdString() : std::string();
}

// Compares red, green and blue only, since the mask drops alpha. The match is exact, which works
// because the painter draws without antialiasing by default and so leaves no blended shades.
int coloured_pixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST(ShippedMaps, PicturesOfChinaInLambertAndTheWorldFromTheNorthPole) {
    micaps_map world = load("map1.bin"), china = load("map3_156.bin");

    QImage lambert(1000, 800, QImage::Format_RGB32);
    lambert.fill(Qt::white);
    int h = GetMP(1, 500, 420, 110, 36, 0.16f);
    ASSERT_GE(h, 0);
    prepare(world, h, 110);
    prepare(china, h, 110);
    // Later layers cover earlier ones, so the black national outline goes last and stays whole
    // where it runs along a grey province line.
    draw(lambert, world, QColor(0, 90, 200), MAPLINE_LAND, 7);  // no Antarctica under Lambert
    draw(lambert, china, QColor(160, 160, 160), MAPLINE_PROVINCE);
    draw(lambert, china, QColor(80, 200, 230), MAPLINE_RIVER);
    draw(lambert, china, QColor(0, 0, 0), MAPLINE_NATION);
    // Beijing's province outline passes close to the city.
    float bx, by;
    ASSERT_EQ(project_world2image(h, bx, by, 1, 116.4f, 39.9f), 0);
    bool grey_near_beijing = false;
    for (int dy = -25; dy <= 25; ++dy)
        for (int dx = -25; dx <= 25; ++dx) {
            QColor c = lambert.pixelColor(int(bx) + dx, int(by) + dy);
            // The province pen, 160 in each channel, passes. The river pen fails with red 80, the
            // land pen and the black outline with red 0, and the white ground with red 255.
            grey_near_beijing |= c.red() > 100 && c.red() < 200 && c.red() == c.blue();
        }
    EXPECT_TRUE(grey_near_beijing);
    // The handle is given back before h is reused for the polar projection.
    ReleaseMP(h);
    std::string lambert_path = save_picture(lambert, "map_china_lambert.png");
    ASSERT_FALSE(lambert_path.empty());
    std::printf("wrote %s\n", lambert_path.c_str());

    QImage polar(900, 900, QImage::Format_RGB32);
    polar.fill(Qt::white);
    h = GetMP(3, 450, 450, 110, 70, 0.032f);
    ASSERT_GE(h, 0);
    micaps_map graticule;
    create_lonlat_lines(graticule, h, map_seam_longitude(110), 30, 15);
    // draw looks only at drawn_lines, so the grid is copied there. It needs no call to prepare,
    // because it was created with the handle and the seam already.
    graticule.drawn_lines = graticule.grid_lines;
    prepare(world, h, 110);
    prepare(china, h, 110);
    draw(polar, graticule, QColor(220, 220, 220), 0);
    draw(polar, world, QColor(0, 90, 200), MAPLINE_LAND);
    draw(polar, china, QColor(160, 160, 160), MAPLINE_PROVINCE);
    draw(polar, china, QColor(0, 0, 0), MAPLINE_NATION);
    ReleaseMP(h);
    std::string polar_path = save_picture(polar, "map_world_polar.png");
    ASSERT_FALSE(polar_path.empty());
    std::printf("wrote %s\n", polar_path.c_str());
    // Counted after the picture is saved, so a failed count still leaves the image to look at.
    EXPECT_GT(coloured_pixels(polar, qRgb(0, 90, 200)), 5000);
}

}  // namespace
