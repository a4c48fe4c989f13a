// Every row of the layer-kind table, walked in the running window: a file of the kind opened
// through File > Open, the session written and read back, and the options dialog made.
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/MainWindow.h"
#include "app/layerKinds.h"
#include "app/sessionLayers.h"
#include "app/settingsFile.h"
#include "awx_file_support.h"
#include "data/UniversalModel.h"
#include "data/micaps_datatype5.h"
#include "data/rainbow_convert.h"
#include "data/rainbow_files.h"
#include "app/layerKindRows.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layerTypes.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicLayer.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "layers/model/mGraphicLayerModelBase.h"
#include "sounding/SoundingWindow.h"
#include "sounding/SoundingsDisplayWidget.h"
#include "sounding/tlogpCanvases.h"
#include "sounding/mGraphicTlogp.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "support/satellite_files.h"
#include "support/ncarg_sounding.h"
#include "support/window_test_kit.h"

namespace {

// The trailing slash matters, because the walk appends relative names such as "type4/15021208.000"
// directly.
const std::string kFixtures = std::string(TALVIX_FIXTURE_DIR) + "/micaps/";
// The absolute paths below belong to packages that may not be installed. Each is tested with
// access() before use, and an unreadable one becomes an empty path, which the walk takes as a
// reason to skip the row.
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";
const char* const kGrads = "/usr/share/doc/grads/examples/model.ctl";
const char* const kHdf4 = "/usr/share/ncarg/data/hdf/MOD04_L2.A2001066.0000.004.2003078090622.he2";
const char* const kStates = "/usr/share/ncarg/data/shp/states.shp";

// The static is initialised once per process, so the folder is emptied on the first call only.
// Later calls return the same path and leave in place what earlier helpers wrote there.
std::string dir() {
    static const std::string d = [] {
        const std::string path = testing::TempDir() + own_file_name("kinds") + "/";
        std::system(("rm -rf '" + path + "' && mkdir -p '" + path + "'").c_str());
        return path;
    }();
    return d;
}

// An existing file of the same name is replaced. RestoreRefusesWhatOpeningRefuses depends on this:
// it rewrites typhoon.000 under the very path that its session text already holds.
std::string put(const std::string& name, const std::string& bytes) {
    const std::string path = dir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A copy under a name of our own (the suffix selects the kind); empty when the file is missing.
std::string copy_of(const char* from, const std::string& name) {
    if (access(from, R_OK) != 0) return std::string();
    std::ifstream in(from, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return put(name, s.str());
}

// The second line ends in 2 for the two position rows below it. RestoreRefusesWhatOpeningRefuses
// later writes the same file with 0 there and no rows, to get a track that must be refused.
std::string typhoon() {
    return put("typhoon.000",
               "diamond 7 typhoon\nNEPARTAK 1601 1 2\n"
               "16 7 5 8 0 138.0 14.0 990 18 300 100 0 0\n"
               "16 7 5 8 24 134.0 17.0 990 33 0 0 0 0\n");
}

std::string soundings() {
    // A sounding that cannot be had and a failed write both give an empty path, so the walk skips
    // the row in either case, while the session test, which needs soundings, asserts that the path
    // is not empty.
    tag_micaps_data5 s;
    if (!ncarg_test_sounding(s, true, true)) return std::string();
    const std::string path = dir() + "soundings.000";
    return write_datatype5(path.c_str(), s) == 0 ? path : std::string();
}

// The grid is copied into a folder of its own so that the list has just this one file to find.
// What opens is the grid itself, hence code 4 in the walk's row for 10.
std::string list_of_grid() {
    const std::string folder = dir() + "listed/";
    std::system(
        ("mkdir -p '" + folder + "' && cp '" + kFixtures + "type4/15021208.000' '" + folder + "'")
            .c_str());
    return put("list.000", "diamond 10 1\n" + folder + " .000 0\n");
}

// The 1 after the corner 100 40 is the projection code. Opening such a picture can switch the
// map's projection, which is one reason why the suite puts proj_param back after each test.
std::string image13() {
    return put("image13.000",
               "diamond 13 cloud 15 3 12 8 3 2 100 40 1 0.5 1 abc  110 30\n"
               "\x01\x02\x03\x04\x05\x06");
}

std::string synop() {
    return put("bulletin.syn",
               "001\nSMCI01 BABJ 051200\nAAXX 05121\n"
               "54511 32965 72405 10123 21045 40123 52015=\n"
               "58367 32970 80810 10051 21010 39985 49985 52010=\n\n");
}

std::string radar() {
    const BinaryWriter w = radar_file(false, 2, 2, 1, {10, 20, 30, 40});
    // The string is built from an iterator pair, not from a C string, so zero bytes within the
    // binary data do not end it early.
    return put("mosaic.bin", std::string(w.data().begin(), w.data().end()));
}

// Two infrared channels of 4 x 3 pixels.
std::string gpf() {
    const BinaryWriter w = gpf_file({1, 2}, 4, 3);
    return put("channels.gpf", std::string(w.data().begin(), w.data().end()));
}

std::string awx() {
    const BinaryWriter w = awx_test_image();
    return put("picture.awx", std::string(w.data().begin(), w.data().end()));
}

// T has 12 values because its dimensions are 1 time x 1 level x 3 latitudes x 4 longitudes. A
// change to one of the sizes needs the coordinate lists and the data changed with it.
std::string netcdf() {
    const std::string cdl =
        put("model.cdl",
            "netcdf model {\n"
            "dimensions: time = UNLIMITED ; lev = 1 ; lat = 3 ; lon = 4 ;\n"
            "variables:\n"
            " double time(time) ; time:units = \"hours since 2024-03-01 00:00:00\" ;\n"
            " float lev(lev) ; lev:units = \"millibar\" ;\n"
            " float lat(lat) ; lat:units = \"degrees_north\" ;\n"
            " float lon(lon) ; lon:units = \"degrees_east\" ;\n"
            " float T(time, lev, lat, lon) ; T:units = \"K\" ;\n"
            "data:\n time = 0 ;\n lev = 500 ;\n lat = 30, 32.5, 35 ;\n"
            " lon = 100, 102.5, 105, 107.5 ;\n T = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5 ;\n}\n");
    const std::string nc = dir() + "model.nc";
    // ncgen turns the text into the binary file. If the tool is absent or rejects the text, the
    // command's status is not zero and the empty path makes the walk skip the row.
    return std::system(("ncgen -o '" + nc + "' '" + cdl + "'").c_str()) == 0 ? nc : std::string();
}

std::string kml() {
    return put(
        "place.kml",
        "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark>"
        "<LineString><coordinates>110,30,0 112,31,0 114,30,0</coordinates></LineString>"
        "</Placemark></Document></kml>\n");
}

std::string kmz() {
    // The KML must be on disk before zip runs. The cd makes the archive entry plain "place.kml"
    // without folder names, and on a second call in the same process zip updates the entry in the
    // existing archive.
    const std::string doc = kml();
    const std::string path = dir() + "place.kmz";
    return std::system(("cd '" + dir() + "' && zip -q '" + path + "' place.kml").c_str()) == 0
               ? path
               : std::string();
}

// A 4 x 3 temperature at 500 hPa, 0 and 6 hours.
std::string rainbow1() {
    // The grid's numbers have to agree with each other: 4 columns from 100 by 2.5 end at 107.5, 3
    // rows from 30 by 2.5 end at 35, and 4 x 3 gives the 12 values allocated below.
    UniversalModel model;
    std::snprintf(model.title, sizeof model.title, "walk");
    for (int t = 0; t < 2; ++t) {
        micaps_data4 g;
        g.year = 2013;
        g.month = 1;
        g.day = 1;
        g.hour = 8;
        g.forecast_hour = 6 * t;
        g.level = 500;
        g.nx = 4;
        g.ny = 3;
        g.lon_start = 100;
        g.lon_step = 2.5;
        g.lon_end = 107.5;
        g.lat_start = 30;
        g.lat_step = 2.5;
        g.lat_end = 35;
        double* v = static_cast<double*>(std::malloc(sizeof(double) * 12));
        // Adding t makes the two steps differ: the first holds 250 to 261, the second 251 to 262.
        for (int k = 0; k < 12; ++k) v[k] = 250 + k + t;
        g.set_gridPtr(v);
        // The grid keeps the start hour 8 with a forecast of 0 or 6, while the time passed here is
        // the sum of both: 8 for the first step and 14 for the second.
        model.AddGridField(2, "T", "Temperature", 500, 100, "isobaricInhPa", "hPa", 1, "unit", 2013,
                           1, 1, 8 + 6 * t, 0, 0, g);
    }
    rainbow_data1 record;
    const std::string path = dir() + "grids.rb1";
    // Both functions return 0 on success, and the || keeps a record whose conversion failed from
    // being written.
    if (convert_universalmodel_rainbow1(model, record) != 0 ||
        write_rainbow1(path.c_str(), record) != 0)
        return std::string();
    return path;
}

std::string tracks() {
    // The 2 that ends the third line matches the two rows the loop adds, for hours 0 and 6. Each
    // row has 23 numbers: the hour, five values and 17 zeros.
    std::string t = "rainbow 7 tracks\n2016 7 21 8\nA x LABEL 2\n";
    for (int h : {0, 6}) {
        t += std::to_string(h) + " 130 20 1000 0 30";
        for (int k = 0; k < 17; ++k) t += " 0";
        t += "\n";
    }
    return put("tracks.txt", t);
}

// The file is given as a function, not a path, so that a sample is made or looked for only when
// its row is reached. The listed code can differ from the row's own: a ".grib" file is opened by
// row 106 but its layer is listed as 108.
struct Walk {
    std::function<std::string()> file;  // empty path: the package holding the sample is missing
    int listed;                         // the code the opened layer is listed under (0: none)
};

// One file per row that opens; rows of one load share their file kind (HDF5 and HDF4 both
// open through the signature-checked load walked here with an HDF4 file).
const std::map<int, Walk>& walks() {
    static const std::map<int, Walk> table = {
        {1, {[] { return kFixtures + "type1/15031214.000"; }, 1}},
        {2, {[] { return kFixtures + "type2/19082108.000"; }, 2}},
        {3, {[] { return kFixtures + "type3/15012908.dat"; }, 3}},
        {4, {[] { return kFixtures + "type4/15021208.000"; }, 4}},
        {5, {soundings, 5}},
        {7, {typhoon, 7}},
        {8, {[] { return kFixtures + "type8/15031220.024"; }, 8}},
        {10, {list_of_grid, 4}},
        {11, {[] { return kFixtures + "type11/17041720.048"; }, 11}},
        {13, {image13, 13}},
        {14, {[] { return kFixtures + "type14/14110508.000"; }, 14}},
        {17, {[] { return kFixtures + "type17/jxstation.txt"; }, 17}},
        {31, {synop, 31}},
        {100, {radar, 100}},
        {101, {awx, 101}},
        {102, {gpf, 102}},
        {103, {[] { return copy_of(kHdf4, "swath.hdf"); }, 104}},
        {104, {[] { return copy_of(kHdf4, "swath"); }, 104}},
        {105, {netcdf, 105}},
        {106, {[] { return copy_of(kGfs, "gfs.grib"); }, 108}},
        {107, {[] { return copy_of(kGfs, "gfs.grib2"); }, 108}},
        {108, {[] { return copy_of(kGfs, "gfs"); }, 108}},
        {109,
         {[] { return access(kGrads, R_OK) == 0 ? std::string(kGrads) : std::string(); }, 109}},
        {111,
         {[] {
              // The name cannot settle the kind here, as the samples for 17 and 207 end in ".txt"
              // too. The first word does: kind_of_header_word maps WNDROBS to 111, as the last
              // test checks.
              return put("profile.txt",
                         "WNDROBS 01.00\n54511 116.47 39.80 31.3 LC 20160721080000\nROBS\n"
                         " 150 /////  4.3  -0.2 100 100 5.9e-14\nNNNN\n");
          },
          111}},
        {112,
         {[] { return access(kStates, R_OK) == 0 ? std::string(kStates) : std::string(); }, 112}},
        {113, {kml, 113}},
        {114, {kmz, 113}},
        {118, {[] { return put("accepted.000", "diamond 118 nothing to show\n"); }, 0}},
        {201, {rainbow1, 201}},
        {207, {tracks, 207}},
    };
    return table;
}

// One window serves the whole suite, and the layer list and the projection are globals. What a
// test leaves in them would reach the next one, so SetUp saves the projection and TearDown empties
// the list and restores it.
class LayerKinds : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(900, 600); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override { saved_projection = proj_param; }
    // Satellite pictures bring their projection: the chart gets its own back.
    void TearDown() override {
        gl_man.remove_all_layers();
        // This has to come before get_proj_handle, so that the call finds the saved projection in
        // place and not the one a picture brought.
        proj_param = saved_projection;
        get_proj_handle(0.25);
    }
    micapsproj_param saved_projection;
};

// The restored list: one layer of the same code under the same name, from the session text.
void expect_restored(const LayerKind& kind, const tag_graphics_layer& opened) {
    // The text is written from the whole of gl_man, not from the layer passed in, so the caller
    // must have exactly that one layer in the list. The result goes into a separate manager, which
    // leaves gl_man and the caller's reference untouched.
    std::stringstream session;
    session << gl_man;
    graphicsLayerManager back;
    back.layout = &gMainWindowLayoutMan;
    testing::internal::CaptureStderr();
    const int made = read_session_layers(session, back);
    const std::string said = testing::internal::GetCapturedStderr();
    if (!kind.restorable()) {
        EXPECT_EQ(made, 0) << said;  // written without blocks, not made again
        return;
    }
    // A failed ASSERT leaves only this helper, so the walk that called it goes on. It also keeps
    // the lines below from indexing an empty list.
    ASSERT_EQ(made, 1) << session.str() << said;
    EXPECT_EQ(back.get_layer_type(0), opened.layer_type);
    EXPECT_EQ(back.get_layer_filename(0), opened.layer->layer_name);
    EXPECT_EQ(back.graphics_layers[0].layer->name(), opened.layer->name()) << "the row's name";
}

// For each row that has a load, the row's sample is opened in an emptied list, the layer's code
// and session blocks are checked, the session is read back through expect_restored, and the
// options dialog is made. A failed ASSERT in this body ends the walk at that row, while a failed
// EXPECT lets the remaining rows run.
TEST_F(LayerKinds, EveryRowOpensRestoresAndOpensItsDialog) {
    int count = 0;
    const LayerKind* kinds = layer_kinds(&count);
    for (int i = 0; i < count; ++i) {
        const LayerKind& kind = kinds[i];
        SCOPED_TRACE(std::to_string(kind.code) + " " + kind.name);
        if (!kind.load) {
            // Made by the program, not read from a file: a sub-layer of a dataset's fields, or a
            // cross section drawn on the map.
            EXPECT_TRUE(kind.dialog || kind.restore_record);
            continue;
        }
        // A new row with a load but no entry in walks() fails here, so the table of samples cannot
        // fall behind the table of kinds unnoticed.
        auto walk = walks().find(kind.code);
        ASSERT_NE(walk, walks().end()) << "a kind with a load needs its file here";
        const std::string path = walk->second.file();
        if (path.empty()) {
            std::printf("kind %d (%s): no sample file on this machine\n", kind.code, kind.name);
            continue;
        }
        // Emptying the list for each row is what allows the checks below to expect a count of 1
        // and to take index 0 as the layer just opened.
        gl_man.remove_all_layers();
        testing::internal::CaptureStdout();
        const bool ok = window->openFile(QString::fromStdString(path));
        // The capture is ended before the ASSERT. Were it left open by an early return, the next
        // CaptureStdout would abort, since gtest allows one stdout capture at a time.
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << path << ": " << window->statusMessage().toStdString();
        // A listed code of 0 means that the file is accepted but adds no layer, as for row 118, so
        // nothing is left to restore or to make a dialog for.
        if (!walk->second.listed) {
            EXPECT_EQ(gl_man.layer_count(), 0);
            continue;
        }
        ASSERT_EQ(gl_man.layer_count(), 1);
        const tag_graphics_layer& opened = gl_man.graphics_layers[0];
        EXPECT_EQ(opened.layer_type, walk->second.listed);
        // From here on the kind is the one the layer is listed under, not the row that opened the
        // file. For row 10, for instance, restoring and the dialog are those of code 4.
        const LayerKind* listed = layer_kind(opened.layer_type);
        ASSERT_NE(listed, nullptr);
        // The layer writes the blocks the layer list's row names for the code, or none.
        std::ostringstream blocks;
        opened.layer->write_session_blocks(blocks, opened.layer_type);
        const LayerType* row = layer_type_row(opened.layer_type);
        ASSERT_NE(row, nullptr);
        // The two sides must agree both ways: a row with blocks whose layer writes nothing fails,
        // and so does a row without blocks whose layer writes some.
        EXPECT_EQ(blocks.str().empty(), row->blocks == 0) << blocks.str();
        expect_restored(*listed, opened);
        if (listed->dialog) {
            // The dialog gets the window as parent but is owned by the pointer, so it is deleted
            // at the end of this block and does not pile up in the shared window. It is made but
            // not shown.
            std::unique_ptr<QDialog> dialog(listed->dialog(opened.layer, window));
            EXPECT_NE(dialog, nullptr);
        }
    }
}

// The layer list's table and this one name the same codes, and what one says of a code the
// other does not contradict: what is written is read back, and what a file cannot open is a
// sub-layer.
TEST_F(LayerKinds, BothTablesAgreeForEveryCode) {
    int kinds = 0, types = 0;
    const LayerKind* kind_rows = layer_kinds(&kinds);
    const LayerType* type_rows = layer_type_rows(&types);
    for (int i = 0; i < types; ++i) {
        const LayerType& type = type_rows[i];
        SCOPED_TRACE(type.code);
        // The comparison is strict, so a code listed twice fails as well as one out of order. The
        // first row has no predecessor and passes.
        EXPECT_TRUE(i == 0 || type_rows[i - 1].code < type.code) << "in code order";
        const LayerKind* kind = layer_kind(type.code);
        const bool sub_only = type.flags & TYPE_SUB_ONLY;
        // A code may be absent from the kind table only if the layer list marks it as a sub-layer.
        // There is then no kind row to compare, and the loop moves on.
        if (!kind) {
            EXPECT_TRUE(sub_only) << "a code the program opens needs its kind row";
            continue;
        }
        // The flag must match the kind row in both directions: a sub-layer has neither load nor
        // restore_record, and a row with neither must carry the flag. A cross section has no load
        // but can have restore_record, so it does not count as a sub-layer.
        EXPECT_EQ(sub_only, !kind->load && !kind->restore_record);
        if (sub_only) continue;
        // What a record is written with is read back, else the records after it are lost.
        const bool reads_blocks = kind->restorable() && kind->restore != restore_no_blocks;
        // A kind restored through restore_no_blocks counts as reading none, so its layer row must
        // have blocks equal to 0, just like that of a kind that is not restorable.
        EXPECT_EQ(type.blocks != 0, reads_blocks) << kind->name;
        // This and the next check are implications written as "not A, or B": a row without the
        // flag passes whatever its kind says, and a row with it must meet the condition.
        EXPECT_TRUE(!(type.flags & TYPE_CURRENT) || kind->restorable()) << kind->name;
        EXPECT_TRUE(!(type.flags & TYPE_DATASET) || kind->restore == restore_model) << kind->name;
    }
    // The loop above looks up a kind for each layer type. This one goes the other way, so a kind
    // that the layer list does not know is found too.
    for (int i = 0; i < kinds; ++i) {
        SCOPED_TRACE(kind_rows[i].code);
        EXPECT_TRUE(i == 0 || kind_rows[i - 1].code < kind_rows[i].code) << "in code order";
        EXPECT_NE(layer_type_row(kind_rows[i].code), nullptr) << "the layer list needs its row";
    }
}

// Restoring reads a file as opening does: a typhoon file that lost its positions since the
// session was written is refused, and the record after it still comes back.
TEST_F(LayerKinds, RestoreRefusesWhatOpeningRefuses) {
    const std::string track = typhoon();
    ASSERT_TRUE(window->openFile(QString::fromStdString(track)));
    ASSERT_TRUE(window->openFile(QString::fromStdString(kFixtures + "type4/15021208.000")));
    std::stringstream session;
    // The session has to be written while the track file is still good. The text then names a file
    // whose content changes in the next step, which is the case under test.
    session << gl_man;
    put("typhoon.000", "diamond 7 typhoon\nNEPARTAK 1601 1 0\n");
    EXPECT_FALSE(window->openFile(QString::fromStdString(track)));
    EXPECT_TRUE(window->statusMessage().contains("no typhoon position"))
        << window->statusMessage().toStdString();
    graphicsLayerManager back;
    back.layout = &gMainWindowLayoutMan;
    testing::internal::CaptureStderr();
    // Two records were written and one comes back: the typhoon is refused with the same message as
    // on opening, and the type-4 grid after it is made as the only layer, at index 0.
    EXPECT_EQ(read_session_layers(session, back), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no typhoon position"),
              std::string::npos);
    ASSERT_EQ(back.layer_count(), 1);
    EXPECT_EQ(back.get_layer_type(0), 4);
}

// A rainbow dataset writes its sub-layer list as the other datasets do; restoring reads it back,
// so the records after it are not taken for what the list holds.
TEST_F(LayerKinds, RainbowDatasetsComeBackWithTheRecordsAfterThem) {
    const std::string grids = rainbow1();
    // This file needs no installed sample, so here an empty path is a failure and not a reason to
    // skip.
    ASSERT_FALSE(grids.empty());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(window->openFile(QString::fromStdString(grids)));
    // The grid is opened second so that its record follows the dataset's. If part of the sub-layer
    // list were left unread, this record would be the one to suffer.
    ASSERT_TRUE(window->openFile(QString::fromStdString(kFixtures + "type4/15021208.000")));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(gl_man.layer_count(), 2);
    std::stringstream session;
    session << gl_man;
    graphicsLayerManager back;
    back.layout = &gMainWindowLayoutMan;
    testing::internal::CaptureStderr();
    const int made = read_session_layers(session, back);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(made, 2) << session.str() << said;
    EXPECT_EQ(back.get_layer_type(0), gl_man.get_layer_type(0));
    // The pointer is checked first because the next line calls through it. The counts are compared
    // with the layer still open in gl_man, so no fixed number of fields is assumed.
    ASSERT_NE(back.graphics_layers[0].layer->sub_layers(), nullptr);
    EXPECT_EQ(back.graphics_layers[0].layer->sub_layers()->layer_count(),
              gl_man.graphics_layers[0].layer->sub_layers()->layer_count());
    EXPECT_EQ(back.get_layer_type(1), 4);
}

// The walk's files of every restorable kind in one list, with a second soundings file shown
// in a soundings window made smaller, and a cross section of the GrADS dataset: the session the
// program writes of it comes back whole; the same session with the first soundings' block
// damaged restores every other layer and names that one.
TEST_F(LayerKinds, ASessionOfEveryRestorableKindComesBackWholeAndADamagedEntryCostsOnlyItself) {
    gl_man.remove_all_layers();
    int count = 0;
    const LayerKind* kinds = layer_kinds(&count);
    std::string first_soundings;
    for (int i = 0; i < count; ++i) {
        auto walk = walks().find(kinds[i].code);
        // Whether a row belongs in the session is judged by the code its layer is listed under,
        // since that is the code the session records. Rows without a sample in walks() give a null
        // pointer and are passed over.
        const LayerKind* listed = walk == walks().end() ? nullptr : layer_kind(walk->second.listed);
        if (!listed || !listed->restorable()) continue;
        const std::string path = walk->second.file();
        if (path.empty()) continue;
        testing::internal::CaptureStdout();
        const bool ok = window->openFile(QString::fromStdString(path));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << path << ": " << window->statusMessage().toStdString();
        if (kinds[i].code == 5) first_soundings = path;
    }
    ASSERT_FALSE(first_soundings.empty());
    // The copy needs a name of its own, because the checks at the end tell the damaged entry from
    // the others by file name.
    const std::string second_soundings = dir() + "second.000";
    std::system(("cp '" + first_soundings + "' '" + second_soundings + "'").c_str());
    ASSERT_TRUE(window->openFile(QString::fromStdString(second_soundings)));
    ASSERT_NE(window->soundingWindow(), nullptr);
    window->soundingWindow()->show();
    // The window must really be on screen, and its events handled, before the width is read;
    // otherwise the value taken as "wide" might not be that of the laid-out diagram.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->soundingWindow()));
    QApplication::processEvents();
    // The width is a static member that the redraw below changes, so the old value has to be kept
    // for the comparison.
    const int wide = mGraphicTlogp::widget_width;
    tlogpCanvas* canvas = window->soundingWindow()->display()->diagramCanvas();
    canvas->resize(canvas->size() - QSize(150, 120));  // as a smaller window lays it out
    canvas->updateGL();
    QApplication::processEvents();
    EXPECT_LT(mGraphicTlogp::widget_width, wide) << "the shown diagram takes the smaller canvas";
    for (int i = 0; i < gl_man.layer_count(); ++i) {
        auto* model =
            dynamic_cast<mGraphicLayerModelBase*>(gl_man.graphics_layers[size_t(i)].layer);
        // Without the GrADS sample there is no layer of code 109, so the loop adds no cross
        // section and the test goes on with the remaining layers.
        if (!model || gl_man.get_layer_type(i) != 109) continue;
        for (const tagUniversalModelElement& e : model->model.elements)
            if (std::string(e.name) == "T") {
                auto* line = gl_man.add_graphic_element(170, 85, 20, 135, 50);
                ASSERT_NE(line, nullptr);
                // The section is fetched as the current graphics, so this must directly follow the
                // call that added it. It then takes the field named T by its id from the same
                // control file.
                auto* section =
                    dynamic_cast<mGraphicLayerCrossSection*>(gl_man.get_current_graphics());
                ASSERT_NE(section, nullptr);
                ASSERT_TRUE(section->take_model_field(kGrads, 109, e.id, 0));
            }
    }
    std::stringstream written;
    written << gl_man;
    // The text is kept as a string so that the whole and the damaged restore start from the same
    // session.
    const std::string session = written.str();

    // Reads a session text into an empty manager and returns the number of layers made together
    // with what was said on stderr. Entries that could not be restored are collected in left_out.
    auto restore = [](const std::string& text, graphicsLayerManager& back,
                      std::vector<stored_entry_left_out>& left_out) {
        std::istringstream in(text);
        back.layout = &gMainWindowLayoutMan;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int made = read_session_layers(in, back, &left_out);
        testing::internal::GetCapturedStdout();
        return std::make_pair(made, testing::internal::GetCapturedStderr());
    };
    // The two indexes are separate because a restored list that lacks an entry is shifted against
    // gl_man.
    auto expect_same = [](const graphicsLayerManager& back, int from, int to) {
        EXPECT_EQ(back.get_layer_type(to), gl_man.get_layer_type(from)) << from;
        EXPECT_EQ(back.get_layer_filename(to), gl_man.get_layer_filename(from)) << from;
        EXPECT_EQ(back.graphics_layers[size_t(to)].layer->name(),
                  gl_man.graphics_layers[size_t(from)].layer->name())
            << from;
    };
    {
        graphicsLayerManager back;
        std::vector<stored_entry_left_out> left_out;
        const auto made = restore(session, back, left_out);
        ASSERT_EQ(made.first, gl_man.layer_count()) << made.second;
        EXPECT_TRUE(left_out.empty());
        for (int i = 0; i < gl_man.layer_count(); ++i) expect_same(back, i, i);
    }

    // The first soundings' block damaged: every other entry comes back.
    const size_t entry = session.find(first_soundings + "\n");
    // If the file name was not found, entry is npos and this search gives npos as well, so the one
    // check below covers both. Starting at entry makes it the block of the first soundings and not
    // of an earlier layer.
    const size_t key = session.find("colorFigure ", entry);
    ASSERT_NE(key, std::string::npos);
    // Only the value is replaced by a word. The rest of the text resumes at the line's own
    // newline, so the number of lines stays the same and the records after it keep their places.
    const std::string damaged =
        session.substr(0, key) + "colorFigure warm" + session.substr(session.find('\n', key));
    graphicsLayerManager back;
    std::vector<stored_entry_left_out> left_out;
    const auto made = restore(damaged, back, left_out);
    ASSERT_EQ(made.first, gl_man.layer_count() - 1) << made.second;
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_EQ(left_out[0].name, first_soundings);
    // The restored index advances only for entries that came back. If the damaged one is number 4,
    // layer 5 of gl_man is compared with restored layer 4, layer 6 with 5, and so on.
    int to = 0;
    for (int i = 0; i < gl_man.layer_count(); ++i)
        if (gl_man.get_layer_filename(i) != first_soundings) expect_same(back, i, to++);
}

// The kinds a file's name or first word selects.
TEST_F(LayerKinds, SuffixesAndHeaderWordsNameTheirRows) {
    // The first element fixes the list's type as a pair of text and number, which lets the others
    // be plain braces. "GRIB" shows that upper case is accepted, and 0 means that the suffix
    // selects no row, as for "000" and an empty one.
    for (auto c : {std::make_pair("grib2", 107),
                   {"GRIB", 106},
                   {"nc", 105},
                   {"kmz", 114},
                   {"syn", 31},
                   {"000", 0},
                   {"", 0}})
        EXPECT_EQ(kind_of_suffix(c.first), c.second) << c.first;
    // The second argument is the number of bytes to look at.
    EXPECT_EQ(kind_of_header_word("WNDROBS", 7), 111);
    EXPECT_EQ(kind_of_header_word("\x89HDF\r\n\x1a", 7), 103);
    // The two extra bytes show that the four-byte signature is matched at the start and that what
    // follows it does not matter.
    EXPECT_EQ(kind_of_header_word("\x0e\x03\x13\x01xx", 6), 104);
    // A word cut short, here five letters of seven, must not match and gives 0.
    EXPECT_EQ(kind_of_header_word("WNDRO", 5), 0);
}

}  // namespace
