// Openers of GRIB, GrADS, AWX, HDF and L-band files: the layer and first sub-layers each
// file gets, the GRIB reader chain, the projection an AWX picture brings, and the refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/fileDispatch.h"
#include "app/gribReaderChain.h"
#include "app/hdfGuard.h"
#include "awx_file_support.h"
#include "data/UniversalModel.h"
#include "data/grib2/read_grib2.h"
#include "data/lband_soundings.h"
#include "lband_text_support.h"
#include "data/micaps_datatype5.h"
#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"

namespace {

// Installed with python-grib-doc. The tests that use it stop at an ASSERT when it is absent.
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

// Clears what an earlier run left, then makes the folder anew. The name goes into a shell command
// inside single quotes, so it must not be empty or contain such a quote. The result has no
// trailing slash.
std::string temp_dir(const std::string& name) {
    std::string dir = testing::TempDir() + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

void write_file(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Gives each test a known chart projection, type 5, and puts the global state back afterwards.
// Tests open files through open(), which keeps what was printed, and reach the resulting model
// through model_layer().
class FormatOpeners : public testing::Test {
  protected:
    void SetUp() override {
        saved_projection = proj_param;
        proj_param.ProjectionType = 5;
        hMP = GetMP(5, 400, 300, 110, 0, 0.1f);
    }
    // Runs after a failed ASSERT as well, so a test may stop part way without leaving its layers,
    // reader chain, probe hook or projection to the next one.
    void TearDown() override {
        gl_man.remove_all_layers();
        reset_grib_reader_chain();
        hdf_probe_child_hook() = nullptr;
        ReleaseMP(hMP);
        hMP = -1;
        proj_param = saved_projection;
    }
    // Adds the file to the open layers and keeps both output streams for later checks. The test
    // framework allows one capture per stream at a time, so don't call this while another capture
    // is running.
    bool open(const std::string& path) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool ok = process_micaps_file(path.c_str(), true);
        messages = testing::internal::GetCapturedStderr();
        output = testing::internal::GetCapturedStdout();
        return ok;
    }
    // Null when the layer at that index is not a universal model.
    mGraphicLayerUniversalModel* model_layer(int index = 0) {
        return dynamic_cast<mGraphicLayerUniversalModel*>(
            gl_man.graphics_layers.at(size_t(index)).layer);
    }
    std::string messages, output;
    micapsproj_param saved_projection;
};

// Element ids of a model in order.
std::vector<int> element_ids(const UniversalModel& m) {
    std::vector<int> ids;
    // Packs both numbers into one: element 14 on level type 100 becomes 14100. This stays
    // unambiguous while level types are below 1000.
    for (const tagUniversalModelElement& e : m.elements) ids.push_back(e.id * 1000 + e.level_type);
    return ids;
}

// ---- GRIB

TEST_F(FormatOpeners, GribCodeNamesTheReaderThatReadTheFile) {
    // An edition-1 copy of two GFS fields, made by ecCodes' own tools.
    const std::string dir = temp_dir("grib_editions");
    const std::string two = dir + "/two.grib2", one = dir + "/two.grib1";
    ASSERT_EQ(std::system(("grib_copy -w shortName=t/gh,level=500,typeOfFirstFixedSurface=100 '" +
                           std::string(kGfs) + "' '" + two + "'")
                              .c_str()),
              0);
    // Edition 1 lacks some of edition 2's packings, so the values are first repacked (-r) in
    // simple packing, and the edition is changed on that copy.
    const std::string simple = dir + "/simple.grib2";
    ASSERT_EQ(std::system(("grib_set -r -s packingType=grid_simple '" + two + "' '" + simple +
                           "' && grib_set -s edition=1 '" + simple + "' '" + one + "'")
                              .c_str()),
              0);
    // The lambdas fit the readers to the chain's two-argument signature.
    const grib_reader grib1 = [](const char* p, UniversalModel& m) {
        return read_grib1(p, m, true);
    };
    const grib_reader grib2 = [](const char* p, UniversalModel& m) {
        return read_grib2(p, m, true);
    };
    // The code follows the reader, not the edition: the GFS file gives 108 through the opener's
    // own chain but 107 through grib2 alone, and the edition-1 file gives 108 or 106 in the same
    // way.
    struct Case {
        std::string path;
        std::vector<grib_reader> chain;  // empty: the opener's own
        int code;
    } cases[] = {{kGfs, {}, 108},
                 {kGfs, {grib2}, 107},
                 {one, {}, 108},
                 {one, {grib1}, 106},
                 {two, {grib2}, 107}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.code));
        gl_man.remove_all_layers();
        // The chain is global, so a row without its own must undo what the row before it
        // installed.
        if (c.chain.empty()) reset_grib_reader_chain();
        else grib_reader_chain() = c.chain;
        ASSERT_TRUE(open(c.path)) << messages;
        ASSERT_EQ(gl_man.layer_count(), 1);
        EXPECT_EQ(gl_man.get_layer_type(0), c.code);
        ASSERT_NE(model_layer(), nullptr);
        EXPECT_EQ(model_layer()->model.source, c.code);
        EXPECT_GE(model_layer()->layers->layer_count(), 1);
    }
}

TEST_F(FormatOpeners, AGribReaderGivingUpPartWayLeavesNothingForTheNext) {
    // The first reader reads the whole file, then reports failure.
    grib_reader_chain() = {[](const char* p, UniversalModel& m) {
                               // The reader's own result is ignored. A filled model is reported as
                               // failure, which sends the chain on to the second reader. If
                               // nothing was read, 0 claims success instead, so the test cannot
                               // pass without there being leftovers to clear.
                               read_grib_gribapi(p, nullptr, m, true);
                               return m.elements.empty() ? 0 : -1;
                           },
                           [](const char* p, UniversalModel& m) { return read_grib2(p, m, true); }};
    ASSERT_TRUE(open(kGfs)) << messages;
    ASSERT_EQ(gl_man.get_layer_type(0), 107);
    // The reference is the same file read by the second reader alone, with the derived fields that
    // opening also adds. Elements left by the first reader would make the two lists differ.
    UniversalModel alone;
    ASSERT_EQ(read_grib2(kGfs, alone, true), 0);
    alone.AddDerivedGridField();
    EXPECT_EQ(element_ids(model_layer()->model), element_ids(alone));
}

// ---- GrADS

// A 4 x 3 GrADS data set on 850 and 500 hPa with the given variables (name, levels).
std::string grads_dataset(const std::string& dir, const std::vector<std::string>& vars) {
    // The caret in DSET places data.bin beside the control file, and little_endian has to match
    // the raw floats written below.
    std::string ctl =
        "DSET ^data.bin\nOPTIONS little_endian\nTITLE test\nUNDEF -9.99e8\n"
        "XDEF 4 LINEAR 100 1\nYDEF 3 LINEAR 30 1\nZDEF 2 LEVELS 850 500\n"
        "TDEF 1 LINEAR 00Z01JUL2016 6hr\nVARS " +
        std::to_string(vars.size()) + "\n";
    for (const std::string& v : vars) ctl += v + " 2 99 " + v + " field\n";
    ctl += "ENDVARS\n";
    write_file(dir + "/set.ctl", ctl);
    std::ofstream data(dir + "/data.bin", std::ios::binary);
    // Values are stored by variable, then level, then the 12 points of the 4 by 3 grid. Two
    // variables make 2 * 2 * 12 * 4 = 192 bytes.
    for (size_t v = 0; v < vars.size(); ++v)
        for (int level = 0; level < 2; ++level)
            for (int k = 0; k < 12; ++k) {
                // The first variable runs from 1400 to 1587 on the first level and from 5400 to
                // 5587 on the second; any other runs from 40 to 73. This goes by position, not by
                // name, and the test compares layer ids, not values.
                float value = float(v == 0 ? 1400 + 4000 * level + 17 * k : 40 + 3 * k);
                data.write(reinterpret_cast<const char*>(&value), 4);
            }
    return dir + "/set.ctl";
}

TEST_F(FormatOpeners, GradsOpensTheFieldsOfInterestElseItsFirstField) {
    const std::string both = grads_dataset(temp_dir("grads_both"), {"RH", "Z"});
    ASSERT_TRUE(open(both)) << messages;
    ASSERT_EQ(gl_man.get_layer_type(0), 109);
    const UniversalModel& m = model_layer()->model;
    const graphicsLayerManager& subs = *model_layer()->layers;
    ASSERT_EQ(subs.layer_count(), 2);
    // Height at 500 hPa first (though the file lists humidity first), then humidity at 850 hPa.
    // Levels are kept ascending: 500 hPa is index 0, 850 hPa index 1.
    EXPECT_EQ(int(static_cast<unsigned>(subs.graphics_layers[0].layer->id)),
              m.MakeCommonIndex(1, 100, 0, 0));
    // The last two arguments are the time and level indices, so 0, 1 means the first time at 850
    // hPa.
    EXPECT_EQ(int(static_cast<unsigned>(subs.graphics_layers[1].layer->id)),
              m.MakeCommonIndex(14, 100, 0, 1));
    // Guards the order both indices rest on, since the control file lists 850 before 500.
    ASSERT_EQ(m.FindModelElement(1, 100)->times[0].levels[0], 500);

    // m and subs refer into the layer removed here, so they are not used below.
    gl_man.remove_all_layers();
    const std::string neither = grads_dataset(temp_dir("grads_neither"), {"T", "Q"});
    ASSERT_TRUE(open(neither)) << messages;
    const UniversalModel& n = model_layer()->model;
    ASSERT_EQ(model_layer()->layers->layer_count(), 1);
    const tagUniversalModelElement& first = n.elements[0];
    EXPECT_EQ(int(static_cast<unsigned>(model_layer()->layers->graphics_layers[0].layer->id)),
              n.MakeCommonIndex(first.id, first.level_type, 0, 0));
}

// ---- AWX pictures and the chart's projection

BinaryWriter awx_wind_product() {
    // Two headers of 40 bytes and 128 bytes of extension make the 208 written near the start; one
    // record of 40 bytes follows.
    BinaryWriter w;
    w.text("TEST.AWX", 12).i16(0);
    w.i16(40).i16(40).i16(0).i16(40 + 40 + 128).i16(1).i16(1).i16(4).i16(0);
    w.text("SAT2004", 8).i16(0);
    w.text("FY2E", 8);
    // Element, reserved, record count, time; byte 60 holds 12 (no projection code).
    const int n[16] = {101, 0, 1, 2014, 8, 1, 12, 0};
    for (int v : n) w.i16(v);
    w.text("ext", 64);
    for (int i = 0; i < 7; ++i) w.text("", 8);
    w.text("0", 8);
    w.i16(3000).i16(11000).i16(250).i16(270).i16(15).i16(0).i16(0);
    w.text("wind", 24);
    w.i16(80);
    return w;
}

// The test image on a Lambert projection: centre 30 N 110 E, standard latitudes 30 and 60.
BinaryWriter lambert_image() {
    // Overwrites fields in place from byte 60 on, leaving the length unchanged. Angles are in
    // hundredths of a degree: 11000 is 110 E.
    BinaryWriter w = awx_test_image();
    w.put_i16(60, 1).put_i16(80, 3000).put_i16(82, 11000).put_i16(84, 3000).put_i16(86, 6000);
    return w;
}

TEST_F(FormatOpeners, AwxPicturesBringTheirProjectionOnlyWhenOneCanBeMade) {
    struct Case {
        const char* name;
        BinaryWriter file;
        bool opens;
        int projection_after;
        // Checked just for files that open; a refused one must name its path in the error text
        // instead.
        bool announced;
    } cases[] = {
        {"image, code 4 (Mercator: the chart's own)", awx_test_image(), true, 5, false},
        {"image, code 1 (Lambert)", lambert_image(), true, 1, true},
        {"image, code 9 (none)", awx_test_image().put_i16(60, 9), false, 5, true},
        {"wind product", awx_wind_product(), true, 5, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl_man.remove_all_layers();
        // The Lambert row leaves type 1 behind, which would spoil the next row's expectation of 5.
        proj_param.ProjectionType = 5;
        const std::string saved = c.file.save();
        // The dispatcher knows these pictures by their suffix, so the saved file is renamed before
        // opening.
        const std::string path = saved + ".awx";
        std::rename(saved.c_str(), path.c_str());
        EXPECT_EQ(open(path), c.opens) << messages;
        EXPECT_EQ(gl_man.layer_count(), c.opens ? 1 : 0);
        EXPECT_EQ(proj_param.ProjectionType, c.projection_after);
        if (c.opens)
            EXPECT_EQ(output.find("Change projection type to") != std::string::npos, c.announced)
                << output;
        else EXPECT_NE(messages.find(path + ": "), std::string::npos) << messages;
    }
}

// ---- HDF

TEST_F(FormatOpeners, AnHdfFileWhoseProbeDiesIsRefused) {
    const std::string mod04 =
        "/usr/share/ncarg/data/hdf/MOD04_L2.A2001066.0000.004.2003078090622.he2";
    // The hook runs in the probe's child process, so the abort ends that child and the test
    // carries on to see the refusal.
    hdf_probe_child_hook() = [] { std::abort(); };
    EXPECT_FALSE(open(mod04));
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_NE(messages.find("crashed"), std::string::npos) << messages;
    // And the program goes on: the same file opens once the probe lives.
    hdf_probe_child_hook() = nullptr;
    ASSERT_TRUE(open(mod04)) << messages;
    EXPECT_EQ(gl_man.get_layer_type(0), 104);
}

// ---- L-band soundings

TEST_F(FormatOpeners, LBandFileGivesASoundingLayerWithItsCopyInTheCache) {
    const std::string dir = temp_dir("lband"), cache = temp_dir("lband_cache");
    const std::string path = dir + "/S.dat";
    write_file(path, lband_text());
    // Sends the type-5 copy into the test's own folder rather than the user's cache.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const bool ok = open(path);
    const std::string copy = lband_type5_path(path.c_str());
    // Unset before the first ASSERT, which would otherwise return with the variable still set. The
    // copy's path is asked for above, while it still applies.
    unsetenv("XDG_CACHE_HOME");
    ASSERT_TRUE(ok) << messages;
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 5);
    EXPECT_FALSE(exists(path + ".txt"));
    // A prefix test: the copy's path must begin with the cache folder.
    EXPECT_EQ(copy.compare(0, cache.size(), cache), 0) << copy;
    tag_micaps_data5 back;
    ASSERT_EQ(read_datatype5(copy.c_str(), back), 0);
    ASSERT_EQ(back.stations.size(), 1u);
    EXPECT_EQ(back.stations[0].id, 54511);
    EXPECT_EQ(back.stations[0].levels.size(), 2u);
}

TEST_F(FormatOpeners, LBandCopyThatCannotBeWrittenIsReported) {
    const std::string dir = temp_dir("lband_nowhere");
    // A folder cannot be made beneath a plain file, whatever the user's rights, so this also works
    // when the tests run as root.
    const std::string path = dir + "/S.dat", blocker = dir + "/a-file";
    write_file(path, lband_text());
    write_file(blocker, "x");
    // Every folder the copy may go to lies under a plain file.
    const char* tmp = getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text getenv points to. Afterwards tmp serves
    // just to tell whether the variable had been set.
    const std::string kept_tmp = tmp ? tmp : "";
    setenv("XDG_CACHE_HOME", (blocker + "/cache").c_str(), 1);
    setenv("TMPDIR", (blocker + "/tmp").c_str(), 1);
    const bool ok = open(path);
    unsetenv("XDG_CACHE_HOME");
    if (tmp) setenv("TMPDIR", kept_tmp.c_str(), 1);
    else unsetenv("TMPDIR");
    // A failed copy does not fail the opening: the layer is there and the loss is reported, with
    // no copy put beside the source file.
    EXPECT_TRUE(ok) << messages;
    EXPECT_EQ(gl_man.layer_count(), 1);
    EXPECT_NE(messages.find(path + ": the type-5 copy of the soundings could not be written"),
              std::string::npos)
        << messages;
    EXPECT_FALSE(exists(path + ".txt"));
}

}  // namespace
