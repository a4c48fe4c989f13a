// Damaged files opened in the running window as File > Open does: each opens or is refused with
// a message, and none takes the window down, freezes it or makes its memory grow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTextCodec>

#include <shapefil.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"
#include "grib_damage_support.h"
#include "lband_text_support.h"
#include "layers/images/mGraphicLayerRadar.h"
#include "mgral/mgral.h"
#include "support/binary_writer.h"
#include "support/satellite_files.h"
#include "support/window_test_kit.h"

namespace {

const std::string kSurface = "/usr/share/doc/python-grib-doc/examples/regular_latlon_surface.grib2";

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = testing::TempDir() + own_file_name(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string shapefile_polygon(const std::string& name, const std::vector<double>& x,
                              const std::vector<double>& y);

class DamagedFiles : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(900, 600); }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        close_window();
    }
    void TearDown() override { gl_man.remove_all_layers(); }
    // Opens the file through the window, a frame drawn after; the messages in `said`.
    bool open(const std::string& path) {
        testing::internal::CaptureStderr();
        bool ok = window->openFile(QString::fromStdString(path));
        QApplication::processEvents();
        window->canvas()->grabFrameBuffer();
        said = testing::internal::GetCapturedStderr();
        return ok;
    }
    std::string said;
};

}  // namespace

// Four changed bytes in the length of section 4 made ecCodes free a buffer twice.
TEST_F(DamagedFiles, GribWithSectionsPastItsEndIsRefused) {
    std::string bytes = read_all(kSurface);
    if (bytes.size() != 1188) GTEST_SKIP() << "python-grib-doc is not installed";
    for (size_t at : {127u, 178u, 187u}) {
        std::string damaged = bytes;
        damaged.replace(at, 4,
                        at == 187 ? std::string(4, '\0') : std::string("\x7f\xff\xff\xff", 4));
        const std::string path = write_file("damaged_" + std::to_string(at) + ".grib2", damaged);
        EXPECT_FALSE(open(path)) << at;
        EXPECT_NE(
            said.find("read_grib_gribapi(): " + path + ": damaged GRIB file: message 1 at byte 0"),
            std::string::npos)
            << said;
        EXPECT_NE(said.find(path + ": not a readable GRIB file"), std::string::npos) << said;
        EXPECT_EQ(gl_man.layer_count(), 0);
    }
}

// A message naming a grid template ecCodes has no definition of (one changed byte) cannot be read
// by it and left memory behind in it: refused with the template's number before ecCodes sees it.
TEST_F(DamagedFiles, GribNamingATemplateEcCodesLacksIsRefusedByItsNumber) {
    std::string bytes = read_all(kSurface);
    if (bytes.size() != 1188) GTEST_SKIP() << "python-grib-doc is not installed";
    bytes[67] = 6;  // grid definition template 3.0 becomes 3.6
    const std::string path = write_file("template_3_6.grib2", bytes);
    EXPECT_FALSE(open(path));
    EXPECT_NE(said.find("read_grib_gribapi(): " + path +
                        ": message 1 at byte 0 names grid template 3.6, which "
                        "ecCodes cannot read"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("ECCODES ERROR"), std::string::npos) << said;
    EXPECT_EQ(window->statusMessage().toStdString(),
              "Cannot open " + own_file_name("template_3_6.grib2") +
                  ": message 1 at byte 0 names grid template 3.6, which ecCodes cannot read");
    EXPECT_EQ(gl_man.layer_count(), 0);
}

// A GRIB1 message without its end marker 7777, alone, cut by it, or after a good message; one
// whose length octets ff ff ff set the top bit (ecCodes kept 32 KB of such a message).
TEST_F(DamagedFiles, GribOneWithoutItsEndMarkerIsRefusedWithTheReason) {
    const std::string examples = "/usr/share/doc/python-grib-doc/examples/";
    const std::string surface = read_all(examples + "regular_latlon_surface.grib1").substr(0, 1100);
    const std::string pressure = read_all(examples + "spherical_pressure_level.grib1");
    if (surface.size() != 1100 || surface.compare(1096, 4, "7777") != 0)
        GTEST_SKIP() << "python-grib-doc is not installed";
    const std::string unmarked = surface.substr(0, 1096) + std::string(4, '\0');
    struct Case {
        std::string name, bytes, reason;
    } cases[] = {
        {"unmarked.grib1", unmarked, "message 1 at byte 0 does not end in 7777"},
        {"unmarked", surface.substr(0, 1096),
         "message 1 at byte 0 is cut short (1100 bytes declared, 1096 left)"},
        {"second_unmarked.grb", surface + unmarked, "message 2 at byte 1100 does not end in 7777"},
        {"first_unmarked.grb", unmarked + pressure, "message 1 at byte 0 does not end in 7777"},
        {"top_bit.grib1", surface.substr(0, 4) + "\xff\xff\xff" + surface.substr(7),
         "message 1 at byte 0 is cut short (16777215 bytes declared, 1100 left)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(open(write_file(c.name, c.bytes)));
        EXPECT_EQ(gl_man.layer_count(), 0);
        EXPECT_EQ(window->statusMessage().toStdString(),
                  "Cannot open " + own_file_name(c.name) + ": damaged GRIB file: " + c.reason)
            << said;
    }
}

// ecCodes' repacking with spatial differencing writes order 0: read like ecCodes reads it.
TEST_F(DamagedFiles, GribWithSpatialDifferencingOfOrderZeroOpens) {
    if (read_all(kSurface).empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    const std::string path = testing::TempDir() + own_file_name("order0.grib2");
    ASSERT_EQ(std::system(("grib_set -r -s packingType=grid_complex_spatial_differencing " +
                           kSurface + " " + path)
                              .c_str()),
              0);
    EXPECT_TRUE(open(path)) << said;
    EXPECT_EQ(said.find("FATAL"), std::string::npos) << said;
    EXPECT_EQ(gl_man.layer_count(), 1);
}

// A 179-byte constant field (no bits a value) on a 10000 x 10000 grid peaked at 2.3 GB through
// ecCodes; every GRIB reader now refuses a grid beyond 2^26 points before it reads the values.
TEST_F(DamagedFiles, ConstantGribFieldOnAHugeGridIsRefused) {
    const std::string path = testing::TempDir() + own_file_name("huge_constant.grib2");
    ASSERT_EQ(
        std::system(("grib_set -s Ni=10000,Nj=10000,iDirectionIncrementInDegrees=0.005,"
                     "jDirectionIncrementInDegrees=0.005,latitudeOfFirstGridPointInDegrees=60,"
                     "longitudeOfFirstGridPointInDegrees=70,latitudeOfLastGridPointInDegrees="
                     "10.005,longitudeOfLastGridPointInDegrees=119.995,numberOfDataPoints="
                     "100000000,numberOfValues=100000000 "
                     "/usr/share/eccodes/samples/GRIB2.tmpl " +
                     path)
                        .c_str()),
        0);
    EXPECT_FALSE(open(path));
    EXPECT_EQ(window->statusMessage().toStdString(),
              "Cannot open " + own_file_name("huge_constant.grib2") +
                  ": read_grib_gribapi: message 1: a grid of 100000000 points is too large");
    EXPECT_NE(said.find("read_grib2: field 1.1: a grid of 100000000 points is too large"),
              std::string::npos)
        << said;
    EXPECT_EQ(gl_man.layer_count(), 0);
}

// Four bytes 7f ff ff ff at offset 159 (section 5's width of the group references is 255 bits)
// made ecCodes assert in its bit reader; a session naming the file did it again at every restore.
TEST_F(DamagedFiles, GroupReferencesOf255BitsAreRefusedWithTheReason) {
    std::string message =
        gfs_message("grid_complex_spatial_differencing", testing::TempDir() + own_file_name("gfs"));
    if (message.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    message.replace(159, 4, "\x7f\xff\xff\xff", 4);
    const std::string path = write_file("gfs_159.grib2", message);
    EXPECT_FALSE(open(path)) << said;
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_EQ(window->statusMessage().toStdString(),
              "Cannot open " + own_file_name("gfs_159.grib2") +
                  ": read_grib_gribapi: damaged GRIB field at byte 0: it packs its group "
                  "references in 255 bits")
        << said;
}

// Damaged versions of each packing through the shown window (the thousand of each kind go
// through the same open path without a window in damaged_grib_packing_test).
TEST_F(DamagedFiles, DamagedVersionsOfEachPackingLeaveTheWindowStanding) {
    for (const char* packing : kGribPackings) {
        SCOPED_TRACE(packing);
        const std::string message = gfs_message(packing, testing::TempDir() + own_file_name("gfs"));
        if (message.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
        std::mt19937 random(85);
        const std::string name = std::string("damaged_") + packing + ".grib2";
        for (int i = 0; i < 30; ++i) {
            const bool opened = open(write_file(name, damaged_packing(message, random)));
            const std::string status = window->statusMessage().toStdString();
            EXPECT_EQ(status.rfind(opened ? own_file_name("damaged_") : "Cannot open ", 0), 0u)
                << status;
            EXPECT_EQ(gl_man.layer_count(), opened ? 1 : 0);
            gl_man.remove_all_layers();
        }
    }
}

// A good file followed by zeros up to 2 GiB (an unfinished, pre-allocated download) froze the
// window for seconds to minutes: ecCodes scanned the zeros a byte at a time, the text readers
// read them whole, the fall-back chain read the file in each reader. Each is opened or refused,
// an L-band file too with its reader's reason, not the dispatcher's "not a micaps data file".
TEST_F(DamagedFiles, GoodHeadsFollowedByTwoGigabytesOfZeros) {
    const std::string fixtures = std::string(TALVIX_FIXTURE_DIR) + "/micaps/";
    const std::string examples = "/usr/share/doc/python-grib-doc/examples/";
    struct Case {
        std::string name, head;
        bool opens;
        std::string reason;
    };
    const std::string too_large =
        ": the file is too large: 2147483648 bytes, more than any MICAPS file holds";
    const std::string kml =
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><LineString><coordinates>"
        "110,30 112,31 114,30</coordinates></LineString></Placemark></kml>\n";
    // No real type-13 image is at hand: a 3 x 2 image as the type-13 reader tests write it.
    const std::string type13 = "diamond 13 cloud 15 3 12 8 3 2 100 40 1 0.5 1 abc  110 30\n123456";
    const std::string synop =
        "001\nSMCI01 BABJ 051200\nAAXX 05121\n"
        "54511 32965 72405 10123 21045 40123 52015 60012 71022 83830=\n\n";
    const Case cases[] = {
        {"surface.grib2", read_all(examples + "regular_latlon_surface.grib2"), true, ""},
        {"surface.grib1", read_all(examples + "regular_latlon_surface.grib1"), true, ""},
        {"line.kml", kml, true, ""},
        {"lband", lband_text(), false, too_large},
        {"15031214.000", read_all(fixtures + "type1/15031214.000"), false, too_large},
        {"15021208.000", read_all(fixtures + "type4/15021208.000"), false, too_large},
        {"14110508.000", read_all(fixtures + "type14/14110508.000"), false, too_large},
        {"15031208.000", type13, false, too_large},
        {"09010512.syn", synop, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.head.empty());
        const std::string path = write_file(c.name, c.head);
        ASSERT_EQ(truncate(path.c_str(), 2LL << 30), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(open(path), c.opens) << said;
        std::printf(
            "%s: %.2f s\n", c.name.c_str(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ(gl_man.layer_count(), c.opens ? 1 : 0);
        const std::string status = window->statusMessage().toStdString();
        if (!c.opens) {
            EXPECT_EQ(status, "Cannot open " + own_file_name(c.name) + c.reason);
        }
        unlink(path.c_str());
        gl_man.remove_all_layers();
    }
}

// Files read only in part opened with "opened, 1 layer" and the loss said only on the standard
// error stream: the status line says what was left out, and nothing left is refused. (The wind
// profile and L-band texts are written here: no real file of those kinds is at hand.)
TEST_F(DamagedFiles, PartialReadsSayWhatWasLeftOut) {
    const std::string fixtures = std::string(TALVIX_FIXTURE_DIR) + "/micaps/";
    const std::string stations = read_all(fixtures + "type3/15012108.000");
    ASSERT_FALSE(stations.empty());
    const std::string half = write_file("15012108.000", stations.substr(0, stations.size() / 2));
    EXPECT_TRUE(open(half)) << said;
    const std::string status = window->statusMessage().toStdString();
    EXPECT_NE(status.find(", 1 layer; 143 of 303 stations: the file ends at line 154"),
              std::string::npos)
        << status;
    gl_man.remove_all_layers();

    // A list of four folders cut within its fourth entry.
    std::string list = "diamond 10 4\n";
    for (const char* name : {"a", "b", "c", "d"}) {
        const std::string folder = testing::TempDir() + own_file_name(name);
        mkdir(folder.c_str(), 0755);
        std::ofstream(folder + "/15012108.000", std::ios::binary) << stations;
        list += folder + " *.000 3\n";
    }
    EXPECT_TRUE(open(write_file("list.txt", list.substr(0, list.size() * 77 / 100)))) << said;
    EXPECT_NE(
        window->statusMessage().toStdString().find("; 3 of 4 entries: the file ends at line 5"),
        std::string::npos)
        << window->statusMessage().toStdString();
    gl_man.remove_all_layers();

    // A wind profile cut before its end mark.
    const std::string profile =
        "WNDROBS 01.20\r\n54511 116.47 39.80 31.3 LC 20140801120000\r\nROBS\r\n"
        "00150 123.5 004.2 -00.30 100 080 1.25E-14\r\n00270 000.0 ///// 000.00 100 /// -\r\n";
    EXPECT_TRUE(open(write_file("profile.txt", profile))) << said;
    EXPECT_NE(window->statusMessage().toStdString().find(
                  ", 1 layer; 2 heights: the file ends at line 5 before its end mark NNNN"),
              std::string::npos)
        << window->statusMessage().toStdString();
    gl_man.remove_all_layers();
    EXPECT_FALSE(open(write_file("no_heights.txt", profile.substr(0, profile.find("00150")))));
    EXPECT_EQ(
        window->statusMessage().toStdString(),
        "Cannot open " + own_file_name("no_heights.txt") + ": no heights: the file ends at line 3");
    // L-band soundings cut within their third block.
    const std::string lband = lband_text() + lband_text().substr(0, 60);
    EXPECT_TRUE(open(write_file("lband", lband))) << said;
    EXPECT_NE(window->statusMessage().toStdString().find(
                  ", 1 layer; 1 soundings: the file ends within a block"),
              std::string::npos)
        << window->statusMessage().toStdString();
    gl_man.remove_all_layers();

    EXPECT_FALSE(open(write_file("empty_list.txt", "diamond 10 4\n")));
    EXPECT_EQ(window->statusMessage().toStdString(),
              "Cannot open " + own_file_name("empty_list.txt") +
                  ": none of its 4 entries: the file ends at line 1");
}

// A chart whose month reads -1e30 was refused with no reason at all.
TEST_F(DamagedFiles, ChartWithAnImpossibleMonthIsRefusedWithTheReason) {
    std::string chart = read_all(std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/14110508.000");
    const size_t line = chart.find('\n');
    ASSERT_NE(line, std::string::npos);
    const size_t month = chart.find_first_not_of(" \t\r\n", chart.find_first_of(" \t", line + 2));
    chart.replace(month, chart.find_first_of(" \t", month) - month, "-1e30");
    EXPECT_FALSE(open(write_file("m14__num6.024", chart)));
    EXPECT_EQ(window->statusMessage().toStdString(),
              "Cannot open " + own_file_name("m14__num6.024") +
                  ": short header, line 2: not an integer: \"-1e30\"");
    EXPECT_EQ(gl_man.layer_count(), 0);
}

// One longitude of 1e30 froze the window while the polygon was filled.
TEST_F(DamagedFiles, PolygonWithALongitudeOf1e30OpensWithoutIt) {
    switch_view(window, "2D Plane");
    const std::string shp =
        shapefile_polygon("far", {110, 112, 1e30, 110, 110}, {30, 30, 30, 32, 30});
    EXPECT_TRUE(open(shp)) << said;
    EXPECT_NE(window->statusMessage().toStdString().find(
                  ", 1 layer; 1 points with impossible coordinates left out (beyond -360..360 E, "
                  "-90..90 N)"),
              std::string::npos)
        << window->statusMessage().toStdString();
    const std::string kml = write_file(
        "far.kml",
        "<kml "
        "xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><Polygon><outerBoundaryIs><LinearRing>"
        "<coordinates>110,30,0 112,30,0 1e30,32,0 110,32,0 110,30,0</coordinates></LinearRing>"
        "</outerBoundaryIs></Polygon></Placemark></kml>");
    for (const char* view : {"2D Plane", "3D Cube", "3D Sphere"}) {
        switch_view(window, view);
        EXPECT_TRUE(open(kml)) << said;
        EXPECT_NE(said.find("read_googlekml(): " + kml + ": 1 points with impossible coordinates"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(gl_man.layer_count(), 4);
    switch_view(window, "2D Plane");
}

// An east edge of 8.5e6 degrees grew the window by gigabytes; the mosaic is refused.
TEST_F(DamagedFiles, RadarMosaicWithAnEastEdgeOffTheEarthIsRefused) {
    BinaryWriter w;
    w.fill(256);
    w.put_i16(176, 19532)
        .put_f32(180, 20.f)
        .put_f32(184, 100.f)
        .put_f32(188, 40.f)
        .put_f32(192, 8.5e6f);
    w.put_i32(204, 2).put_i32(208, 3).put_f32(220, -32.f).put_i32(224, 12).put_i16(230, 1);
    for (int v : {1, 2, 3, 4, 5, 6}) w.i16(v);
    const std::string path = w.save();
    EXPECT_FALSE(open(path));
    EXPECT_NE(
        said.find(
            "read_radarmosaic(): the mosaic's edges 100..8.5e+06 E, 20..40 N lie off the earth."),
        std::string::npos)
        << said;
    EXPECT_EQ(gl_man.layer_count(), 0);
}

// A 269-byte mosaic of 10,354,690 rows x 3 columns built a picture and texture of all its
// cells in every view (1 GB, seconds a view); a run file wider than runs reach filled 33 Mi cells.
TEST_F(DamagedFiles, RadarMosaicsOfMillionsOfRowsOrColumns) {
    auto mosaic = [](bool runs, int rows, int columns) {
        BinaryWriter w;
        w.fill(256);
        w.put_i16(176, 19532).put_f32(180, 20.f).put_f32(184, 100.f).put_f32(188, 40.f);
        w.put_f32(192, 130.f).put_i32(204, rows).put_i32(208, columns).put_f32(220, -32.f);
        w.put_i32(224, 12).put_i16(230, 1).put_i16(232, runs ? 1 : 0).put_i16(242, 150);
        for (int v : {0, 1, 1, 80, -1, 0}) w.i16(v);
        return w.save();
    };
    ASSERT_TRUE(open(mosaic(false, 10354690, 3))) << said;
    ASSERT_EQ(gl_man.layer_count(), 1);
    const auto* radar = dynamic_cast<mGraphicLayerRadar*>(gl_man.graphics_layers[0].layer);
    ASSERT_TRUE(radar && radar->image());
    EXPECT_EQ(radar->image()->width, 3);
    EXPECT_EQ(radar->image()->height, std::min(10354690, mgral::getMaxTextureSize()));
    gl_man.remove_all_layers();

    EXPECT_FALSE(open(mosaic(true, 2, 16646147)));
    EXPECT_NE(said.find("read_radarmosaic(): a raster of 2 x 16646147 cells is beyond what runs "
                        "reach (32768 rows, 65534 columns)."),
              std::string::npos)
        << said;
    // The status line gives the radar reader's reason, not what the readers tried before it said.
    const std::string status = window->statusMessage().toStdString();
    const std::string reason =
        ": a raster of 2 x 16646147 cells is beyond what runs reach (32768 "
        "rows, 65534 columns).";
    EXPECT_TRUE(status.size() > reason.size() &&
                status.compare(status.size() - reason.size(), reason.size(), reason) == 0)
        << status;
    EXPECT_EQ(gl_man.layer_count(), 0);
}

// Mosaics cut by a few bytes, between equal edges, or whose data length says 2e9 bytes opened
// with "opened, 1 layer" alone. (Written here: no real mosaic file is at hand.)
TEST_F(DamagedFiles, RadarMosaicsReadInPartSayWhatWasLeftOut) {
    const std::vector<int> cells = {1, 20, 40, 60, 80, 100, 120, 140, 2, 3, 4, 5};
    const BinaryWriter whole = radar_file(false, 3, 4, 1, cells);
    BinaryWriter flat = whole;
    flat.put_f32(188, 20.f);  // the north edge on the south edge
    const BinaryWriter runs = radar_file(true, 3, 4, 1, {1, 0, 4, 10, 20, 30, 40, -1, 0, 0});
    struct Case {
        std::string path;
        bool opens;
        std::string said;  // after ", 1 layer; " or ": "
    } cases[] = {
        {whole.save(whole.size() - 1), true, "11 of 12 cells: the file ends at byte 279"},
        {whole.save(whole.size() - 2), true, "11 of 12 cells: the file ends at byte 278"},
        {whole.save(whole.size() - 3), true, "10 of 12 cells: the file ends at byte 277"},
        {radar_file(false, 3, 4, 1, cells, 2000000000).save(), true,
         "its data length is 2000000000 bytes, not the 24 of its 3 x 4 cells"},
        {runs.save(runs.size() - 2), true,
         "1 runs read: the file ends within the header of run 2 at byte 274"},
        {flat.save(), false, "the mosaic's edges 100..130 E, 20..20 N enclose no area."},
        {whole.save(256), false, "none of its 12 cells: the file ends at byte 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(open(c.path), c.opens) << said;
        EXPECT_EQ(gl_man.layer_count(), c.opens ? 1 : 0);
        const std::string status = window->statusMessage().toStdString();
        const std::string name = c.path.substr(c.path.rfind('/') + 1);
        EXPECT_EQ(status, c.opens ? name + ": opened, 1 layer; " + c.said
                                  : "Cannot open " + name + ": " + c.said);
        gl_man.remove_all_layers();
        unlink(c.path.c_str());
    }
}

// A chart cut to 77 bytes opened as an empty chart, which a save would then have written over
// the file: it is refused, and the file stays as it was.
TEST_F(DamagedFiles, ChartCutShortIsRefusedAndKept) {
    const std::string whole =
        read_all(std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/rr041508.024");
    ASSERT_GT(whole.size(), 77u);
    const std::string path = write_file("rr041508.024", whole.substr(0, 77));
    EXPECT_FALSE(open(path));
    EXPECT_NE(
        said.find("read_datatype14(): " + path + ": the file ends before its sections: cut short"),
        std::string::npos)
        << said;
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_EQ(read_all(path), whole.substr(0, 77));
}

// A NetCDF file cut short opened with its missing values as zeros.
TEST_F(DamagedFiles, NetcdfCutShortIsRefused) {
    const std::string cdl =
        write_file("grid.cdl",
                   "netcdf grid {\ndimensions: lat = 3 ; lon = 4 ;\n"
                   "variables: float lat(lat) ; lat:units = \"degrees_north\" ;\n"
                   "float lon(lon) ; lon:units = \"degrees_east\" ;\n"
                   "float t(lat, lon) ;\n"
                   "data: lat = 10, 20, 30 ; lon = 100, 110, 120, 130 ;\n"
                   "t = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 ;\n}\n");
    const std::string whole = testing::TempDir() + own_file_name("grid.nc");
    ASSERT_EQ(std::system(("ncgen -o '" + whole + "' '" + cdl + "'").c_str()), 0);
    const std::string bytes = read_all(whole);
    const std::string path = write_file("cut.nc", bytes.substr(0, bytes.size() - 24));
    EXPECT_FALSE(open(path));
    EXPECT_NE(said.find("read_netcdf(): " + path + " is cut short"), std::string::npos) << said;
    EXPECT_EQ(gl_man.layer_count(), 0);
}

// Track and list files whose header ends early or holds a number no int holds were refused
// with "Cannot open F" and no reason.
TEST_F(DamagedFiles, ShortHeadersAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"cut.000", "diamond 7 tr", "short header, line 1: unexpected end of file"},
        {"track.000", "diamond 7 track\nRAMMASUN 1409 9 1e30\n",
         "short header, line 2: not an integer: \"1e30\""},
        {"list.000", "diamond 10 -99999999999\n/data/a *.000 1\n",
         "short header, line 1: not an integer: \"-99999999999\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(open(write_file(c.name, c.text)));
        EXPECT_EQ(gl_man.layer_count(), 0);
        const std::string status = window->statusMessage().toStdString();
        EXPECT_EQ(status, std::string("Cannot open ") + own_file_name(c.name) + ": " + c.reason);
    }
}

// The HDF4 library crashed inside SDstart on this file (vgroup headers that run past their
// records; the guard's child died): it is refused with its reason before the library sees it.
TEST_F(DamagedFiles, HdfThatCrashedTheLibraryIsRefusedWithItsReason) {
    const std::string path = write_file(
        "crash.hdf",
        read_all(std::string(TALVIX_SOURCE_DIR) + "/tests/data/fixtures/hdf4_sdstart_crash.hdf"));
    EXPECT_FALSE(open(path));
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_EQ(window->statusMessage().toStdString(),
              "Cannot open " + own_file_name("crash.hdf") +
                  ": damaged HDF4 file: element (tag 1962, ref 24) lies outside the file");
    EXPECT_EQ(said.find("crashed"), std::string::npos) << said;
}

// A file name that is not valid UTF-8 (GBK bytes) got "no such file" though the file exists:
// the window finds it by its bytes.
TEST_F(DamagedFiles, FileNameThatIsNotUtf8Opens) {
    const std::string bytes =
        read_all(std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000");
    ASSERT_FALSE(bytes.empty());
    const std::string path = testing::TempDir() + own_file_name("\xb8\xdf\xb6\xc8.000");
    std::ofstream(path, std::ios::binary) << bytes;
    // Under a UTF-8 locale the name decodes to replacement characters, which encode to other bytes.
    QTextCodec* locale = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    const QString shown = QFile::decodeName(path.c_str());
    ASSERT_NE(QFile::encodeName(shown).toStdString(), path);
    const bool opened = open(shown.toStdString());
    QTextCodec::setCodecForLocale(locale);
    EXPECT_TRUE(opened) << said;
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_filename(0), path);
}

namespace {

std::string shapefile_polygon(const std::string& name, const std::vector<double>& x,
                              const std::vector<double>& y) {
    const std::string base = testing::TempDir() + own_file_name(name);
    SHPHandle h = SHPCreate(base.c_str(), SHPT_POLYGON);
    SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, int(x.size()), x.data(), y.data(), nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    SHPClose(h);
    return base + ".shp";
}

}  // namespace
