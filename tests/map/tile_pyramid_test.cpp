// The shipped tile pyramids the build makes from Debian's Earth image and
// elevation tiles: every tile, its edges, and samples against the sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <QImage>

#include "map/core/micaps_satellite_image.h"
#include "map/core/micaps_terrain_map.h"
#include "map/tiles/mMapTileSystem.h"
#include "util/mResource.h"

namespace {

// SetUp loads this picture and skips each test of the fixture when it can't be read.
const char* kEarth = "/usr/share/xplanet/images/earth.jpg";
const char* kSrtm = "/usr/share/marble/data/maps/earth/srtm2/0/000000";

// Gives the path found for a bundle-relative name such as "GTOPO30/121.bin", or an empty string
// when the lookup fails. The sweep over all tiles asserts that the path isn't empty; the other
// callers pass it straight on to a reader.
std::string resourceFile(const std::string& name) {
    char path[260];
    return absoluteBundleResourcePath(name.c_str(), nullptr, path) ? std::string(path)
                                                                   : std::string();
}

// A file that can't be opened reads as an empty string, so two missing files compare equal. A
// caller that compares files must also check that the bytes aren't empty.
std::string bytesOf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Metres of the Marble source cell holding a point, as the test reads it.
struct Source {
    // The two pictures lie side by side, 675 columns each, and together make 1350 columns round
    // the globe. Both are loaded again for each Source constructed.
    QImage west{QString::fromLatin1(kSrtm) + "/000000_000000.png"};
    QImage east{QString::fromLatin1(kSrtm) + "/000000_000001.png"};
    int cell(int x, int y) const {
        // Takes x from 0 to 1349 and y from 0 to 674. Column 675 is column 0 of the eastern
        // picture.
        const QRgb c = (x < 675 ? west : east).pixel(x % 675, y);
        // The height is a 16-bit two's complement number with its high byte in green and its low
        // byte in blue. Green 254 and blue 112 make 65136, which is above 32767 and so becomes
        // -400 m.
        const int v = (qGreen(c) << 8) | qBlue(c);
        return v >= 32768 ? v - 65536 : v;
    }
    // Lowest and highest of the four cells around a point.
    void around(float lon, float lat, int* lo, int* hi) const {
        // Cell centres lie half a cell in from the cell edges, hence the -0.5. Longitude 90 gives
        // 1012.5 - 0.5 = 1012, so columns 1012 and 1013 surround it; latitude 33 gives 213.25, so
        // rows 213 and 214, counted from the north.
        const double fx = (lon + 180) * 1350 / 360.0 - 0.5, fy = (90 - lat) * 675 / 180.0 - 0.5;
        *lo = INT_MAX;
        *hi = INT_MIN;
        for (int k = 0; k < 4; ++k) {
            // The low bit of k steps one column east and the high bit one row south, which visits
            // the 2 x 2 block once.
            const int v = cell(int(std::floor(fx)) + (k & 1), int(std::floor(fy)) + (k >> 1));
            *lo = std::min(*lo, v);
            *hi = std::max(*hi, v);
        }
    }
};

// Height of the level-2 GTOPO30 tile at a point.
float shippedHeight(float lon, float lat, float* nodata) {
    // The tile system serves only to turn the point into a level-2 key. If the tile can't be read
    // the result is NAN and nodata stays as it was; NAN fails every comparison the tests make with
    // it.
    mMapTileSystem t(1);
    micaps_terrain_map m;
    if (read_terrain_bin(
            resourceFile("GTOPO30/" + t.GetTileKeyByLatLong(lon, lat, 2) + ".bin").c_str(), m) != 0)
        return NAN;
    *nodata = m.NODATA_value;
    // Takes the cell holding the point, without interpolation. Longitude 86.9 in the tile starting
    // at 45 is 41.9 / 0.17578, so column 238. The min keeps a point on the east or north edge
    // inside the array.
    const int j = std::min(int((lon - m.xllcorner) / m.cellsize), m.ncols - 1);
    // Rows count up from the southern corner, the reverse of the image tiles and of Source.
    const int i = std::min(int((lat - m.yllcorner) / m.cellsize), m.nrows - 1);
    return m.data[size_t(i) * m.ncols + j];
}

class TilePyramid : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests may take the source
        // pictures as loaded.
        if (QImage(kEarth).isNull() || Source().west.isNull())
            GTEST_SKIP() << "xplanet-images or marble-qt-data missing";
    }
};

TEST_F(TilePyramid, EveryTileReadsBackWithTheEdgesOfItsKey) {
    int tiles = 0;
    // Resource 1 is the elevation set and 2 the image set. Level L has 2 << L columns and 1 << L
    // rows, so levels 0 to 2 hold 2 + 8 + 32 = 42 tiles.
    for (int resource : {1, 2}) {
        mMapTileSystem t(resource);
        for (int L = 0; L <= 2; ++L)
            for (int ty = 0; ty < (1 << L); ++ty)
                for (int tx = 0; tx < (2 << L); ++tx) {
                    const std::string key = t.GetTileKeyByTileXY(tx, ty, L);
                    const std::string path = resourceFile(t.GetTileName() + "/" + key + ".bin");
                    ASSERT_FALSE(path.empty()) << key;
                    float west = 0, north = 0;
                    // Corner 1 is the north-west one, which is also the origin the image file
                    // stores.
                    t.GetTileLatLongByKey(key, west, north, 1);
                    // From pole to pole there are 256 << L cells: 0.703125 degrees at level 0 and
                    // 0.17578125 at level 2.
                    const float cell = 180.0f / (256 << L);
                    if (resource == 2) {
                        micaps_satellite_image img;
                        ASSERT_EQ(read_satellite_image_bin(path.c_str(), img), 0) << path;
                        EXPECT_EQ(img.width, 256);
                        EXPECT_EQ(img.height, 256);
                        EXPECT_FLOAT_EQ(img.west, west);
                        EXPECT_FLOAT_EQ(img.north, north);
                        EXPECT_FLOAT_EQ(img.cellsize, cell);
                        // No pixel is taken for transparent.
                        int keyed = 0;
                        // A pixel counts as keyed when all three of its channels equal the single
                        // key byte, so only a grey of exactly that value could be lost.
                        for (int p = 0; p < 256 * 256; ++p)
                            keyed += img.pixels[3 * p] == img.key &&
                                     img.pixels[3 * p + 1] == img.key &&
                                     img.pixels[3 * p + 2] == img.key;
                        EXPECT_EQ(keyed, 0) << key;
                    } else {
                        micaps_terrain_map m;
                        ASSERT_EQ(read_terrain_bin(path.c_str(), m), 0) << path;
                        EXPECT_EQ(m.ncols, 256);
                        EXPECT_EQ(m.nrows, 256);
                        EXPECT_FLOAT_EQ(m.xllcorner, west);
                        // Terrain files store the south-west corner, so the tile height comes off
                        // the northern edge. At level 0 that is 90 - 256 * 0.703125 = -90.
                        EXPECT_FLOAT_EQ(m.yllcorner, north - 256 * cell);
                        EXPECT_FLOAT_EQ(m.cellsize, cell);
                    }
                    ++tiles;
                }
    }
    EXPECT_EQ(tiles, 84);  // 42 a set
}

TEST_F(TilePyramid, ImagePixelsAreTheEarthImageAndItsMeans) {
    const QImage earth = QImage(kEarth).convertToFormat(QImage::Format_RGB32);
    // Level 2 is 8 x 4 tiles of 256 pixels, exactly this size, so its tiles can be compared with
    // the picture pixel for pixel. Another size would break the offsets below.
    ASSERT_EQ(earth.size(), QSize(2048, 1024));
    mMapTileSystem t(2);
    micaps_satellite_image fine, coarse;
    // Level 2 tile (5, 1): earth pixels from (1280, 256) on, rows from the north.
    ASSERT_EQ(
        read_satellite_image_bin(
            resourceFile("BlueMarble/" + t.GetTileKeyByTileXY(5, 1, 2) + ".bin").c_str(), fine),
        0);
    // The first and last rows and columns are among the samples, so a shift by one pixel or a
    // flipped tile shows up.
    for (int y : {0, 17, 128, 255})
        for (int x : {0, 99, 255}) {
            const QRgb c = earth.pixel(1280 + x, 256 + y);
            const unsigned char* p = fine.pixels + 3 * (y * 256 + x);
            EXPECT_EQ(p[0], qRed(c));
            EXPECT_EQ(p[1], qGreen(c));
            EXPECT_EQ(p[2], qBlue(c));
        }
    // Level 1 tile (2, 0) pixel (x, y): the mean of earth pixels (1024 + 2x, 2y) to (1025 + 2x, 2y
    // + 1).
    ASSERT_EQ(
        read_satellite_image_bin(
            resourceFile("BlueMarble/" + t.GetTileKeyByTileXY(2, 0, 1) + ".bin").c_str(), coarse),
        0);
    for (int y : {3, 200})
        for (int x : {5, 250}) {
            int r = 0;
            for (int k = 0; k < 4; ++k)
                r += qRed(earth.pixel(1024 + 2 * x + (k & 1), 2 * y + (k >> 1)));
            // The margin of 1 admits either way of rounding the mean. Pixel (5, 3), for instance,
            // averages earth columns 1034 and 1035 in rows 6 and 7.
            EXPECT_NEAR(coarse.pixels[3 * (y * 256 + x)], r / 4.0, 1.0);
        }
}

TEST_F(TilePyramid, HeightsFollowTheMarbleElevation) {
    const Source src;
    float nodata = 0;
    struct Place {
        const char* name;
        float lon, lat;
    } places[] = {{"Himalaya", 86.9f, 28.0f},
                  {"Dead Sea", 35.6f, 31.47f},
                  {"Tibet", 90.0f, 33.0f},
                  {"Alps", 7.8f, 46.0f}};
    for (const Place& p : places) {
        int lo = 0, hi = 0;
        src.around(p.lon, p.lat, &lo, &hi);
        const float h = shippedHeight(p.lon, p.lat, &nodata);
        // Any value interpolated between the four cells stays within their range; the extra metre
        // allows for rounding.
        EXPECT_GE(h, lo - 1) << p.name;
        EXPECT_LE(h, hi + 1) << p.name;
    }
    // Fixed bounds, independent of Source: a decoding mistake shared by the converter and the test
    // would pass the loop above but not these.
    EXPECT_GT(shippedHeight(86.9f, 28.0f, &nodata), 5000);
    EXPECT_LT(shippedHeight(35.6f, 31.47f, &nodata), 0);
    EXPECT_EQ(shippedHeight(-150.0f, 0.5f, &nodata), nodata);  // the Pacific
    EXPECT_EQ(shippedHeight(0.0f, -80.0f, &nodata), nodata);   // Antarctica: not in the source
}

TEST_F(TilePyramid, ConverterIsReproducible) {
    char exe[PATH_MAX];
    // readlink doesn't terminate the string, so one byte is kept back for the zero written below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    // The converter is looked for in the directory of the running test binary, whatever the
    // working directory is.
    const std::string dir = std::string(exe).substr(0, std::string(exe).rfind('/'));
    const std::string out = testing::TempDir() + "tiles_again";
    ASSERT_EQ(std::system(("mkdir -p '" + out + "' && '" + dir + "/talvix_tileconvert' --out '" +
                           out + "' > /dev/null")
                              .c_str()),
              0);
    mMapTileSystem t(2);
    // One tile per level from each set. Keys depend only on column, row and level, so one tile
    // system names the files of both.
    for (const char* set : {"BlueMarble", "GTOPO30"})
        for (const std::string& key : {t.GetTileKeyByTileXY(0, 0, 0), t.GetTileKeyByTileXY(3, 1, 1),
                                       t.GetTileKeyByTileXY(6, 2, 2)}) {
            const std::string name = std::string(set) + "/" + key + ".bin";
            EXPECT_EQ(bytesOf(out + "/" + name), bytesOf(resourceFile(name))) << name;
            EXPECT_FALSE(bytesOf(out + "/" + name).empty()) << name;
        }
}

}  // namespace
